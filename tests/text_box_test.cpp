// Ex_TextBox through real dispatch: WM_CHAR, WM_KEYDOWN with Shift and Ctrl
// held as GetKeyState sees them, mouse messages, timer ticks, the clipboard
// (CF_TEXT), and pixels read back from the window's back buffer.
//
// Key state: under Wine, SetKeyboardState on the test thread is what a later
// GetKeyState on the same thread answers (messages sent with SendMessage do
// not touch it), so HeldKeys sets the bits around the messages it covers.
// Time: the double-click timing reads the box's tickCount, which the tests
// replace, so no test waits for the clock.
#include "tests/support/HostedWindow.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/core/Color.h"
#include "ui/core/Dispatch.h"
#include "ui/core/HostRecord.h"
#include "ui/core/MenuItem.h"
#include "ui/text/InputContext.h"
#include "ui/text/TextBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using ex::Ex_TextBox;
using ex::TextBoxOptions;
using qn::test::HostedWindow;
namespace textinput = ex::textinput;

// "中" in GBK.
const std::string kZhong = "\xD6\xD0";

// Keys held down for GetKeyState while the object lives.
class HeldKeys {
public:
    HeldKeys(std::initializer_list<int> keys) : keys_(keys) { set(0x80); }
    ~HeldKeys() { set(0); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    void set(BYTE value) {
        BYTE state[256] = {};
        GetKeyboardState(state);
        for (int key : keys_)
            state[key] = value;
        SetKeyboardState(state);
    }
    std::vector<int> keys_;
};

void putOnClipboard(const std::string& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

std::string clipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr))
        return "(clipboard not opened)";
    if (HANDLE memory = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(memory));
        GlobalUnlock(memory);
    }
    CloseClipboard();
    return text;
}

