// The element model: tree links, creation and destruction, moves, handlers,
// colours. Every element lives in a real hidden window bound to a host.
#include "tests/support/HostedWindow.h"
#include "tests/support/TestSupport.h"
#include "ui/core/CaptionButton.h"
#include "ui/core/Color.h"
#include "ui/core/MenuItem.h"
#include "ui/core/SkinButton.h"
#include "ui/text/ProgressBar.h"
#include "ui/text/ScrollBar.h"
#include "ui/text/TextBox.h"
#include "ui/window/CheckBox.h"
#include "ui/window/LinkLabel.h"
#include "ui/window/Panel.h"
#include "ui/window/Picture.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

using ex::ElementHandle;
using qn::test::HostedWindow;
using qn::test::ProbeElement;
using qn::test::rectOf;

std::vector<ElementHandle> topLevel(const ex::Ex_HostRecord& host) {
    std::vector<ElementHandle> out;
    for (ElementHandle e = host.firstElement; e; e = e->fields.nextSibling)
        out.push_back(e);
    return out;
}

std::vector<ElementHandle> childrenOf(ElementHandle parent) {
    std::vector<ElementHandle> out;
    for (ElementHandle e = parent->fields.firstChild; e; e = e->fields.nextSibling)
        out.push_back(e);
    return out;
}

// The backward links must mirror the forward ones.
void expectConsistent(ElementHandle first, ElementHandle last) {
    ElementHandle previous = nullptr;
    for (ElementHandle e = first; e; e = e->fields.nextSibling) {
        EXPECT_EQ(e->fields.prevSibling, previous);
        previous = e;
    }
    EXPECT_EQ(previous, last);
}

TEST(ElementTree, CreateLinksTopLevelAndChildrenAndCreatingTwiceKeepsOneEntry) {
    HostedWindow w;
    ASSERT_EQ(w.attached, 1);
    ProbeElement a, b, c, child;
    ASSERT_EQ(a.create(w.window, rectOf(0, 0, 20, 20), 2, {.visible = 1}), &a);
    ASSERT_EQ(b.create(w.window, rectOf(0, 0, 20, 20), 2), &b);
    ASSERT_EQ(c.create(w.window, rectOf(0, 0, 20, 20), 2), &c);
    EXPECT_EQ(a.create(w.window, rectOf(5, 5, 1, 1), 3), &a);
    EXPECT_EQ(topLevel(w.host), (std::vector<ElementHandle>{&a, &b, &c}));
    expectConsistent(w.host.firstElement, w.host.lastElement);
    EXPECT_EQ(a.fields.rect.x, 0);  // the second create changed nothing

    ASSERT_EQ(child.create(&b, rectOf(1, 1, 5, 5), 3), &child);
    EXPECT_EQ(childrenOf(&b), std::vector<ElementHandle>{&child});
    EXPECT_EQ(b.fields.lastChild, &child);
    EXPECT_EQ(child.parent(), &b);
    EXPECT_EQ(child.window(), w.window);
    EXPECT_EQ(child.fields.host, &w.host);

    // Defaults after creation, and events 1 then 15 carrying the surface.
    EXPECT_EQ(b.fields.visible, 0);
    EXPECT_EQ(b.fields.focusable, 1);
    EXPECT_EQ(b.fields.alpha, 255);
    EXPECT_EQ(b.fields.updatesEnabled, 1);
    ASSERT_GE(b.events.size(), 2u);
    EXPECT_EQ(b.events[0].code, ex::event::kCreated);
    EXPECT_EQ(b.events[1].code, ex::event::kRedraw);
    EXPECT_EQ(b.events[0].p1, reinterpret_cast<intptr_t>(b.fields.surface.get()));
    EXPECT_EQ(b.events[1].p2, reinterpret_cast<intptr_t>(b.fields.surfaceGraphics.get()));
}

