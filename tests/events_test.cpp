// Event dispatch and input routing through real window messages sent to a
// hosted window: hit testing, hover, press and click, double clicks, focus,
// Tab navigation, Enter/Space and access keys, timers.
#include "tests/support/HostedWindow.h"
#include "tests/support/ImportHook.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using ex::ElementHandle;
using qn::test::HostedWindow;
using qn::test::ProbeElement;
using qn::test::rectOf;
namespace event = ex::event;

intptr_t h(ElementHandle e) {
    return reinterpret_cast<intptr_t>(e);
}

TEST(Dispatch, ClassFirstThenOneHandlerWithTheParentFirst) {
    HostedWindow w;
    ProbeElement top, child;
    top.create(w.window, rectOf(0, 0, 50, 50), 2, {.visible = 1});
    child.create(&top, rectOf(0, 0, 10, 10), 2, {.visible = 1});
    std::vector<ex::HandlerArgs> seen;
    const auto record = [&](const ex::HandlerArgs& a) { seen.push_back(a); };
    top.setHandler(event::kClicked, record);
    child.setHandler(event::kClicked, record);

    top.answers[event::kClicked] = 7;
    EXPECT_EQ(ex::dispatchEvent(&top, event::kClicked, h(&top), 99), 7) << "the class's answer counts";
    EXPECT_EQ(ex::dispatchEvent(&child, event::kClicked, h(&child), 98), -1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].parent, nullptr);
    EXPECT_EQ(seen[0].element, &top);
    EXPECT_EQ(seen[0].p1, h(&top));
    EXPECT_EQ(seen[1].parent, &top);
    EXPECT_EQ(seen[1].element, &child);
    EXPECT_EQ(seen[1].code, event::kClicked);
    EXPECT_EQ(seen[1].p1, h(&child));
    EXPECT_EQ(seen[1].p2, 98);
    EXPECT_EQ(ex::dispatchEvent(nullptr, event::kClicked, 0, 0), 0);
}

TEST(Dispatch, DoubleClickHandlersMatchOnlyTheMarkedPress) {
    HostedWindow w;
    const struct {
        const char* what;
        std::vector<int> registered;  // in order
        intptr_t p1;
        int code;
        int expectedIndex;  // which handler fires, -1 none
    } cases[] = {
        {"double click", {515}, 10086, 513, 0},
        {"plain press", {515}, 0, 513, -1},
        {"a 515 event itself", {515}, 10086, 515, -1},
        {"513 registered first wins", {513, 515}, 10086, 513, 0},
        {"515 registered first wins", {515, 513}, 10086, 513, 0},
        {"plain press reaches 513", {515, 513}, 0, 513, 1},
    };
    for (const auto& c : cases) {
        ProbeElement e;
        e.create(w.window, rectOf(0, 0, 10, 10), 2);
        int fired = -1;
        for (size_t i = 0; i < c.registered.size(); ++i) {
            e.setHandler(c.registered[i], [&fired, i](const ex::HandlerArgs&) { fired = static_cast<int>(i); });
        }
        ex::dispatchEvent(&e, c.code, c.p1, 0);
        EXPECT_EQ(fired, c.expectedIndex) << c.what;
    }
}

TEST(Dispatch, SendAnswersSynchronouslyAndPostArrivesLater) {
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(0, 0, 10, 10), 2);
    e.answers[0x4000] = 42;
    e.events.clear();
    EXPECT_EQ(e.sendEvent(0x4000, 1, 2), 42);
    ASSERT_EQ(e.events.size(), 1u);
    e.postEvent(0x4001, 3, 4);
    EXPECT_EQ(e.events.size(), 1u);
    qn::test::pumpMessages();
    ASSERT_EQ(e.events.size(), 2u);
    EXPECT_EQ(e.events[1].code, 0x4001);
    EXPECT_EQ(e.events[1].p1, 3);
    EXPECT_EQ(e.events[1].p2, 4);
}

TEST(HitTest, EdgesOverlapDepthAndDisabledElements) {
    HostedWindow w;
    ProbeElement under, over, child, disabled, two;
    under.create(w.window, rectOf(10, 10, 50, 50), 2, {.visible = 1});
    over.create(w.window, rectOf(40, 40, 50, 50), 2, {.visible = 1});
    child.create(&over, rectOf(80, 80, 30, 30), 2, {.visible = 1});  // sticks out of its parent
    disabled.create(w.window, rectOf(10, 10, 20, 20), 2, {.visible = 1});
    disabled.fields.disabled = 1;
    two.create(w.window, rectOf(100, 10, 20, 20), 2, {.visible = 2});
    const struct {
        int x, y;
        ElementHandle expected;
    } cases[] = {
        {10, 10, &under},    // left/top edges inside; the disabled element on top is transparent
        {9, 10, nullptr},    // one left of the edge
        {59, 30, &under},    // last column inside
        {60, 30, nullptr},   // right edge outside
        {30, 60, nullptr},   // bottom edge outside
        {45, 45, &over},     // overlap: the later sibling wins
        {85, 85, &child},    // deepest wins
        {95, 95, nullptr},   // outside the parent: never reached through it
        {105, 15, nullptr},  // visible 2 is not hit
    };
    for (const auto& c : cases)
        EXPECT_EQ(ex::hitTest(w.host, c.x, c.y), c.expected) << c.x << "," << c.y;
}