// A text box in a hidden 320 x 240 window, with the keyboard focus. The blink
// timer is stopped: tests tick the caret themselves.
struct BoxFixture {
    explicit BoxFixture(TextBoxOptions options = {}, int width = 200, int height = 26) : w({}, 320, 240) {
        created = box.create(w.window, 20, 30, width, height, options) != nullptr;
        box.setChangeHandler([this](ex::ElementHandle first, ex::ElementHandle second) {
            changes.push_back({first, second});
        });
        w.host.setFocusElement(&box, ex::FocusCues::kHidden);
        KillTimer(w.window, ex::elementTimerId(&box));
    }
    void type(const std::string& text) {
        for (const unsigned char c : text)
            w.send(WM_CHAR, c, 0);
    }
    void key(int virtualKey) { w.send(WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 0); }
    int ctrlKey(int virtualKey) {
        HeldKeys ctrl{VK_CONTROL};
        return ex::dispatchEvent(&box, WM_KEYDOWN, virtualKey, 0);
    }
    void placeCaret(int line, int column) {
        box.caretLine = box.anchorLine = line;
        box.caretColumn = box.anchorColumn = column;
    }
    // Window x of the left and right edge of character `index` of a line, and
    // the y of the line's middle, from the box's own caret placement.
    int charLeft(int line, int index) { return windowX(box.caretRectAt(line, index - 1, ex::CaretScroll::kNone).x); }
    int charRight(int line, int index) { return windowX(box.caretRectAt(line, index, ex::CaretScroll::kNone).x); }
    int lineMiddle(int line) {
        const ex::ElementRect c = box.caretRectAt(line, -1, ex::CaretScroll::kNone);
        return static_cast<int>(box.fields.rect.y + c.y + c.height / 2);
    }
    int windowX(float elementX) const { return static_cast<int>(box.fields.rect.x + elementX); }
    void press(int x, int y, WPARAM marker = MK_LBUTTON) {
        w.mouse(WM_LBUTTONDOWN, x, y, marker);
        w.mouse(WM_LBUTTONUP, x, y);
    }
    void doubleClick(int x, int y) {
        press(x, y);
        w.mouse(WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
        w.mouse(WM_LBUTTONUP, x, y);
    }
    std::pair<int, int> caret() const { return {box.caretLine, box.caretColumn}; }
    std::pair<int, int> anchor() const { return {box.anchorLine, box.anchorColumn}; }

    HostedWindow w;
    ex::Element<Ex_TextBox> box;
    bool created = false;
    std::vector<std::pair<ex::ElementHandle, ex::ElementHandle>> changes;
};

TextBoxOptions multiLine(std::string text, int scrollBars = ex::textscroll::kBoth) {
    return {.text = std::move(text), .multiLine = 1, .scrollBars = scrollBars};
}

TEST(TextBoxCreate, DefaultsGeometryAndTheCentredSingleLine) {
    BoxFixture f({}, 200, 26);
    ASSERT_TRUE(f.created);
    Ex_TextBox& box = f.box;
    EXPECT_EQ(box.fields.kind, ex::kind::kTextBox);
    EXPECT_EQ(box.fields.visible, 1);
    EXPECT_EQ(box.fields.focusable, 1);
    EXPECT_EQ(box.fields.cursor, LoadCursorW(nullptr, MAKEINTRESOURCEW(32513)));
    EXPECT_EQ(box.font, ex::engine().defaultFont);
    EXPECT_EQ(box.inputType, textinput::kNormal);
    EXPECT_EQ(box.maskChar, "*");
    EXPECT_EQ(box.scrollBars, 0) << "a single-line box has no bars";
    EXPECT_EQ(box.backColour, ex::argbColor(RGB(255, 255, 255), 160));
    EXPECT_EQ(box.borderColour, ex::argbColor(RGB(0, 0, 0), 80));
    EXPECT_EQ(f.caret(), std::make_pair(1, 0));
    EXPECT_EQ(box.text(), "");
    EXPECT_EQ(box.verticalBar.handle(), nullptr);

    // The one line is centred: text area 2 in from the edges, then a line of
    // font height + 3 centred in it, the text one pixel below its top.
    REAL fontHeight = 0;
    GdipGetFontHeight(box.font, box.fields.surfaceGraphics.get(), &fontHeight);
    const int line = static_cast<int>(fontHeight + 3);
    EXPECT_EQ(box.textRect.x, 2);
    EXPECT_EQ(box.textRect.height, line);
    EXPECT_EQ(box.textRect.y, 2 + (22 - line) / 2 + 1);
    EXPECT_EQ(box.viewport.width, 196);

    // A multi-line box gets both bars unless told otherwise, as children.
    BoxFixture m(multiLine("a"), 200, 100);
    EXPECT_EQ(m.box.scrollBars, ex::textscroll::kBoth);
    EXPECT_EQ(m.box.verticalBar.parent(), &m.box);
    EXPECT_EQ(m.box.horizontalBar.parent(), &m.box);
    EXPECT_EQ(m.box.verticalBar.transitionPeriod(), 0);
    BoxFixture v(multiLine("a", ex::textscroll::kVertical), 200, 100);
    EXPECT_EQ(v.box.verticalBar.fields.visible, 1);
    EXPECT_EQ(v.box.horizontalBar.fields.visible, 0);
    // The vertical bar takes its 10 pixels from the right of the viewport.
    EXPECT_EQ(v.box.viewport.width, 196 - 10);
    EXPECT_EQ(v.box.verticalBar.fields.rect.x, v.box.fields.rect.x + 2 + 186);
}

TEST(TextBoxTyping, FiltersByInputTypeAndIgnoresNonAsciiCharacters) {
    struct Case {
        const char* what;
        int inputType;
        std::vector<unsigned> codes;
        std::string expected;
    };
    const Case cases[] = {
        {"integer box: digits and minus", textinput::kInteger, {'1', 'a', '-', '.', ' '}, "1-"},
        {"decimal box: one full stop, slash allowed", textinput::kDecimal, {'1', '.', '.', '/', 'x', '0'}, "1./0"},
        {"normal box: printable ASCII", textinput::kNormal, {'a', 'Z', '~', '!'}, "aZ~!"},
        {"127 and above insert nothing", textinput::kNormal, {127, 128, 200, 0x4E2D, 0xFF}, ""},
        {"control characters insert nothing", textinput::kNormal, {8, 9, 13, 27}, ""},
        {"from 28 on characters count", textinput::kNormal, {28, 126}, "\x1C~"},
        {"read-only takes nothing", textinput::kReadOnly, {'a', 'b'}, ""},
        {"password takes text", textinput::kPassword, {'p', 'w'}, "pw"},
    };
    for (const Case& c : cases) {
        BoxFixture f({.inputType = c.inputType});
        for (unsigned code : c.codes)
            f.w.send(WM_CHAR, code, 0);
        EXPECT_EQ(f.box.text(), c.expected) << c.what;
        EXPECT_EQ(f.box.caretColumn, static_cast<int>(c.expected.size())) << c.what;
    }
}

TEST(TextBoxKeys, EnterPasteAndBackspaceFollowTheLineRules) {
    // Single line: Enter does nothing; a pasted text keeps its first line.
    BoxFixture single({.text = "ab"});
    single.placeCaret(1, 2);
    single.key(VK_RETURN);
    EXPECT_EQ(single.box.text(), "ab");
    putOnClipboard("first\r\nsecond");
    EXPECT_EQ(single.ctrlKey('V'), 0);
    EXPECT_EQ(single.box.text(), "abfirst");
    EXPECT_EQ(single.caret(), std::make_pair(1, 7));

    // Multi-line: Enter breaks the line; a pasted Unix text loses its LFs and
    // the caret ends after what was really inserted.
    BoxFixture multi(multiLine("ab"), 200, 100);
    multi.placeCaret(1, 1);
    multi.key(VK_RETURN);
    EXPECT_EQ(multi.box.text(), "a\r\nb");
    EXPECT_EQ(multi.caret(), std::make_pair(2, 0));
    putOnClipboard("x\ny");
    multi.ctrlKey('V');
    EXPECT_EQ(multi.box.text(), "a\r\nxyb");
    EXPECT_EQ(multi.caret(), std::make_pair(2, 2));
    putOnClipboard("1\r\n22\r\n333");
    multi.ctrlKey('V');
    EXPECT_EQ(multi.box.text(), "a\r\nxy1\r\n22\r\n333b");
    EXPECT_EQ(multi.caret(), std::make_pair(4, 3));
    // Nothing but LFs: nothing inserted, the caret stays.
    putOnClipboard("\r\n\n\n");
    multi.placeCaret(1, 1);
    multi.ctrlKey('V');
    EXPECT_EQ(multi.caret(), std::make_pair(2, 0)) << "the column left on an emptied line is 0";

    // Backspace at the start of a line joins it to the one above; at 1:0 it
    // does nothing and reports nothing.
    BoxFixture lines(multiLine("ab\r\ncd"), 200, 100);
    lines.placeCaret(2, 0);
    lines.key(VK_BACK);
    EXPECT_EQ(lines.box.text(), "abcd");
    EXPECT_EQ(lines.caret(), std::make_pair(1, 2));
    EXPECT_EQ(lines.changes.size(), 1u);
    lines.placeCaret(1, 0);
    lines.key(VK_BACK);
    EXPECT_EQ(lines.box.text(), "abcd");
    EXPECT_EQ(lines.caret(), std::make_pair(1, 0));
    EXPECT_EQ(lines.changes.size(), 1u);
    // Delete without a selection deletes nothing.
    lines.key(VK_DELETE);
    EXPECT_EQ(lines.box.text(), "abcd");
    EXPECT_EQ(lines.changes.size(), 1u);

    // Backspace removes a double-byte character whole.
    BoxFixture wide({.text = "a" + kZhong});
    wide.placeCaret(1, 2);
    wide.key(VK_BACK);
    EXPECT_EQ(wide.box.text(), "a");
    EXPECT_EQ(wide.caret(), std::make_pair(1, 1));
}

TEST(TextBoxKeys, PastingLinesIntoASingleLineBoxKeepsTheTextAfterTheCaret) {
    struct Case {
        const char* what;
        std::string pasted;
        std::string expected;
        int caret;
    };
    const Case cases[] = {
        {"CR LF: the first line goes in", "XY\r\nZ", "abcXYdef", 5},
        {"LFs alone are dropped", "XY\nZ", "abcXYZdef", 6},
        {"a break first: nothing goes in", "\r\nZ", "abcdef", 3},
    };
    for (const Case& c : cases) {
        BoxFixture f({.text = "abcdef"});
        f.placeCaret(1, 3);
        putOnClipboard(c.pasted);
        f.ctrlKey('V');
        EXPECT_EQ(f.box.text(), c.expected) << c.what;
        EXPECT_EQ(f.caret(), std::make_pair(1, c.caret)) << c.what;
    }
}

TEST(TextBoxKeys, CommandKeysByInputType) {
    struct Case {
        const char* what;
        int inputType;
        int key;
        int answer;
        std::string text;       // afterwards
        std::string clipboard;  // afterwards
    };
    const Case cases[] = {
        {"copy", textinput::kNormal, 'C', 0, "hello", "hello"},
        {"cut", textinput::kNormal, 'X', 0, "", "hello"},
        {"paste over the selection", textinput::kNormal, 'V', 0, "before", "before"},
        {"read-only cut is not handled and changes nothing", textinput::kReadOnly, 'X', -1, "hello", "before"},
        {"read-only copy works", textinput::kReadOnly, 'C', 0, "hello", "hello"},
        {"read-only paste inserts nothing", textinput::kReadOnly, 'V', 0, "hello", "before"},
        {"password copy does nothing", textinput::kPassword, 'C', 0, "hello", "before"},
        {"password cut does nothing", textinput::kPassword, 'X', 0, "hello", "before"},
        {"password paste does nothing", textinput::kPassword, 'V', 0, "hello", "before"},
        {"another Ctrl key is not handled", textinput::kNormal, 'Z', -1, "hello", "before"},
    };
    for (const Case& c : cases) {
        BoxFixture f({.text = "hello", .inputType = c.inputType});
        putOnClipboard("before");
        // The whole text selected (Ctrl+A does nothing in a password box).
        f.box.anchorColumn = 0;
        f.box.caretColumn = 5;
        EXPECT_EQ(f.ctrlKey(c.key), c.answer) << c.what;
        EXPECT_EQ(f.box.text(), c.text) << c.what;
        EXPECT_EQ(clipboardText(), c.clipboard) << c.what;
    }

    // Select all puts the caret at the end of the last line.
    BoxFixture all(multiLine("one\r\ntwo\r\nthree"), 200, 100);
    EXPECT_EQ(all.ctrlKey('A'), 0);
    EXPECT_EQ(all.anchor(), std::make_pair(1, 0));
    EXPECT_EQ(all.caret(), std::make_pair(3, 5));
    EXPECT_EQ(all.box.selectedText(), "one\r\ntwo\r\nthree");
    // The edit menu's commands arrive as WM_COMMAND and act without Ctrl.
    putOnClipboard("before");
    all.w.send(WM_COMMAND, 'C', 0);
    EXPECT_EQ(clipboardText(), "one\r\ntwo\r\nthree");
    // Other keys go to the window: Tab moves the focus on.
    ex::Element<Ex_TextBox> second;
    second.create(all.w.window, 20, 150, 100, 26);
    const auto frameCorner = [&] {
        // Top-left corner of the text area, where a dashed focus frame starts.
        const ex::ElementRect e = second.fields.rect;
        return all.w.pixel(static_cast<int>(e.x + 2), static_cast<int>(e.y + second.textRect.y - 1));
    };
    EXPECT_EQ(frameCorner() & 0xFF, 0xFFu);
    all.key(VK_TAB);
    EXPECT_EQ(all.w.host.focusElement, &second);
    // Reached by the keyboard: the box shows a dashed frame around its text.
    EXPECT_EQ(all.w.host.caretOwner, &second);
    EXPECT_LT(frameCorner() & 0xFF, 0xC0u);
}

TEST(TextBoxKeys, ArrowsHomeAndEndAtTheEnds) {
    struct Case {
        const char* what;
        bool multi;
        std::pair<int, int> from;
        int key;
        std::pair<int, int> to;
    };
    const Case cases[] = {
        {"Right at the end of the next-to-last line", true, {2, 2}, VK_RIGHT, {3, 0}},
        {"Right at the end of the last line stays", true, {3, 3}, VK_RIGHT, {3, 3}},
        {"Up on line 1 stays", true, {1, 1}, VK_UP, {1, 1}},
        {"Down on the last line stays", true, {3, 1}, VK_DOWN, {3, 1}},
        {"Down keeps the column", true, {1, 1}, VK_DOWN, {2, 1}},
        {"Up onto a shorter line", true, {3, 3}, VK_UP, {2, 2}},
        {"Left at column 0 goes to the end above", true, {2, 0}, VK_LEFT, {1, 2}},
        {"Left at 1:0 stays", true, {1, 0}, VK_LEFT, {1, 0}},
        {"End", true, {3, 1}, VK_END, {3, 3}},
        {"Home", true, {3, 2}, VK_HOME, {3, 0}},
        {"single line: Left at 0 stays", false, {1, 0}, VK_LEFT, {1, 0}},
        {"single line: Right at the end stays", false, {1, 3}, VK_RIGHT, {1, 3}},
        {"single line: Up does nothing", false, {1, 2}, VK_UP, {1, 2}},
        {"single line: Down does nothing", false, {1, 2}, VK_DOWN, {1, 2}},
    };
    for (const Case& c : cases) {
        BoxFixture f(c.multi ? multiLine("ab\r\ncd\r\nefg") : TextBoxOptions{.text = "abc"}, 200, c.multi ? 100 : 26);
        f.placeCaret(c.from.first, c.from.second);
        // A selection that every movement without Shift collapses.
        f.box.anchorColumn = c.from.second == 0 ? 1 : 0;
        f.key(c.key);
        EXPECT_EQ(f.caret(), c.to) << c.what;
        EXPECT_EQ(f.anchor(), c.to) << c.what;
    }
    // A double-byte character is one step.
    BoxFixture wide({.text = kZhong + kZhong});
    wide.key(VK_RIGHT);
    EXPECT_EQ(wide.caret(), std::make_pair(1, 1));
    EXPECT_EQ(wide.box.bytePosition(1, 1), 3);
}

TEST(TextBoxKeys, ShiftEndThenShiftHomeSelectsBackToTheLineStart) {
    BoxFixture f({.text = "abcdef"});
    f.placeCaret(1, 3);
    {
        HeldKeys shift{VK_SHIFT};
        f.key(VK_END);
        EXPECT_EQ(f.anchor(), std::make_pair(1, 3));
        EXPECT_EQ(f.caret(), std::make_pair(1, 6));
        EXPECT_EQ(f.box.selectedText(), "def");
        f.key(VK_HOME);
    }
    EXPECT_EQ(f.anchor(), std::make_pair(1, 3));
    EXPECT_EQ(f.caret(), std::make_pair(1, 0));
    EXPECT_EQ(f.box.selectedText(), "abc");
    // Typing replaces the selection.
    f.type("X");
    EXPECT_EQ(f.box.text(), "Xdef");

    // In a password box Shift never extends.
    BoxFixture password({.text = "abcdef", .inputType = textinput::kPassword});
    password.placeCaret(1, 3);
    HeldKeys shift{VK_SHIFT};
    password.key(VK_END);
    EXPECT_EQ(password.anchor(), std::make_pair(1, 6));
    EXPECT_EQ(password.caret(), std::make_pair(1, 6));
}

TEST(TextBoxChanges, TheHandlerIsCalledOncePerChangeWithItsParentFirst) {
    BoxFixture f({.text = "ab"});
    EXPECT_TRUE(f.changes.empty()) << "creation reports nothing";
    f.placeCaret(1, 2);
    const auto count = [&] { return f.changes.size(); };
    f.type("c");
    EXPECT_EQ(count(), 1u);
    f.key(VK_BACK);
    EXPECT_EQ(count(), 2u);
    f.key(VK_DELETE);  // no selection: nothing
    EXPECT_EQ(count(), 2u);
    f.ctrlKey('A');
    EXPECT_EQ(count(), 2u);
    f.key(VK_DELETE);
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(f.box.text(), "");
    f.key(VK_BACK);  // nothing left
    EXPECT_EQ(count(), 3u);
    f.box.text("x");
    f.box.text("x");  // unchanged, still reported
    EXPECT_EQ(count(), 5u);
    f.key(VK_RETURN);  // single line
    EXPECT_EQ(count(), 5u);
    putOnClipboard("yz\r\nignored");
    f.placeCaret(1, 1);
    f.ctrlKey('V');
    EXPECT_EQ(count(), 6u) << "one insertion, one report";
    f.ctrlKey('A');
    f.ctrlKey('X');
    EXPECT_EQ(count(), 7u);
    for (const auto& [first, second] : f.changes) {
        EXPECT_EQ(first, &f.box);
        EXPECT_EQ(second, nullptr);
    }

    // A box inside another element reports (parent, box).
    HostedWindow w({}, 320, 240);
    qn::test::ProbeElement panel;
    panel.create(w.window, qn::test::rectOf(0, 0, 300, 200), ex::kind::kPanel, {.visible = 1});
    ex::Element<Ex_TextBox> child;
    ASSERT_NE(child.create(&panel, 10, 10, 100, 26), nullptr);
    std::vector<std::pair<ex::ElementHandle, ex::ElementHandle>> seen;
    child.setChangeHandler([&](ex::ElementHandle a, ex::ElementHandle b) { seen.push_back({a, b}); });
    child.text("new");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, &panel);
    EXPECT_EQ(seen[0].second, &child);
}

