// The window host: the thunk, attaching and detaching, the caption-flag and
// style rules, WM_GETMINMAXINFO, resize zones, dragging and maximising,
// tooltips, resizing, the repaint messages and presenting.
#include "tests/support/HostedWindow.h"
#include "tests/support/ImportHook.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <array>
#include <optional>
#include <vector>

namespace {

using ex::ElementHandle;
using qn::test::HostedWindow;
using qn::test::ProbeElement;
using qn::test::rectOf;

// Arguments of one call through a thunk, kept so that they can be compared after the thunk has
// returned. The first field is a void* because the thunk puts a host pointer where Windows passes
// the window handle.
struct ThunkCall {
    void* host = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
ThunkCall lastThunkCall;

// Plays the host's part behind the thunk: it overwrites lastThunkCall and answers a fixed value,
// so the test also sees the result travel back to the caller.
LRESULT CALLBACK recordThunkCall(void* host, UINT message, WPARAM wParam, LPARAM lParam) {
    lastThunkCall = {host, message, wParam, lParam};
    return 0x5A5A;
}

TEST(WindowProcThunk, DeliversTheHostInPlaceOfTheWindowHandleFromExecuteReadMemory) {
    int hostObject = 0;
    ex::WindowProcThunk thunk;
    ASSERT_TRUE(thunk.build(&hostObject, &recordThunkCall));
    // Not a real window. The value is there to be replaced: a thunk that passed its first argument
    // on unchanged would deliver 0x1234 and not &hostObject.
    const auto fakeWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234));
    // On a 64-bit build -2 has its upper half set, so an LPARAM cut to 32 bits and zero-extended
    // on the way would arrive as 0xFFFFFFFE and compare unequal.
    const LPARAM wide = static_cast<LPARAM>(static_cast<intptr_t>(-2));
    EXPECT_EQ(thunk.procedure()(fakeWindow, WM_USER + 5, 0x77, wide), 0x5A5A);
    EXPECT_EQ(lastThunkCall.host, &hostObject);
    EXPECT_EQ(lastThunkCall.message, static_cast<UINT>(WM_USER + 5));
    EXPECT_EQ(lastThunkCall.wParam, 0x77u);
    EXPECT_EQ(lastThunkCall.lParam, wide);

    MEMORY_BASIC_INFORMATION info{};
    // VirtualQuery answers with the number of bytes it filled in, 0 on failure. Protect is the
    // protection the page has now, so this reads the state build() left behind and not the one the
    // memory was allocated with.
    ASSERT_NE(VirtualQuery(thunk.code(), &info, sizeof(info)), 0u);
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ)) << "never writable once executable";
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
}

TEST(WindowProcThunk, AnAttachedWindowCallsItsHostThroughTheThunk) {
    HostedWindow w;
    ASSERT_EQ(w.attached, 1);
    // The window's procedure slot holds the address of the thunk itself, so Windows enters the
    // generated code directly and the host needs no lookup by handle to find itself.
    EXPECT_EQ(GetWindowLongPtrW(w.window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(w.host.windowThunk().procedure()));
    HWND seen = nullptr;
    // An onMessage answer of -1 means "not handled" and lets the host go on with the message.
    // Another value ends it there and becomes the result of SendMessage, as 31 does below.
    w.host.callbacks.onMessage = [&](HWND window, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message != WM_USER + 9)
            return -1;
        seen = window;
        return 31;
    };
    EXPECT_EQ(w.send(WM_USER + 9), 31);
    EXPECT_EQ(seen, w.window);
    EXPECT_EQ(ex::hostOf(w.window), &w.host);
}

TEST(AttachWindow, RefusesANonWindowAndASecondBinding) {
    HostedWindow w;
    // HostedWindow has attached the host in its constructor, so even the window the host already
    // holds is refused.
    EXPECT_EQ(w.host.attachWindow(w.window), 0);
    HWND other = ex::createTopLevelWindow({});
    EXPECT_EQ(w.host.attachWindow(other), 0) << "already bound elsewhere";
    // The refusal has to come before anything is bound: a host that registered itself first and
    // failed afterwards would show up here.
    EXPECT_EQ(ex::hostOf(other), nullptr);
    DestroyWindow(other);
    ex::Ex_Window fresh;
    EXPECT_EQ(fresh.attachWindow(nullptr), 0);
    // DestroyWindow leaves the variable at its old non-null value, so a null test alone would not
    // turn this handle away.
    EXPECT_EQ(fresh.attachWindow(other), 0) << "destroyed";
}