class MouseRouting : public ::testing::Test {
protected:
    void SetUp() override {
        button.create(w.window, rectOf(10, 10, 40, 20), 2, {.visible = 1});
        other.create(w.window, rectOf(100, 10, 40, 20), 2, {.visible = 1});
        w.host.callbacks.onElementClick = [this](HWND window, ElementHandle e, WPARAM, LPARAM, int kind) {
            EXPECT_EQ(window, w.window);
            clicks.push_back(e);
            clickKinds.push_back(kind);
        };
        w.host.callbacks.onElementDoubleClick = [this](HWND, ElementHandle e, WPARAM, LPARAM, int) {
            doubleClicks.push_back(e);
        };
        clear();
    }
    void TearDown() override { ReleaseCapture(); }
    void clear() {
        button.events.clear();
        other.events.clear();
    }

    HostedWindow w;
    ProbeElement button, other;
    std::vector<ElementHandle> clicks, doubleClicks;
    std::vector<int> clickKinds;
};

TEST_F(MouseRouting, PressAndReleaseOnTheSameElementClicks) {
    w.mouse(WM_MOUSEMOVE, 20, 15);
    EXPECT_EQ(button.codes(), (std::vector<int>{event::kMouseEntered, WM_MOUSEMOVE}));
    EXPECT_EQ(w.host.hotElement, &button);
    clear();

    w.mouse(WM_LBUTTONDOWN, 20, 15, MK_LBUTTON);
    EXPECT_EQ(button.codes(), (std::vector<int>{event::kMayBePressed, event::kFocusGained, WM_LBUTTONDOWN}));
    EXPECT_EQ(w.host.pressedElement, &button);
    EXPECT_EQ(w.host.focusElement, &button);
    EXPECT_EQ(w.host.buttonHeld, 1);
    EXPECT_EQ(GetCapture(), w.window);
    clear();

    w.mouse(WM_LBUTTONUP, 21, 16);
    const auto clicked = button.eventsOf(event::kClicked);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0].p1, h(&button));
    EXPECT_EQ(clicked[0].p2, MAKELPARAM(21, 16));
    EXPECT_EQ(button.eventsOf(WM_LBUTTONUP)[0].p1, h(&button)) << "while held, p1 is the pressed element";
    EXPECT_EQ(clicks, std::vector<ElementHandle>{&button});
    EXPECT_EQ(clickKinds, std::vector<int>{2});
    EXPECT_EQ(w.host.buttonHeld, 0);
    EXPECT_EQ(w.host.pressedElement, nullptr);
    EXPECT_NE(GetCapture(), w.window);
}

TEST_F(MouseRouting, DraggingOffAndReleasingElsewhereMovesHoverAndNeverClicks) {
    w.mouse(WM_MOUSEMOVE, 20, 15);
    w.mouse(WM_LBUTTONDOWN, 20, 15, MK_LBUTTON);
    clear();
    w.mouse(WM_MOUSEMOVE, 110, 15, MK_LBUTTON);
    EXPECT_EQ(button.codes(), std::vector<int>{WM_MOUSEMOVE}) << "the pressed element gets the moves";
    EXPECT_TRUE(other.events.empty()) << "nothing else does while the button is held";

    w.mouse(WM_LBUTTONUP, 110, 15);
    EXPECT_FALSE(button.received(event::kClicked));
    EXPECT_TRUE(clicks.empty());
    const auto left = button.eventsOf(event::kMouseLeft);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].p2, h(&other));
    const auto entered = other.eventsOf(event::kMouseEntered);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].p2, h(&button));
    EXPECT_EQ(w.host.hotElement, &other);
}