TEST(TextBoxChanges, AHandlerThatSetsTheTextIsNotCalledAgainForItsOwnChange) {
    BoxFixture f;
    int calls = 0;
    int depth = 0;
    int deepest = 0;
    f.box.setChangeHandler([&](ex::ElementHandle, ex::ElementHandle) {
        ++calls;
        deepest = std::max(deepest, ++depth);
        // Upper-cases what was typed, as a handler that normalises its field
        // would. The cap only keeps an endless recursion off the stack.
        std::string text = f.box.text();
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
        if (calls < 50)
            f.box.text(text, ex::CaretPlace::kEnd);
        --depth;
    });
    f.type("a");
    EXPECT_EQ(f.box.text(), "A");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(deepest, 1) << "the handler ran inside itself";
    f.type("b");
    EXPECT_EQ(f.box.text(), "AB");
    EXPECT_EQ(calls, 2);
    f.box.text("c");
    EXPECT_EQ(f.box.text(), "C") << "a change from outside the handler is still reported";
    EXPECT_EQ(calls, 3);
}

TEST(TextBoxSetText, CaretToEndAndToTheStart) {
    BoxFixture f(multiLine("old"), 200, 100);
    EXPECT_EQ(f.box.text("ab\r\ncde", ex::CaretPlace::kEnd), "ab\r\ncde");
    EXPECT_EQ(f.caret(), std::make_pair(2, 3));
    EXPECT_EQ(f.anchor(), std::make_pair(2, 3));
    f.type("x");
    EXPECT_EQ(f.box.text(), "ab\r\ncdex");
    f.box.text("12\r\n34");
    EXPECT_EQ(f.caret(), std::make_pair(1, 0));
    f.type("y");
    EXPECT_EQ(f.box.text(), "y12\r\n34");
    // A single-line box keeps the first line of what it is given.
    BoxFixture single;
    single.box.text("one\r\ntwo", ex::CaretPlace::kEnd);
    EXPECT_EQ(single.box.text(), "one");
    EXPECT_EQ(single.caret(), std::make_pair(1, 3));
}

