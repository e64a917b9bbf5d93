// The caption's icon and title elements of a window host: created by the
// caption flags, placed by the caption layout, the title following the
// window's text, and a double click on the title maximising the window.
#include "tests/support/HostedWindow.h"
#include "tests/support/Pixels.h"

#include "ui/core/Color.h"
#include "ui/window/Label.h"
#include "ui/window/Picture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ex::argbColor;

// A hidden 300 x 200 window titled "墨舟安装" with a host of the given caption
// flags. Moving the window is answered by the test, so that no modal move
// loop starts; every such request is counted.
struct CaptionWindow {
    explicit CaptionWindow(int flags, DWORD style = WS_POPUP | WS_SYSMENU | WS_MAXIMIZEBOX) {
        window = ex::createTopLevelWindow(
            {.title = "墨舟安装", .x = 0, .y = 0, .width = 300, .height = 200, .style = style});
        host.callbacks.onMessage = [this](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
            if (message == WM_NCLBUTTONDOWN && wParam == HTCAPTION) {
                ++moves;
                return 0;
            }
            return -1;
        };
        attached = host.attachWindow(
            window, {.backgroundColour = RGB(40, 60, 90), .captionFlags = flags, .frameStyle = 1, .dragAnywhere = 0});
    }
    ~CaptionWindow() {
        if (IsWindow(window))
            DestroyWindow(window);
    }
    ex::Ex_Label* title() const { return dynamic_cast<ex::Ex_Label*>(host.titleElement); }
    ex::Ex_Picture* icon() const { return dynamic_cast<ex::Ex_Picture*>(host.iconElement); }
    // The system command the host posted, or 0.
    WPARAM postedSysCommand() const {
        MSG message{};
        if (PeekMessageW(&message, window, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE))
            return message.wParam;
        return 0;
    }
    LRESULT mouse(UINT message, int x, int y, WPARAM wParam = 0) {
        return SendMessageW(window, message, wParam, MAKELPARAM(x, y));
    }

    ex::Ex_Window host;
    HWND window = nullptr;
    int attached = 0;
    int moves = 0;
};

int opaquePixels(const ex::Ex_Element& e) {
    return qn::test::pixelsAbove(qn::test::surfacePixels(e), 100);
}

TEST(CaptionTitle, FlagsCreateAndPlaceTheIconAndTheTitle) {
    struct Case {
        const char* what;
        int flags;
        bool icon;
        bool title;
        float titleX;
        float titleRight;  // the left-most caption button, or the right margin
    };
    // Buttons are laid out from x = 300 - 5 - 12 (with the close button) in
    // steps of 28: close at 255, maximise at 227.
    const Case cases[] = {
        {"icon and title", ex::caption::kIcon | ex::caption::kTitle | ex::caption::kClose, true, true, 28, 255},
        {"title only", ex::caption::kTitle | ex::caption::kClose | ex::caption::kMaximize, false, true, 11, 227},
        {"title without buttons", ex::caption::kTitle, false, true, 11, 288},
        {"icon only", ex::caption::kIcon, true, false, 0, 0},
        {"buttons only", ex::caption::kClose, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaptionWindow w(c.flags);
        ASSERT_TRUE(w.attached);
        ASSERT_EQ(w.icon() != nullptr, c.icon);
        ASSERT_EQ(w.title() != nullptr, c.title);
        if (c.icon) {
            const ex::ElementRect r = w.icon()->fields.rect;
            EXPECT_EQ(r.x, 11);
            EXPECT_EQ(r.y, 11);
            EXPECT_EQ(r.width, 16);
            EXPECT_EQ(r.height, 16);
            EXPECT_EQ(w.icon()->fields.visible, 1);
            EXPECT_EQ(w.icon()->fields.focusable, 0) << "never takes the focus from the controls";
            EXPECT_GT(opaquePixels(*w.icon()), 40) << "the window's small icon is drawn";
        }
        if (c.title) {
            ex::Ex_Label& title = *w.title();
            EXPECT_EQ(title.text(), "墨舟安装");
            EXPECT_EQ(title.textColour(), argbColor(RGB(255, 255, 255), 250));
            const ex::ElementRect r = title.fields.rect;
            EXPECT_EQ(r.x, c.titleX);
            EXPECT_EQ(r.y, 10);
            EXPECT_EQ(r.height, 20);
            EXPECT_EQ(r.x + r.width, c.titleRight);
            EXPECT_GT(opaquePixels(title), 20);
        }
    }
}

TEST(CaptionTitle, FollowsTheWindowText) {
    CaptionWindow w(ex::caption::kTitle);
    ASSERT_NE(w.title(), nullptr);
    const int before = opaquePixels(*w.title());
    EXPECT_TRUE(SetWindowTextW(w.window, L"墨舟安装程序 - 选项"));
    EXPECT_EQ(w.title()->text(), "墨舟安装程序 - 选项");
    EXPECT_GT(opaquePixels(*w.title()), before) << "redrawn with the longer text";
    wchar_t text[64] = {};
    GetWindowTextW(w.window, text, 64);
    EXPECT_STREQ(text, L"墨舟安装程序 - 选项") << "the window keeps its text too";
}

TEST(CaptionTitle, DoubleClickOnTheTitleTogglesMaximise) {
    {
        CaptionWindow w(ex::caption::kTitle | ex::caption::kClose | ex::caption::kMaximize);
        ASSERT_NE(w.title(), nullptr);
        w.mouse(WM_LBUTTONDOWN, 60, 18, MK_LBUTTON);
        w.mouse(WM_LBUTTONUP, 60, 18);
        EXPECT_EQ(w.postedSysCommand(), 0u) << "a single press does nothing";
        EXPECT_EQ(w.moves, 0) << "and does not drag: drag-anywhere is off";

        EXPECT_EQ(w.mouse(WM_LBUTTONDBLCLK, 60, 18, MK_LBUTTON), 0);
        EXPECT_EQ(w.postedSysCommand(), static_cast<WPARAM>(SC_MAXIMIZE));
        EXPECT_EQ(w.moves, 1);
        w.mouse(WM_LBUTTONUP, 60, 18);

        ShowWindow(w.window, SW_SHOWMAXIMIZED);
        ASSERT_TRUE(IsZoomed(w.window));
        ASSERT_NE(w.title(), nullptr);
        const ex::ElementRect r = w.title()->fields.rect;
        const int x = static_cast<int>(r.x) + 20;
        const int y = static_cast<int>(r.y) + 5;
        w.mouse(WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
        EXPECT_EQ(w.postedSysCommand(), static_cast<WPARAM>(SC_RESTORE));
    }
    {
        // Without a maximise button the title ignores double clicks.
        CaptionWindow w(ex::caption::kTitle | ex::caption::kClose);
        ASSERT_NE(w.title(), nullptr);
        w.mouse(WM_LBUTTONDBLCLK, 60, 18, MK_LBUTTON);
        EXPECT_EQ(w.postedSysCommand(), 0u);
        EXPECT_EQ(w.moves, 0);
    }
}

}  // namespace