TEST(ElementTree, SetParentUnlinkAndZOrderRelinkTheRightList) {
    HostedWindow w;
    ProbeElement a, b, c, only;
    a.create(w.window, rectOf(0, 0, 10, 10), 2);
    b.create(w.window, rectOf(0, 0, 10, 10), 2);
    c.create(&a, rectOf(0, 0, 10, 10), 2);
    only.create(&b, rectOf(0, 0, 10, 10), 2);

    only.setZOrder();
    EXPECT_EQ(b.fields.firstChild, &only);
    EXPECT_EQ(b.fields.lastChild, &only);

    c.setParent(nullptr);  // a child becomes the last top-level element
    EXPECT_EQ(topLevel(w.host), (std::vector<ElementHandle>{&a, &b, &c}));
    EXPECT_EQ(a.fields.firstChild, nullptr);
    EXPECT_EQ(c.parent(), nullptr);

    c.setZOrder(2);  // to the bottom: drawn first, hit last
    EXPECT_EQ(topLevel(w.host), (std::vector<ElementHandle>{&c, &a, &b}));
    a.setZOrder(1);
    EXPECT_EQ(topLevel(w.host), (std::vector<ElementHandle>{&c, &b, &a}));
    expectConsistent(w.host.firstElement, w.host.lastElement);

    c.setParent(&b);
    EXPECT_EQ(childrenOf(&b), (std::vector<ElementHandle>{&only, &c}));
    c.setParent(w.window);
    EXPECT_EQ(topLevel(w.host), (std::vector<ElementHandle>{&b, &a, &c}));

    b.unlink();
    EXPECT_EQ(topLevel(w.host), (std::vector<ElementHandle>{&a, &c}));
    EXPECT_EQ(b.fields.prevSibling, nullptr);
    EXPECT_EQ(b.fields.nextSibling, nullptr);
    expectConsistent(w.host.firstElement, w.host.lastElement);
}

