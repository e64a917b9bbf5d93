// Start-up: the second-instance count, owned top-level windows, the
// window-bound message loop and the default font.
#include "app/SingleInstance.h"
#include "base/Text.h"
#include "tests/support/TestSupport.h"
#include "ui/core/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace {

using quillnest::countInstances;
using quillnest::ProcessRecord;

TEST(SingleInstance, CountsExactNamesAndNeverTheIdleProcess) {
    struct Case {
        const char* what;
        std::vector<ProcessRecord> processes;
        int expected;
    };
    const std::vector<Case> cases = {
        {"alone", {{0, "[System Process]"}, {4, "setup.exe"}}, 1},
        {"second copy", {{0, "[System Process]"}, {4, "setup.exe"}, {8, "setup.exe"}}, 2},
        // Wine lists no idle process: the first entry is a real program.
        {"first entry counts under Wine", {{32, "setup.exe"}, {36, "setup.exe"}}, 2},
        {"idle process by id, wherever it is", {{4, "setup.exe"}, {0, "setup.exe"}}, 1},
        {"case matters", {{4, "setup.exe"}, {8, "Setup.exe"}, {12, "SETUP.EXE"}}, 1},
        {"other names", {{4, "setup.exe"}, {8, "setup.exe.bak"}, {12, "my setup.exe"}}, 1},
        {"GBK names", {{4, "安装.exe"}, {8, "安装.exe"}}, 0},
        {"empty snapshot", {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(countInstances(c.processes, "setup.exe"), c.expected) << c.what;
    }
    EXPECT_EQ(countInstances({{4, "安装.exe"}, {8, "安装.exe"}}, "安装.exe"), 2);
}

TEST(SingleInstance, FindsThisProgramInALiveSnapshot) {
    const std::string own = quillnest::ownExecutableName();
    EXPECT_EQ(own, "startup_test.exe");
    // Other cases of this program may run at the same time, so look for this
    // very process under its own name rather than for an exact count.
    const auto processes = quillnest::snapshotProcesses();
    const auto self = std::find_if(processes.begin(), processes.end(),
                                   [](const ProcessRecord& p) { return p.processId == GetCurrentProcessId(); });
    ASSERT_NE(self, processes.end());
    EXPECT_EQ(self->exeFile, own);
    EXPECT_GE(countInstances(processes, own), 1);
}

TEST(CreateTopLevelWindow, TitleOnlyGivesHiddenCentredDefaultSize) {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    HWND window = ex::createTopLevelWindow({.title = "墨舟 测试"});
    ASSERT_NE(window, nullptr);
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(rect.right - rect.left, 380);
    EXPECT_EQ(rect.bottom - rect.top, 250);
    EXPECT_EQ(rect.left, static_cast<int>((work.right - work.left - 380) / 2.0));
    EXPECT_EQ(rect.top, static_cast<int>((work.bottom - work.top - 250) / 2.0));
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_EQ(ex::toAnsi(title), "墨舟 测试");
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN),
              WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN);
    // No icon of its own: both icons come from the class, i.e. icon 129.
    ASSERT_NE(ex::engine().defaultIcon, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0)), ex::engine().defaultIcon);
    DestroyWindow(window);
}

TEST(CreateTopLevelWindow, ShowsOnlyWhenAskedAndFailsOnAnUnknownClass) {
    HWND shown = ex::createTopLevelWindow({.x = 10, .y = 20, .width = 100, .height = 60, .show = true});
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(IsWindowVisible(shown));
    RECT rect{};
    GetWindowRect(shown, &rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    DestroyWindow(shown);
    EXPECT_EQ(ex::createTopLevelWindow({.className = "No Such Class"}), nullptr);
}

// Records what reaches a window through the loop.
struct Probe {
    int clicks = 0;
    int paints = 0;
    int timers = 0;
    int endingTicks = 0;  // rounds of the timer that ends the loop's window
};

LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* probe = reinterpret_cast<Probe*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (probe) {
        switch (message) {
            case WM_LBUTTONDOWN:
                ++probe->clicks;
                break;
            case WM_PAINT: {
                PAINTSTRUCT paint;
                BeginPaint(window, &paint);
                EndPaint(window, &paint);
                ++probe->paints;
                return 0;
            }
            case WM_TIMER:
                ++probe->timers;
                break;
            default:
                break;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND makeProbeWindow(Probe& probe) {
    HWND window = ex::createTopLevelWindow({.x = 0, .y = 0, .width = 50, .height = 50});
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&probe));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&probeProc));
    return window;
}

TEST(RunWindowLoop, SwallowsInputForOtherWindowsButKeepsThemAlive) {
    Probe loopProbe;
    Probe otherProbe;
    HWND loopWindow = makeProbeWindow(loopProbe);
    HWND other = makeProbeWindow(otherProbe);
    ShowWindow(other, SW_SHOWNOACTIVATE);
    qn::test::pumpMessages();
    otherProbe = {};

    // Input queued for both windows; only the loop's own window may get it.
    PostMessageW(other, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(loopWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    InvalidateRect(other, nullptr, FALSE);
    SetTimer(other, 1, 10, nullptr);
    // The loop's window ends itself after a few timer rounds of the other one.
    struct Ender {
        static void CALLBACK tick(HWND window, UINT, UINT_PTR, DWORD) {
            auto* probe = reinterpret_cast<Probe*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (++probe->endingTicks == 5)
                DestroyWindow(window);
        }
    };
    SetTimer(loopWindow, 2, 30, &Ender::tick);

    ex::runWindowLoop(loopWindow);

    EXPECT_FALSE(IsWindow(loopWindow));
    EXPECT_EQ(otherProbe.clicks, 0);
    EXPECT_GE(otherProbe.paints, 1);
    EXPECT_GE(otherProbe.timers, 2);
    EXPECT_EQ(loopProbe.clicks, 1);
    KillTimer(other, 1);
    DestroyWindow(other);
    qn::test::pumpMessages();
}

TEST(RunWindowLoop, ReturnsAtOnceForAWindowThatIsGone) {
    HWND window = ex::createTopLevelWindow();
    DestroyWindow(window);
    // A posted message stays queued: the loop must not even look at the queue.
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    ex::runWindowLoop(window);
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_APP, WM_APP, PM_REMOVE));
}

TEST(RunWindowLoop, NestedLoopsEndOnQuitAndLeaveItForTheOuterOnes) {
    HWND window = ex::createTopLevelWindow();
    PostQuitMessage(7);
    ex::runWindowLoop(window);
    EXPECT_TRUE(IsWindow(window));
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
    DestroyWindow(window);
}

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

TEST(DefaultFont, IsSongTiAtTwelvePixelsWhenTheFamilyResolves) {
    // The test prefix maps "宋体" to the installed CJK serif font.
    EXPECT_EQ(ex::chooseDefaultFontFamily(), "宋体");
    ASSERT_NE(ex::engine().defaultFont, nullptr);
    REAL size = 0;
    GdipGetFontSize(ex::engine().defaultFont, &size);
    EXPECT_EQ(size, 12.0f);
    Gdiplus::Unit unit{};
    GdipGetFontUnit(ex::engine().defaultFont, &unit);
    EXPECT_EQ(unit, Gdiplus::UnitPixel);
    EXPECT_EQ(familyOf(ex::engine().defaultFont), "Noto Serif CJK SC");
}

}  // namespace
