// The engine's message box: button sets and their results, the geometry and
// its growth with the text, button places, the icon chosen by the whole style
// value, the paint callback on real pixels, and live boxes driven from inside
// their own window loop by real messages (clicks, access keys, Esc, closing,
// WM_QUIT).
#include "base/Text.h"
#include "tests/support/Canvas.h"
#include "tests/support/HostedWindow.h"
#include "tests/support/Pixels.h"
#include "ui/core/ButtonBase.h"
#include "ui/core/Image.h"
#include "ui/window/Label.h"
#include "ui/window/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ex::MessageBoxButton;
using ex::MessageBoxOptions;
using qn::test::alphaOf;
using qn::test::bitmapPixel;
using qn::test::channel;
using qn::test::near;
using qn::test::surfacePixels;

// Joins each button as text=result followed by a space, for a failure message; set 4 would read
// "否(&N)=6 是(&Y)=5 ".
std::string describe(const std::vector<MessageBoxButton>& buttons) {
    std::string out;
    for (const MessageBoxButton& b : buttons)
        out += b.text + "=" + std::to_string(b.result) + " ";
    return out;
}

// The vector runs from the right edge of the box: element 0 takes place 1, the right-most, so the
// left-most button comes last. Sets 6 and -1 pin the fallback, where a number outside 0..5 gives
// the single 确认 button with result 0.
TEST(MessageBoxButtons, EachSetInPlacementOrderWithItsResults) {
    struct Case {
        int set;
        std::vector<MessageBoxButton> expected;
    };
    const std::vector<Case> cases = {
        {0, {{"确认", 0}}},
        {1, {{"取消", 1}, {"确认", 0}}},
        {2, {{"忽略", 4}, {"重试", 3}, {"放弃", 2}}},
        {3, {{"取消", 1}, {"否(&N)", 6}, {"是(&Y)", 5}}},
        {4, {{"否(&N)", 6}, {"是(&Y)", 5}}},
        {5, {{"取消", 1}, {"重试", 3}}},
        {6, {{"确认", 0}}},
        {-1, {{"确认", 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<MessageBoxButton> got = ex::messageBoxButtons(c.set);
        // Must stop the test on a mismatch, because the loop below indexes both vectors by the
        // size of the first.
        ASSERT_EQ(got.size(), c.expected.size()) << "set " << c.set;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.expected[i].text) << "set " << c.set << " #" << i;
            EXPECT_EQ(got[i].result, c.expected[i].result) << "set " << c.set << " #" << i;
        }
    }
    // Custom texts keep the results of their places; one beyond the set
    // answers its place counted from 0.
    const auto relabelled = ex::messageBoxButtons(4, std::vector<std::string>{"不要", "好的", "以后"});
    ASSERT_EQ(relabelled.size(), 3u) << describe(relabelled);
    EXPECT_EQ(relabelled[0].text, "不要");
    EXPECT_EQ(relabelled[0].result, 6);
    EXPECT_EQ(relabelled[1].text, "好的");
    EXPECT_EQ(relabelled[1].result, 5);
    EXPECT_EQ(relabelled[2].result, 2);
    // The custom texts also decide how many buttons there are: set 3 normally has three, but a
    // single text leaves just one.
    EXPECT_EQ(ex::messageBoxButtons(3, std::vector<std::string>{"关闭"}).size(), 1u);
}

// The box is in the coordinates of the reference rectangle, while the text rectangle is relative
// to the box itself. The reference's centre is (325, 270), so a 320 x 150 box starts at 325 - 160
// = 165 and 270 - 75 = 195.
TEST(MessageBoxGeometry, GrowsWithTheTextAndStaysCentredOnTheReference) {
    const RECT owner{100, 100, 550, 440};  // 450 x 340
    struct Case {
        RECT reference;
        int style;
        // The measured size of the text, fractional as GDI+ reports it; the resulting rectangles
        // hold whole pixels.
        float width, height;
        RECT box, text;
    };
    // Two rows traced: 300.6 + 60 = 360.6 gives a box 360 wide from 325 - 180 = 145, and a text
    // rectangle of 310. With an icon, 250 + 120 = 370 and 80 + 100 = 180 give the box, 250 + 10 =
    // 260 and 80 + 5 = 85 the text. Where the text fits, its rectangle is what the margins leave
    // of 320: 260, or 200 beside an icon.
    const Case cases[] = {
        // Fits: 320 x 150 centred; one line sits 4 pixels lower.
        {owner, 0, 100, 14, {165, 195, 485, 345}, {30, 47, 290, 97}},
        {owner, 0x30, 100, 14, {165, 195, 485, 345}, {85, 47, 285, 97}},
        // Wider: box = text + 60 margins, re-centred; text rectangle = text + 10.
        {owner, 0, 300.6f, 14, {145, 195, 505, 345}, {30, 47, 340, 97}},
        // Wider and taller with an icon: 120 and 100 margins; the text + 5 high.
        {owner, 0x10, 250, 80, {140, 180, 510, 360}, {85, 43, 345, 128}},
        // The single-line rule stops exactly at 30.
        {owner, 0, 100, 30, {165, 195, 485, 345}, {30, 43, 290, 93}},
        {owner, 0, 100, 29.9f, {165, 195, 485, 345}, {30, 47, 290, 97}},
        // A reference smaller than the box: truncated toward zero (-9.5 -> -9).
        {{0, 0, 301, 101}, 0, 10, 14, {-9, -24, 311, 126}, {30, 47, 290, 97}},
    };
    for (const Case& c : cases) {
        const ex::MessageBoxGeometry g = ex::messageBoxGeometry(c.reference, c.style, c.width, c.height);
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
        EXPECT_EQ(g.box.left, c.box.left) << what;
        EXPECT_EQ(g.box.top, c.box.top) << what;
        EXPECT_EQ(g.box.right, c.box.right) << what;
        EXPECT_EQ(g.box.bottom, c.box.bottom) << what;
        EXPECT_EQ(g.text.left, c.text.left) << what;
        EXPECT_EQ(g.text.top, c.text.top) << what;
        EXPECT_EQ(g.text.right, c.text.right) << what;
        EXPECT_EQ(g.text.bottom, c.text.bottom) << what;
    }
}

// Places count from 1 at the right. Each takes 75 pixels, a 70 pixel button and a gap of 5, after
// a margin of 8: x = width - 8 - 75 x place, so 320 - 8 - 75 = 237 and 420 - 8 - 225 = 187. The
// top is 35 above the bottom edge: 150 - 35 = 115.
TEST(MessageBoxLayout, ButtonPlacesFromTheRightAndTheIconByTheWholeStyle) {
    const POINT first = ex::messageBoxButtonPlace(320, 150, 1);
    const POINT second = ex::messageBoxButtonPlace(320, 150, 2);
    const POINT third = ex::messageBoxButtonPlace(420, 180, 3);
    EXPECT_EQ(first.x, 237);
    EXPECT_EQ(first.y, 115);
    EXPECT_EQ(second.x, 162);
    EXPECT_EQ(second.y, 115);
    EXPECT_EQ(third.x, 187);
    EXPECT_EQ(third.y, 145);

    struct Case {
        int style;
        std::optional<int> x;
    };
    // The style is compared as a whole, not masked: 0x30 alone selects 40, but 0x31 and 0x1030,
    // which contain the same bits, fall back to the icon at 0. Style 0 is the one value here
    // without an icon.
    const Case cases[] = {{0, std::nullopt}, {0x10, 0}, {0x30, 40}, {0x20, 80}, {0x40, 120},
                          {0x80, 160},       {0x31, 0}, {0x24, 0},  {1, 0},     {0x1030, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ex::messageBoxIconX(c.style), c.x) << std::hex << c.style;
}

// A bare window carrying the properties of a message box of that style.
struct PropertyWindow {
    // Sets up the two window properties paintMessageBoxBackground reads, so painting can be tested
    // without running a box.
    PropertyWindow(int kind, int style) {
        window = ex::createTopLevelWindow({.width = 50, .height = 50});
        // A property stores a HANDLE, so the number is widened to pointer size first and then
        // reinterpreted; the tests read it back through INT_PTR the same way.
        SetPropW(window, ex::kFlagsProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(kind)));
        SetPropW(window, ex::kMessageBoxProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(style)));
    }
    // The properties have to go while the handle is still valid, hence before DestroyWindow.
    ~PropertyWindow() {
        RemovePropW(window, ex::kFlagsProperty);
        RemovePropW(window, ex::kMessageBoxProperty);
        DestroyWindow(window);
    }
    // Owned by this object: painting with it is only valid inside the object's scope.
    HWND window;
};

