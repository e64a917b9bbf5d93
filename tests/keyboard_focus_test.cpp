// Who may hold the keyboard focus and answer keys: only a control the user
// can reach (shown with every element it sits in, enabled, in an enabled
// window). Hiding a control or its page, or disabling its window, takes the
// focus from it. With keyboard navigation on, Tab and Shift+Tab walk every
// such control in reading order, and Enter goes to a default button unless a
// button or link has the focus.
#include "tests/support/HostedWindow.h"
#include "tests/support/TestSupport.h"
#include "ui/core/SkinButton.h"
#include "ui/text/TextBox.h"
#include "ui/window/Panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using ex::ElementHandle;
using qn::test::HostedWindow;
using qn::test::ProbeElement;
using qn::test::rectOf;
namespace event = ex::event;

// A window with two pages, each holding two controls, as the wizard's are.
class Pages : public ::testing::Test {
protected:
    // The rectangles are in window coordinates, even for nested controls: page2 spans y 80 to 150
    // and c sits at y 90, not 10. The panels are created with focusable = 0, so the focus can only
    // land on a control inside them.
    void SetUp() override {
        page1.create(w.window, rectOf(0, 0, 200, 70), ex::kind::kPanel, {.visible = 1, .focusable = 0});
        a.create(&page1, rectOf(10, 10, 40, 20), ex::kind::kPushButton, {.visible = 1});
        b.create(&page1, rectOf(60, 10, 40, 20), ex::kind::kPushButton, {.visible = 1});
        page2.create(w.window, rectOf(0, 80, 200, 70), ex::kind::kPanel, {.visible = 1, .focusable = 0});
        c.create(&page2, rectOf(10, 90, 40, 20), ex::kind::kPushButton, {.visible = 1});
        d.create(&page2, rectOf(60, 90, 40, 20), ex::kind::kPushButton, {.visible = 1});
        // Records each click the host reports, whichever control it came from, so an empty list
        // proves that a key reached nobody and not just that one probe stayed quiet.
        w.host.callbacks.onElementClick = [this](HWND, ElementHandle e, WPARAM, LPARAM, int) { clicked.push_back(e); };
    }
    // Asks for the focus by message, with the element in lParam. The host may refuse, so callers
    // check focusElement afterwards.
    void focus(ElementHandle e) { w.send(ex::msg::kFocusElement, 0, reinterpret_cast<LPARAM>(e)); }

    // Declared first so that it is destroyed last: the elements below go while their window still
    // exists.
    HostedWindow w;
    ProbeElement page1, a, b, page2, c, d;
    std::vector<ElementHandle> clicked;
};

TEST_F(Pages, HidingTheFocusedControlOrItsPageTakesTheFocusFromIt) {
    const struct {
        const char* what;
        ProbeElement* hidden;
    } cases[] = {{"the control itself", &a}, {"its page", &page1}};
    // Inside the loop c names the case and hides the fixture's control of the same name; after the
    // loop c is the control again.
    for (const auto& c : cases) {
        // The previous round left a control or page hidden, and a can only take the focus when
        // both it and page1 are shown.
        a.visible(1);
        page1.visible(1);
        focus(&a);
        ASSERT_EQ(w.host.focusElement, &a) << c.what;
        // Drops what creation and focusing recorded, so a kFocusLost found below can only come
        // from the hiding.
        a.events.clear();
        c.hidden->visible(0);
        // b may still be reachable here, yet the focus goes to nothing: passing it on to another
        // control belongs to keyboard navigation, which this fixture leaves off.
        EXPECT_EQ(w.host.focusElement, nullptr) << c.what;
        EXPECT_EQ(w.host.caretOwner, nullptr) << c.what;
        EXPECT_TRUE(a.received(event::kFocusLost)) << c.what << ": the control hears of it at once";
    }
    // The last case hid page1. It has to be shown again, or hiding it below would change nothing
    // and prove nothing.
    page1.visible(1);
    focus(&c);
    page1.visible(0);
    EXPECT_EQ(w.host.focusElement, &c) << "hiding another page leaves the focus alone";
}

TEST_F(Pages, NothingInAHiddenPageReceivesTheFocus) {
    page2.visible(0);
    focus(&c);
    EXPECT_EQ(w.host.focusElement, nullptr) << "by message 0x2800";
    // d's own visible flag is still 1, so the refusal has to come from looking at the page around
    // it.
    w.host.setFocusElement(&d, ex::FocusCues::kShown);
    EXPECT_EQ(w.host.focusElement, nullptr) << "by the window operation";
    page2.visible(1);
    focus(&c);
    EXPECT_EQ(w.host.focusElement, &c);
}