TEST(TextBoxMouse, AClickLeftOrRightOfACharactersCentre) {
    BoxFixture f({.text = "ab12_cd"});
    const int y = f.lineMiddle(1);
    for (int index = 0; index < 7; ++index) {
        const int left = f.charLeft(1, index);
        const int right = f.charRight(1, index);
        ASSERT_GE(right - left, 4) << "character " << index << " too narrow to aim at";
        f.press(left + 1, y);
        EXPECT_EQ(f.caret(), std::make_pair(1, index)) << "left part of character " << index;
        EXPECT_EQ(f.anchor(), f.caret());
        f.press(right - 1, y);
        EXPECT_EQ(f.caret(), std::make_pair(1, index + 1)) << "right part of character " << index;
    }
    // Far right of the text, inside the box: after the last character.
    f.press(f.windowX(f.box.viewport.x + f.box.viewport.width - 3), y);
    EXPECT_EQ(f.caret(), std::make_pair(1, 7));
    // On the margin around the viewport the caret does not move.
    f.placeCaret(1, 3);
    f.press(f.windowX(1), y);
    EXPECT_EQ(f.caret(), std::make_pair(1, 3));
}

TEST(TextBoxMouse, AClickBelowTheLastLineGoesToTheLastLine) {
    BoxFixture f(multiLine("one\r\ntwo\r\nthree"), 200, 150);
    const int belowText = static_cast<int>(f.box.fields.rect.y + f.box.viewport.y) + f.box.buffer.contentHeight() + 30;
    ASSERT_LT(belowText, f.box.fields.rect.y + f.box.viewport.y + f.box.viewport.height);
    f.press(f.charLeft(3, 1) + 1, belowText);
    EXPECT_EQ(f.caret(), std::make_pair(3, 1));
    // Above the first line, in the top margin of the viewport: line 1.
    f.press(f.charRight(1, 2) - 1, static_cast<int>(f.box.fields.rect.y + f.box.viewport.y));
    EXPECT_EQ(f.caret(), std::make_pair(1, 3));
}

TEST(TextBoxMouse, DoubleClickWordAndTheWholeLineWithin500Ms) {
    struct Case {
        std::string text;
        int index;  // character double-clicked (left part)
        std::string word;
    };
    const Case cases[] = {
        {"ab12_cd", 2, "ab12"},  // the underscore ends the word
        {"ab12_cd", 5, "cd"},
        {"x" + kZhong + kZhong + "y", 2, kZhong},  // a Chinese character alone
        {"AB9", 1, "AB9"},                         // letters of either case
    };
    for (const Case& c : cases) {
        BoxFixture f({.text = c.text});
        DWORD now = 100000;
        f.box.tickCount = [&now] { return now; };
        const int x = f.charLeft(1, c.index) + 1;
        const int y = f.lineMiddle(1);
        f.doubleClick(x, y);
        EXPECT_EQ(f.box.selectedText(), c.word) << c.text;
        EXPECT_EQ(f.box.wordSelected, 1);
    }

    BoxFixture f({.text = "ab12_cd"});
    DWORD now = 100000;
    f.box.tickCount = [&now] { return now; };
    const int x = f.charLeft(1, 2) + 1;
    const int y = f.lineMiddle(1);
    f.doubleClick(x, y);
    now += 500;
    f.press(x, y);
    EXPECT_EQ(f.anchor(), std::make_pair(1, 0));
    EXPECT_EQ(f.caret(), std::make_pair(1, 7)) << "a press within 500 ms selects the line";
    EXPECT_EQ(f.box.wordSelected, 0);
    f.press(x, y);
    EXPECT_EQ(f.caret(), std::make_pair(1, 2)) << "only one line press per double click";

    f.doubleClick(x, y);
    now += 501;
    f.press(x, y);
    EXPECT_EQ(f.caret(), std::make_pair(1, 2)) << "after 500 ms a press places the caret";
    EXPECT_EQ(f.anchor(), f.caret());

    // No word or line selection in a password box.
    BoxFixture password({.text = "ab12_cd", .inputType = textinput::kPassword});
    password.box.tickCount = [&now] { return now; };
    password.doubleClick(password.charLeft(1, 2) + 1, y);
    EXPECT_EQ(password.anchor(), password.caret());
}