// Makes every VirtualAlloc of the program fail while alive.
class NoVirtualMemory {
public:
    // The replaced import lasts as long as hook_, so the scope of the object decides which calls
    // fail. Keep that scope small, since other code of the program that allocates this way fails
    // in it too.
    NoVirtualMemory() : hook_("kernel32.dll", "VirtualAlloc", reinterpret_cast<void*>(&refuse)) {}
    bool hooked() const { return hook_.hooked(); }

private:
    // Callers reach this through the redirected import, so signature and calling convention must
    // match VirtualAlloc. The last error is set as on a real failure, for callers that ask for the
    // reason.
    static LPVOID WINAPI refuse(LPVOID, SIZE_T, DWORD, DWORD) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    qn::test::ImportHook hook_;
};

TEST(AttachWindow, NoMemoryForTheThunkLeavesTheWindowAsItWas) {
    HWND window = ex::createTopLevelWindow({});
    // The three values an attach would change: with opacity 255 it installs the thunk, rewrites
    // the style and adds WS_EX_LAYERED. Any of them differing later would show an attach given up
    // halfway.
    const LONG_PTR procedure = GetWindowLongPtrW(window, GWLP_WNDPROC);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    ex::Ex_Window host;
    {
        NoVirtualMemory refused;
        // Without this check an attach that succeeded for lack of a working hook would look like a
        // fault in the host.
        ASSERT_TRUE(refused.hooked());
        EXPECT_EQ(host.attachWindow(window, {.opacity = 255}), 0);
    }
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), procedure);
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE), style);
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE), exStyle);
    EXPECT_EQ(ex::hostOf(window), nullptr);
    // The message runs through the procedure in the window's slot, so a slot left pointing at a
    // thunk that was not built would fail here. DefWindowProc answers WM_NULL with 0.
    EXPECT_EQ(SendMessageW(window, WM_NULL, 0, 0), 0) << "the window still answers";
    // Once memory is there again the same host binds it.
    EXPECT_EQ(host.attachWindow(window, {.opacity = 255}), 1);
    DestroyWindow(window);
}

TEST(AttachWindow, CaptionFlagsAndStyles) {
    constexpr DWORD kBoxes = WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const struct {
        const char* what;
        DWORD style;
        // Absent and 0 are different requests: without a value the flags are worked out from the
        // window's style, while 0 is taken as given and yields no caption.
        std::optional<int> flags;
        // Attaching adds 0x200 in each case. Absent flags become 0x7, plus 0x10 for a minimise box
        // and 0x8 for a maximise box: 0x200 + 0x7 + 0x18 = 0x21F for kBoxes. In the last case the
        // given 0x420 is joined by 0x200, 0x7 and the 0x10 of the minimise box, which makes 0x637.
        int expectedFlags;
        // The box styles follow the resulting flags and not the style the window came with. 0x14
        // contains 0x10 but not 0x8, so a window created with kBoxes keeps its minimise box and
        // loses its maximise box.
        bool sysMenu;
        bool minimizeBox;
        bool maximizeBox;
    } cases[] = {
        {"installer's close + minimise", kBoxes, 0x14, 0x214, true, true, false},
        {"absent: standard caption from the style", kBoxes, std::nullopt, 0x21F, true, true, true},
        {"absent, no boxes", WS_POPUP, std::nullopt, 0x207, true, false, false},
        {"exactly 0: no system menu added", WS_POPUP, 0, 0x200, false, false, false},
        {"standard bit adds to given flags", WS_POPUP | WS_MINIMIZEBOX, 1024 | 32, 0x637, true, true, false},
    };
    for (const auto& c : cases) {
        // Created with the two bits that together form WS_CAPTION, so that the check below has a
        // system frame to find removed.
        HWND window = ex::createTopLevelWindow({.style = c.style | WS_BORDER | WS_DLGFRAME});
        ex::Ex_Window host;
        ASSERT_EQ(host.attachWindow(window, {.captionFlags = c.flags, .dragAnywhere = 0}), 1) << c.what;
        EXPECT_EQ(host.captionFlags, c.expectedFlags) << c.what;
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        EXPECT_EQ((style & WS_SYSMENU) != 0, c.sysMenu) << c.what;
        EXPECT_EQ((style & WS_MINIMIZEBOX) != 0, c.minimizeBox) << c.what;
        EXPECT_EQ((style & WS_MAXIMIZEBOX) != 0, c.maximizeBox) << c.what;
        EXPECT_TRUE(style & WS_POPUP);
        EXPECT_FALSE(style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) << c.what;
        DestroyWindow(window);
    }
}