TEST_F(Pages, KeysAndAccessKeysClickNothingInAHiddenPage) {
    // The element travels in wParam and the character in lParam. The key is registered as 'S' and
    // sent as 's' below, so the match must ignore case.
    w.send(ex::msg::kRegisterAccessKey, reinterpret_cast<WPARAM>(&c), 'S');
    // c takes the focus while its page is still shown; otherwise Enter and Space would find no
    // focus and the check below would pass for the wrong reason.
    focus(&c);
    // The page goes without the window hearing of it, as when a field is
    // written directly: the keys check for themselves.
    page2.fields.visible = 0;
    for (WPARAM key : {VK_RETURN, VK_SPACE})
        w.send(WM_KEYDOWN, key);
    w.send(WM_SYSCHAR, 's');
    EXPECT_FALSE(c.received(event::kClicked));
    EXPECT_TRUE(clicked.empty());

    // Nothing focuses c again, so the Enter below also relies on c having kept the focus while the
    // flag was 0.
    page2.fields.visible = 1;
    w.send(WM_KEYDOWN, VK_RETURN);
    w.send(WM_SYSCHAR, 's');
    EXPECT_EQ(c.eventsOf(event::kClicked).size(), 2u) << "shown again, both reach it";
}

// A page just shown gives its first control in reading order the focus, with
// the focus cues of keyboard navigation only when the last input was a key.
TEST_F(Pages, APageShownFocusesItsFirstControlWithCuesAfterAKeyOnly) {
    // Both cases must focus c; they differ in caretOwner, which is c when the cues are shown and
    // null when they are not.
    const struct {
        const char* what;
        UINT input;
        ex::ElementHandle caret;
    } cases[] = {{"after a key", WM_KEYDOWN, &c}, {"after a click", WM_LBUTTONDOWN, nullptr}};
    for (const auto& k : cases) {
        focus(&a);
        // Hidden before the input is sent. The click at (190, 140) falls within page2's rectangle
        // but on none of its controls, and Shift activates nothing, so the input only sets which
        // kind came last.
        page2.visible(0);
        // Built out of reading order: the right-hand control first.
        w.send(k.input, k.input == WM_KEYDOWN ? VK_SHIFT : 0, k.input == WM_KEYDOWN ? 0 : MAKELPARAM(190, 140));
        // Takes the focus from a, so when c has it below, focusFirstControl must have given it.
        page1.visible(0);
        page2.visible(1);
        w.host.focusFirstControl(&page2);
        EXPECT_EQ(w.host.focusElement, &c) << k.what;
        EXPECT_EQ(w.host.caretOwner, k.caret) << k.what;
        // The next round, and the check after the loop, start by focusing a, which needs page1
        // shown.
        page1.visible(1);
    }
    // A container without a control leaves the focus where it was.
    focus(&a);
    ProbeElement empty;
    empty.create(w.window, rectOf(0, 150, 10, 10), ex::kind::kPanel, {.visible = 1, .focusable = 0});
    w.host.focusFirstControl(&empty);
    EXPECT_EQ(w.host.focusElement, &a);
}

TEST_F(Pages, ADisabledWindowKeepsNoFocusAndAnswersNoKeyAndGetsTheFocusBack) {
    w.send(ex::msg::kRegisterAccessKey, reinterpret_cast<WPARAM>(&b), 'S');
    // The cues are shown on purpose: the end of the test checks that caretOwner returns along with
    // the focus.
    w.host.setFocusElement(&b, ex::FocusCues::kShown);
    b.events.clear();

    // EnableWindow sends WM_ENABLE before it returns, so the result can be checked without pumping
    // messages.
    EnableWindow(w.window, FALSE);
    EXPECT_EQ(w.host.focusElement, nullptr);
    EXPECT_TRUE(b.received(event::kFocusLost));
    // This refused request must not replace the remembered control either: enabling the window
    // later gives the focus to b, not a.
    focus(&a);
    EXPECT_EQ(w.host.focusElement, nullptr) << "nothing receives it while disabled";
    // Writes the field directly, past the check in setFocusElement, so only the key handling
    // itself can stop the Enter and the access key.
    w.host.focusElement = &b;  // even a focus left behind answers no key
    w.send(WM_KEYDOWN, VK_RETURN);
    w.send(WM_SYSCHAR, 'S');
    EXPECT_TRUE(clicked.empty());
    // Clears the planted value; otherwise finding b focused after enabling would not show that the
    // host restored it.
    w.host.focusElement = nullptr;

    b.events.clear();
    EnableWindow(w.window, TRUE);
    EXPECT_EQ(w.host.focusElement, &b) << "enabled again, the control has it back";
    EXPECT_EQ(w.host.caretOwner, &b) << "as keyboard focus, as it had it";
    EXPECT_TRUE(b.received(event::kFocusGained));

    EnableWindow(w.window, FALSE);
    // Only the page is hidden and b's own flag stays 1, so restoring the focus has to check the
    // containers again.
    page1.visible(0);
    EnableWindow(w.window, TRUE);
    EXPECT_EQ(w.host.focusElement, nullptr) << "not back to a control hidden meanwhile";
}

