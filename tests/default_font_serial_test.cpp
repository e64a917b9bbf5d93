// The default font as a fresh process decides it, with and without the
// prefix's font replacements. The replacements are taken away from the shared
// Wine prefix for a moment, so this program runs alone.
#include "base/Text.h"
#include "tests/support/TestSupport.h"
#include "ui/core/Engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string familyOf(GpFont* font) {
    if (!font)
        return {};
    GpFontFamily* family = nullptr;
    GdipGetFamily(font, &family);
    wchar_t name[LF_FACESIZE] = {};
    GdipGetFamilyName(family, name, LANG_NEUTRAL);
    GdipDeleteFontFamily(family);
    return ex::toAnsi(name);
}

// Prints the default font as a fresh process sees it: "family|size|style".
const bool defaultFontMode = qn::test::registerChildMode("default-font", [] {
    ex::engineStartup();
    GpFont* font = ex::engine().defaultFont;
    REAL size = 0;
    INT style = -1;
    if (font) {
        GdipGetFontSize(font, &size);
        GdipGetFontStyle(font, &style);
    }
    std::printf("%s|%s|%g|%d", ex::chooseDefaultFontFamily().c_str(), familyOf(font).c_str(), size, style);
    return 0;
});

// Removes the font replacements for as long as it lives. Wine reads them when a
// process starts, so the check runs in a child process.
class WithoutFontReplacements {
public:
    WithoutFontReplacements() {
        RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Fonts\\Replacements", 0, KEY_ALL_ACCESS, &key_);
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];
            DWORD nameLength = 256;
            wchar_t value[256];
            DWORD valueBytes = sizeof(value);
            DWORD type = 0;
            if (RegEnumValueW(key_, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(value),
                              &valueBytes) != ERROR_SUCCESS)
                break;
            saved_.push_back({name, std::wstring(value, valueBytes / sizeof(wchar_t))});
        }
        for (const auto& [name, value] : saved_)
            RegDeleteValueW(key_, name.c_str());
    }
    ~WithoutFontReplacements() {
        for (const auto& [name, value] : saved_) {
            RegSetValueExW(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() * sizeof(wchar_t)));
        }
        RegCloseKey(key_);
    }
    size_t count() const { return saved_.size(); }

private:
    HKEY key_ = nullptr;
    std::vector<std::pair<std::wstring, std::wstring>> saved_;
};

TEST(DefaultFont, StaysZeroWhenNoCandidateFamilyExists) {
    const auto withReplacements = qn::test::runChild("default-font");
    EXPECT_EQ(withReplacements.output, "宋体|Noto Serif CJK SC|12|0");

    qn::test::ChildResult without;
    {
        WithoutFontReplacements guard;
        ASSERT_GE(guard.count(), 2u);
        without = qn::test::runChild("default-font");
    }
    // A clean prefix has no "宋体", and its caption face cannot be made into a
    // GDI+ font either, so it too counts as "宋体".
    EXPECT_EQ(without.output, "||0|-1");
    EXPECT_EQ(qn::test::runChild("default-font").output, withReplacements.output);
}

}  // namespace