TEST(TextBoxMouse, DraggingWithTheButtonHeldExtendsTheSelection) {
    BoxFixture f({.text = "abcdef"});
    const int y = f.lineMiddle(1);
    f.w.mouse(WM_LBUTTONDOWN, f.charLeft(1, 1) + 1, y, MK_LBUTTON);
    f.w.mouse(WM_MOUSEMOVE, f.charRight(1, 3) - 1, y + 40, MK_LBUTTON);  // far below: a single line ignores y
    EXPECT_EQ(f.anchor(), std::make_pair(1, 1));
    EXPECT_EQ(f.caret(), std::make_pair(1, 4));
    f.w.mouse(WM_LBUTTONUP, f.charRight(1, 3) - 1, y);
    EXPECT_EQ(f.box.selectedText(), "bcd");
    // Moves without the button held select nothing.
    f.w.mouse(WM_MOUSEMOVE, f.charRight(1, 5) - 1, y);
    EXPECT_EQ(f.caret(), std::make_pair(1, 4));
}

// Sum of the back buffer's pixels over the box: changes whenever anything
// drawn there changes.
unsigned long long checksum(const HostedWindow& w, const ex::ElementRect& r) {
    unsigned long long sum = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
            sum = sum * 31 + w.pixel(x, y);
    return sum;
}

bool dark(DWORD pixel) {
    return ((pixel >> 16) & 0xFF) < 100 && ((pixel >> 8) & 0xFF) < 100 && (pixel & 0xFF) < 100;
}

TEST(TextBoxCaret, BlinksOnTheBackBufferOnlyWhileInView) {
    // The caret goes on the empty first line, where nothing else is dark.
    std::string text = "\r\n";
    for (int i = 0; i < 20; ++i)
        text += "line" + std::to_string(i) + "\r\n";
    BoxFixture f(multiLine(text, ex::textscroll::kVertical), 200, 80);
    f.press(f.charLeft(1, 0) + 1, f.lineMiddle(1));
    ASSERT_EQ(f.caret(), std::make_pair(1, 0));
    const ex::ElementRect e = f.box.fields.rect;
    const int caretX = static_cast<int>(e.x + f.box.caretRect.x);
    const int caretY = static_cast<int>(e.y + f.box.caretRect.y + f.box.caretRect.height / 2);
    EXPECT_EQ(f.box.caretPhase, 2) << "a placed caret is drawn at once";
    EXPECT_TRUE(dark(f.w.pixel(caretX, caretY)));
    const auto tick = [&] { f.w.send(WM_TIMER, ex::elementTimerId(&f.box), 0); };
    tick();
    EXPECT_EQ(f.box.caretPhase, 1);
    EXPECT_FALSE(dark(f.w.pixel(caretX, caretY))) << "the next tick erases it";
    tick();
    EXPECT_EQ(f.box.caretPhase, 2);
    EXPECT_TRUE(dark(f.w.pixel(caretX, caretY)));

    // The bar scrolls the caret's line out of view: ticks neither draw nor
    // change the phase.
    f.box.verticalBar.positionOf(60);
    f.box.setScrollY(60);
    EXPECT_EQ(f.box.scrollY, -60);
    ASSERT_LT(f.box.caretRect.y, f.box.viewport.y);
    // Only the visible lines were drawn.
    EXPECT_GT(f.box.firstVisibleLine, 1);
    EXPECT_LT(f.box.lastDrawnLine, f.box.buffer.lineCount());
    EXPECT_GT(f.box.lastDrawnLine, f.box.firstVisibleLine);
    const int phase = f.box.caretPhase;
    const unsigned long long before = checksum(f.w, e);
    tick();
    tick();
    tick();
    EXPECT_EQ(f.box.caretPhase, phase);
    EXPECT_EQ(checksum(f.w, e), before);
}

TEST(TextBoxScrolling, EndAndHomeOnALongLineScrollSideways) {
    BoxFixture f(multiLine(std::string(80, 'm'), ex::textscroll::kHorizontal), 150, 60);
    ASSERT_GT(f.box.buffer.contentWidth(), f.box.viewport.width);
    f.key(VK_END);
    EXPECT_EQ(f.caret(), std::make_pair(1, 80));
    EXPECT_LT(f.box.scrollX, 0);
    const ex::ElementRect& v = f.box.viewport;
    EXPECT_GE(f.box.caretRect.x, v.x + v.width / 2) << "the caret sits at the right";
    EXPECT_LE(f.box.caretRect.x, v.x + v.width) << "inside the viewport";
    EXPECT_EQ(f.box.horizontalBar.positionOf(), -f.box.scrollX) << "the bar follows";
    f.key(VK_HOME);
    EXPECT_EQ(f.box.scrollX, 0);
    EXPECT_EQ(f.box.caretRect.x, v.x + 1);
    EXPECT_EQ(f.box.horizontalBar.positionOf(), 0);
}

TEST(TextBoxScrolling, ACaretLeavingTheBottomScrollsOneCaretHeightAtATime) {
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "row" + std::to_string(i) + "\r\n";
    text += "last";
    // Both bars: every line has the reference height.
    BoxFixture f(multiLine(text), 200, 90);
    const int caretHeight = f.box.buffer.lineHeight() + 1;
    const int lowest = -(f.box.buffer.contentHeight() - static_cast<int>(f.box.viewport.height));
    ASSERT_LT(lowest, -2 * caretHeight) << "the text must be several lines taller than the view";
    const ex::ElementRect& v = f.box.viewport;
    std::vector<int> steps;
    while (f.caret().first < f.box.buffer.lineCount()) {
        const int before = f.box.scrollY;
        f.key(VK_DOWN);
        if (f.box.scrollY != before)
            steps.push_back(before - f.box.scrollY);
        const ex::ElementRect& c = f.box.caretRect;
        EXPECT_GE(c.y + 2, v.y) << "line " << f.caret().first;
        EXPECT_LE(c.y + c.height, v.y + v.height) << "line " << f.caret().first;
    }
    EXPECT_EQ(f.box.scrollY, lowest);
    EXPECT_EQ(f.box.verticalBar.positionOf(), -lowest) << "the bar follows";
    ASSERT_GE(steps.size(), 2u);
    // One caret height per line that leaves the view; the last step may stop
    // short at the end of the content.
    for (size_t i = 0; i + 1 < steps.size(); ++i)
        EXPECT_EQ(steps[i], caretHeight) << "step " << i;
    EXPECT_LE(steps.back(), caretHeight);
    EXPECT_GT(steps.back(), 0);
}