// How many opaque pixels of the strip's icon at source x the canvas shows at
// (30, 40); -1 when one of them differs.
int iconPixelsShown(const qn::test::Canvas& canvas, GpBitmap* strip, int sourceX) {
    int shown = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const ARGB source = bitmapPixel(strip, sourceX + x, y);
            if ((source >> 24) != 0xFF)
                continue;
            if (!near(canvas.at(30 + x, 40 + y), source, 1))
                return -1;
            ++shown;
        }
    }
    return shown;
}

TEST(MessageBoxPaint, BackgroundBandsAndTheIconOfTheWholeStyle) {
    ex::BitmapPtr strip = ex::loadBitmap(ex::engine().artwork.messageBoxIcons);
    ex::BitmapPtr background = ex::loadBitmap(ex::engine().artwork.messageBoxBackground);
    ASSERT_TRUE(strip && background);

    struct Case {
        int kind, style;
        std::optional<int> iconX;
    };
    const Case cases[] = {
        {ex::windowKind::kMessageBox, 0x31, 0},           {ex::windowKind::kMessageBox, 0x30, 40},
        {ex::windowKind::kMessageBox, 0x40, 120},         {ex::windowKind::kMessageBox, 0, std::nullopt},
        {ex::windowKind::kPopupMenu, 0x30, std::nullopt},
    };
    for (const Case& c : cases) {
        PropertyWindow props(c.kind, c.style);
        qn::test::Canvas canvas(320, 150);
        ex::paintMessageBoxBackground(props.window, canvas.g(), 320, 150);
        const std::string what = "kind " + std::to_string(c.kind) + ", style " + std::to_string(c.style);
        // Bands: rows 7..102 from the strip's rows 0..95 one to one; the last
        // 35 rows from its rows 129..159, so the first of them is the strip's
        // darker separator row. Nothing outside x 7 .. width - 8.
        EXPECT_TRUE(near(canvas.at(160, 20), bitmapPixel(background.get(), 0, 13), 2)) << what;
        EXPECT_TRUE(near(canvas.at(160, 100), bitmapPixel(background.get(), 0, 93), 2)) << what;
        // Rows 103..107: the strip's rows 76..96 upside down, squeezed.
        EXPECT_TRUE(near(canvas.at(160, 105), bitmapPixel(background.get(), 0, 86), 2)) << what << ": middle band";
        EXPECT_LT(channel(canvas.at(160, 108), 16), channel(canvas.at(160, 120), 16)) << what << ": separator";
        EXPECT_EQ(canvas.at(3, 60), 0u) << what;
        EXPECT_EQ(canvas.at(316, 60), 0u) << what;
        EXPECT_EQ(canvas.at(160, 3), 0u) << what;
        EXPECT_EQ(canvas.at(160, 146), 0u) << what;
        for (int sourceX : {0, 40, 80, 120, 160}) {
            const int shown = iconPixelsShown(canvas, strip.get(), sourceX);
            if (c.iconX == sourceX) {
                EXPECT_GT(shown, 100) << what << ": icon at " << sourceX;
            } else {
                EXPECT_EQ(shown, -1) << what << ": not the icon at " << sourceX;
            }
        }
    }
}