TEST(ElementTree, SetParentRefusesCyclesAndElementsOfOtherWindows) {
    HostedWindow w;
    HostedWindow other;
    ProbeElement top, middle, leaf, stranger, gone;
    top.create(w.window, rectOf(0, 0, 50, 50), 2);
    middle.create(&top, rectOf(0, 0, 30, 30), 2);
    leaf.create(&middle, rectOf(0, 0, 10, 10), 2);
    stranger.create(other.window, rectOf(0, 0, 10, 10), 2);
    gone.create(w.window, rectOf(0, 0, 10, 10), 2);
    gone.destroy();
    const struct {
        const char* what;
        ProbeElement* element;
        ElementHandle newParent;
    } cases[] = {
        {"itself", &top, &top},
        {"its child", &top, &middle},
        {"its grandchild", &top, &leaf},
        {"an element of another window", &leaf, &stranger},
        {"a destroyed element", &leaf, &gone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ElementHandle parentBefore = c.element->parent();
        c.element->setParent(c.newParent);
        EXPECT_EQ(c.element->parent(), parentBefore);
        EXPECT_EQ(topLevel(w.host), std::vector<ElementHandle>{&top});
        EXPECT_EQ(childrenOf(&top), std::vector<ElementHandle>{&middle});
        EXPECT_EQ(childrenOf(&middle), std::vector<ElementHandle>{&leaf});
        EXPECT_TRUE(childrenOf(&stranger).empty());
    }
    // The ordinary moves still work: a grandchild up to the window, and back.
    leaf.setParent(nullptr);
    EXPECT_EQ(topLevel(w.host), (std::vector<ElementHandle>{&top, &leaf}));
    leaf.setParent(&middle);
    EXPECT_EQ(childrenOf(&middle), std::vector<ElementHandle>{&leaf});
}

TEST(ElementTree, CreateFailsWithoutALiveHostedParentAndCanBeRetried) {
    ProbeElement orphan;
    HWND bare = ex::createTopLevelWindow({});
    EXPECT_EQ(orphan.create(bare, rectOf(0, 0, 10, 10), 2), nullptr);
    DestroyWindow(bare);

    ProbeElement parent, child;
    {
        HostedWindow gone;
        parent.create(gone.window, rectOf(0, 0, 50, 50), 21);
    }  // the window is destroyed: its host destroys its elements
    EXPECT_EQ(parent.handle(), nullptr);
    EXPECT_EQ(child.create(&parent, rectOf(0, 0, 10, 10), 2), nullptr);
    EXPECT_EQ(child.handle(), nullptr);

    // A failed create must not leave the element looking created.
    HostedWindow w;
    parent.create(w.window, rectOf(0, 0, 50, 50), 21);
    EXPECT_EQ(child.create(&parent, rectOf(0, 0, 10, 10), 2), &child);
    EXPECT_EQ(parent.fields.firstChild, &child);
    EXPECT_EQ(orphan.create(w.window, rectOf(0, 0, 10, 10), 2), &orphan);
}

TEST(ElementTree, DestroyGoesDeepestFirstAndClearsEveryHostReference) {
    HostedWindow w;
    std::vector<const qn::test::ProbeClass*> log;
    ProbeElement parent, a, a1, b;
    for (ProbeElement* e : {&parent, &a, &a1, &b})
        e->destroyLog = &log;
    parent.create(w.window, rectOf(0, 0, 100, 100), 21, {.visible = 1});
    a.create(&parent, rectOf(0, 0, 50, 50), 2, {.visible = 1});
    a1.create(&a, rectOf(0, 0, 20, 20), 2, {.visible = 1});
    b.create(&parent, rectOf(50, 50, 50, 50), 2, {.visible = 1});
    int fired = 0;
    a1.setHandler(ex::event::kDestroyed, [&](const ex::HandlerArgs&) { ++fired; });

    // Press on a1: it becomes focus, hot, pressed element and (by hand) caret owner.
    w.mouse(WM_MOUSEMOVE, 5, 5);
    w.mouse(WM_LBUTTONDOWN, 5, 5);
    w.host.caretOwner = &a1;
    ASSERT_EQ(w.host.focusElement, &a1);
    ASSERT_EQ(w.host.pressedElement, &a1);
    ASSERT_EQ(w.host.hotElement, &a1);

    parent.destroy();
    EXPECT_EQ(log, (std::vector<const qn::test::ProbeClass*>{&a1, &a, &b, &parent}));
    EXPECT_EQ(fired, 0) << "handlers never see the destroyed event";
    EXPECT_EQ(w.host.focusElement, nullptr);
    EXPECT_EQ(w.host.hotElement, nullptr);
    EXPECT_EQ(w.host.pressedElement, nullptr);
    EXPECT_EQ(w.host.caretOwner, nullptr);
    EXPECT_EQ(w.host.buttonHeld, 0);
    EXPECT_EQ(w.host.firstElement, nullptr);
    for (ProbeElement* e : {&parent, &a, &a1, &b}) {
        EXPECT_EQ(e->handle(), nullptr);
        EXPECT_EQ(e->fields.surface, nullptr);
        EXPECT_TRUE(e->fields.handlers.empty());
    }
    // A destroyed element can be created again, elsewhere.
    EXPECT_EQ(a.create(w.window, rectOf(0, 0, 10, 10), 2), &a);
    EXPECT_EQ(w.host.firstElement, &a);
    ReleaseCapture();
}

// A class that handles its destroy event and never calls destroy() itself:
// the case the base destructor alone cannot serve, as the class part is gone
// before it runs.
class Forgetful : public ex::Ex_Element {
public:
    explicit Forgetful(int* destroyed = nullptr) : destroyed_(destroyed) {}
    int eventProc(ElementHandle, int code, intptr_t, intptr_t) override {
        if (code == ex::event::kDestroyed && destroyed_)
            ++*destroyed_;
        return ex::kNotHandled;
    }

private:
    int* destroyed_;
};

template <class... Classes>
constexpr bool onlyWrappedAreObjects() {
    return ((!std::is_constructible_v<Classes> && std::is_default_constructible_v<ex::Element<Classes>>)&&...);
}
static_assert(onlyWrappedAreObjects<ex::Ex_Element,
                                    ex::Ex_Label,
                                    ex::Ex_LinkLabel,
                                    ex::Ex_Panel,
                                    ex::Ex_GroupBox,
                                    ex::Ex_Picture,
                                    ex::Ex_CheckBox,
                                    ex::Ex_FlatButton,
                                    ex::Ex_SkinButton,
                                    ex::Ex_CaptionButton,
                                    ex::Ex_MenuItem,
                                    ex::Ex_TextBox,
                                    ex::Ex_ScrollBar,
                                    ex::Ex_ProgressBar>(),
              "an element declared without Element<> would die without its class seeing event 2");
static_assert(!std::is_constructible_v<Forgetful, int*> && std::is_constructible_v<ex::Element<Forgetful>, int*>);

TEST(ElementTree, EveryClassSeesItsDestroyedEventOnceHoweverItsObjectEnds) {
    HostedWindow w;
    int endsCreated = 0, destroyedFirst = 0, endsWithParent = 0, parentEvents = 0;
    {
        ex::Element<Forgetful> element(&endsCreated);
        ASSERT_EQ(element.create(w.window, rectOf(0, 0, 20, 20), 2, {.visible = 1}), &element);
    }
    EXPECT_EQ(endsCreated, 1) << "its object ended while the element was created";
    EXPECT_EQ(w.host.firstElement, nullptr);

    auto heap = std::make_unique<ex::Element<Forgetful>>(&destroyedFirst);
    heap->create(w.window, rectOf(0, 0, 20, 20), 2);
    heap->destroy();
    heap.reset();
    EXPECT_EQ(destroyedFirst, 1) << "destroyed, then its object ended";

    {
        ex::Element<Forgetful> parent(&parentEvents);
        ex::Element<Forgetful> child(&endsWithParent);
        parent.create(w.window, rectOf(0, 0, 40, 40), 2);
        child.create(&parent, rectOf(5, 5, 10, 10), 2);
    }  // the child's object ends first, then the parent's
    EXPECT_EQ(endsWithParent, 1);
    EXPECT_EQ(parentEvents, 1);
    EXPECT_EQ(w.host.firstElement, nullptr);
}

TEST(ElementTree, LiveElementsAreThoseCreatedInThatWindowAndNotYetDestroyed) {
    HostedWindow w, other;
    ProbeElement a, child, stranger;
    ex::Element<ex::Ex_Element> neverCreated;
    ASSERT_EQ(a.create(w.window, rectOf(0, 0, 20, 20), 2), &a);
    ASSERT_EQ(child.create(&a, rectOf(1, 1, 5, 5), 3), &child);
    ASSERT_EQ(stranger.create(other.window, rectOf(0, 0, 20, 20), 2), &stranger);

    EXPECT_TRUE(ex::isLiveElement(w.window, &a));
    EXPECT_TRUE(ex::isLiveElement(w.window, &child));
    EXPECT_FALSE(ex::isLiveElement(w.window, &stranger)) << "an element of another window";
    EXPECT_FALSE(ex::isLiveElement(w.window, &neverCreated));
    EXPECT_FALSE(ex::isLiveElement(w.window, nullptr));
    // A value that is no element at all is never dereferenced.
    EXPECT_FALSE(ex::isLiveElement(w.window, reinterpret_cast<ElementHandle>(std::uintptr_t{0x10})));

    a.destroy();  // takes its child with it
    EXPECT_FALSE(ex::isLiveElement(w.window, &a));
    EXPECT_FALSE(ex::isLiveElement(w.window, &child));
    DestroyWindow(other.window);
    EXPECT_FALSE(ex::isLiveElement(other.window, &stranger)) << "gone with its window";
}

TEST(ElementMove, ShiftsDescendantsWithoutEventsAndRebuildsOnlySizedSurfaces) {
    HostedWindow w;
    ProbeElement parent, child, grandchild;
    parent.create(w.window, rectOf(10, 10, 100, 100), 2, {.visible = 1});
    child.create(&parent, rectOf(20, 20, 30, 30), 2, {.visible = 1});
    grandchild.create(&child, rectOf(25, 25, 5, 5), 2, {.visible = 1});
    child.events.clear();
    grandchild.events.clear();
    parent.events.clear();

    parent.move({.x = 20, .y = 5});
    EXPECT_EQ(child.fields.rect.x, 30);
    EXPECT_EQ(child.fields.rect.y, 15);
    EXPECT_EQ(grandchild.fields.rect.x, 35);
    EXPECT_EQ(grandchild.fields.rect.y, 20);
    EXPECT_TRUE(child.events.empty());
    EXPECT_TRUE(grandchild.events.empty());
    EXPECT_EQ(parent.codes(), std::vector<int>{ex::event::kMoved}) << "a pure move keeps the surface";
    ASSERT_TRUE(parent.fields.previousRect);
    EXPECT_EQ(parent.fields.previousRect->x, 10);

    parent.move({.width = 60, .height = 40});
    EXPECT_EQ(parent.codes(),
              (std::vector<int>{ex::event::kMoved, ex::event::kResized, ex::event::kRedraw, ex::event::kMoved}));
    const auto resized = parent.eventsOf(ex::event::kResized);
    EXPECT_EQ(resized[0].p1, 60);
    EXPECT_EQ(resized[0].p2, 40);
    UINT width = 0, height = 0;
    GdipGetImageWidth(parent.fields.surface.get(), &width);
    GdipGetImageHeight(parent.fields.surface.get(), &height);
    EXPECT_EQ(width, 60u);
    EXPECT_EQ(height, 40u);

    // A panel draws nothing itself: its surface stays 1 x 1 through a resize.
    ProbeElement panel;
    panel.create(w.window, rectOf(0, 0, 80, 80), ex::kind::kPanel);
    panel.move({.width = 120, .height = 90});
    GdipGetImageWidth(panel.fields.surface.get(), &width);
    GdipGetImageHeight(panel.fields.surface.get(), &height);
    EXPECT_EQ(width, 1u);
    EXPECT_EQ(height, 1u);
    EXPECT_FALSE(panel.received(ex::event::kResized));
}

TEST(ElementMove, CoordinateSettersMoveQuietlyWhileRectRepaintsBothAreas) {
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(10, 10, 20, 20), 2, {.visible = 1});
    e.paint(0xFFFF0000);
    ASSERT_EQ(w.pixel(15, 15) & 0xFFFFFF, 0xFF0000u);

    e.x(50);
    EXPECT_EQ(e.fields.rect.x, 50);
    EXPECT_EQ(w.pixel(15, 15) & 0xFFFFFF, 0xFF0000u) << "x moves without repainting";
    EXPECT_EQ(w.pixel(55, 15) & 0xFFFFFF, 0xFFFFFFu);

    e.rect(rectOf(80, 10, 20, 20));
    EXPECT_EQ(w.pixel(55, 15) & 0xFFFFFF, 0xFFFFFFu) << "old area repainted";
    EXPECT_EQ(w.pixel(85, 15) & 0xFFFFFF, 0xFF0000u) << "new area repainted";
}