TEST(TextBoxMouse, DraggingPastAnEdgeScrollsTheLongLine) {
    BoxFixture f(multiLine(std::string(80, 'm'), ex::textscroll::kHorizontal), 150, 60);
    const ex::ElementRect e = f.box.fields.rect;
    const int y = f.lineMiddle(1);
    f.w.mouse(WM_LBUTTONDOWN, f.charLeft(1, 2) + 1, y, MK_LBUTTON);
    ASSERT_EQ(f.caret(), std::make_pair(1, 2));
    // Past the right edge: each move scrolls on, the anchor stays.
    const int right = static_cast<int>(e.x + e.width) + 5;
    int previous = f.box.scrollX;
    for (int i = 0; i < 3; ++i) {
        f.w.mouse(WM_MOUSEMOVE, right, y, MK_LBUTTON);
        EXPECT_LT(f.box.scrollX, previous) << "move " << i;
        previous = f.box.scrollX;
    }
    EXPECT_EQ(f.anchor(), std::make_pair(1, 2));
    EXPECT_GT(f.caret().second, 2);
    // Past the left edge it scrolls back, down to the line start.
    for (int i = 0; i < 60 && f.box.scrollX < 0; ++i) {
        f.w.mouse(WM_MOUSEMOVE, static_cast<int>(e.x) - 15, y, MK_LBUTTON);
        EXPECT_GT(f.box.scrollX, previous) << "move " << i;
        previous = f.box.scrollX;
    }
    EXPECT_EQ(f.box.scrollX, 0);
    f.w.mouse(WM_LBUTTONUP, static_cast<int>(e.x) - 15, y);
    EXPECT_EQ(f.caret(), std::make_pair(1, 0));
    EXPECT_EQ(f.anchor(), std::make_pair(1, 2));
    EXPECT_EQ(f.box.selectedText(), "mm");
}

TEST(TextBoxScrolling, PressingTheBoxsOwnScrollBarLeavesItTheFocus) {
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "row\r\n";
    BoxFixture f(multiLine(text, ex::textscroll::kVertical), 200, 100);
    const ex::ElementRect bar = f.box.verticalBar.fields.rect;
    ASSERT_GT(bar.height, 40);
    // The lower arrow, then the thumb.
    const int x = static_cast<int>(bar.x + bar.width / 2);
    for (const int y : {static_cast<int>(bar.y + bar.height - 4), static_cast<int>(bar.y + 20)}) {
        f.press(x, y);
        KillTimer(f.w.window, ex::elementTimerId(&f.box.verticalBar));
        EXPECT_EQ(f.w.host.focusElement, &f.box) << "pressed at " << y;
    }
    const int before = f.box.scrollY;
    f.w.send(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_LT(f.box.scrollY, before) << "the wheel still scrolls the box";
    f.placeCaret(1, 0);
    f.key(VK_DOWN);
    EXPECT_EQ(f.caret(), std::make_pair(2, 0)) << "the arrow keys still reach the box";
}

TEST(TextBoxScrolling, TheWheelScrollsThreeLinesWithinTheContent) {
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "row\r\n";
    BoxFixture f(multiLine(text, ex::textscroll::kVertical), 200, 100);
    const int step = 3 * f.box.buffer.lineHeight();
    const int lowest = -(f.box.buffer.contentHeight() - static_cast<int>(f.box.viewport.height));
    ASSERT_LT(lowest, -step);
    f.w.send(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(f.box.scrollY, -step);
    EXPECT_EQ(f.box.verticalBar.positionOf(), step) << "the thumb follows the wheel";
    f.w.send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    f.w.send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(f.box.scrollY, 0);
    for (int i = 0; i < 40; ++i)
        f.w.send(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(f.box.scrollY, lowest);

    // Nothing to scroll: the wheel does nothing.
    BoxFixture shortText(multiLine("a"), 200, 100);
    shortText.w.send(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(shortText.box.scrollY, 0);
}

TEST(TextBoxPaint, SelectionIsDrawnInTheSelectionColour) {
    BoxFixture f({.text = "mmmmmm"});
    const ex::ElementRect e = f.box.fields.rect;
    const int x = f.charLeft(1, 2) + 2;
    // The top row of the viewport: inside the selection band, above the letters.
    const int y = static_cast<int>(e.y + f.box.viewport.y + 1);
    const auto blue = [&] {
        const DWORD p = f.w.pixel(x, y);
        return (p & 0xFF) > 200 && ((p >> 16) & 0xFF) < 120;
    };
    EXPECT_FALSE(blue());
    f.ctrlKey('A');
    EXPECT_TRUE(blue());
    f.key(VK_END);
    EXPECT_FALSE(blue());
}

// ---- The system caret and input-method results --------------------------

// Where the thread's system caret is: its window and its top-left corner.
std::pair<HWND, POINT> systemCaret() {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetCurrentThreadId(), &info))
        return {nullptr, {}};
    return {info.hwndCaret, {info.rcCaret.left, info.rcCaret.top}};
}

TEST(TextBoxCaret, DestroyingOneBoxLeavesTheSystemCaretToTheOthers) {
    // Another box in the same window, and one in a second window that goes
    // away with it (an agreement viewer over the wizard).
    for (const bool ownWindow : {false, true}) {
        SCOPED_TRACE(ownWindow ? "box in a window of its own" : "box in the same window");
        HostedWindow w({}, 320, 240);
        ex::Element<Ex_TextBox> kept;
        ASSERT_NE(kept.create(w.window, 10, 10, 200, 26, {.text = "abc"}), nullptr);
        {
            auto other = std::make_unique<HostedWindow>(ex::AttachOptions{}, 320, 240);
            HostedWindow& home = ownWindow ? *other : w;
            ex::Element<Ex_TextBox> gone;
            ASSERT_NE(gone.create(home.window, 10, 60, 200, 26), nullptr);
            home.host.setFocusElement(&gone, ex::FocusCues::kHidden);
            KillTimer(home.window, ex::elementTimerId(&gone));
            home.send(WM_CHAR, 'x', 0);
            ASSERT_EQ(gone.text(), "x");
        }
        w.host.setFocusElement(&kept, ex::FocusCues::kHidden);
        KillTimer(w.window, ex::elementTimerId(&kept));
        kept.caretLine = kept.anchorLine = 1;
        kept.caretColumn = kept.anchorColumn = 3;
        w.send(WM_CHAR, 'd', 0);
        ASSERT_EQ(kept.text(), "abcd");
        const auto [window, at] = systemCaret();
        EXPECT_EQ(window, w.window) << "the caret the box places is gone";
        EXPECT_EQ(at.x, static_cast<int>(kept.fields.rect.x + kept.caretRect.x));
        EXPECT_EQ(at.y, static_cast<int>(kept.fields.rect.y + kept.caretRect.y));
    }
}

// What the default window procedure does with a finished composition on
// Windows: every character of the result comes back as WM_CHAR (by way of
// WM_IME_CHAR). It sits under the host as the window's own procedure, so a
// composition the host passes on is typed a second time.
struct DefaultImeTyping {
    static inline WNDPROC base = nullptr;
    static inline std::wstring result;
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_IME_COMPOSITION && (lParam & GCS_RESULTSTR)) {
            for (const wchar_t c : result)
                SendMessageW(window, WM_CHAR, c, 1);
            return 0;
        }
        return CallWindowProcW(base, window, message, wParam, lParam);
    }
};