TEST_F(MouseRouting, DoubleClickArrivesAsAMarkedPressAndReachesA515Handler) {
    int fired = 0;
    button.setHandler(event::kDoubleClick, [&](const ex::HandlerArgs& a) {
        ++fired;
        EXPECT_EQ(a.p1, static_cast<intptr_t>(ex::kDoubleClickMarker));
    });
    w.mouse(WM_LBUTTONDOWN, 20, 15);
    w.mouse(WM_LBUTTONUP, 20, 15);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(w.mouse(WM_LBUTTONDBLCLK, 20, 15), 0);
    w.mouse(WM_LBUTTONUP, 20, 15);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(button.received(WM_LBUTTONDBLCLK));
    const auto presses = button.eventsOf(WM_LBUTTONDOWN);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[1].p1, static_cast<intptr_t>(ex::kDoubleClickMarker));
    EXPECT_EQ(doubleClicks, std::vector<ElementHandle>{&button});
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(MouseRouting, PressabilityAndFocusAreSeparate) {
    const struct {
        const char* what;
        int focusable;
        int answer;  // to 0x280A
        bool pressed;
        bool focused;
    } cases[] = {
        {"focusable", 1, -1, true, true},
        {"not focusable, class says pressable", 0, 0, true, false},
        {"not focusable, class silent", 0, -1, false, false},
    };
    for (const auto& c : cases) {
        w.host.focusElement = &other;
        button.fields.focusable = c.focusable;
        button.answers[event::kMayBePressed] = c.answer;
        w.mouse(WM_LBUTTONDOWN, 20, 15);
        EXPECT_EQ(w.host.pressedElement == &button, c.pressed) << c.what;
        EXPECT_EQ(w.host.focusElement == &button, c.focused) << c.what;
        w.mouse(WM_LBUTTONUP, 20, 15);
    }
}

TEST_F(MouseRouting, LeavingTheWindowAndDeactivationClearThePointerState) {
    w.mouse(WM_MOUSEMOVE, 20, 15);
    clear();
    w.send(WM_MOUSELEAVE);
    EXPECT_TRUE(button.received(event::kMouseLeft));
    EXPECT_EQ(w.host.hotElement, nullptr);

    w.mouse(WM_MOUSEMOVE, 20, 15);
    w.mouse(WM_LBUTTONDOWN, 20, 15);
    clear();
    w.send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_TRUE(button.received(event::kMouseLeft));
    EXPECT_TRUE(button.received(event::kFocusLost));
    EXPECT_EQ(w.host.buttonHeld, 0);
}

TEST_F(MouseRouting, ACursorOfTheHoveredElementWinsOverTheWindowDefault) {
    button.cursor(32649);  // IDC_HAND
    w.mouse(WM_MOUSEMOVE, 20, 15);
    EXPECT_EQ(w.send(WM_SETCURSOR, reinterpret_cast<WPARAM>(w.window), HTCLIENT), 1);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));
    w.mouse(WM_MOUSEMOVE, 70, 70);
    w.send(WM_SETCURSOR, reinterpret_cast<WPARAM>(w.window), HTCLIENT);
    EXPECT_EQ(GetCursor(), w.host.windowCursor);
}

TEST_F(MouseRouting, AClickHandlerMayDestroyItsOwnElement) {
    button.setHandler(event::kClicked, [&](const ex::HandlerArgs&) { button.destroy(); });
    w.mouse(WM_LBUTTONDOWN, 20, 15);
    w.mouse(WM_LBUTTONUP, 20, 15);
    EXPECT_EQ(button.handle(), nullptr);
    EXPECT_EQ(w.host.firstElement, &other);
    EXPECT_EQ(w.host.hotElement, nullptr) << "the window holds no reference to the destroyed element";
    EXPECT_EQ(w.host.pressedElement, nullptr);
    EXPECT_EQ(clicks, std::vector<ElementHandle>{&button});
    EXPECT_EQ(clickKinds, std::vector<int>{2}) << "the window's callback still learns what was clicked";
}