// ---- Live boxes ---------------------------------------------------------------
// A box runs its own loop; the test acts from a thread timer that fires
// inside it, once the box is shown.

struct BoxSession {
    // Runs once, inside the box's own loop, and has to end the box, for example by a click, a key
    // or WM_CLOSE.
    std::function<void(HWND)> act;
    bool acted = false;
    // Set when the time limit had to close the box; runBox reports it as a failure.
    bool guardFired = false;
};
// Timer callbacks receive no user data, so the running session is reached through this pointer. It
// refers to a local of runBox and is null outside it.
BoxSession* session = nullptr;

// The visibility test matters: the box carries its kind property before it is shown, and acting on
// it then would be too early.
BOOL CALLBACK findBox(HWND window, LPARAM out) {
    if (reinterpret_cast<INT_PTR>(GetPropW(window, ex::kFlagsProperty)) == ex::windowKind::kMessageBox &&
        IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(out) = window;
        // Ends the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}

// Looks only at the top-level windows of the calling thread, which is the one running the box;
// null while none is visible.
HWND openBox() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &findBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Polls every 10 ms until the box is visible, then acts exactly once.
void CALLBACK actOnBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = openBox();
    if (!box || !session || session->acted)
        return;  // not shown yet: the next tick tries again
    // The timer is stopped and the flag set before the action, so a tick arriving while the action
    // handles messages cannot start it a second time.
    KillTimer(nullptr, id);
    session->acted = true;
    session->act(box);
}

// Turns a box the action failed to close into a failure instead of a hang.
void CALLBACK closeForgottenBox(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (HWND box = openBox()) {
        if (session)
            session->guardFired = true;
        // Posted rather than sent, so the box's own loop picks it up after this callback has
        // returned.
        PostMessageW(box, WM_CLOSE, 0, 0);
    }
}

// Shows a box, lets act drive it, and returns the box's result. The call blocks until the box
// ends, and fails the test if act never ran or the 60 second limit had to close the box.
int runBox(std::string_view text, const MessageBoxOptions& options, std::function<void(HWND)> act) {
    BoxSession current{std::move(act)};
    // Set before the box opens, because actOnBox does nothing without a session.
    session = &current;
    // Timers without a window post to this thread's queue, so their callbacks run when the box's
    // loop dispatches them. The system picks the ids, which must be kept to stop the timers.
    const UINT_PTR actTimer = SetTimer(nullptr, 0, 10, &actOnBox);
    const UINT_PTR guardTimer = SetTimer(nullptr, 0, 60000, &closeForgottenBox);
    const int result = ex::showMessageBox(text, options);
    // A timer whose callback already stopped it is simply not found here. The guard must not
    // survive this call, or it could close the box of a later test.
    KillTimer(nullptr, actTimer);
    KillTimer(nullptr, guardTimer);
    // The session is about to go out of scope, so no callback may reach it any more.
    session = nullptr;
    EXPECT_TRUE(current.acted) << "the box was never seen open";
    EXPECT_FALSE(current.guardFired) << "the action did not end the box";
    return result;
}

// Walks the window's own element list without descending into children, and keeps its order: the
// plain-box test relies on index 0 being place 1. A window without a host gives an empty list.
std::vector<ex::Ex_ButtonBase*> buttonsOf(HWND box) {
    std::vector<ex::Ex_ButtonBase*> out;
    ex::Ex_HostRecord* host = ex::hostOf(box);
    for (ex::ElementHandle e = host ? host->firstElement.get() : nullptr; e; e = e->fields.nextSibling) {
        if (auto* button = dynamic_cast<ex::Ex_ButtonBase*>(e))
            out.push_back(button);
    }
    return out;
}

// The caption has to match in full, with the access key mark: "是(&Y)", not "是". Null if there is
// none, which clickOn reports as a failure.
ex::Ex_ButtonBase* buttonCaptioned(HWND box, const std::string& caption) {
    for (ex::Ex_ButtonBase* button : buttonsOf(box))
        if (button->caption() == caption)
            return button;
    return nullptr;
}

// The title is a label in the same list, so the first label that is not the window's title element
// is taken to be the message.
ex::Ex_Label* messageLabel(HWND box) {
    ex::Ex_HostRecord* host = ex::hostOf(box);
    const auto* window = dynamic_cast<const ex::Ex_Window*>(host);
    for (ex::ElementHandle e = host ? host->firstElement.get() : nullptr; e; e = e->fields.nextSibling) {
        auto* label = dynamic_cast<ex::Ex_Label*>(e);
        if (label && (!window || e != window->titleElement))
            return label;
    }
    return nullptr;
}

// Clicks the middle of an element through real mouse messages. A null element fails and returns
// without clicking, which leaves the box to the guard timer.
void clickOn(HWND box, ex::ElementHandle element) {
    ASSERT_NE(element, nullptr);
    const ex::ElementRect& r = element->fields.rect;
    // Element rectangles are used directly as client coordinates: a button at (237, 115) of 70 x
    // 24 is clicked at (272, 127).
    const LPARAM at = MAKELPARAM(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
    // The move comes first, as with a real mouse, so the box knows which element is under the
    // pointer before the press. All three messages are sent, so each is fully handled before the
    // next.
    SendMessageW(box, WM_MOUSEMOVE, 0, at);
    SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(box, WM_LBUTTONUP, 0, at);
}

// Every way of ending the box without one of its buttons answers 1. Set 2 shows this is no button
// lookup: none of its results is 1, yet its close caption button gives 1.
TEST(MessageBoxRun, AnswersThePressedButtonAndOneWhenClosedOtherwise) {
    struct Case {
        const char* what;
        MessageBoxOptions options;
        std::function<void(HWND)> act;
        int expected;
    };
    const std::vector<Case> cases = {
        {"click 是(&Y)", {.buttonSet = 3}, [](HWND box) { clickOn(box, buttonCaptioned(box, "是(&Y)")); }, 5},
        {"click 否(&N)", {.buttonSet = 3}, [](HWND box) { clickOn(box, buttonCaptioned(box, "否(&N)")); }, 6},
        {"click 取消", {.buttonSet = 3}, [](HWND box) { clickOn(box, buttonCaptioned(box, "取消")); }, 1},
        {"Alt+Y", {.buttonSet = 3}, [](HWND box) { SendMessageW(box, WM_SYSCHAR, 'y', 0); }, 5},
        {"close", {.buttonSet = 3}, [](HWND box) { PostMessageW(box, WM_CLOSE, 0, 0); }, 1},
        {"Esc", {.buttonSet = 3}, [](HWND box) { SendMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0); }, 1},
        {"the close caption button",
         {.buttonSet = 2},
         [](HWND box) {
             const auto* host = dynamic_cast<const ex::Ex_Window*>(ex::hostOf(box));
             // Leaves only the lambda when it fails; the box then stays open until the guard
             // closes it.
             ASSERT_TRUE(host && !host->captionButtons.empty());
             clickOn(box, host->captionButtons.front());
         },
         1},
        {"click 重试", {.buttonSet = 2}, [](HWND box) { clickOn(box, buttonCaptioned(box, "重试")); }, 3},
        {"Enter on the focused 放弃",
         {.buttonSet = 2},
         [](HWND box) {
             ex::Ex_ButtonBase* abort = buttonCaptioned(box, "放弃");
             ASSERT_NE(abort, nullptr);
             // The focus is set explicitly, so this case tests Enter on a focused button without
             // relying on which one has it at the start.
             SendMessageW(box, ex::msg::kFocusElement, 0, reinterpret_cast<LPARAM>(abort));
             SendMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
         },
         2},
        {"custom texts keep the set's results",
         {.buttonSet = 4, .buttonTexts = std::vector<std::string>{"不要", "好的"}},
         [](HWND box) { clickOn(box, buttonCaptioned(box, "好的")); },
         5},
        {"skin buttons",
         {.buttonSet = 1, .skinButtons = true},
         [](HWND box) { clickOn(box, buttonCaptioned(box, "确认")); },
         0},
    };
    // The boxes run one after another, each with a session and timers of its own.
    for (const Case& c : cases)
        EXPECT_EQ(runBox("请选择", c.options, c.act), c.expected) << c.what;
}

TEST(MessageBoxRun, ButtonsTextTitleAndPropertiesOfAPlainBox) {
    std::vector<std::string> notes;
    const int result = runBox("文件已存在。", {.buttonSet = 1}, [&](HWND box) {
        RECT r{};
        GetWindowRect(box, &r);
        EXPECT_EQ(r.right - r.left, 320);
        EXPECT_EQ(r.bottom - r.top, 150);
        wchar_t title[32] = {};
        GetWindowTextW(box, title, 32);
        EXPECT_EQ(ex::toAnsi(title), "提示：");
        EXPECT_EQ(reinterpret_cast<INT_PTR>(GetPropW(box, ex::kFlagsProperty)), ex::windowKind::kMessageBox);
        EXPECT_EQ(reinterpret_cast<INT_PTR>(GetPropW(box, ex::kMessageBoxProperty)), 0);
        // The mask leaves either 0 or the bit itself, so at least 1 means the bit is set.
        EXPECT_GE(GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST, 1) << "top-most";

        const std::vector<ex::Ex_ButtonBase*> buttons = buttonsOf(box);
        // Stops here on a wrong count, because the loop below indexes two buttons.
        ASSERT_EQ(buttons.size(), 2u);
        struct Expected {
            const char* caption;
            float x, y;
            int code, position;
        };
        // List order is place order: 取消 at place 1 on the right, 确认 at place 2 to its left. Code
        // and position are the last two fields of the auxiliary text, so the two end in "|1|1" and
        // "|0|2".
        const Expected expected[] = {{"取消", 237, 115, 1, 1}, {"确认", 162, 115, 0, 2}};
        std::string address;
        for (size_t i = 0; i < 2; ++i) {
            ex::Ex_ButtonBase& b = *buttons[i];
            EXPECT_EQ(b.caption(), expected[i].caption);
            EXPECT_EQ(b.fields.kind, ex::kind::kPushButton);
            EXPECT_EQ(b.fields.rect.x, expected[i].x) << expected[i].caption;
            EXPECT_EQ(b.fields.rect.y, expected[i].y) << expected[i].caption;
            EXPECT_EQ(b.fields.rect.width, 70.0f);
            EXPECT_EQ(b.fields.rect.height, 24.0f);
            // address | result code | position
            const std::string& aux = b.fields.auxText;
            const size_t bar1 = aux.find('|');
            const size_t bar2 = aux.find('|', bar1 + 1);
            // Covers a missing first bar as well: npos + 1 wraps to 0, and the second search then
            // finds nothing either.
            ASSERT_NE(bar2, std::string::npos) << aux;
            EXPECT_EQ(aux.find('|', bar2 + 1), std::string::npos) << aux;
            EXPECT_EQ(aux.substr(bar1 + 1, bar2 - bar1 - 1), std::to_string(expected[i].code));
            EXPECT_EQ(aux.substr(bar2 + 1), std::to_string(expected[i].position));
            // The address differs from run to run, so the first button's is remembered and the
            // second's compared with it.
            if (i == 0) {
                address = aux.substr(0, bar1);
            } else {
                EXPECT_EQ(aux.substr(0, bar1), address) << "one result variable per box";
            }
        }
        ex::Ex_Label* label = messageLabel(box);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "文件已存在。");
        EXPECT_EQ(label->fields.rect.x, 30.0f) << "no icon column without a style";
        EXPECT_EQ(label->fields.rect.y, 47.0f) << "one line sits 4 pixels lower";
        // The 320 pixel box less the 60 pixels of margins.
        EXPECT_EQ(label->fields.rect.width, 260.0f);
        // 确认 answers 0, while any other way of closing gives 1, so the result checked below proves
        // that this click ended the box.
        clickOn(box, buttons[1]);
    });
    EXPECT_EQ(result, 0);
}

