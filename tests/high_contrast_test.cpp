// High contrast: while the system's setting is on, a window draws its texts,
// frames, focus cues and progress bar in the system's colours over a plain
// background of the window colour, and it goes back to its skin when the
// setting goes off; the window hears of both through WM_SETTINGCHANGE.
//
// Wine cannot switch the setting (SPI_SETHIGHCONTRAST fails), so this program's
// imports of SystemParametersInfoW and GetSysColor are replaced while a test
// runs: the first answers the setting as the test says, the second the
// colours of the system's "High Contrast Black".
#include "tests/support/HostedWindow.h"
#include "tests/support/ImportHook.h"
#include "tests/support/TestSupport.h"
#include "ui/core/ButtonBase.h"
#include "ui/core/Color.h"
#include "ui/text/ProgressBar.h"
#include "ui/window/CheckBox.h"
#include "ui/window/Label.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using qn::test::HostedWindow;
using qn::test::ImportHook;

bool contrastOn = false;

using SystemParametersInfoFunction = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT);
SystemParametersInfoFunction realSystemParametersInfo = nullptr;

BOOL WINAPI answerSetting(UINT action, UINT size, PVOID value, UINT flags) {
    if (action == SPI_GETHIGHCONTRAST && value) {
        static_cast<HIGHCONTRASTW*>(value)->dwFlags = HCF_AVAILABLE | (contrastOn ? HCF_HIGHCONTRASTON : 0);
        return TRUE;
    }
    return realSystemParametersInfo(action, size, value, flags);
}

using GetSysColorFunction = DWORD(WINAPI*)(int);
GetSysColorFunction realGetSysColor = nullptr;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kCyan = RGB(26, 235, 255);
constexpr COLORREF kGreen = RGB(63, 242, 63);
constexpr COLORREF kYellow = RGB(255, 255, 0);

DWORD WINAPI answerColour(int index) {
    switch (index) {
        case COLOR_WINDOW:
        case COLOR_BTNFACE:
        case COLOR_HIGHLIGHTTEXT:
            return kBlack;
        case COLOR_WINDOWTEXT:
        case COLOR_BTNTEXT:
            return kWhite;
        case COLOR_HIGHLIGHT:
            return kCyan;
        case COLOR_GRAYTEXT:
            return kGreen;
        case COLOR_HOTLIGHT:
            return kYellow;
        default:
            return realGetSysColor(index);
    }
}

// Both replacements for a test's life.
class SystemSettings {
public:
    SystemSettings()
        : setting_("user32.dll", "SystemParametersInfoW", reinterpret_cast<void*>(&answerSetting)),
          colours_("user32.dll", "GetSysColor", reinterpret_cast<void*>(&answerColour)) {
        realSystemParametersInfo = setting_.original<SystemParametersInfoFunction>();
        realGetSysColor = colours_.hooked() ? colours_.original<GetSysColorFunction>() : &GetSysColor;
    }
    ~SystemSettings() {
        contrastOn = false;
        // The engine reads the setting again, for the tests that follow.
        HostedWindow any;
        any.send(WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    }
    SystemSettings(const SystemSettings&) = delete;
    SystemSettings& operator=(const SystemSettings&) = delete;
    bool settingHooked() const { return setting_.hooked(); }
    // The engine asks the system for its colours (it imports GetSysColor).
    bool coloursHooked() const { return colours_.hooked(); }

private:
    ImportHook setting_;
    ImportHook colours_;
};

// The back buffer's pixel as Windows RGB, opaque pixels only (the window is
// plain, not layered: every pixel is).
COLORREF rgbAt(const HostedWindow& w, int x, int y) {
    const DWORD p = w.pixel(x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

bool near(COLORREF a, COLORREF b, int tolerance = 8) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Whether any pixel of the rectangle is that colour.
bool anyPixel(const HostedWindow& w, RECT r, COLORREF colour) {
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (near(rgbAt(w, x, y), colour, 40))
                return true;
        }
    }
    return false;
}

std::vector<DWORD> wholeBuffer(const HostedWindow& w) {
    std::vector<DWORD> pixels;
    for (int y = 0; y < w.host.size.cy; ++y) {
        for (int x = 0; x < w.host.size.cx; ++x)
            pixels.push_back(w.pixel(x, y));
    }
    return pixels;
}

TEST(HighContrast, AWindowTakesTheSystemColoursOverAPlainBackgroundAndItsSkinBackWhenTheSettingGoes) {
    SystemSettings settings;
    ASSERT_TRUE(settings.settingHooked());
    EXPECT_TRUE(settings.coloursHooked());
    HostedWindow w({.backgroundColour = RGB(200, 220, 240)}, 300, 200);
    ex::Element<ex::Ex_Label> label;
    label.create(w.window, 10, 10, 120, 24, "说明文字", {.textColour = ex::argbColor(RGB(90, 90, 90))});
    ex::Element<ex::Ex_CheckBox> box;
    box.create(w.window, 10, 50, 120, 28, "同意用户协议");
    ex::Element<ex::Ex_FlatButton> button;
    button.create(w.window, 150, 50, 80, 26, "确认");
    ex::Element<ex::Ex_ProgressBar> bar;
    bar.create(w.window, 10, 120, 200, 24, {.value = 50});
    w.host.setFocusElement(&box, ex::FocusCues::kShown);
    w.recomposeAll();
    qn::test::pumpMessages();
    const std::vector<DWORD> normal = wholeBuffer(w);
    ASSERT_TRUE(near(rgbAt(w, 280, 180), RGB(200, 220, 240))) << "the skin's colour at normal contrast";

    contrastOn = true;
    w.send(WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    qn::test::pumpMessages();
    EXPECT_TRUE(near(rgbAt(w, 280, 180), kBlack)) << "the window colour, plain";
    EXPECT_TRUE(anyPixel(w, {12, 12, 128, 32}, kWhite)) << "the label in the text colour";
    EXPECT_TRUE(anyPixel(w, {34, 52, 128, 76}, kWhite)) << "the check box's caption and its focus cue";
    EXPECT_TRUE(anyPixel(w, {152, 52, 228, 74}, kWhite)) << "the button's caption and frame";
    EXPECT_TRUE(near(rgbAt(w, 40, 132), kCyan)) << "the progress bar's fill in the highlight colour";
    EXPECT_TRUE(near(rgbAt(w, 180, 132), kBlack)) << "its empty part in the window colour";

    contrastOn = false;
    w.send(WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    qn::test::pumpMessages();
    EXPECT_TRUE(wholeBuffer(w) == normal) << "back to exactly what normal contrast drew";
}

}  // namespace