TEST_F(MouseRouting, APressWhileAClickHandlerDispatchesMessagesIsAClickOfItsOwn) {
    // A long job in a click handler keeps the window alive by dispatching its
    // messages, and shows another element meanwhile (the next page): the
    // press that started the job is over, so a click on the new element is a
    // click at its first press, delivered there and then.
    other.visible(0);
    std::vector<ElementHandle> clickedDuringJob;
    button.setHandler(event::kClicked, [&](const ex::HandlerArgs&) {
        button.visible(0);
        other.visible(1);
        const LPARAM at = MAKELPARAM(110, 15);
        PostMessageW(w.window, WM_MOUSEMOVE, 0, at);
        PostMessageW(w.window, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(w.window, WM_LBUTTONUP, 0, at);
        MSG message;
        while (PeekMessageW(&message, w.window, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        clickedDuringJob = clicks;
    });
    w.mouse(WM_MOUSEMOVE, 20, 15);
    w.mouse(WM_LBUTTONDOWN, 20, 15, MK_LBUTTON);
    w.mouse(WM_LBUTTONUP, 20, 15);

    EXPECT_EQ(clickedDuringJob, std::vector<ElementHandle>{&other}) << "the press during the job clicked";
    EXPECT_EQ(other.eventsOf(event::kClicked).size(), 1u);
    EXPECT_EQ(button.eventsOf(event::kClicked).size(), 1u);
    EXPECT_EQ(button.eventsOf(WM_LBUTTONUP).size(), 1u) << "the later press never went to the first element";
    EXPECT_EQ(clicks, (std::vector<ElementHandle>{&other, &button}));
    EXPECT_EQ(w.host.buttonHeld, 0);
    EXPECT_EQ(w.host.pressedElement, nullptr);
    EXPECT_EQ(w.host.hotElement, &other) << "the job's end does not put back a stale hover";
    EXPECT_NE(GetCapture(), w.window);
}

TEST_F(MouseRouting, HandlersThatDestroyElementsMidRouteStopTheRouteForThem) {
    // Each case destroys an element from inside one step of a press; the
    // route must neither reach it again nor leave it pressed, hot or focused.
    const struct {
        const char* what;
        int code;  // the event of `button` whose class destroys it
    } cases[] = {
        {"asked whether it may be pressed", event::kMayBePressed},
        {"told it gained the focus", event::kFocusGained},
        {"handed the raw press", WM_LBUTTONDOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeElement victim;
        victim.create(w.window, rectOf(10, 40, 40, 20), 2, {.visible = 1});
        w.host.focusElement = nullptr;
        victim.onEvent = [&](int code) {
            if (code == c.code)
                victim.destroy();
        };
        w.mouse(WM_LBUTTONDOWN, 20, 45);
        EXPECT_EQ(victim.handle(), nullptr);
        const std::vector<int> codes = victim.codes();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), c.code), 1);
        EXPECT_EQ(codes.back(), event::kDestroyed) << "nothing after it was destroyed";
        EXPECT_EQ(w.host.pressedElement, nullptr);
        EXPECT_EQ(w.host.buttonHeld, 0);
        EXPECT_EQ(w.host.hotElement, nullptr);
        EXPECT_EQ(w.host.focusElement, nullptr);
        EXPECT_NE(GetCapture(), w.window) << "no capture for a press that holds nothing";
        w.mouse(WM_LBUTTONUP, 20, 45);
    }
}

TEST_F(MouseRouting, BlurIsReportedForEveryFocusChangeByPress) {
    std::vector<std::pair<ElementHandle, int>> blurred;
    w.host.callbacks.onElementBlur = [&](HWND, ElementHandle e, WPARAM, LPARAM, int kind) {
        blurred.push_back({e, kind});
    };
    ASSERT_EQ(w.host.focusElement, nullptr);
    w.mouse(WM_LBUTTONDOWN, 20, 15);
    w.mouse(WM_LBUTTONUP, 20, 15);
    w.mouse(WM_LBUTTONDOWN, 110, 15);
    w.mouse(WM_LBUTTONUP, 110, 15);
    using Blur = std::pair<ElementHandle, int>;
    EXPECT_EQ(blurred, (std::vector<Blur>{{nullptr, 0}, {&button, 2}})) << "the first with no previous element";
}

class KeyRouting : public ::testing::Test {
protected:
    HostedWindow w;
    ProbeElement a, container, inner1, inner2, caption, disabled, hidden, b;

    void SetUp() override {
        a.create(w.window, rectOf(0, 0, 10, 10), 2, {.visible = 1});
        container.create(w.window, rectOf(0, 20, 100, 50), ex::kind::kPanel, {.visible = 1});
        inner1.create(&container, rectOf(0, 20, 10, 10), 2, {.visible = 1});
        inner2.create(&container, rectOf(20, 20, 10, 10), 2, {.visible = 1});
        caption.create(w.window, rectOf(0, 80, 10, 10), ex::kind::kCaptionButton, {.visible = 1});
        disabled.create(w.window, rectOf(20, 80, 10, 10), 2, {.visible = 1});
        disabled.fields.disabled = 1;
        hidden.create(w.window, rectOf(40, 80, 10, 10), 2);
        b.create(w.window, rectOf(60, 80, 10, 10), 2, {.visible = 1});
    }
    void tab() { w.send(WM_KEYDOWN, VK_TAB); }
};

TEST_F(KeyRouting, TabWalksTopLevelElementsSkippingChildrenAndWraps) {
    w.host.setFocusElement(&inner1, ex::FocusCues::kHidden);
    ASSERT_EQ(w.host.focusElement, &inner1);
    tab();
    EXPECT_EQ(w.host.focusElement, &b) << "from inside the container to its next eligible sibling";
    EXPECT_EQ(w.host.caretOwner, &b);
    tab();
    EXPECT_EQ(w.host.focusElement, &a) << "wraps to the first";
    tab();
    EXPECT_EQ(w.host.focusElement, &container);
    EXPECT_TRUE(container.received(event::kFocusGained));
    EXPECT_TRUE(a.received(event::kFocusLost));
}

TEST_F(KeyRouting, TabWithoutFocusStartsAfterTheFirstAndAFocusThatAnswersStopsIt) {
    tab();
    EXPECT_EQ(w.host.focusElement, &container);
    container.answers[WM_KEYDOWN] = 0;
    tab();
    EXPECT_EQ(w.host.focusElement, &container) << "the focus element handled the key";
}

TEST_F(KeyRouting, TabChangesNothingWithoutAnEligibleElement) {
    for (ProbeElement* e : {&a, &container, &b})
        e->fields.focusable = 0;
    tab();
    EXPECT_EQ(w.host.focusElement, nullptr);
    w.host.setFocusElement(&inner2, ex::FocusCues::kHidden);
    tab();
    EXPECT_EQ(w.host.focusElement, &inner2);
}

TEST_F(KeyRouting, EnterAndSpaceClickTheFocusElement) {
    std::vector<ElementHandle> clicked;
    w.host.callbacks.onElementClick = [&](HWND, ElementHandle e, WPARAM, LPARAM, int) { clicked.push_back(e); };
    w.host.setFocusElement(&b, ex::FocusCues::kHidden);
    w.send(WM_KEYDOWN, VK_RETURN);
    w.send(WM_KEYDOWN, VK_SPACE);
    w.send(WM_KEYDOWN, 'A');
    const auto clicks = b.eventsOf(event::kClicked);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].p1, 0);
    EXPECT_EQ(clicks[0].p2, 0);
    EXPECT_EQ(clicked.size(), 2u);

    b.fields.disabled = 1;
    w.send(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(b.eventsOf(event::kClicked).size(), 2u) << "disabled: no click";
}