TEST(TextBoxInputMethod, AResultIsInsertedOnceWhateverItMixes) {
    struct Case {
        const char* what;
        std::string gbk;
        std::wstring wide;
    };
    const Case cases[] = {
        {"ASCII and Chinese", "T\xD0\xF4", L"T\u6064"},
        {"Chinese alone", "\xD0\xF4" + kZhong, L"\u6064\u4E2D"},
        {"ASCII alone", "ok", L"ok"},
    };
    for (const Case& c : cases) {
        HWND window = ex::createTopLevelWindow({.x = 0, .y = 0, .width = 320, .height = 240});
        ASSERT_NE(window, nullptr);
        DefaultImeTyping::base = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefaultImeTyping::proc)));
        DefaultImeTyping::result = c.wide;
        ex::Ex_Window host;
        host.attachWindow(window, {.backgroundColour = RGB(255, 255, 255), .captionFlags = 0, .frameStyle = 1});
        {
            ex::Element<Ex_TextBox> box;
            box.create(window, 10, 10, 200, 26);
            host.setFocusElement(&box, ex::FocusCues::kHidden);
            KillTimer(window, ex::elementTimerId(&box));
            box.imeResult = [&c](HWND) { return c.gbk; };
            SendMessageW(window, WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
            EXPECT_EQ(box.text(), c.gbk) << c.what;
            EXPECT_EQ(box.caretColumn, static_cast<int>(c.wide.size())) << c.what;
        }
        DestroyWindow(window);
    }
}

TEST(TextBoxFocus, NonTextTypesDetachTheInputMethodWhileFocused) {
    HostedWindow w({}, 320, 240);
    ex::Element<Ex_TextBox> normal;
    ex::Element<Ex_TextBox> password;
    normal.create(w.window, 10, 10, 100, 26);
    password.create(w.window, 10, 50, 100, 26, {.inputType = textinput::kPassword});
    const auto attached = [&] { return static_cast<bool>(ex::InputContext(w.window)); };
    ASSERT_TRUE(attached());
    w.host.setFocusElement(&normal, ex::FocusCues::kHidden);
    EXPECT_TRUE(attached());
    w.host.setFocusElement(&password, ex::FocusCues::kHidden);
    EXPECT_FALSE(attached());
    w.host.setFocusElement(&normal, ex::FocusCues::kHidden);
    EXPECT_TRUE(attached()) << "given back when the focus leaves";
    // Losing the focus collapses the selection onto the caret.
    normal.text("abc");
    w.host.setFocusElement(&normal, ex::FocusCues::kHidden);
    normal.anchorColumn = 0;
    normal.caretColumn = 3;
    w.host.setFocusElement(&password, ex::FocusCues::kHidden);
    EXPECT_EQ(normal.anchorColumn, 3);
    // A focused password box that goes away gives the input method back too.
    password.destroy();
    EXPECT_TRUE(attached());
}

// ---- The context menu ------------------------------------------------------

// Whether each entry of a menu window is disabled, top to bottom.
std::vector<int> disabledEntries(HWND menuWindow) {
    std::vector<int> disabled;
    if (const ex::Ex_HostRecord* host = ex::hostOf(menuWindow)) {
        for (ex::ElementHandle e = host->firstElement; e; e = e->fields.nextSibling)
            disabled.push_back(e->fields.disabled);
    }
    return disabled;
}

// Right-clicks the box in the middle of its first line while `steps` drive
// the menu that opens; answers whether they all ran.
bool rightClickWithMenu(BoxFixture& f, std::vector<qn::test::MenuDriver::Step> steps, int deadlineMs = 30000) {
    qn::test::MenuDriver driver(std::move(steps), deadlineMs);
    const int x = f.windowX(f.box.viewport.x + 10);
    const int y = f.lineMiddle(1);
    f.w.mouse(WM_RBUTTONDOWN, x, y, MK_RBUTTON);
    f.w.mouse(WM_RBUTTONUP, x, y);
    EXPECT_FALSE(driver.timedOut());
    return driver.finished();
}

qn::test::MenuDriver::Step waitForMenu(HWND& root) {
    return [&root] {
        root = qn::test::rootMenu();
        return qn::test::menuReady(root);
    };
}