TEST(AttachWindow, DefaultsLayeringResizingAndBlur) {
    HWND plain = ex::createTopLevelWindow({.style = WS_POPUP | WS_THICKFRAME});
    ex::Ex_Window plainHost;
    // Asks for blur without an opacity, and leaves resizable out so that it has to be read from
    // the window's WS_THICKFRAME.
    ASSERT_EQ(plainHost.attachWindow(plain, {.blur = 1}), 1);
    EXPECT_EQ(plainHost.opacity, -1);
    EXPECT_FALSE(GetWindowLongPtrW(plain, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(plainHost.blurBehind, 0) << "never on a plain window";
    EXPECT_EQ(plainHost.resizable, 1) << "the window had a sizing frame";
    EXPECT_TRUE(GetWindowLongPtrW(plain, GWL_STYLE) & WS_THICKFRAME) << "given back at the end";
    EXPECT_EQ(plainHost.frameStyle, 7);
    EXPECT_EQ(plainHost.dragAnywhere, 1);
    EXPECT_EQ(plainHost.innerBorder, 1);
    EXPECT_EQ(plainHost.backgroundColour, -1);
    EXPECT_EQ(plainHost.windowCursor, ex::engine().defaultCursor);
    // No size was given to createTopLevelWindow, so these are its own 380 by 250. The back buffer
    // and the background cache must both have the size of the window.
    EXPECT_EQ(plainHost.size.cx, 380);
    EXPECT_EQ(plainHost.backBuffer.width(), 380);
    EXPECT_EQ(plainHost.background.height(), 250);
    EXPECT_FALSE(ex::scratchSurface()) << "the transitions' scratch surface comes with the first transition shown";
    DestroyWindow(plain);

    HWND layered = ex::createTopLevelWindow({});
    ex::Ex_Window layeredHost;
    ASSERT_EQ(layeredHost.attachWindow(layered, {.opacity = 255, .resizable = 0, .blur = 1}), 1);
    EXPECT_TRUE(GetWindowLongPtrW(layered, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(layeredHost.blurBehind, 1);
    EXPECT_EQ(layeredHost.resizable, 0);
    DestroyWindow(layered);
}

TEST(WindowHost, MinMaxInfoFigures) {
    RECT work{};
    // The expected maximised figures are built from the work area of the machine the test runs on,
    // since it differs with screen and taskbar.
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const struct {
        int flags;
        // Minimum width is 28 for each button, 11 more when close is among them, then 35 + 1.
        // Close alone gives 75, 0x14 gives 103, minimise with maximise gives 92 and a bare title
        // 36. Without a caption it drops to 21, and the height from 38 to 20.
        LONG minWidth, minHeight;
    } cases[] = {
        {ex::caption::kClose, 28 + 11 + 35 + 1, 38},
        {0x14, 2 * 28 + 11 + 35 + 1, 38},
        {ex::caption::kMinimize | ex::caption::kMaximize, 2 * 28 + 35 + 1, 38},
        {ex::caption::kTitle, 35 + 1, 38},
        {0, 20 + 1, 20},
    };
    for (const auto& c : cases) {
        HostedWindow w({.captionFlags = c.flags});
        MINMAXINFO info{};
        EXPECT_EQ(w.send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
        EXPECT_EQ(info.ptMinTrackSize.x, c.minWidth) << c.flags;
        EXPECT_EQ(info.ptMinTrackSize.y, c.minHeight) << c.flags;
        // The maximised window hangs over the work area by 7 pixels on each side: a work area of
        // 1920 by 1040 at (0, 0) gives a size of 1934 by 1054 at (-7, -7).
        EXPECT_EQ(info.ptMaxSize.x, work.right - work.left + 14);
        EXPECT_EQ(info.ptMaxSize.y, work.bottom - work.top + 14);
        EXPECT_EQ(info.ptMaxPosition.x, work.left - 7);
        EXPECT_EQ(info.ptMaxPosition.y, work.top - 7);
    }
}

TEST(WindowHost, ResizeZonesOfA200By150Window) {
    HostedWindow w({.resizable = 1});
    using Z = ex::ResizeZone;
    // Most points straddle a boundary. In the top band, y up to 7, the left corner reaches x 9 and
    // the right one begins at x 191. Below it the left band is narrower and ends at x 7, which is
    // why (8, 8) already belongs to no zone. The bottom band begins at y 141.
    const struct {
        int x, y;
        Z zone;
    } cases[] = {
        {9, 7, Z::TopLeft},      {10, 7, Z::Top},      {190, 7, Z::Top},           {191, 0, Z::TopRight},
        {7, 8, Z::Left},         {8, 8, Z::None},      {190, 140, Z::None},        {191, 140, Z::Right},
        {9, 141, Z::BottomLeft}, {10, 149, Z::Bottom}, {191, 141, Z::BottomRight}, {100, 75, Z::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.host.resizeBorderHit(c.x, c.y), c.zone) << c.x << "," << c.y;
}

class WindowReactions : public ::testing::Test {
protected:
    void SetUp() override {
        // Answering 0 keeps these two messages from the default handling, which would enter the
        // modal loop for sizing or moving a window and hold the test up. What is recorded is
        // therefore the request and not its effect.
        w.host.callbacks.onMessage = [this](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
            if (message == WM_SYSCOMMAND) {
                sysCommands.push_back(wParam);
                return 0;
            }
            if (message == WM_NCLBUTTONDOWN) {
                ++moves;
                return 0;
            }
            return -1;
        };
    }
    // Resizable, so the zones are live, and with a maximise button, so that a double click has
    // something to ask for.
    HostedWindow w{{.captionFlags = ex::caption::kClose | ex::caption::kMaximize, .resizable = 1}};
    std::vector<WPARAM> sysCommands;
    int moves = 0;
};

TEST_F(WindowReactions, APressInACornerResizesUnlessMaximised) {
    ProbeElement e;
    e.create(w.window, rectOf(0, 0, 50, 50), 2, {.visible = 1});
    w.mouse(WM_LBUTTONDOWN, 3, 3);
    // The low four bits of a sizing command carry the direction, and 4 is WMSZ_TOPLEFT, in
    // agreement with (3, 3) lying in the top-left zone.
    EXPECT_EQ(sysCommands, std::vector<WPARAM>{SC_SIZE + 4});
    EXPECT_EQ(w.host.pressedElement, nullptr) << "the zone claims the press";
    EXPECT_FALSE(e.received(WM_LBUTTONDOWN));

    // The recorder is taken off while the window maximises, so that sysCommands holds nothing but
    // what the presses cause.
    w.host.callbacks.onMessage = nullptr;
    ShowWindow(w.window, SW_SHOWMAXIMIZED);
    ASSERT_TRUE(IsZoomed(w.window));
    w.host.callbacks.onMessage = [this](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_SYSCOMMAND)
            sysCommands.push_back(wParam);
        return message == WM_SYSCOMMAND ? 0 : -1;
    };
    w.mouse(WM_LBUTTONDOWN, 3, 3);
    EXPECT_EQ(sysCommands.size(), 1u) << "no resize from a maximised window";
    EXPECT_EQ(w.host.pressedElement, &e) << "the press reaches the element instead";
    // Balances the press, so that e is not destroyed while it is still the host's pressed element.
    w.mouse(WM_LBUTTONUP, 3, 3);
}

TEST_F(WindowReactions, BackgroundPressesDragAndDoubleClicksNearTheTopMaximise) {
    w.host.resizable = 0;
    w.mouse(WM_LBUTTONDOWN, 100, 100);
    EXPECT_EQ(moves, 0) << "dragging is off";
    w.host.setDragAnywhere(1);
    w.mouse(WM_LBUTTONDOWN, 100, 100);
    EXPECT_EQ(moves, 1);

    w.mouse(WM_LBUTTONDBLCLK, 100, 10);
    qn::test::pumpMessages();  // the toggle is posted
    EXPECT_EQ(sysCommands, std::vector<WPARAM>{SC_MAXIMIZE});
    // The double click at y 10 starts a move as well as asking for the toggle, hence 2. The one at
    // y 40 adds neither a command nor a move.
    EXPECT_EQ(moves, 2);
    w.mouse(WM_LBUTTONDBLCLK, 100, 40);
    qn::test::pumpMessages();
    EXPECT_EQ(sysCommands.size(), 1u) << "lower down a double click does nothing";
    EXPECT_EQ(moves, 2);
}

TEST(WindowHost, TooltipFollowsTheHoveredElementsText) {
    HostedWindow w;
    ProbeElement named, silent;
    named.create(w.window, rectOf(10, 10, 30, 20), 2, {.visible = 1});
    silent.create(w.window, rectOf(60, 10, 30, 20), 2, {.visible = 1});
    named.text("保存设置");
    // The tooltip comes with the first tip to show.
    EXPECT_FALSE(w.host.tooltipWindow);
    w.mouse(WM_MOUSEMOVE, 65, 15);
    EXPECT_FALSE(w.host.tooltipWindow) << "an element without text shows no tip";

    w.mouse(WM_MOUSEMOVE, 15, 15);
    HWND tooltip = w.host.tooltipWindow.get();
    ASSERT_NE(tooltip, nullptr);
    wchar_t className[64] = {};
    GetClassNameW(tooltip, className, 64);
    EXPECT_STREQ(className, L"tooltips_class32");
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
    char text[80] = {};
    TTTOOLINFOA info{};
    // The V1 size leaves out the fields added later, so older and newer common controls both
    // accept the structure.
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    info.hwnd = w.window;
    // The control finds a tool by window and id together, and the host registers an element under
    // its own address.
    info.uId = reinterpret_cast<UINT_PTR>(&named);
    info.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, "保存设置");

    w.mouse(WM_MOUSEMOVE, 65, 15);
    // Leaving the element takes its tool out of the control; the tooltip window itself stays for
    // the next tip.
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
    // The pointer still counts as being on this element, so a tip set now is registered at once,
    // without another mouse move.
    silent.setToolTip("另一个");
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
    silent.setToolTip("");
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

// A tip the program sets waits for the pointer: the tooltip control, and the
// common controls with it, are made when the pointer enters the element, or
// at once when the pointer is on it already. The window is placed around
// wherever the pointer is rather than the pointer moved, which would reach
// every other program on the display.
TEST(WindowHost, AProgramsTipMakesTheTooltipOnlyWhereThePointerIs) {
    POINT pointer{};
    ASSERT_TRUE(GetCursorPos(&pointer));
    // Moves the window without activating or restacking it. The two zero sizes are ignored because
    // of SWP_NOSIZE.
    const auto placeAt = [](HWND window, int x, int y) {
        SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // Asks the control for the text registered under this element. The buffer starts zeroed, so a
    // tool that is not there reads as an empty string.
    const auto tipOf = [](HWND tooltip, HWND window, const ProbeElement& element) {
        char text[80] = {};
        TTTOOLINFOA info{};
        info.cbSize = TTTOOLINFOA_V1_SIZE;
        info.hwnd = window;
        info.uId = reinterpret_cast<UINT_PTR>(&element);
        info.lpszText = text;
        SendMessageW(tooltip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&info));
        return std::string(text);
    };

    HostedWindow away;
    ProbeElement hinted;
    hinted.create(away.window, rectOf(10, 10, 30, 20), 2, {.visible = 1});
    // The window's corner lies 50 pixels right of and below the pointer, which puts the pointer
    // outside the whole window.
    placeAt(away.window, pointer.x + 50, pointer.y + 50);
    hinted.setToolTipText("保存设置");
    EXPECT_FALSE(away.host.tooltipWindow) << "the pointer is not on the element";
    away.mouse(WM_MOUSEMOVE, 15, 15);
    ASSERT_TRUE(away.host.tooltipWindow) << "the pointer entered it";
    EXPECT_EQ(tipOf(away.host.tooltipWindow.get(), away.window, hinted), "保存设置");

    HostedWindow under;
    ProbeElement pointed;
    pointed.create(under.window, rectOf(10, 10, 30, 20), 2, {.visible = 1});
    // The element covers x 10 to 40 and y 10 to 30. With the corner 25 left of and 20 above the
    // pointer, the pointer is at (25, 20), its middle. No mouse message follows, so setToolTipText
    // has to look for the pointer itself.
    placeAt(under.window, pointer.x - 25, pointer.y - 20);
    pointed.setToolTipText("另一个");
    ASSERT_TRUE(under.host.tooltipWindow) << "the pointer is on the element already";
    EXPECT_EQ(tipOf(under.host.tooltipWindow.get(), under.window, pointed), "另一个");
}

TEST(WindowHost, RepaintMessagesQueueComposeAndAnswer) {
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(10, 10, 20, 20), 2, {.visible = 1});
    e.paint(0xFFFF0000);
    // Writing the field directly repaints nothing. The element stays on the buffer until
    // invalidate's posted message is dispatched, which the two reads around the pump show.
    e.fields.visible = 0;
    e.invalidate();  // posted
    EXPECT_EQ(w.pixel(15, 15) & 0xFFFFFF, 0xFF0000u);
    qn::test::pumpMessages();
    EXPECT_EQ(w.pixel(15, 15) & 0xFFFFFF, 0xFFFFFFu);

    e.fields.visible = 1;
    // With kImmediate the rectangle is composed before SendMessage returns, so the pixel can be
    // read without pumping in between.
    EXPECT_EQ(w.send(ex::msg::kQueueRepaint, ex::repaint::kImmediate, reinterpret_cast<LPARAM>(&e.fields.rect)), 0);
    EXPECT_EQ(w.pixel(15, 15) & 0xFFFFFF, 0xFF0000u);
    EXPECT_TRUE(w.host.repaintIdle());

    // While painting is suspended, a move that wants a repaint is refused,
    // and a move on the window's own thread does not wait for it.
    w.host.paintSuspended = 1;
    EXPECT_EQ(w.send(ex::msg::kElementMoved, reinterpret_cast<WPARAM>(&e), 1), 0);
    EXPECT_EQ(w.send(ex::msg::kElementMoved, reinterpret_cast<WPARAM>(&e), 0), 1);
    // The old place covers (15, 15) and the new one, from x 50, does not, so a repaint would have
    // turned that pixel white. The new rectangle is stored although painting is held back.
    e.rect(rectOf(50, 10, 20, 20));
    w.host.paintSuspended = 0;
    EXPECT_EQ(e.fields.rect.x, 50);
    EXPECT_EQ(w.pixel(15, 15) & 0xFFFFFF, 0xFF0000u) << "nothing was painted while suspended";
}

TEST(WindowHost, ResizingRebuildsTheBuffersAndTellsTheApplication) {
    HostedWindow w;
    std::pair<int, int> told{};
    w.host.callbacks.onResize = [&](HWND, int width, int height) { told = {width, height}; };
    ProbeElement e;
    // Lies outside the 200 by 150 window at first and comes into view when the window grows to 300
    // by 200.
    e.create(w.window, rectOf(250, 150, 20, 20), 2, {.visible = 1});
    e.paint(0xFF0000FF);
    // A size change through SetWindowPos is delivered before the call returns, so the callback and
    // the new buffers can be checked right away.
    SetWindowPos(w.window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(told, (std::pair<int, int>{300, 200}));
    EXPECT_EQ(w.host.size.cx, 300);
    EXPECT_EQ(w.host.backBuffer.width(), 300);
    EXPECT_EQ(w.host.background.height(), 200);
    EXPECT_EQ(w.pixel(255, 155) & 0xFFFFFF, 0x0000FFu) << "the new buffer is composed";
    EXPECT_EQ(w.pixel(290, 190) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(WindowHost, DestroyingTheWindowDetachesEverything) {
    // Set up by hand so that the window can go while the host and the elements, which are the
    // test's own objects, are still there to be asked.
    ex::Ex_Window host;
    HWND window = ex::createTopLevelWindow({});
    ASSERT_EQ(host.attachWindow(window, {.dragAnywhere = 0}), 1);
    ProbeElement a, child;
    a.create(window, rectOf(0, 0, 50, 50), 2, {.visible = 1});
    child.create(&a, rectOf(0, 0, 10, 10), 2, {.visible = 1});
    // Taken now because code() is null after the detach. Later it serves as an address to ask
    // about and is not read through.
    const void* code = host.windowThunk().code();
    DestroyWindow(window);
    EXPECT_EQ(a.handle(), nullptr);
    EXPECT_EQ(child.handle(), nullptr);
    EXPECT_EQ(host.window, nullptr);
    EXPECT_FALSE(host.attached());
    EXPECT_EQ(host.firstElement, nullptr);
    EXPECT_FALSE(host.tooltipWindow);
    EXPECT_FALSE(host.backBuffer);
    EXPECT_EQ(host.windowThunk().code(), nullptr);
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(code, &info, sizeof(info));
    EXPECT_NE(info.State, static_cast<DWORD>(MEM_COMMIT)) << "the thunk is freed";

    // The host can bind another window afterwards.
    HWND again = ex::createTopLevelWindow({});
    EXPECT_EQ(host.attachWindow(again, {.dragAnywhere = 0}), 1);
    DestroyWindow(again);
}

// The dirty rectangle of every UpdateLayeredWindowIndirect the program makes
// while alive, as {left, top, right, bottom}; nothing for the whole window.
class LayeredPresents {
public:
    using Rect = std::array<LONG, 4>;
    LayeredPresents() : hook_("user32.dll", "UpdateLayeredWindowIndirect", reinterpret_cast<void*>(&record)) {
        // record calls original_ without testing it, so it has to be in place before the first
        // present comes through the hook.
        if (hook_.hooked())
            original_ = hook_.original<decltype(&UpdateLayeredWindowIndirect)>();
        active_ = this;
    }
    // A call that still reaches record after this is passed on without being noted.
    ~LayeredPresents() { active_ = nullptr; }
    LayeredPresents(const LayeredPresents&) = delete;
    LayeredPresents& operator=(const LayeredPresents&) = delete;
    bool hooked() const { return hook_.hooked(); }
    std::vector<std::optional<Rect>> dirty;

private:
    // Notes the dirty rectangle and passes the call on unchanged, so the window is really
    // presented and can be read from the screen. The rectangle is copied because it belongs to the
    // caller.
    static BOOL WINAPI record(HWND window, const UPDATELAYEREDWINDOWINFO* info) {
        if (active_ && info) {
            const RECT* r = info->prcDirty;
            active_->dirty.push_back(r ? std::optional<Rect>(Rect{r->left, r->top, r->right, r->bottom})
                                       : std::nullopt);
        }
        return original_(window, info);
    }
    // Static, since a replacement for an API function is a plain function that receives no object.
    // One instance can therefore record at a time.
    static inline LayeredPresents* active_ = nullptr;
    static inline decltype(&UpdateLayeredWindowIndirect) original_ = nullptr;
    qn::test::ImportHook hook_;
};

TEST(WindowHost, ALayeredWindowIsGivenTheWholeBufferAndToldWhichPartChanged) {
    // Read back from the screen: a visible, topmost layered window away from
    // where other tests' windows appear.
    HWND window = ex::createTopLevelWindow(
        {.x = 700, .y = 600, .width = 200, .height = 150, .exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW});
    ex::Ex_Window host;
    ASSERT_EQ(host.attachWindow(window, {.backgroundColour = RGB(255, 255, 255), .opacity = 255, .dragAnywhere = 0}),
              1);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    qn::test::pumpMessages();
    ProbeElement e;
    e.create(window, rectOf(20.5f, 30, 40, 10), 2, {.visible = 1});
    qn::test::pumpMessages();

    // Made after the window has been shown and the queue emptied, so the list starts with the
    // redraw below.
    LayeredPresents presents;
    ASSERT_TRUE(presents.hooked()) << "the engine presents through UpdateLayeredWindowIndirect";
    e.paint(0xFF0000FF);                            // an element's redraw, through the repaint queue
    host.presentRect(rectOf(100, 5, 1, 14));        // a caret
    host.presentRect(rectOf(190.2f, 140, 30, 30));  // partly outside the window
    host.presentRect();                             // the whole window
    using Rect = LayeredPresents::Rect;
    // Fractional edges are rounded outwards so that partly covered pixels are included: 20.5 to
    // 60.5 becomes 20 to 61. The third rectangle is also cut to the 200 by 150 window, so 190.2 to
    // 220.2 becomes 190 to 200 and 140 to 170 becomes 140 to 150.
    EXPECT_EQ(presents.dirty, (std::vector<std::optional<Rect>>{Rect{20, 30, 61, 40}, Rect{100, 5, 101, 19},
                                                                Rect{190, 140, 200, 150}, std::nullopt}));

    // What the screen shows: the changed area, and, once the whole window is
    // presented, a change far from it.
    GdiFlush();
    // Written straight into the buffer, whose rows run from the bottom up: y 100 in a window 150
    // high is row 49. The host is not told, so the green square stays off the screen until
    // something presents its area.
    auto* bits = static_cast<DWORD*>(host.memBits());
    for (int y = 100; y < 110; ++y)
        for (int x = 150; x < 160; ++x)
            bits[(host.size.cy - 1 - y) * host.size.cx + x] = 0xFF00FF00;
    e.paint(0xFFFF0000);
    HDC screen = GetDC(nullptr);
    // The window's corner is at (700, 600) on the screen, so this is (40, 35) in the window,
    // inside the element.
    EXPECT_EQ(GetPixel(screen, 700 + 40, 600 + 35), RGB(255, 0, 0));
    host.presentRect();
    EXPECT_EQ(GetPixel(screen, 700 + 155, 600 + 105), RGB(0, 255, 0));
    // Inside the frame lines and the drop shadow around the skin.
    EXPECT_EQ(GetPixel(screen, 700 + 9, 600 + 9), RGB(255, 255, 255));
    ReleaseDC(nullptr, screen);
    DestroyWindow(window);
}

// Nobody sees a hidden layered window, so nothing is presented while it is
// hidden; it gets the whole buffer once as it shows, by ShowWindow or by
// SetWindowPos, and only the changed part once it is visible.
TEST(WindowHost, AHiddenLayeredWindowIsPresentedOnceAsItShows) {
    HWND window = ex::createTopLevelWindow(
        {.x = 700, .y = 600, .width = 200, .height = 150, .exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW});
    // Hooked before the attach, so a present made while attaching the hidden window would be
    // counted too.
    LayeredPresents presents;
    ASSERT_TRUE(presents.hooked()) << "the engine presents through UpdateLayeredWindowIndirect";
    ex::Ex_Window host;
    ASSERT_EQ(host.attachWindow(window, {.backgroundColour = RGB(255, 255, 255), .opacity = 255, .dragAnywhere = 0}),
              1);
    ProbeElement e;
    e.create(window, rectOf(20, 30, 40, 10), 2, {.visible = 1});
    e.paint(0xFFFF0000);
    host.presentRect();
    EXPECT_TRUE(presents.dirty.empty()) << "presented " << presents.dirty.size() << " times while hidden";

    // The X server shows a present a moment after it is made, later still on a
    // loaded machine: the pixel is read until it has the colour or a bound passes.
    const auto screenPixel = [](COLORREF expected) {
        constexpr int kAttempts = 100;
        constexpr DWORD kPollMs = 20;
        // Differs from the colours asked for, so the loop reads the screen at least once.
        COLORREF colour = CLR_INVALID;
        for (int attempt = 0; attempt < kAttempts && colour != expected; ++attempt) {
            if (attempt > 0)
                Sleep(kPollMs);
            qn::test::pumpMessages();
            HDC screen = GetDC(nullptr);
            colour = GetPixel(screen, 700 + 40, 600 + 35);
            ReleaseDC(nullptr, screen);
        }
        return colour;
    };
    ShowWindow(window, SW_SHOWNOACTIVATE);
    // One present, with no dirty rectangle: the red painted while the window was hidden had been
    // composed in the buffer and arrives with the whole picture.
    EXPECT_EQ(presents.dirty, (std::vector<std::optional<LayeredPresents::Rect>>{std::nullopt}));
    EXPECT_EQ(screenPixel(RGB(255, 0, 0)), RGB(255, 0, 0));

    ShowWindow(window, SW_HIDE);
    e.paint(0xFF0000FF);
    // Still the one from the first showing; the blue paint while hidden added none.
    EXPECT_EQ(presents.dirty.size(), 1u);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(presents.dirty.size(), 2u);
    EXPECT_EQ(screenPixel(RGB(0, 0, 255)), RGB(0, 0, 255));

    e.paint(0xFF00FF00);
    // Whole coordinates need no rounding, so the right edge is exactly 20 + 40 = 60.
    EXPECT_EQ(presents.dirty.back(), (LayeredPresents::Rect{20, 30, 60, 40}));
    EXPECT_EQ(screenPixel(RGB(0, 255, 0)), RGB(0, 255, 0));
    DestroyWindow(window);
}

}  // namespace