TEST_F(KeyRouting, AccessKeysClickTheFirstUsableElementIgnoringCase) {
    EXPECT_EQ(w.send(ex::msg::kRegisterAccessKey, reinterpret_cast<WPARAM>(&hidden), 'S'), 1);
    w.send(ex::msg::kRegisterAccessKey, reinterpret_cast<WPARAM>(&disabled), 'S');
    w.send(ex::msg::kRegisterAccessKey, reinterpret_cast<WPARAM>(&b), 'S');
    w.send(ex::msg::kRegisterAccessKey, reinterpret_cast<WPARAM>(&a), 'S');
    EXPECT_EQ(w.send(WM_SYSCHAR, 's'), 0) << "handled";
    EXPECT_EQ(b.eventsOf(event::kClicked).size(), 1u);
    EXPECT_FALSE(a.received(event::kClicked));
    EXPECT_FALSE(disabled.received(event::kClicked));

    w.send(ex::msg::kRegisterAccessKey, reinterpret_cast<WPARAM>(&b), 0);    // removes b
    w.send(ex::msg::kRegisterAccessKey, reinterpret_cast<WPARAM>(&a), 'X');  // replaces a's key
    w.send(WM_SYSCHAR, 'S');
    EXPECT_EQ(b.eventsOf(event::kClicked).size(), 1u);
    EXPECT_FALSE(a.received(event::kClicked));
    w.send(WM_SYSCHAR, 'x');
    EXPECT_TRUE(a.received(event::kClicked));
    ASSERT_EQ(w.host.accelerators.size(), 3u);

    a.destroy();
    EXPECT_EQ(w.host.accelerators.size(), 2u) << "a destroyed element leaves the table";
}

TEST_F(KeyRouting, FocusRulesAndKeyForwarding) {
    const struct {
        ProbeElement* target;
        bool accepted;
    } cases[] = {{&caption, false}, {&disabled, false}, {&hidden, false}, {&inner1, true}};
    for (const auto& c : cases) {
        w.host.focusElement = nullptr;
        w.send(ex::msg::kFocusElement, 0, reinterpret_cast<LPARAM>(c.target));
        EXPECT_EQ(w.host.focusElement == c.target, c.accepted);
    }
    EXPECT_EQ(w.host.caretOwner, nullptr) << "message 0x2800 gives no caret";
    inner1.events.clear();
    for (UINT m : {WM_CHAR, WM_KEYUP, WM_MOUSEWHEEL, WM_SYSKEYDOWN})
        w.send(m, 'q', 7);
    EXPECT_EQ(inner1.codes(), (std::vector<int>{WM_CHAR, WM_KEYUP, WM_MOUSEWHEEL, WM_SYSKEYDOWN}));
    EXPECT_EQ(inner1.events[0].p1, 'q');
    EXPECT_EQ(inner1.events[0].p2, 7);
}