TEST(FocusAnimation, AFocusedSkinButtonStopsItsGlowWhenItsPageIsHidden) {
    HostedWindow w;
    ex::Element<ex::Ex_Panel> page;
    page.create(w.window, 0, 0, 200, 100, 1);
    ex::Element<ex::Ex_SkinButton> button;
    button.create(page.handle(), 10, 10, 80, 30, "下一步");
    w.host.setFocusElement(&button, ex::FocusCues::kShown);
    // Asserted first, because the checks after hiding would hold trivially for a button that never
    // glowed.
    ASSERT_TRUE(button.hasFocusGlow());

    page.visible(0);
    EXPECT_FALSE(button.hasFocusGlow());
    // KillTimer answers whether the timer was still there.
    EXPECT_FALSE(KillTimer(w.window, ex::elementTimerId(&button))) << "the glow timer still ran";
}

// Holds Shift down in this thread's key state for as long as it lives.
class ShiftHeld {
public:
    // Changes only the Shift entry and keeps the other 255 as they were. SetKeyboardState acts on
    // the calling thread's table, so the window must handle its keys on this same thread.
    ShiftHeld() {
        GetKeyboardState(saved_);
        BYTE state[256];
        std::copy(std::begin(saved_), std::end(saved_), state);
        // The high bit of an entry means that the key is down.
        state[VK_SHIFT] = 0x80;
        SetKeyboardState(state);
    }
    // Runs on any way out of the scope, including a failed ASSERT, so a held Shift can't leak into
    // later tests.
    ~ShiftHeld() { SetKeyboardState(saved_); }
    // A copy would write the saved state back a second time, at some later moment.
    ShiftHeld(const ShiftHeld&) = delete;
    ShiftHeld& operator=(const ShiftHeld&) = delete;

private:
    BYTE saved_[256]{};
};

// Controls made out of reading order, some nested two containers deep.
class KeyboardNavigation : public ::testing::Test {
protected:
    void SetUp() override {
        w.host.setKeyboardNavigation(true);
        last.create(w.window, rectOf(10, 120, 40, 20), ex::kind::kPushButton, {.visible = 1});
        page.create(w.window, rectOf(0, 20, 200, 90), ex::kind::kPanel, {.visible = 1, .focusable = 0});
        group.create(&page, rectOf(0, 55, 200, 30), ex::kind::kGroupBox, {.visible = 1, .focusable = 0});
        disabled.create(&group, rectOf(110, 60, 30, 20), ex::kind::kPushButton, {.visible = 1});
        // Set through the field after creation; the button stays visible, so being disabled is the
        // only reason to skip it.
        disabled.fields.disabled = 1;
        hidden.create(&group, rectOf(60, 60, 30, 20), ex::kind::kPushButton);
        inGroup.create(&group, rectOf(10, 60, 30, 20), ex::kind::kCheckBox, {.visible = 1});
        notFocusable.create(&group, rectOf(150, 60, 30, 20), ex::kind::kLabel, {.visible = 1, .focusable = 0});
        rowRight.create(&page, rectOf(60, 32, 40, 20), ex::kind::kPushButton, {.visible = 1});
        rowLeft.create(&page, rectOf(10, 30, 40, 20), ex::kind::kLinkLabel, {.visible = 1});
        withPart.create(w.window, rectOf(10, 90, 60, 20), ex::kind::kTextBox, {.visible = 1});
        // A scroll bar inside a text box belongs to that box and is no stop of its own.
        part.create(&withPart, rectOf(60, 90, 10, 20), ex::kind::kScrollBar, {.visible = 1});
        caption.create(w.window, rectOf(100, 120, 20, 20), ex::kind::kCaptionButton, {.visible = 1});
        first.create(w.window, rectOf(150, 5, 40, 20), ex::kind::kPushButton, {.visible = 1});
    }
    void tab() { w.send(WM_KEYDOWN, VK_TAB); }

