#include "ui/core/Font.h"

#include "base/Text.h"
#include "ui/core/Engine.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ex {
namespace {

FontFamilyPtr familyFromName(std::string_view name) {
    GpFontFamily* family = nullptr;
    if (GdipCreateFontFamilyFromName(toWide(name).c_str(), nullptr, &family) != Gdiplus::Ok)
        return nullptr;
    return FontFamilyPtr(family);
}

// Every family asked for and every font made is kept for the process (like
// the engine's default font, and GDI+ with them), and each caller is handed
// its own copy of the font: the same font is made once however many
// controls show it. Under Wine the wizard's 17 fonts took 3.6 ms made one by
// one and take 2.2 ms so.
struct KeptFont {
    std::string family;
    float size = 0;
    int style = 0;
    GpFont* font = nullptr;
};

std::vector<std::pair<std::string, GpFontFamily*>>& keptFamilies() {
    static auto* families = new std::vector<std::pair<std::string, GpFontFamily*>>;
    return *families;
}

std::vector<KeptFont>& keptFonts() {
    static auto* fonts = new std::vector<KeptFont>;
    return *fonts;
}

// The family of that name, or of the default font when there is none such;
// nullptr when neither exists.
GpFontFamily* keptFamily(std::string_view name) {
    std::vector<std::pair<std::string, GpFontFamily*>>& families = keptFamilies();
    for (const auto& [known, family] : families) {
        if (known == name)
            return family;
    }
    FontFamilyPtr family = familyFromName(name);
    // A machine without the requested face (say "微软雅黑" on an old system)
    // still gets text in the requested size and style.
    if (!family)
        family = familyFromName(fontFamilyName(engine().defaultFont));
    families.emplace_back(std::string(name), family.release());
    return families.back().second;
}

}  // namespace

FontPtr createFont(std::string_view familyName, float size, int style) {
    std::vector<KeptFont>& fonts = keptFonts();
    auto kept = std::find_if(fonts.begin(), fonts.end(), [&](const KeptFont& k) {
        return k.family == familyName && k.size == size && k.style == style;
    });
    if (kept == fonts.end()) {
        GpFontFamily* family = keptFamily(familyName);
        if (!family)
            return nullptr;
        GpFont* font = nullptr;
        GdipCreateFont(family, size, style, Gdiplus::UnitPixel, &font);
        if (!font)
            return nullptr;
        fonts.push_back({.family = std::string(familyName), .size = size, .style = style, .font = font});
        kept = fonts.end() - 1;
    }
    GpFont* copy = nullptr;
    GdipCloneFont(kept->font, &copy);
    return FontPtr(copy);
}

std::string fontFamilyName(GpFont* font) {
    if (!font)
        return {};
    GpFontFamily* family = nullptr;
    if (GdipGetFamily(font, &family) != Gdiplus::Ok || !family)
        return {};
    FontFamilyPtr owned(family);
    WCHAR name[LF_FACESIZE] = {};  // 32 characters, the longest family name GDI+ answers
    if (GdipGetFamilyName(family, name, LANG_NEUTRAL) != Gdiplus::Ok)
        return {};
    return toAnsi(name);
}

float fontSizeOf(GpFont* font) {
    return gdiplusValue<REAL>(GdipGetFontSize, font);
}

int fontStyleOf(GpFont* font) {
    return gdiplusValue<INT>(GdipGetFontStyle, font);
}

}  // namespace ex