// A 12-byte record {code, p1, p2} in a block of its own, as a sender outside
// the engine makes it for message 0x2812.
void* outsideRecord(std::int32_t code, std::int32_t p1, std::int32_t p2) {
    void* block = VirtualAlloc(nullptr, 12, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    const std::int32_t fields[] = {code, p1, p2};
    if (block)
        std::memcpy(block, fields, sizeof(fields));
    return block;
}

// Blocks handed to VirtualFree with MEM_RELEASE while alive.
class ReleasedBlocks {
public:
    ReleasedBlocks() : hook_("kernel32.dll", "VirtualFree", reinterpret_cast<void*>(&record)) {
        original_ = hook_.original<decltype(&VirtualFree)>();
        active_ = this;
    }
    ~ReleasedBlocks() { active_ = nullptr; }
    bool hooked() const { return hook_.hooked(); }
    std::vector<void*> blocks;

private:
    static BOOL WINAPI record(LPVOID address, SIZE_T size, DWORD type) {
        if (active_ && type == MEM_RELEASE)
            active_->blocks.push_back(address);
        return original_(address, size, type);
    }
    static inline ReleasedBlocks* active_ = nullptr;
    static inline decltype(&VirtualFree) original_ = nullptr;
    qn::test::ImportHook hook_;
};

TEST(DeliverEvent, AnOutsideRecordIsDeliveredAndFreedWhetherSentOrPosted) {
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(0, 0, 10, 10), 2);
    e.answers[event::kKeyDown] = 42;
    e.events.clear();
    ReleasedBlocks released;
    ASSERT_TRUE(released.hooked());

    void* sent = outsideRecord(event::kKeyDown, -5, 70000);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(w.send(ex::msg::kDeliverEvent, reinterpret_cast<WPARAM>(&e), reinterpret_cast<LPARAM>(sent)), 42);
    void* posted = outsideRecord(event::kChar, 3, 4);
    ASSERT_TRUE(
        PostMessageW(w.window, ex::msg::kDeliverEvent, reinterpret_cast<WPARAM>(&e), reinterpret_cast<LPARAM>(posted)));
    qn::test::pumpMessages();

    ASSERT_EQ(e.events.size(), 2u);
    EXPECT_EQ(e.events[0].code, event::kKeyDown);
    EXPECT_EQ(e.events[0].p1, -5);
    EXPECT_EQ(e.events[0].p2, 70000);
    EXPECT_EQ(e.events[1].code, event::kChar);
    EXPECT_EQ(e.events[1].p1, 3);
    EXPECT_EQ(released.blocks, (std::vector<void*>{sent, posted})) << "the receiver frees what it was given";
}

TEST(DeliverEvent, EngineRecordsAreFreedEvenWhenTheirElementIsGone) {
    HostedWindow w;
    ProbeElement e, survivor;
    e.create(w.window, rectOf(0, 0, 10, 10), 2);
    survivor.create(w.window, rectOf(20, 0, 10, 10), 2);
    const std::size_t before = ex::recordsInFlight();
    e.postEvent(0x4001, 1, 2);
    e.invalidate();  // a posted rectangle, also a record of its own
    survivor.postEvent(0x4002, 1, 2);
    EXPECT_EQ(ex::recordsInFlight(), before + 3);
    e.destroy();
    e.events.clear();
    qn::test::pumpMessages();
    EXPECT_TRUE(e.events.empty()) << "nothing reaches a destroyed element";
    EXPECT_TRUE(survivor.received(0x4002));
    EXPECT_EQ(ex::recordsInFlight(), before);

    // Requests still queued when the window goes are freed with it.
    survivor.postEvent(0x4003, 0, 0);
    survivor.invalidate();
    DestroyWindow(w.window);
    EXPECT_EQ(ex::recordsInFlight(), before);
}

TEST(DeliverEvent, APointerThatIsNoRecordIsNeitherReadNorFreed) {
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(0, 0, 10, 10), 2);
    e.events.clear();
    ReleasedBlocks released;
    ASSERT_TRUE(released.hooked());
    // Inside a VirtualAlloc block but not its start, a stack address, and a
    // block that was already released.
    auto* block = static_cast<char*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(block, nullptr);
    std::int32_t onStack[3] = {event::kKeyDown, 1, 2};
    void* gone = outsideRecord(event::kKeyDown, 1, 2);
    VirtualFree(gone, 0, MEM_RELEASE);
    released.blocks.clear();
    for (void* pointer : {static_cast<void*>(block + 16), static_cast<void*>(onStack), gone}) {
        EXPECT_EQ(w.send(ex::msg::kDeliverEvent, reinterpret_cast<WPARAM>(&e), reinterpret_cast<LPARAM>(pointer)), 0);
    }
    EXPECT_TRUE(e.events.empty());
    EXPECT_TRUE(released.blocks.empty());
    VirtualFree(block, 0, MEM_RELEASE);
}