    HostedWindow w;
    ProbeElement last, page, group, disabled, hidden, inGroup, notFocusable, rowRight, rowLeft, withPart, part, caption,
        first;
};

TEST_F(KeyboardNavigation, TheStopsAreEveryControlThatTakesInputInReadingOrder) {
    // By top edge the stops run 5, 30, 32, 60, 90, 120, nearly the reverse of their creation. The
    // other seven elements drop out: two containers, the disabled and hidden buttons, the label,
    // the inner scroll bar and the caption button.
    const std::vector<ElementHandle> expected{&first, &rowLeft, &rowRight, &inGroup, &withPart, &last};
    EXPECT_EQ(w.host.tabOrder(), expected);
}

TEST_F(KeyboardNavigation, TabAndShiftTabWalkTheStopsAndWrap) {
    // The first Tab starts without a focus and lands on first; the seventh wraps from last back to
    // it.
    const std::vector<ElementHandle> forwards{&first, &rowLeft, &rowRight, &inGroup, &withPart, &last, &first};
    for (ElementHandle expected : forwards) {
        tab();
        EXPECT_EQ(w.host.focusElement, expected);
        EXPECT_EQ(w.host.caretOwner, expected) << "keyboard focus shows its cue";
    }
    // Shift stays down until the test ends, so the Tab after the focus is cleared goes backwards
    // too.
    const ShiftHeld shift;
    for (ElementHandle expected : {&last, &withPart, &inGroup}) {
        tab();
        EXPECT_EQ(w.host.focusElement, expected) << "Shift+Tab";
    }
    // The focus was on inGroup, so a step from the old place would give rowRight; reaching last
    // shows that the walk started afresh.
    w.host.focusElement = nullptr;
    tab();
    EXPECT_EQ(w.host.focusElement, &last) << "Shift+Tab without a focus starts at the end";
}

TEST_F(KeyboardNavigation, AHiddenFocusPassesToTheNextStop) {
    w.host.setFocusElement(&rowLeft, ex::FocusCues::kShown);
    rowLeft.visible(0);
    EXPECT_EQ(w.host.focusElement, &rowRight);
    EXPECT_TRUE(rowLeft.received(event::kFocusLost));
    // Removes rowRight, which has the focus, and inGroup in one go, so the search must pass over
    // the rest of the page.
    page.visible(0);
    EXPECT_EQ(w.host.focusElement, &withPart) << "from the hidden page to what follows it";

    // These two go first while withPart keeps the focus. The stops inside the page are already
    // unreachable, so hiding withPart then leaves none.
    for (ProbeElement* e : {&first, &last})
        e->visible(0);
    withPart.visible(0);
    EXPECT_EQ(w.host.focusElement, nullptr) << "no stop left";
}

TEST_F(KeyboardNavigation, WithoutItTabStaysAmongTopLevelElements) {
    w.host.setKeyboardNavigation(false);
    w.host.setFocusElement(&rowLeft, ex::FocusCues::kShown);
    tab();
    // With navigation on, the same Tab would have gone to rowRight.
    EXPECT_EQ(w.host.focusElement, &withPart) << "from inside the page to its next top-level sibling";
    rowLeft.visible(0);
    w.host.setFocusElement(&rowRight, ex::FocusCues::kShown);
    rowRight.visible(0);
    EXPECT_EQ(w.host.focusElement, nullptr) << "a hidden focus goes to nothing";
}

