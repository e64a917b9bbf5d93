#include "ui/core/Font.h"

#include "base/Text.h"
#include "ui/core/Engine.h"

namespace ex {
namespace {

FontFamilyPtr familyFromName(std::string_view name) {
    GpFontFamily* family = nullptr;
    if (GdipCreateFontFamilyFromName(toWide(name).c_str(), nullptr, &family) != Gdiplus::Ok)
        return nullptr;
    return FontFamilyPtr(family);
}

}  // namespace

FontPtr createFont(std::string_view familyName, float size, int style) {
    FontFamilyPtr family = familyFromName(familyName);
    // A machine without the requested face (say "微软雅黑" on an old system)
    // still gets text in the requested size and style.
    if (!family)
        family = familyFromName(fontFamilyName(engine().defaultFont));
    if (!family)
        return nullptr;
    GpFont* font = nullptr;
    GdipCreateFont(family.get(), size, style, Gdiplus::UnitPixel, &font);
    return FontPtr(font);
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

}  // namespace ex