// An outside record reaches its element only when the engine reads both of
// its parameters as plain numbers; a refused record is left to its sender.
TEST(DeliverEvent, OutsideRecordsCarryPlainNumbersOnly) {
    HostedWindow w;
    ProbeElement e, other;
    e.create(w.window, rectOf(0, 0, 10, 10), 2);
    other.create(w.window, rectOf(20, 0, 10, 10), 2);
    ProbeElement stranger;
    ReleasedBlocks released;
    ASSERT_TRUE(released.hooked());
    struct Case {
        int code;
        std::int64_t p1;
        std::int64_t p2;
        bool delivered;
    };
    std::vector<Case> cases = {
        {event::kSetText, 0, 0, false},
        {event::kDestroyed, 0, 0, false},
        {event::kCreated, 0, 0, false},
        {event::kTransitionFrame, 0, 0, false},
        {event::kTransitionStarted, 0, 0, false},
        {event::kTransitionFinished, 0, 0, false},
        {event::kRedraw, 5, 6, false},
        {event::kRedraw, 0, 0, true},
        {event::kClicked, 0, 7, true},
        {event::kClicked, 1, 7, false},
        {event::kFocusGained, 3, 1, false},
        {event::kFocusLost, 3, 0, true},
        {event::kTimer, 12, 0, false},
        {event::kKeyDown, 'A', 5, true},
        // Only the events the engine defines for outside senders: not its
        // queries or state changes, not a code it does not define.
        {event::kMayBePressed, 0, 0, false},
        {event::kResized, 10, 10, false},
        {0x4000, -1, -1, false},
        {0, 0, 0, false},
    };
    // Element handles travel in 32 bits: only where these fit them.
    for (ProbeElement* element : {&other, &stranger}) {
        const auto handle = h(element);
        if (handle == static_cast<std::int32_t>(handle)) {
            cases.push_back({event::kClicked, handle, 0, element == &other});
            cases.push_back({event::kMouseEntered, 0, handle, element == &other});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " (" << c.p1 << ", " << c.p2 << ")");
        e.events.clear();
        released.blocks.clear();
        void* block = outsideRecord(c.code, static_cast<std::int32_t>(c.p1), static_cast<std::int32_t>(c.p2));
        ASSERT_NE(block, nullptr);
        w.send(ex::msg::kDeliverEvent, reinterpret_cast<WPARAM>(&e), reinterpret_cast<LPARAM>(block));
        EXPECT_EQ(e.received(c.code), c.delivered);
        EXPECT_EQ(released.blocks, c.delivered ? std::vector<void*>{block} : std::vector<void*>{});
        if (!c.delivered)
            VirtualFree(block, 0, MEM_RELEASE);
    }
}