TEST(ElementMove, CoordinateSettersIgnoreChangesOfAtMostATenMillionth) {
    // Near 0, where a float resolves such steps: near 10 it cannot, and
    // 10.00000005f is exactly 10.0f.
    const struct {
        float value;
        bool moves;
    } cases[] = {{5e-8f, false}, {-9e-8f, false}, {2e-7f, true}, {-2e-7f, true}};
    HostedWindow w;
    for (const auto& c : cases) {
        ASSERT_NE(c.value, 0.0f);
        for (bool horizontal : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.value << (horizontal ? " as x" : " as y"));
            ProbeElement e;
            e.create(w.window, rectOf(0, 0, 20, 20), 2, {.visible = 1});
            e.events.clear();
            const float now = horizontal ? e.x(c.value) : e.y(c.value);
            EXPECT_EQ(now == c.value, c.moves);
            EXPECT_EQ(e.received(ex::event::kMoved), c.moves);
        }
    }
}

TEST(ElementProperties, HandlersReplaceInPlaceAndNewCodesAppend) {
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(0, 0, 10, 10), 2);
    std::vector<int> calls;
    e.setHandler(ex::event::kClicked, [&](const ex::HandlerArgs&) { calls.push_back(1); });
    e.setHandler(ex::event::kShown, [&](const ex::HandlerArgs&) { calls.push_back(2); });
    e.setHandler(ex::event::kClicked, [&](const ex::HandlerArgs&) { calls.push_back(3); });
    ASSERT_EQ(e.fields.handlers.size(), 2u);
    EXPECT_EQ(e.fields.handlers[0].code, ex::event::kClicked);
    EXPECT_EQ(e.fields.handlers[1].code, ex::event::kShown);
    ex::dispatchEvent(&e, ex::event::kClicked, 0, 0);
    EXPECT_EQ(calls, std::vector<int>{3});
}