TEST(MessageBoxRun, AWiderTextWidensTheBoxCentredOnItsOwnerWhoseSkinItBorrows) {
    qn::test::HostedWindow owner({.opacity = 255}, 450, 340);
    ASSERT_TRUE(owner.attached);
    const std::string text = "安装目录无法创建，请检查路径是否正确，或者选择另一个有写入权限的文件夹后重试。";
    const int result = runBox(text, {.owner = owner.window, .style = 0x30}, [&](HWND box) {
        RECT r{};
        GetWindowRect(box, &r);
        EXPECT_GT(r.right - r.left, 320) << "widened";
        EXPECT_EQ(r.bottom - r.top, 150) << "one line keeps the height";
        // The sum of the edges is twice the centre, 2 x 225 for a 450 pixel wide owner at the
        // screen's origin. An odd box width cannot be centred exactly: 481 gives left -15 and
        // right 466, a sum of 451.
        EXPECT_LE(std::abs((r.left + r.right) - 450), 1) << "centred on the owner";
        EXPECT_EQ(r.top, (340 - 150) / 2);
        const ex::Ex_Label* label = messageLabel(box);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->fields.rect.x, 85.0f) << "beside the icon";
        // The text rectangle is the text + 10; the box the text + 120.
        EXPECT_EQ(static_cast<int>(label->fields.rect.width) + 110, r.right - r.left);
        // The buttons follow the wider box.
        ex::Ex_ButtonBase* ok = buttonCaptioned(box, "确认");
        ASSERT_NE(ok, nullptr);
        // Place 1 again: 8 of margin and 75 for the button, 83 from the right edge whatever the
        // width.
        EXPECT_EQ(ok->fields.rect.x, static_cast<float>(r.right - r.left - 83));

        const auto* host = dynamic_cast<const ex::Ex_Window*>(ex::hostOf(box));
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->skinSource, owner.window) << "the owner's skin";
        EXPECT_EQ(host->opacity, 255) << "the owner's opacity, not the default 210";
        EXPECT_EQ(host->frameStyle, owner.host.frameStyle);
        SendMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    // Esc answers 1 although the box has a 确认 button, whose result would be 0.
    EXPECT_EQ(result, 1);
}