// Clicks the n-th entry (from 0) of the open menu.
qn::test::MenuDriver::Step choose(HWND& root, int n) {
    return [&root, n] {
        const ex::Ex_HostRecord* host = ex::hostOf(root);
        ex::ElementHandle e = host ? host->firstElement.get() : nullptr;
        for (int i = 0; e && i < n; ++i)
            e = e->fields.nextSibling;
        if (!e)
            return false;
        const ex::ElementRect& r = e->fields.rect;
        qn::test::postClick(root, static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
        return true;
    };
}

TEST(TextBoxContextMenu, EntriesAreEnabledForWhatTheBoxCanDo) {
    struct Case {
        const char* what;
        int inputType;
        std::string text;
        bool selectAll;
        const char* clipboard;      // nullptr: no CF_TEXT at all
        std::vector<int> disabled;  // cut, copy, paste, separator, select all
    };
    const Case cases[] = {
        {"selection and clipboard text", textinput::kNormal, "hello", true, "clip", {0, 0, 0, 0, 0}},
        {"no selection", textinput::kNormal, "hello", false, "clip", {1, 1, 0, 0, 0}},
        {"no clipboard text", textinput::kNormal, "hello", true, nullptr, {0, 0, 1, 0, 0}},
        {"read-only: copy and select all only", textinput::kReadOnly, "hello", true, "clip", {1, 0, 1, 0, 0}},
        {"empty box: paste only", textinput::kNormal, "", false, "clip", {1, 1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        BoxFixture f({.text = c.text, .inputType = c.inputType});
        if (c.selectAll) {
            f.box.anchorColumn = 0;
            f.box.caretColumn = static_cast<int>(c.text.size());
        }
        if (c.clipboard) {
            putOnClipboard(c.clipboard);
        } else {
            ASSERT_TRUE(OpenClipboard(nullptr));
            EmptyClipboard();
            CloseClipboard();
        }
        HWND root = nullptr;
        std::vector<int> disabled;
        RECT placed{};
        EXPECT_TRUE(rightClickWithMenu(f, {waitForMenu(root),
                                           [&] {
                                               disabled = disabledEntries(root);
                                               GetWindowRect(root, &placed);
                                               PostMessageW(root, WM_KEYDOWN, VK_ESCAPE, 0);
                                               return true;
                                           }}))
            << c.what;
        EXPECT_EQ(disabled, c.disabled) << c.what;
        // At the point of the click, in screen coordinates.
        POINT click{f.windowX(f.box.viewport.x + 10), f.lineMiddle(1)};
        ClientToScreen(f.w.window, &click);
        EXPECT_EQ(placed.left, click.x) << c.what;
        EXPECT_EQ(placed.top, click.y) << c.what;
        EXPECT_EQ(placed.bottom - placed.top, 107) << c.what;
        EXPECT_EQ(f.box.text(), c.text) << c.what << ": Esc chose nothing";
        EXPECT_TRUE(f.changes.empty()) << c.what;
    }
}

TEST(TextBoxContextMenu, ChosenEntriesActOnTheRightClickedBox) {
    BoxFixture f({.text = "hello world"});
    // Another box has the focus: the menu's command still reaches this one.
    ex::Element<Ex_TextBox> other;
    other.create(f.w.window, 20, 100, 100, 26);
    f.w.host.setFocusElement(&other, ex::FocusCues::kHidden);
    f.box.anchorColumn = 0;
    f.box.caretColumn = 6;
    putOnClipboard("before");

    HWND root = nullptr;
    EXPECT_TRUE(rightClickWithMenu(f, {waitForMenu(root), choose(root, 0)}));  // cut
    EXPECT_FALSE(IsWindow(root)) << "choosing closes the menu";
    EXPECT_EQ(f.box.text(), "world");
    EXPECT_EQ(clipboardText(), "hello ");
    EXPECT_EQ(f.w.host.focusElement, &f.box) << "the right-clicked box took the focus";
    EXPECT_EQ(f.changes.size(), 1u);

    EXPECT_TRUE(rightClickWithMenu(f, {waitForMenu(root), choose(root, 4)}));  // select all
    EXPECT_EQ(f.box.selectedText(), "world");
    EXPECT_TRUE(rightClickWithMenu(f, {waitForMenu(root), choose(root, 1)}));  // copy
    EXPECT_EQ(clipboardText(), "world");
    putOnClipboard("again");
    EXPECT_TRUE(rightClickWithMenu(f, {waitForMenu(root), choose(root, 2)}));  // paste over it
    EXPECT_EQ(f.box.text(), "again");
    EXPECT_EQ(f.changes.size(), 2u);
    EXPECT_EQ(other.text(), "") << "the box that had the focus before was left alone";
}

// The menu from the keyboard: the Apps key or Shift+F10 (a system key) opens
// it at the caret with its first entry highlighted, the arrows walk it past
// the separator, and Enter chooses.
TEST(TextBoxContextMenu, TheAppsKeyAndShiftF10OpenItAtTheCaretAndTheArrowsWalkIt) {
    const struct {
        const char* what;
        UINT message;
        WPARAM key;
        std::initializer_list<int> held;
    } cases[] = {{"Apps", WM_KEYDOWN, VK_APPS, {}}, {"Shift+F10", WM_SYSKEYDOWN, VK_F10, {VK_SHIFT}}};
    for (const auto& c : cases) {
        BoxFixture f({.text = "hello world"});
        // "hello" selected and text on the clipboard: every entry enabled.
        f.placeCaret(1, 0);
        f.box.caretColumn = 5;
        putOnClipboard("clip");
        HWND root = nullptr;
        std::vector<std::wstring> highlighted;
        RECT placed{};
        const auto highlightedIs = [&](const wchar_t* name) {
            return [&, name] {
                const ex::Ex_HostRecord* host = ex::hostOf(root);
                const auto* item = dynamic_cast<const ex::Ex_MenuItem*>(host ? host->focusElement : nullptr);
                if (!item || item->itemRecord.caption != name)
                    return false;
                highlighted.push_back(name);
                return true;
            };
        };
        const auto post = [&](WPARAM key) {
            return [&, key] {
                PostMessageW(root, WM_KEYDOWN, key, 0);
                return true;
            };
        };
        qn::test::MenuDriver driver({waitForMenu(root),
                                     [&] {
                                         GetWindowRect(root, &placed);
                                         return true;
                                     },
                                     highlightedIs(L"剪切(&T)"), post(VK_DOWN), highlightedIs(L"复制(&C)"),
                                     post(VK_DOWN), highlightedIs(L"粘贴(&P)"), post(VK_DOWN),
                                     highlightedIs(L"全部选择(&A)"), post(VK_DOWN), highlightedIs(L"剪切(&T)"),
                                     post(VK_UP), highlightedIs(L"全部选择(&A)"), post(VK_RETURN)});
        {
            HeldKeys held(c.held);
            f.w.send(c.message, c.key, 0);
        }
        EXPECT_FALSE(driver.timedOut()) << c.what;
        EXPECT_EQ(highlighted.size(), 6u) << c.what;
        EXPECT_EQ(f.box.selectedText(), "hello world") << c.what << ": 全部选择 chosen with Enter";
        // At the caret: its left edge, below the line.
        POINT caret{f.charLeft(1, 5), static_cast<int>(f.box.fields.rect.y)};
        ClientToScreen(f.w.window, &caret);
        EXPECT_EQ(placed.left, caret.x) << c.what;
        EXPECT_GT(placed.top, caret.y) << c.what;
        EXPECT_LE(placed.top, caret.y + static_cast<int>(f.box.fields.rect.height)) << c.what;
    }
}

TEST(TextBoxContextMenu, APasswordBoxHasNone) {
    BoxFixture f({.text = "secret", .inputType = textinput::kPassword});
    bool opened = false;
    // Had a menu opened, this step would have seen and closed it.
    rightClickWithMenu(f, {[&] {
                           HWND root = qn::test::rootMenu();
                           opened = opened || root != nullptr;
                           if (root)
                               PostMessageW(root, WM_KEYDOWN, VK_ESCAPE, 0);
                           return root != nullptr;
                       }},
                       5000);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(qn::test::menuWindows(qn::test::MenuWindows::kAll).empty());
}

}  // namespace