TEST(ElementProperties, SettersSendTheirEventsOnlyOnChange) {
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(0, 0, 10, 10), 2);
    e.events.clear();
    e.visible(1);
    e.visible(1);
    e.visible(0);
    EXPECT_EQ(e.codes(), (std::vector<int>{ex::event::kShown, ex::event::kHidden}));

    e.events.clear();
    EXPECT_EQ(e.alpha(300), 300) << "no range check";
    EXPECT_EQ(e.alpha(300), 300);
    const auto opacity = e.eventsOf(ex::event::kOpacityChanged);
    ASSERT_EQ(opacity.size(), 2u) << "no change test either";
    EXPECT_EQ(opacity[0].p2, 300);

    // hasFocus: 1 from the class means yes, -1 defers to the window, anything else no.
    const struct {
        int answer;
        bool windowFocus;
        int expected;
    } cases[] = {{1, false, 1}, {-1, true, 1}, {-1, false, 0}, {0, true, 0}};
    for (const auto& c : cases) {
        e.answers[ex::event::kHasFocus] = c.answer;
        w.host.focusElement = c.windowFocus ? &e : nullptr;
        EXPECT_EQ(e.hasFocus(), c.expected) << c.answer << " " << c.windowFocus;
    }
    w.host.focusElement = nullptr;

    EXPECT_EQ(e.cursor(32649), LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));
    HCURSOR own = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    EXPECT_EQ(e.cursor(reinterpret_cast<intptr_t>(own), ex::CursorValue::kHandle), own);
}