// Only a block as an outside sender makes one for a record is read and
// released: one private, writable page holding the record and zeros.
TEST(DeliverEvent, NoOtherMemoryIsTakenForAnOutsideRecord) {
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(0, 0, 10, 10), 2, {.visible = 1});
    ReleasedBlocks released;
    ASSERT_TRUE(released.hooked());
    const auto protect = [](void* block, DWORD protection) {
        DWORD previous = 0;
        VirtualProtect(block, 1, protection, &previous);
        return block;
    };
    const std::int32_t fields[] = {event::kKeyDown, 1, 2};
    void* twoPages = VirtualAlloc(nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    std::memcpy(twoPages, fields, sizeof(fields));
    auto* dirty = static_cast<char*>(outsideRecord(event::kKeyDown, 1, 2));
    dirty[100] = 1;
    std::vector<std::pair<const char*, void*>> blocks = {
        {"read-only", protect(outsideRecord(event::kKeyDown, 1, 2), PAGE_READONLY)},
        {"execute-read", protect(outsideRecord(event::kKeyDown, 1, 2), PAGE_EXECUTE_READ)},
        {"protected otherwise since", protect(outsideRecord(event::kKeyDown, 1, 2), PAGE_READWRITE)},
        {"two pages", twoPages},
        {"more than the record", dirty},
        {"the window's thunk", const_cast<unsigned char*>(w.host.windowThunk().code())},
    };
    for (const auto& [what, block] : blocks) {
        SCOPED_TRACE(what);
        e.events.clear();
        EXPECT_EQ(w.send(ex::msg::kDeliverEvent, reinterpret_cast<WPARAM>(&e), reinterpret_cast<LPARAM>(block)), 0);
        EXPECT_TRUE(e.events.empty());
    }
    EXPECT_TRUE(released.blocks.empty());
    EXPECT_EQ(GetWindowLongPtrW(w.window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(w.host.windowThunk().procedure()));
    w.mouse(WM_LBUTTONDOWN, 5, 5);
    EXPECT_TRUE(e.received(WM_LBUTTONDOWN)) << "the window procedure still runs";
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
        VirtualFree(blocks[i].second, 0, MEM_RELEASE);
}

TEST(UntrustedHandles, MessagesNamingNoLiveElementOfTheWindowChangeNothing) {
    HostedWindow w;
    HostedWindow elsewhere;
    ProbeElement gone, foreign, stranger;
    gone.create(w.window, rectOf(0, 0, 10, 10), 2, {.visible = 1});
    gone.destroy();
    foreign.create(elsewhere.window, rectOf(0, 0, 10, 10), 2, {.visible = 1});
    ReleasedBlocks released;
    ASSERT_TRUE(released.hooked());
    for (ProbeElement* e : {&gone, &foreign, &stranger}) {
        e->events.clear();
        const auto handle = reinterpret_cast<WPARAM>(e);
        void* record = outsideRecord(event::kKeyDown, 0, 0);
        EXPECT_EQ(w.send(ex::msg::kDeliverEvent, handle, reinterpret_cast<LPARAM>(record)), 0);
        EXPECT_TRUE(released.blocks.empty()) << "a block for no element of the window is left to its sender";
        VirtualFree(record, 0, MEM_RELEASE);
        released.blocks.clear();
        w.send(ex::msg::kFocusElement, 0, static_cast<LPARAM>(handle));
        EXPECT_EQ(w.host.focusElement, nullptr);
        EXPECT_EQ(w.send(ex::msg::kRegisterAccessKey, handle, 'K'), 1);
        EXPECT_TRUE(w.host.accelerators.empty());
        EXPECT_EQ(w.send(ex::msg::kElementMoved, handle, 1), 1) << "answered, so that no mover waits";
        w.send(WM_TIMER, ex::elementTimerId(e), 0);
        EXPECT_TRUE(e->events.empty());
    }
}

TEST(UntrustedHandles, ATransitionTimerOfNoLiveElementOfTheWindowStops) {
    HostedWindow w;
    HostedWindow elsewhere;
    ProbeElement running, foreign;
    running.create(w.window, rectOf(0, 0, 10, 10), 2, {.visible = 1});
    foreign.create(elsewhere.window, rectOf(0, 0, 10, 10), 2, {.visible = 1});
    for (ProbeElement* e : {&running, &foreign}) {
        e->transitionFrames(5, 10);
        e->paint(0xFF00FF00);
        ASSERT_EQ(e->transitionFrame(), 0);
    }
    // The transition timer's procedure, as Windows hands it over; looked at,
    // not dispatched.
    MSG pending{};
    for (int wait = 0;
         wait < 400 && !(PeekMessageW(&pending, w.window, WM_TIMER, WM_TIMER, PM_NOREMOVE) && pending.lParam != 0);
         ++wait) {
        Sleep(5);
    }
    ASSERT_NE(pending.lParam, 0);
    KillTimer(elsewhere.window, ex::transitionTimerId(&foreign));
    // The foreign element's timer id arriving at this window, and an id that
    // names no element at all.
    for (UINT_PTR id : {ex::transitionTimerId(&foreign), UINT_PTR{0x1235}}) {
        MSG forged = pending;
        forged.wParam = id;
        SetTimer(w.window, id, USER_TIMER_MAXIMUM, reinterpret_cast<TIMERPROC>(pending.lParam));
        DispatchMessageW(&forged);
        EXPECT_FALSE(KillTimer(w.window, id)) << "the procedure stopped the timer";
    }
    EXPECT_EQ(foreign.transitionFrame(), 0) << "never advanced through another window";
}

TEST(Timers, ElementTimersArriveAsEvent275AndForeignIdsAreIgnored) {
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(0, 0, 10, 10), 2);
    e.events.clear();
    w.send(WM_TIMER, ex::elementTimerId(&e), 1234);
    const auto ticks = e.eventsOf(event::kTimer);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].p1, h(&e));
    EXPECT_EQ(ticks[0].p2, 1234);
    // An id that is no element of this window (here: a small integer) is left alone.
    w.send(WM_TIMER, 7, 0);
    ProbeElement stranger;
    w.send(WM_TIMER, ex::elementTimerId(&stranger), 0);
    EXPECT_TRUE(stranger.events.empty());
    EXPECT_EQ(e.eventsOf(event::kTimer).size(), 1u);
}

}  // namespace