// Two pages with a default button each, as the wizard's pages have.
class DefaultButtons : public ::testing::Test {
protected:
    void SetUp() override {
        w.host.setKeyboardNavigation(true);
        page1.create(w.window, rectOf(0, 0, 200, 150), ex::kind::kPanel, {.visible = 1, .focusable = 0});
        box.create(&page1, rectOf(10, 10, 60, 20), ex::kind::kCheckBox, {.visible = 1});
        link.create(&page1, rectOf(80, 10, 60, 20), ex::kind::kLinkLabel, {.visible = 1});
        button.create(&page1, rectOf(10, 40, 60, 20), ex::kind::kPushButton, {.visible = 1});
        main1.create(&page1, rectOf(100, 120, 60, 20), ex::kind::kSkinButton, {.visible = 1});
        // Covers the same rectangle as page1 but starts hidden, while main2's own flag is 1. Only
        // the page's state tells which main button Enter may press.
        page2.create(w.window, rectOf(0, 0, 200, 150), ex::kind::kPanel, {.visible = 0, .focusable = 0});
        main2.create(&page2, rectOf(100, 120, 60, 20), ex::kind::kSkinButton, {.visible = 1});
        // Both are registered once, up front. The host chooses among them when Enter arrives, so
        // switching pages needs no new registration.
        w.host.addDefaultButton(&main1);
        w.host.addDefaultButton(&main2);
    }
    // Nothing clears the events in these tests, so the counts are running totals since SetUp.
    size_t clicks(const ProbeElement& e) const { return e.eventsOf(event::kClicked).size(); }
    void press(WPARAM key) { w.send(WM_KEYDOWN, key); }

    HostedWindow w;
    ProbeElement page1, box, link, button, main1, page2, main2;
};

TEST_F(DefaultButtons, EnterGoesToThePageMainButtonUnlessAButtonOrLinkHasTheFocus) {
    press(VK_RETURN);
    EXPECT_EQ(clicks(main1), 1u) << "no focus";
    w.host.setFocusElement(&box, ex::FocusCues::kShown);
    press(VK_RETURN);
    EXPECT_EQ(clicks(main1), 2u) << "a check box";
    EXPECT_EQ(clicks(box), 0u);
    press(VK_SPACE);
    EXPECT_EQ(clicks(box), 1u) << "Space ticks the box itself";
    for (ProbeElement* own : {&button, &link}) {
        w.host.setFocusElement(own, ex::FocusCues::kShown);
        press(VK_RETURN);
        EXPECT_EQ(clicks(*own), 1u) << "a button or link answers Enter itself";
    }
    EXPECT_EQ(clicks(main1), 2u);

    main1.disabled(1);
    qn::test::pumpMessages();
    // The link had the focus last and would answer Enter itself, so the focus returns to the check
    // box, which leaves Enter to the main button.
    w.host.setFocusElement(&box, ex::FocusCues::kShown);
    press(VK_RETURN);
    // Two earlier clicks on main1 plus the one Space gave the box: neither total has moved.
    EXPECT_EQ(clicks(main1) + clicks(box), 2u + 1u) << "a disabled main button: Enter does nothing";

    // page2 is still hidden at this point, so no stop is left and the focus goes to nothing; the
    // Enter below is then answered without one.
    page1.visible(0);
    page2.visible(1);
    press(VK_RETURN);
    EXPECT_EQ(clicks(main2), 1u) << "the shown page's main button";
    EXPECT_EQ(clicks(main1), 2u) << "never the hidden page's";
}

TEST(OneLineTextBox, ReachedByTabAOneLineBoxSelectsItsTextAndLeavesEnterToTheWindow) {
    HostedWindow w({}, 300, 150);
    w.host.setKeyboardNavigation(true);
    ex::Element<ex::Ex_TextBox> path, notes;
    path.create(w.window, 10, 10, 200, 26, {.text = "D:\\Quillnest"});
    notes.create(w.window, 10, 50, 200, 60, {.text = "一\r\n二", .multiLine = 1});
    // A probe stands in for the main button because its clicks have to be counted; the text boxes
    // are real ones, since their own handling of Tab and Enter is under test.
    ProbeElement main;
    main.create(w.window, rectOf(220, 120, 60, 20), ex::kind::kSkinButton, {.visible = 1});
    w.host.addDefaultButton(&main);

    // There is no focus yet, so Tab goes to the first stop in reading order: path at y 10, before
    // notes at 50 and main at 120.
    w.send(WM_KEYDOWN, VK_TAB);
    ASSERT_EQ(w.host.focusElement, &path);
    EXPECT_EQ(path.selectedText(), "D:\\Quillnest") << "typing replaces the text";
    w.send(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(main.eventsOf(event::kClicked).size(), 1u) << "Enter in a one-line box presses the main button";

    w.host.setFocusElement(&notes, ex::FocusCues::kShown);
    EXPECT_EQ(notes.selectedText(), "") << "a multi-line box keeps its caret";
    w.send(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(main.eventsOf(event::kClicked).size(), 1u) << "Enter makes a line break there";
    // The new break stands before the first line, so the caret was at the start of the text and
    // nothing was replaced.
    EXPECT_EQ(notes.text(), "\r\n一\r\n二");
}

}  // namespace