TEST(ElementProperties, DisablingTheFocusElementTakesTheFocusAndPostsItsEvents) {
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(0, 0, 10, 10), 2, {.visible = 1});
    w.host.setFocusElement(&e, ex::FocusCues::kHidden);
    ASSERT_EQ(w.host.focusElement, &e);
    e.events.clear();
    e.disabled(1);
    EXPECT_EQ(w.host.focusElement, nullptr);
    EXPECT_FALSE(e.received(ex::event::kFocusLost)) << "posted, not sent";
    qn::test::pumpMessages();
    EXPECT_TRUE(e.received(ex::event::kFocusLost));
    EXPECT_TRUE(e.received(ex::event::kMouseLeft));

    // The caret goes with the focus.
    e.disabled(0);
    w.host.setFocusElement(&e, ex::FocusCues::kShown);
    ASSERT_EQ(w.host.caretOwner, &e);
    e.disabled(1);
    EXPECT_EQ(w.host.focusElement, nullptr);
    EXPECT_EQ(w.host.caretOwner, nullptr);
}

TEST(ElementProperties, InvalidatePostsTheAreaAsItWasWhenAsked) {
    // The request is read later; the element may have moved or gone by then.
    HostedWindow w;
    ProbeElement moved, gone;
    moved.create(w.window, rectOf(10, 10, 20, 20), 2, {.visible = 1});
    gone.create(w.window, rectOf(50, 10, 20, 20), 2, {.visible = 1});
    moved.paint(0xFFFF0000);
    gone.paint(0xFF0000FF);
    // Hidden behind the composer's back, then asked to be repainted there.
    moved.fields.visible = 0;
    moved.invalidate();
    moved.fields.rect = rectOf(100, 100, 20, 20);
    gone.fields.visible = 0;
    gone.invalidate();
    gone.fields.rect = {};  // what destroy leaves
    qn::test::pumpMessages();
    EXPECT_EQ(w.pixel(15, 15) & 0xFFFFFF, 0xFFFFFFu) << "the old area was recomposed";
    EXPECT_EQ(w.pixel(55, 15) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(ArgbColor, OpaqueMeans254AndRedSwapsWithBlue) {
    const struct {
        COLORREF rgb;
        std::optional<int> alpha;
        ARGB expected;
    } cases[] = {
        {RGB(0x12, 0x34, 0x56), std::nullopt, 0xFE123456},
        {RGB(0x12, 0x34, 0x56), 255, 0xFE123456},
        {RGB(0x12, 0x34, 0x56), 128, 0x80123456},
        {RGB(0xFF, 0, 0), 0, 0x00FF0000},
        {RGB(0, 0, 0xFF), 254, 0xFE0000FF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ex::argbColor(c.rgb, c.alpha), c.expected) << std::hex << c.rgb;
}

}  // namespace