// Only CR directly followed by LF counts as one break. "A\r\r\r\nB" is therefore CR, CR, CR LF:
// three breaks with two empty lines between them, each getting a space. Nothing is added after a
// final break, so "A\r\n" ends in a bare line feed.
TEST(MessageBoxText, LineBreaksOfEveryKindBecomeLineFeedsAndEmptyLinesKeepTheirHeight) {
    const std::pair<const char*, const char*> cases[] = {
        {"A\r\nB", "A\nB"},
        {"A\nB", "A\nB"},
        {"A\rB", "A\nB"},
        // Empty lines keep their height: one space each.
        {"A\r\n\r\nB\r\n", "A\n \nB\n"},
        {"A\n\rB", "A\n \nB"},
        {"A\r\r\r\nB", "A\n \n \nB"},
        {"\r\nA", " \nA"},
        {"A\r\n", "A\n"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(ex::messageBoxText(text), shown) << text;
}

// The alpha of every pixel of an element's own surface, row by row.
std::vector<int> surfaceAlpha(const ex::Ex_Element& e) {
    std::vector<int> alpha;
    for (ARGB p : surfacePixels(e))
        alpha.push_back(alphaOf(p));
    return alpha;
}

// Bands of rows holding ink on an element's surface (one per drawn line),
// as {first row, last row}.
std::vector<std::pair<int, int>> inkBands(const ex::Ex_Element& e) {
    // Rows are cut from the flat list by this width. At width 0 the list is empty and the loop
    // below never starts.
    const int width = static_cast<int>(e.fields.rect.width);
    const std::vector<int> alpha = surfaceAlpha(e);
    std::vector<std::pair<int, int>> bands;
    bool inBand = false;
    for (size_t row = 0; row * static_cast<size_t>(width) < alpha.size(); ++row) {
        // Row n starts at n x width: with a width of 200, row 3 begins at element 600.
        const auto first = alpha.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(width));
        // Any ink: a thin song face leaves rows inside a glyph faint.
        const bool ink = std::any_of(first, first + width, [](int a) { return a > 0; });
        if (ink && !inBand)
            bands.push_back({static_cast<int>(row), static_cast<int>(row)});
        if (ink)
            bands.back().second = static_cast<int>(row);
        // A row without ink closes the band, so the next inked row opens a new one.
        inBand = ink;
    }
    return bands;
}

// How many lines GDI+ lays the label's text out in at the width the label
// draws it in, with the font and flags it draws with.
int linesAtDrawnWidth(ex::Ex_Label& label) {
    GpStringFormat* made = nullptr;
    GdipCreateStringFormat(ex::kLabelWrapFlags, 0, &made);
    const ex::StringFormatPtr format(made);
    const RectF layout(0, 0, label.fields.rect.width - 2 * ex::kLabelTextInset, 0);
    const std::wstring text = label.textW();
    RectF bounds;
    INT fitted = 0;
    INT lines = 0;
    GdipMeasureString(label.fields.surfaceGraphics.get(), text.c_str(), -1, ex::engine().defaultFont, &layout,
                      format.get(), &bounds, &fitted, &lines);
    return lines;
}

struct ShownText {
    int boxHeight = 0;
    float labelHeight = 0;
    int lines = 0;           // the label's text takes at its width
    std::vector<int> alpha;  // of the message label's surface
    std::vector<std::pair<int, int>> bands;
};

ShownText showText(const std::string& text) {
    ShownText shown;
    runBox(text, {.style = 0x30}, [&](HWND box) {
        RECT r{};
        GetWindowRect(box, &r);
        shown.boxHeight = r.bottom - r.top;
        if (ex::Ex_Label* label = messageLabel(box)) {
            shown.lines = linesAtDrawnWidth(*label);
            shown.labelHeight = label->fields.rect.height;
            shown.alpha = surfaceAlpha(*label);
            shown.bands = inkBands(*label);
        }
        SendMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    return shown;
}

TEST(MessageBoxRun, LineBreaksBreakTheLineAndEveryParagraphFitsInTheBox) {
    // Wine's GDI+ draws a CR as a box of its own: CR LF must draw exactly
    // what LF draws.
    const ShownText crlf = showText("甲\r\n乙");
    const ShownText lf = showText("甲\n乙");
    // Two empty surfaces would compare equal below, so a missing label has to fail here.
    ASSERT_FALSE(lf.alpha.empty());
    EXPECT_EQ(lf.bands.size(), 2u) << "two lines";
    EXPECT_TRUE(crlf.alpha == lf.alpha) << "CR LF draws something else than LF";

    // Paragraphs separated by empty lines: the box grows until the last one
    // is drawn whole inside the label.
    const ShownText oneLine = showText("抱歉，已存在此目录");
    const ShownText paragraphs =
        showText("抱歉，已存在此目录\r\n\r\n如果您已安装本软件，请先卸载！\r\n\r\n否则请先删除此目录");
    EXPECT_EQ(oneLine.boxHeight, 150);
    EXPECT_GT(paragraphs.boxHeight, oneLine.boxHeight);
    ASSERT_EQ(paragraphs.bands.size(), 3u) << "three paragraphs drawn";
    EXPECT_LT(paragraphs.bands.back().second, static_cast<int>(paragraphs.labelHeight - ex::kLabelTextInset))
        << "the last paragraph is not cut at the label's edge";
    // The gaps between paragraphs are empty lines, more than a line's height.
    const int lineHeight = paragraphs.bands[0].second - paragraphs.bands[0].first;
    // With one blank line in between, the gap spans more than the ink height measured on the first
    // line; with the empty line lost it would be only the small space between adjacent lines.
    EXPECT_GT(paragraphs.bands[1].first - paragraphs.bands[0].second, lineHeight);
}

// Texts whose widest line has a space: Wine's GDI+ breaks such a line once
// more at the label's own width than at the widest one the box measures the
// text at first, so a box as high as that first measure cut the last line in
// half. Every line, the last one too, is drawn whole inside the label.
TEST(MessageBoxRun, TheBoxIsAsHighAsTheTextWrappedAtTheWidthItIsDrawnIn) {
    for (const std::string& text : {
             std::string("安装目录中有文件夹名称不允许的字符\r\n（* ? \" < > | "
                         "或多余的冒号）或系统保留的名称，\r\n请修改后重试。"),
             std::string("卸载程序所在的文件夹不是已登记的 墨舟 安装目录，\n或者 墨舟 已经卸载。没有删除任何内容。"),
         }) {
        const ShownText shown = showText(text);
        ASSERT_FALSE(shown.bands.empty());
        EXPECT_EQ(static_cast<int>(shown.bands.size()), shown.lines) << "every line drawn";
        const int lineHeight = shown.bands.front().second - shown.bands.front().first;
        const std::pair<int, int> last = shown.bands.back();
        EXPECT_LT(last.second, static_cast<int>(shown.labelHeight - ex::kLabelTextInset))
            << "the last line reaches the label's edge";
        EXPECT_GE(last.second - last.first, lineHeight - 2) << "the last line is cut";
    }
}

// How many opaque pixels of the strip's icon at source x a live box's back
// buffer shows at (30, 40); -1 when one of them differs.
int iconPixelsInBox(HWND box, GpBitmap* strip, int sourceX) {
    const auto* host = dynamic_cast<const ex::Ex_Window*>(ex::hostOf(box));
    if (!host || !host->backBuffer)
        return -2;
    GdiFlush();
    int shown = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const ARGB source = bitmapPixel(strip, sourceX + x, y);
            if ((source >> 24) != 0xFF)
                continue;
            if (!near(host->backBuffer.pixel(30 + x, 40 + y), source, 1))
                return -1;
            ++shown;
        }
    }
    return shown;
}

TEST(MessageBoxRun, TheShownBoxCarriesTheIconOfItsStyleOverTheBackground) {
    ex::BitmapPtr strip = ex::loadBitmap(ex::engine().artwork.messageBoxIcons);
    ASSERT_TRUE(strip);
    struct Case {
        int style;
        std::optional<int> iconX;
    };
    // 0x21 takes the icon at 0 because it equals none of the listed styles as a whole, though it
    // contains the bits of 0x20.
    const Case cases[] = {{0x40, 120}, {0x21, 0}, {0, std::nullopt}};
    for (const Case& c : cases) {
        runBox("看这里", {.style = c.style}, [&](HWND box) {
            for (int sourceX : {0, 40, 80, 120, 160}) {
                const int shown = iconPixelsInBox(box, strip.get(), sourceX);
                if (c.iconX == sourceX) {
                    EXPECT_GT(shown, 100) << "style " << c.style << ": icon at " << sourceX;
                } else {
                    EXPECT_EQ(shown, -1) << "style " << c.style << ": not the icon at " << sourceX;
                }
            }
            SendMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
        });
    }
}

// Keys as in the system's boxes: the default (left-most) button has the
// focus from the start, Enter and Space press the focused button, the letter
// of an access key alone presses its button, Esc cancels.
TEST(MessageBoxKeys, TheDefaultButtonHasTheFocusAndAnswersEnter) {
    const struct {
        int buttonSet;
        const char* focused;
        int result;
    } cases[] = {{0, "确认", 0}, {1, "确认", 0}, {2, "放弃", 2}, {3, "是(&Y)", 5}, {4, "是(&Y)", 5}, {5, "重试", 3}};
    for (const auto& c : cases) {
        std::string focused;
        const int result = runBox("按键", {.buttonSet = c.buttonSet}, [&](HWND box) {
            const ex::Ex_HostRecord* host = ex::hostOf(box);
            // The cast gives null for no focus or for an element that is not a button; focused
            // then stays empty and the comparison after the run fails.
            if (auto* button = dynamic_cast<ex::Ex_ButtonBase*>(host ? host->focusElement : nullptr))
                focused = button->caption();
            SendMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
        });
        EXPECT_EQ(focused, c.focused) << "set " << c.buttonSet;
        EXPECT_EQ(result, c.result) << "set " << c.buttonSet;
    }
}

// Letters work without Alt here, as WM_CHAR, and in either case: 'y', 'N' and 'n' all find their
// button. In the 'q' row the box has to stay open, so that the Esc after it ends it with 1. Esc
// gives 1 for set 4 too, which has no button with that result.
TEST(MessageBoxKeys, SpaceTabLettersAndEsc) {
    const struct {
        const char* what;
        int buttonSet;
        std::vector<std::pair<UINT, WPARAM>> keys;
        int result;
    } cases[] = {
        {"Space", 1, {{WM_KEYDOWN, VK_SPACE}}, 0},
        {"Tab, then Enter on the next button", 1, {{WM_KEYDOWN, VK_TAB}, {WM_KEYDOWN, VK_RETURN}}, 1},
        {"y", 3, {{WM_CHAR, 'y'}}, 5},
        {"N", 3, {{WM_CHAR, 'N'}}, 6},
        {"n with two buttons", 4, {{WM_CHAR, 'n'}}, 6},
        {"a letter of no button", 3, {{WM_CHAR, 'q'}, {WM_KEYDOWN, VK_ESCAPE}}, 1},
        {"Esc", 4, {{WM_KEYDOWN, VK_ESCAPE}}, 1},
    };
    for (const auto& c : cases) {
        const int result = runBox("按键", {.buttonSet = c.buttonSet}, [&](HWND box) {
            // Sent in order, each handled before the next; only the last key of a row is meant to
            // end the box.
            for (const auto& [message, key] : c.keys)
                SendMessageW(box, message, key, 0);
        });
        EXPECT_EQ(result, c.result) << c.what;
    }
}

TEST(MessageBoxOwner, IsDisabledWhileTheBoxIsOpenAndEnabledAfter) {
    qn::test::HostedWindow owner;
    // Shows the owner without activating it.
    ShowWindow(owner.window, SW_SHOWNA);
    // Starts as TRUE, so the check fails if the action never gets to read the real state.
    BOOL enabledDuring = TRUE;
    runBox("模态", {.owner = owner.window}, [&](HWND box) {
        enabledDuring = IsWindowEnabled(owner.window);
        PostMessageW(box, WM_CLOSE, 0, 0);
    });
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(IsWindowEnabled(owner.window));

    // An owner disabled by someone else stays so.
    EnableWindow(owner.window, FALSE);
    runBox("模态", {.owner = owner.window}, [](HWND box) { PostMessageW(box, WM_CLOSE, 0, 0); });
    // The box re-enables only an owner it disabled itself; had it enabled the window regardless,
    // this would see it enabled.
    EXPECT_FALSE(IsWindowEnabled(owner.window));
}

// The box's loop meets the WM_QUIT posted by the action. It has to end the box with 1, as for any
// other close, and still leave the message with its exit code 7 for the caller's loop.
TEST(MessageBoxRun, QuitDuringTheBoxEndsItAndIsLeftForTheLoopsOutside) {
    HWND seen = nullptr;
    const int result = runBox("退出", {}, [&](HWND box) {
        // Kept to check after the call that the window has been destroyed and not just hidden.
        seen = box;
        PostQuitMessage(7);
    });
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(IsWindow(seen)) << "the box does not outlive the call";
    MSG quit;
    // Removes the message as well as checking it; left in this thread's queue, it would end the
    // loop of the next box run on it.
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT stays queued";
    EXPECT_EQ(quit.wParam, 7u);
}

}  // namespace
