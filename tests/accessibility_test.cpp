// Active Accessibility of engine windows, walked as a screen reader walks it:
// only through IAccessible, from the object WM_GETOBJECT hands out. Every kind
// of element with its role, name, value, states, location and default action;
// hidden and disabled states following the element; default actions that
// click exactly as the mouse does; text put through put_accValue; objects
// that outlive their element; hit testing, navigation and focus; WinEvents
// seen by an in-context hook; WM_GETOBJECT itself; the message box and a
// popup menu from inside their own loops.
#include "base/Text.h"
#include "tests/support/AccessibleClient.h"
#include "tests/support/HostedWindow.h"
#include "tests/support/ImportHook.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/core/Accessible.h"
#include "ui/core/ButtonBase.h"
#include "ui/core/SkinButton.h"
#include "ui/text/PopupMenu.h"
#include "ui/text/ProgressBar.h"
#include "ui/text/ScrollBar.h"
#include "ui/text/TextBox.h"
#include "ui/window/CheckBox.h"
#include "ui/window/Label.h"
#include "ui/window/LinkLabel.h"
#include "ui/window/MessageBox.h"
#include "ui/window/Panel.h"
#include "ui/window/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using ex::ComPtr;
using qn::test::accessibleOf;
using qn::test::childId;
using qn::test::HostedWindow;
using qn::test::take;

// Passed as the child argument so that a call addresses the object itself rather than one of its
// children.
const VARIANT kSelf = childId(CHILDID_SELF);

// AccessibleObjectFromWindow, as a screen reader calls it: a real
// WM_GETOBJECT to the window, answered through its LresultFromObject.
HRESULT objectFromWindow(HWND window, LONG id, ComPtr<IAccessible>& out) {
    using Function = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    // Loaded on the first call and held for the rest of the run, so the function looked up below
    // stays valid for as long as a test may call it.
    static const HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
    // The detour through void (*)() keeps GCC and Clang from warning about a cast between
    // unrelated function types; the pointer is called with the signature declared above.
    const auto function =
        reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(oleacc, "AccessibleObjectFromWindow")));
    if (!function)
        return E_NOTIMPL;
    // The object ids are negative as LONG. The cast keeps the bits, so OBJID_CLIENT, -4, goes out
    // as 0xFFFFFFFC, which is what the DWORD parameter expects.
    return function(window, static_cast<DWORD>(id), IID_IAccessible, out.putVoid());
}
// Asks for the client object, the root from which the tests that go through a real WM_GETOBJECT
// start their walk.
HRESULT accessibleObjectFromWindow(HWND window, ComPtr<IAccessible>& out) {
    return objectFromWindow(window, OBJID_CLIENT, out);
}

// What a screen reader reads of one object.
struct Seen {
    long role = 0;
    std::wstring name;
    // Empty when get_accValue did not answer S_OK, which keeps "has no value" apart from "has an
    // empty value". A password box, which refuses the call, ends up empty here as well.
    std::optional<std::wstring> value;
    long state = 0;
    // In screen coordinates with exclusive right and bottom edges, like any RECT, so that it can
    // be compared by EqualRect.
    RECT location{};
    std::wstring action;
    std::wstring shortcut;
    std::wstring description;
};

// Takes a snapshot of one object. A role or state that cannot be read stays 0 and the value stays
// empty, so a caller sees a failure as a mismatch, not as an error; tests that care about the
// HRESULT itself call the method directly.
Seen read(IAccessible* object) {
    Seen seen;
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(object->get_accRole(kSelf, &v)))
        seen.role = v.lVal;
    if (SUCCEEDED(object->get_accState(kSelf, &v)))
        seen.state = v.lVal;
    // One pointer serves all the text properties. It is set back to null before each further call,
    // since a call that failed without writing would otherwise hand the previous string to take()
    // a second time.
    BSTR text = nullptr;
    object->get_accName(kSelf, &text);
    seen.name = take(text);
    text = nullptr;
    // Compared with S_OK instead of tested with SUCCEEDED: S_FALSE also counts as success but
    // means there is no value, and would turn into an empty text that is present.
    if (object->get_accValue(kSelf, &text) == S_OK)
        seen.value = take(text);
    text = nullptr;
    object->get_accDefaultAction(kSelf, &text);
    seen.action = take(text);
    text = nullptr;
    object->get_accKeyboardShortcut(kSelf, &text);
    seen.shortcut = take(text);
    text = nullptr;
    object->get_accDescription(kSelf, &text);
    seen.description = take(text);
    long x = 0, y = 0, w = 0, h = 0;
    object->accLocation(&x, &y, &w, &h, kSelf);
    // accLocation answers left, top, width and height. A button at (110, 100) of 80 by 26 becomes
    // {110, 100, 190, 126}.
    seen.location = {x, y, x + w, y + h};
    return seen;
}

// Fetches the children by index through get_accChild. A child that cannot be had stays in the list
// as an empty pointer, so position i in the result is child id i + 1; a test that passes an id
// back to its parent relies on that.
std::vector<ComPtr<IAccessible>> childrenOf(IAccessible* object) {
    std::vector<ComPtr<IAccessible>> children;
    long count = 0;
    object->get_accChildCount(&count);
    // Child ids start at 1, because 0 is CHILDID_SELF and would name the container itself.
    for (long i = 1; i <= count; ++i) {
        IDispatch* child = nullptr;
        object->get_accChild(childId(i), &child);
        children.push_back(accessibleOf(child));
    }
    return children;
}

// Every object under `object`, depth first, by name.
void walk(IAccessible* object, std::multimap<std::wstring, ComPtr<IAccessible>>& out) {
    for (ComPtr<IAccessible>& child : childrenOf(object)) {
        // childrenOf keeps empty entries for children it could not get, and read() dereferences
        // its argument.
        if (!child)
            continue;
        // A multimap, since names repeat: objects without a name of their own all land under the
        // empty text, and callers then tell them apart by role.
        out.emplace(read(child.get()).name, child);
        walk(child.get(), out);
    }
}

// The first object of that name under `root`, depth first, found through
// IAccessible alone.
ComPtr<IAccessible> findIn(IAccessible* root, const std::wstring& name) {
    // A child is compared before its own children are searched, and the first match ends the
    // search. Unlike find() below, this needs no engine call, so it works on a root that belongs
    // to another thread or process.
    for (ComPtr<IAccessible>& child : childrenOf(root)) {
        if (!child)
            continue;
        if (read(child.get()).name == name)
            return child;
        if (ComPtr<IAccessible> found = findIn(child.get(), name))
            return found;
    }
    return {};
}

// The other process of the test above: reads the window by its title and
// presses its first button by default action.
const bool readTestWindowMode = qn::test::registerChildMode("read-test-window", [] {
    // The process talks to the window through COM proxies, which need an apartment on this thread
    // before the first call.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HWND window = FindWindowW(nullptr, L"读屏测试窗口");
    ComPtr<IAccessible> root;
    const HRESULT found = accessibleObjectFromWindow(window, root);
    // The printed lines are the result: the parent test searches the output for the "name" and
    // "pressed" lines, so their wording must change in both places together.
    std::printf("found %lx\n", static_cast<unsigned long>(found));
    // Ends with a non-zero exit code, which the parent test reports together with the output so
    // far.
    if (!root)
        return 1;
    BSTR name = nullptr;
    root->get_accName(kSelf, &name);
    std::printf("name %s\n", ex::toAnsi(take(name)).c_str());
    const ComPtr<IAccessible> ok = findIn(root.get(), L"确定(O)");
    // Prints 0 only if the button was found and its action returned S_OK; a button that is not
    // found prints 1.
    std::printf("pressed %lx\n", ok ? static_cast<unsigned long>(ok->accDoDefaultAction(kSelf)) : 1ul);
    return 0;
});

// Looks an object up by name under the window's client object.
ComPtr<IAccessible> find(HWND window, const std::wstring& name) {
    // Walks the whole tree anew on each call, so it sees elements made since the last one. The
    // window must have an accessible object, as the root goes to walk() unchecked.
    std::multimap<std::wstring, ComPtr<IAccessible>> all;
    walk(ex::windowAccessible(window).get(), all);
    // With several objects of one name, find() on a multimap may return whichever it likes, so the
    // name asked for should be unique in the window.
    const auto it = all.find(name);
    return it == all.end() ? ComPtr<IAccessible>() : it->second;
}

constexpr int kAllCaptionButtons = ex::caption::kClose | ex::caption::kMaximize | ex::caption::kMinimize;

// One control of each kind on a shown page, a hidden page with a button,
// the caption's buttons; the window at (100, 50).
struct Gallery {
    // Declared first on purpose: the window exists before any element is created in it, and since
    // members are destroyed in reverse order it is still there while the elements go.
    HostedWindow hosted{ex::AttachOptions{.captionFlags = kAllCaptionButtons}, 420, 300};
    ex::Element<ex::Ex_Panel> page;
    ex::Element<ex::Ex_Panel> hiddenPage;
    ex::Element<ex::Ex_FlatButton> ok;
    ex::Element<ex::Ex_SkinButton> skin;
    ex::Element<ex::Ex_CheckBox> agree;
    ex::Element<ex::Ex_LinkLabel> link;
    ex::Element<ex::Ex_Label> label;
    ex::Element<ex::Ex_Picture> picture;
    ex::Element<ex::Ex_TextBox> path;
    ex::Element<ex::Ex_TextBox> password;
    ex::Element<ex::Ex_TextBox> readOnly;
    ex::Element<ex::Ex_ProgressBar> progress;
    ex::Element<ex::Ex_ScrollBar> scroll;
    ex::Element<ex::Ex_GroupBox> group;
    ex::Element<ex::Ex_FlatButton> hiddenButton;
    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);

    // Counted by the button's own handler, whereas hostClicks is counted by the host's callback
    // for a click on any element. A test compares the two to see that an action took the whole
    // path of a click.
    int okClicks = 0;
    int hostClicks = 0;
    int agreeClicks = 0;
    // The check box's state as its handler found it; -1 means the handler has not run.
    int agreeSeen = -1;
    int pathChanges = 0;

    // Builds the window in a fixed layout. The tests repeat these numbers, both as expected
    // rectangles and as mouse positions, so moving a control here means changing them there.
    Gallery() {
        const HWND w = hosted.window;
        // Moves the window without resizing it; the zero size is ignored because of SWP_NOSIZE.
        // screenRect() and the hit tests count on the origin (100, 50).
        SetWindowPos(w, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        page.create(w, 0, 40, 420, 260);
        const ex::ElementHandle p = page.handle();
        // The "&" marks the access key. The accessible name is expected without it, "确定(O)", and
        // the key comes back as the shortcut "Alt+O".
        ok.create(p, 10, 50, 80, 26, "确定(&O)");
        skin.create(p, 100, 50, 80, 26, "皮肤");
        agree.create(p, 190, 50, 120, 26, "同意(&A)");
        link.create(p, 320, 50, 80, 26, "用户协议");
        label.create(p, 10, 90, 150, 20, "说明文字");
        picture.createFromIcon(p, 170, 90, 32, 32, icon);
        // The picture has no caption, so its tool-tip is what the tests expect as its name.
        picture.setToolTipText("软件标志");
        path.create(p, 10, 130, 200, 26, {.text = "D:\\Quillnest"});
        // The edit fields show no caption either; the name has to be given, or a walk could find
        // them only by role.
        path.setAccessibleName(L"安装位置");
        password.create(p, 220, 130, 100, 26, {.text = "secret", .inputType = ex::textinput::kPassword});
        password.setAccessibleName(L"密码");
        readOnly.create(p, 330, 130, 80, 26, {.text = "只读", .inputType = ex::textinput::kReadOnly});
        readOnly.setAccessibleName(L"只读框");
        // A value of 30 in the range 0 to 200 is read as "15%", so a mistake that reports the raw
        // value instead of the percentage shows up.
        progress.create(p, 10, 170, 200, 20, {.value = 30, .minimum = 0, .maximum = 200});
        scroll.create(p, 220, 170, 150, 16);
        group.create(p, 10, 200, 300, 50, "选项");
        // The page starts hidden and its button is not hidden itself, which lets tests check that
        // a child's state follows its parent. The button sits at the same place as the OK button
        // on the shown page.
        hiddenPage.create(w, 0, 40, 420, 260, 0);
        hiddenButton.create(hiddenPage.handle(), 10, 50, 80, 26, "隐藏");

        // The handlers capture this, so a Gallery must stay where it was built; moving or copying
        // one would leave them counting in the old object.
        ok.setHandler(ex::event::kClicked, [this](const ex::HandlerArgs&) { ++okClicks; });
        agree.setHandler(ex::event::kClicked, [this](const ex::HandlerArgs&) {
            ++agreeClicks;
            // Read inside the handler, not after it, to show whether the new state is already set
            // when the handler runs.
            agreeSeen = agree.checked();
        });
        hosted.host.callbacks.onElementClick = [this](HWND, ex::ElementHandle, WPARAM, LPARAM, int) { ++hostClicks; };
        path.setChangeHandler([this](ex::ElementHandle, ex::ElementHandle) { ++pathChanges; });
    }
    ~Gallery() { DestroyIcon(icon); }

    ComPtr<IAccessible> root() const { return ex::windowAccessible(hosted.window); }
    ComPtr<IAccessible> named(const std::wstring& name) const { return find(hosted.window, name); }
};

// Element rectangles are window coordinates, whatever their parent.
RECT screenRect(int x, int y, int w, int h) {
    // Adds the window's origin: the button created at (10, 50) with 80 by 26 is expected at {110,
    // 100, 190, 126}. Holds only while the window is where Gallery put it.
    return {100 + x, 50 + y, 100 + x + w, 50 + y + h};
}

// Compares every object with a table, going through IAccessible calls alone once it has the root.
TEST(AccessibleTree, EveryKindReportsItsRoleNameValueStatesLocationAndAction) {
    Gallery g;
    const ComPtr<IAccessible> root = g.root();
    ASSERT_TRUE(root);
    const Seen client = read(root.get());
    EXPECT_EQ(client.role, ROLE_SYSTEM_CLIENT);
    EXPECT_EQ(client.location.left, 100);
    EXPECT_EQ(client.location.right - client.location.left, 420);

    // One expected object. The two state masks leave bits that appear in neither unchecked, so a
    // row states just what matters for its kind.
    struct Row {
        std::wstring name;
        long role;
        std::optional<std::wstring> value;
        long states;  // bits that must be set
        long absent;  // bits that must not be
        RECT location;
        std::wstring action;
        std::wstring shortcut;
    };
    const long focusable = STATE_SYSTEM_FOCUSABLE;
    const std::vector<Row> rows = {
        {L"确定(O)",
         ROLE_SYSTEM_PUSHBUTTON,
         {},
         focusable,
         STATE_SYSTEM_INVISIBLE,
         screenRect(10, 50, 80, 26),
         ex::action::kPress,
         L"Alt+O"},
        {L"皮肤", ROLE_SYSTEM_PUSHBUTTON, {}, focusable, 0, screenRect(100, 50, 80, 26), ex::action::kPress, L""},
        {L"同意(A)",
         ROLE_SYSTEM_CHECKBUTTON,
         {},
         focusable,
         STATE_SYSTEM_CHECKED,
         screenRect(190, 50, 120, 26),
         ex::action::kCheck,
         L"Alt+A"},
        {L"用户协议",
         ROLE_SYSTEM_LINK,
         {},
         STATE_SYSTEM_LINKED,
         STATE_SYSTEM_TRAVERSED,
         screenRect(320, 50, 80, 26),
         ex::action::kJump,
         L""},
        {L"说明文字",
         ROLE_SYSTEM_STATICTEXT,
         {},
         STATE_SYSTEM_READONLY,
         focusable,
         screenRect(10, 90, 150, 20),
         L"",
         L""},
        {L"软件标志", ROLE_SYSTEM_GRAPHIC, {}, 0, 0, screenRect(170, 90, 32, 32), L"", L""},
        {L"安装位置", ROLE_SYSTEM_TEXT, L"D:\\Quillnest", focusable, STATE_SYSTEM_PROTECTED | STATE_SYSTEM_READONLY,
         screenRect(10, 130, 200, 26), L"", L""},
        {L"密码", ROLE_SYSTEM_TEXT, {}, STATE_SYSTEM_PROTECTED, 0, screenRect(220, 130, 100, 26), L"", L""},
        {L"只读框", ROLE_SYSTEM_TEXT, L"只读", STATE_SYSTEM_READONLY, 0, screenRect(330, 130, 80, 26), L"", L""},
        {L"", ROLE_SYSTEM_PROGRESSBAR, L"15%", 0, focusable, screenRect(10, 170, 200, 20), L"", L""},
        {L"选项", ROLE_SYSTEM_GROUPING, {}, 0, 0, screenRect(10, 200, 300, 50), L"", L""},
        {L"隐藏",
         ROLE_SYSTEM_PUSHBUTTON,
         {},
         STATE_SYSTEM_INVISIBLE,
         0,
         screenRect(10, 50, 80, 26),
         ex::action::kPress,
         L""},
        {L"关闭", ROLE_SYSTEM_PUSHBUTTON, {}, 0, focusable, {}, ex::action::kPress, L""},
        {L"最大化", ROLE_SYSTEM_PUSHBUTTON, {}, 0, focusable, {}, ex::action::kPress, L""},
        {L"最小化", ROLE_SYSTEM_PUSHBUTTON, {}, 0, focusable, {}, ex::action::kPress, L""},
    };
    // The tree is walked once and all rows are looked up in the result.
    std::multimap<std::wstring, ComPtr<IAccessible>> all;
    walk(root.get(), all);
    // Name and role together select the object. The progress bar is looked up under the empty
    // name, which other objects may share, so the name alone would not do.
    for (const Row& row : rows) {
        std::optional<Seen> match;
        for (auto [it, end] = all.equal_range(row.name); it != end; ++it) {
            const Seen seen = read(it->second.get());
            if (seen.role == row.role)
                match = seen;
        }
        // Fatal, because the optional is dereferenced next.
        ASSERT_TRUE(match) << "no object named '" << ex::toAnsi(row.name) << "' with role " << row.role;
        const Seen& seen = *match;
        const std::string what = ex::toAnsi(row.name) + " role " + std::to_string(row.role);
        EXPECT_EQ(seen.value, row.value) << what;
        // All the required bits must be there: the masked state has to equal the mask, since a
        // plain non-zero test would pass with one bit of several.
        EXPECT_EQ(seen.state & row.states, row.states) << what << " state " << std::hex << seen.state;
        EXPECT_EQ(seen.state & row.absent, 0) << what << " state " << std::hex << seen.state;
        EXPECT_EQ(seen.action, row.action) << what;
        EXPECT_EQ(seen.shortcut, row.shortcut) << what;
        // Caption buttons have an empty rectangle in the table, recognised by a right edge of 0,
        // and their position is left unchecked.
        if (row.location.right != 0) {
            EXPECT_TRUE(EqualRect(&seen.location, &row.location))
                << what << " at " << seen.location.left << "," << seen.location.top;
        }
    }
    // The pages are groupings: the shown one with its controls, the hidden one
    // reported hidden.
    const std::vector<ComPtr<IAccessible>> top = childrenOf(root.get());
    // The caption's buttons are children of the client object too, so the pages are picked out by
    // role.
    int groupings = 0;
    for (const ComPtr<IAccessible>& object : top) {
        const Seen seen = read(object.get());
        if (seen.role != ROLE_SYSTEM_GROUPING)
            continue;
        ++groupings;
        long count = 0;
        object->get_accChildCount(&count);
        const bool hidden = (seen.state & STATE_SYSTEM_INVISIBLE) != 0;
        // The hidden page holds one button. The shown page holds the twelve controls that Gallery
        // creates in it, from the OK button to the group box; adding a control there changes this
        // number.
        EXPECT_EQ(count, hidden ? 1 : 12);
    }
    EXPECT_EQ(groupings, 2);
    // The tool-tip stays the description where it is not the name.
    g.ok.setToolTipText("确认所做的选择");
    EXPECT_EQ(read(g.named(L"确定(O)").get()).description, L"确认所做的选择");
    EXPECT_EQ(read(g.named(L"软件标志").get()).description, L"") << "the name already says it";
}

// Holds the same objects while the elements change, so each check also shows that state is read
// live from the element and not stored when the object was made.
TEST(AccessibleTree, HiddenDisabledCheckedAndFocusedFollowTheElement) {
    Gallery g;
    const ComPtr<IAccessible> ok = g.named(L"确定(O)");
    const ComPtr<IAccessible> hidden = g.named(L"隐藏");
    ASSERT_TRUE(ok && hidden);
    const auto state = [](const ComPtr<IAccessible>& object) { return read(object.get()).state; };

    g.ok.disabled(1);
    EXPECT_TRUE(state(ok) & STATE_SYSTEM_UNAVAILABLE);
    EXPECT_FALSE(state(ok) & STATE_SYSTEM_FOCUSABLE) << "a disabled element cannot take the focus";
    g.ok.disabled(0);
    EXPECT_FALSE(state(ok) & STATE_SYSTEM_UNAVAILABLE);

    // Only the pages are switched. The buttons' own visibility is untouched, so any change in
    // their state must come from the parent.
    g.hiddenPage.visible(1);
    g.page.visible(0);
    EXPECT_FALSE(state(hidden) & STATE_SYSTEM_INVISIBLE);
    EXPECT_TRUE(state(ok) & STATE_SYSTEM_INVISIBLE) << "hidden with its page";
    g.page.visible(1);
    g.hiddenPage.visible(0);
    EXPECT_FALSE(state(ok) & STATE_SYSTEM_INVISIBLE);
    EXPECT_TRUE(state(hidden) & STATE_SYSTEM_INVISIBLE);

    g.agree.checked(1);
    EXPECT_TRUE(state(g.named(L"同意(A)")) & STATE_SYSTEM_CHECKED);
    // The default action names what the next press would do, so it changes from checking to
    // unchecking with the state.
    EXPECT_EQ(read(g.named(L"同意(A)").get()).action, ex::action::kUncheck);

    // accSelect(TAKEFOCUS) moves the engine's focus; accFocus reports it.
    EXPECT_EQ(ok->accSelect(SELFLAG_TAKEFOCUS, kSelf), S_OK);
    EXPECT_EQ(g.hosted.host.focusElement, &g.ok);
    // The focused state is reported only in a window that has the keyboard, so this also shows
    // that the window holds it after accSelect.
    EXPECT_TRUE(state(ok) & STATE_SYSTEM_FOCUSED);
    VARIANT focus;
    VariantInit(&focus);
    // The container answers with the focused child as an object; asked the same question, the
    // focused element itself answers CHILDID_SELF as a plain number.
    ASSERT_EQ(g.root()->get_accFocus(&focus), S_OK);
    ASSERT_EQ(focus.vt, VT_DISPATCH);
    EXPECT_EQ(read(accessibleOf(focus.pdispVal).get()).name, L"确定(O)");
    EXPECT_EQ(ok->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, CHILDID_SELF);
    // A label is no focus target; a disabled button neither.
    EXPECT_EQ(g.named(L"说明文字")->accSelect(SELFLAG_TAKEFOCUS, kSelf), E_FAIL);
    g.skin.disabled(1);
    EXPECT_EQ(g.named(L"皮肤")->accSelect(SELFLAG_TAKEFOCUS, kSelf), E_FAIL);
    // The refused requests must leave the earlier focus alone.
    EXPECT_EQ(g.hosted.host.focusElement, &g.ok);
}

// Uses a real mouse click as the yardstick and then expects the same counts to rise by one for
// each default action.
TEST(AccessibleActions, DefaultActionsClickExactlyAsTheMouseDoes) {
    Gallery g;
    // The mouse first: one click, one handler call, one host callback.
    g.hosted.mouse(WM_LBUTTONDOWN, 50, 60);
    // The point (50, 60) is in window coordinates, inside the button that spans 10 to 90 across
    // and 50 to 76 down.
    g.hosted.mouse(WM_LBUTTONUP, 50, 60);
    ASSERT_EQ(g.okClicks, 1);
    ASSERT_EQ(g.hostClicks, 1);

    EXPECT_EQ(g.named(L"确定(O)")->accDoDefaultAction(kSelf), S_OK);
    EXPECT_EQ(g.okClicks, 2);
    EXPECT_EQ(g.hostClicks, 2);

    const ComPtr<IAccessible> agree = g.named(L"同意(A)");
    EXPECT_EQ(agree->accDoDefaultAction(kSelf), S_OK);
    EXPECT_EQ(g.agree.checked(), 1);
    EXPECT_EQ(g.agreeClicks, 1);
    // Fails if the action called the handler before it changed the check box: agreeSeen would then
    // be 0.
    EXPECT_EQ(g.agreeSeen, 1) << "the handler reads the new value, as after a click";
    EXPECT_TRUE(read(agree.get()).state & STATE_SYSTEM_CHECKED);
    EXPECT_EQ(agree->accDoDefaultAction(kSelf), S_OK);
    EXPECT_EQ(g.agree.checked(), 0);
    EXPECT_EQ(g.agreeClicks, 2);

    const ComPtr<IAccessible> link = g.named(L"用户协议");
    EXPECT_EQ(link->accDoDefaultAction(kSelf), S_OK);
    // Following the link marks it as visited; the table test above expects a fresh link without
    // that state.
    EXPECT_TRUE(read(link.get()).state & STATE_SYSTEM_TRAVERSED);

    // What the mouse cannot click, the default action does not either.
    g.ok.disabled(1);
    // Two kinds of refusal: E_FAIL for an element that has an action but cannot be clicked now,
    // DISP_E_MEMBERNOTFOUND for one that has no action at all.
    EXPECT_EQ(g.named(L"确定(O)")->accDoDefaultAction(kSelf), E_FAIL);
    EXPECT_EQ(g.named(L"隐藏")->accDoDefaultAction(kSelf), E_FAIL);
    EXPECT_EQ(g.named(L"说明文字")->accDoDefaultAction(kSelf), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(g.okClicks, 2);

    // Through the client object with a child id, as simple clients call it.
    g.ok.disabled(0);
    // Looks for the shown page's child id, which is its position in the list plus one. 0 stands
    // for not found, as no child has that id.
    long index = 0;
    const std::vector<ComPtr<IAccessible>> top = childrenOf(g.root().get());
    for (size_t i = 0; i < top.size(); ++i) {
        if (read(top[i].get()).role == ROLE_SYSTEM_GROUPING && !(read(top[i].get()).state & STATE_SYSTEM_INVISIBLE))
            index = static_cast<long>(i) + 1;
    }
    ASSERT_GT(index, 0);
    IDispatch* pageDispatch = nullptr;
    ASSERT_EQ(g.root()->get_accChild(childId(index), &pageDispatch), S_OK);
    const ComPtr<IAccessible> page = accessibleOf(pageDispatch);
    // Child 1 is the OK button because children come in reading order and it is leftmost in the
    // page's top row. The count goes to 3: one mouse click and two default actions.
    EXPECT_EQ(page->accDoDefaultAction(childId(1)), S_OK) << "child 1 of the page is the first button";
    EXPECT_EQ(g.okClicks, 3);
}

TEST(AccessibleValues, PutValueReplacesTheTextAsTypingWouldAndPasswordsStaySecret) {
    Gallery g;
    const ComPtr<IAccessible> path = g.named(L"安装位置");
    // put_accValue takes a BSTR that stays the caller's, so it is allocated here and freed after
    // the call.
    BSTR text = SysAllocString(L"E:\\软件\\墨舟");
    EXPECT_EQ(path->put_accValue(kSelf, text), S_OK);
    SysFreeString(text);
    // The element keeps its text in the ANSI code page while IAccessible speaks UTF-16, so the
    // path with Chinese characters checks the conversion in both directions.
    EXPECT_EQ(g.path.text(), ex::toAnsi(L"E:\\软件\\墨舟"));
    // Once, as for one edit: neither a silent replacement nor one notification per character.
    EXPECT_EQ(g.pathChanges, 1);
    EXPECT_EQ(read(path.get()).value, L"E:\\软件\\墨舟");

    BSTR value = nullptr;
    // The refusal must also leave the output pointer null, so that no part of the text gets out
    // beside the error code.
    EXPECT_EQ(g.named(L"密码")->get_accValue(kSelf, &value), E_ACCESSDENIED);
    EXPECT_EQ(value, nullptr);

    text = SysAllocString(L"改写");
    EXPECT_EQ(g.named(L"只读框")->put_accValue(kSelf, text), E_FAIL);
    SysFreeString(text);
    EXPECT_EQ(g.readOnly.text(), "只读");

    // 200 is the bar's maximum and must read as "100%". The bar has no name, so it is found by its
    // role.
    g.progress.valueOf(200);
    std::multimap<std::wstring, ComPtr<IAccessible>> all;
    walk(g.root().get(), all);
    std::optional<std::wstring> progress;
    for (auto& [name, object] : all) {
        if (read(object.get()).role == ROLE_SYSTEM_PROGRESSBAR)
            progress = read(object.get()).value;
    }
    EXPECT_EQ(progress, L"100%");
}

// Objects are counted by their clients and may be held longer than the elements they describe.
// Three stages check this: the element destroyed, the element created again, and the window and
// all the memory gone.
TEST(AccessibleLifetime, ObjectsOfDestroyedElementsAndWindowsFailWithoutTouchingThem) {
    // On the heap, so that the test can free the elements while it still holds objects made for
    // them.
    auto g = std::make_unique<Gallery>();
    const ComPtr<IAccessible> ok = g->named(L"确定(O)");
    ASSERT_TRUE(ok);
    g->ok.destroy();
    BSTR name = nullptr;
    VARIANT v;
    VariantInit(&v);
    long count = 0;
    long x, y, w, h;
    EXPECT_EQ(ok->get_accName(kSelf, &name), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(ok->get_accRole(kSelf, &v), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(ok->get_accState(kSelf, &v), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(ok->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(ok->accLocation(&x, &y, &w, &h, kSelf), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(ok->accDoDefaultAction(kSelf), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(ok->accSelect(SELFLAG_TAKEFOCUS, kSelf), CO_E_OBJNOTCONNECTED);
    // A disconnected object must not reach the old handler, although the Gallery and its counter
    // are still alive here.
    EXPECT_EQ(g->okClicks, 0);

    // The same object created again is another element: the old object
    // still answers nothing.
    g->ok.create(g->page.handle(), 10, 50, 80, 26, "确定(&O)");
    EXPECT_EQ(ok->get_accName(kSelf, &name), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(ok->accDoDefaultAction(kSelf), CO_E_OBJNOTCONNECTED);
    EXPECT_TRUE(g->named(L"确定(O)")) << "while a fresh walk finds the new one";

    // The window goes, and every element with it; then the elements' memory
    // goes too. The objects are still held and must not read it.
    const ComPtr<IAccessible> root = g->root();
    const ComPtr<IAccessible> agree = g->named(L"同意(A)");
    // The window is destroyed first, while the elements' memory is still valid, and the memory is
    // freed on the next line. From there on, a read through an old pointer would be a read of
    // freed memory.
    DestroyWindow(g->hosted.window);
    g.reset();
    EXPECT_EQ(root->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(agree->get_accState(kSelf, &v), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(agree->accDoDefaultAction(kSelf), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(ex::windowAccessible(nullptr).get(), nullptr);
}

// Calls the interface pointer straight from another thread, without marshalling. The tree belongs
// to the window's thread, so the object has to refuse before it reads anything.
TEST(AccessibleLifetime, CallsFromAnotherThreadAreRefusedWithoutTouchingTheTree) {
    Gallery g;
    const ComPtr<IAccessible> ok = g.named(L"确定(O)");
    // Both start as S_OK, a value the checks reject, so a result that was never written fails the
    // test.
    HRESULT name = S_OK;
    HRESULT action = S_OK;
    std::thread other([&] {
        BSTR text = nullptr;
        name = ok->get_accName(kSelf, &text);
        SysFreeString(text);
        action = ok->accDoDefaultAction(kSelf);
    });
    // The results are plain variables written by the other thread; joining first makes them
    // visible here and rules out a race.
    other.join();
    EXPECT_EQ(name, RPC_E_WRONG_THREAD);
    EXPECT_EQ(action, RPC_E_WRONG_THREAD);
    EXPECT_EQ(g.okClicks, 0);
}

TEST(AccessibleTree, HitTestNavigationAndParents) {
    Gallery g;
    const ComPtr<IAccessible> root = g.root();
    VARIANT hit;
    VariantInit(&hit);
    // The check box's middle, in screen coordinates.
    ASSERT_EQ(root->accHitTest(100 + 250, 50 + 63, &hit), S_OK);
    // The check box spans 190 to 310 by 50 to 76 in the window, so its middle is (250, 63), or
    // (350, 113) on the screen.
    ASSERT_EQ(hit.vt, VT_DISPATCH);
    EXPECT_EQ(read(accessibleOf(hit.pdispVal).get()).name, L"同意(A)");
    // A disabled element is still found (a reader reads it); a hidden one never.
    g.ok.disabled(1);
    ASSERT_EQ(root->accHitTest(100 + 50, 50 + 63, &hit), S_OK);
    ASSERT_EQ(hit.vt, VT_DISPATCH);
    EXPECT_EQ(read(accessibleOf(hit.pdispVal).get()).name, L"确定(O)");
    // Empty page area: the page itself; outside the window: nothing.
    ASSERT_EQ(root->accHitTest(100 + 400, 50 + 280, &hit), S_OK);
    ASSERT_EQ(hit.vt, VT_DISPATCH);
    // The window point (400, 280) lies inside the page, which covers 0 to 420 by 40 to 300, and
    // outside all the controls on it.
    EXPECT_EQ(read(accessibleOf(hit.pdispVal).get()).role, ROLE_SYSTEM_GROUPING);
    // The screen point (10, 10) is above and to the left of the window at (100, 50). A miss is
    // S_FALSE with an empty variant, not an error.
    EXPECT_EQ(root->accHitTest(10, 10, &hit), S_FALSE);
    EXPECT_EQ(hit.vt, VT_EMPTY);

    // Navigation: first and last child, next and previous sibling.
    const ComPtr<IAccessible> ok = g.named(L"确定(O)");
    VARIANT next;
    VariantInit(&next);
    // Siblings follow the children's reading order, so the next one after the OK button is the
    // skin button to its right in the same row.
    ASSERT_EQ(ok->accNavigate(NAVDIR_NEXT, kSelf, &next), S_OK);
    const ComPtr<IAccessible> skin = accessibleOf(next.pdispVal);
    EXPECT_EQ(read(skin.get()).name, L"皮肤");
    ASSERT_EQ(skin->accNavigate(NAVDIR_PREVIOUS, kSelf, &next), S_OK);
    EXPECT_EQ(read(accessibleOf(next.pdispVal).get()).name, L"确定(O)");
    // Running off either end of the tree gives S_FALSE, which clients take as the end of their
    // walk and not as a failure.
    EXPECT_EQ(ok->accNavigate(NAVDIR_PREVIOUS, kSelf, &next), S_FALSE) << "the page's first child";
    EXPECT_EQ(ok->accNavigate(NAVDIR_FIRSTCHILD, kSelf, &next), S_FALSE) << "a button has no children";
    IDispatch* parent = nullptr;
    ASSERT_EQ(ok->get_accParent(&parent), S_OK);
    const ComPtr<IAccessible> page = accessibleOf(parent);
    ASSERT_EQ(page->accNavigate(NAVDIR_FIRSTCHILD, kSelf, &next), S_OK);
    EXPECT_EQ(read(accessibleOf(next.pdispVal).get()).name, L"确定(O)");
    ASSERT_EQ(page->accNavigate(NAVDIR_LASTCHILD, kSelf, &next), S_OK);
    // The group box starts at y = 200, lower than all the other controls on the page, so it is
    // last.
    EXPECT_EQ(read(accessibleOf(next.pdispVal).get()).name, L"选项");
    ASSERT_EQ(page->get_accParent(&parent), S_OK);
    EXPECT_EQ(read(accessibleOf(parent).get()).role, ROLE_SYSTEM_CLIENT);
}

// WinEvents as an in-context hook of this thread sees them, each with what
// the user saw of its window at that moment.
struct SeenEvent {
    DWORD event;
    HWND window;
    LONG object;
    LONG child;
    // Recorded as the event arrives: by the time a test looks at the list, the window may be
    // hidden, out of focus or destroyed.
    bool windowShown;
    bool windowFocused;
    std::wstring name;  // of the object named, read as the event came
    long role = 0;
};
// A WinEvent procedure gets no user pointer, so it finds its list through this global. That allows
// one EventHook at a time; null means that events are ignored.
std::vector<SeenEvent>* seenEvents = nullptr;

void CALLBACK recordEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    // Events can arrive between the installing of the hook and the setting of the list, and while
    // the hook is being torn down.
    if (!seenEvents)
        return;
    // GetFocus answers for the calling thread. An in-context procedure runs on the thread that
    // raised the event, here the window's own, so the comparison is meaningful.
    SeenEvent seen{
        event, window, object, child, window && IsWindowVisible(window) != 0, window && GetFocus() == window};
    // The other object ids, such as OBJID_WINDOW for dialog events, are recorded without a name or
    // role.
    if (object == OBJID_CLIENT) {
        ComPtr<IAccessible> named = ex::windowAccessible(window);
        if (named && child != CHILDID_SELF) {
            IDispatch* dispatch = nullptr;
            // An event's child id is resolved by the client object, which is how a screen reader
            // gets from the event to the element.
            named->get_accChild(childId(child), &dispatch);
            named = accessibleOf(dispatch);
        }
        if (named) {
            const Seen now = read(named.get());
            seen.name = now.name;
            seen.role = now.role;
        }
    }
    seenEvents->push_back(seen);
}

// Records this thread's WinEvents for as long as it lives. A test creates it after its set-up, so
// that events raised by the set-up stay out of the list.
class EventHook {
public:
    EventHook()
        // In context, the module that holds the procedure must be named.
        : hook_(SetWinEventHook(EVENT_MIN,
                                EVENT_MAX,
                                GetModuleHandleW(nullptr),
                                &recordEvent,
                                GetCurrentProcessId(),
                                GetCurrentThreadId(),
                                WINEVENT_INCONTEXT)) {
        // Set in the body, when the list is already constructed; an event raised before this point
        // is dropped by recordEvent.
        seenEvents = &events;
    }
    ~EventHook() {
        // Detached before unhooking, so an event that still comes in does not write to a list
        // about to be destroyed.
        seenEvents = nullptr;
        if (hook_)
            UnhookWinEvent(hook_);
    }
    // A copy would unhook the same handle twice, and the global would still point to the first
    // object's list.
    EventHook(const EventHook&) = delete;
    EventHook& operator=(const EventHook&) = delete;
    bool installed() const { return hook_ != nullptr; }

    // The names of the objects events of that kind named in `window`.
    std::vector<std::wstring> namesOf(DWORD event, HWND window) const {
        // Reads the names now, not as they were when the event came: an element renamed since then
        // appears under its new name. The window must still exist; SeenEvent::name holds the name
        // of the moment.
        std::vector<std::wstring> names;
        for (const SeenEvent& e : events) {
            if (e.event != event || e.window != window || e.object != OBJID_CLIENT)
                continue;
            IDispatch* child = nullptr;
            ex::windowAccessible(window)->get_accChild(childId(e.child), &child);
            const ComPtr<IAccessible> object = accessibleOf(child);
            // An object that can no longer be had keeps its place in the list, so the number of
            // events stays right.
            names.push_back(object ? read(object.get()).name : L"<gone>");
        }
        return names;
    }
    std::vector<SeenEvent> events;

private:
    HWINEVENTHOOK hook_;
};

// Makes one change of each kind and then compares the events kind by kind, so the order between
// different kinds is not fixed by this test.
TEST(AccessibleEvents, FocusCheckValueNameAndVisibilityChangesReachAnInContextHook) {
    Gallery g;
    EventHook hook;
    ASSERT_TRUE(hook.installed());
    const HWND w = g.hosted.window;

    // One click causes two of the expected events: the check box takes the focus and changes its
    // state.
    g.hosted.mouse(WM_LBUTTONDOWN, 250, 63);  // the check box
    g.hosted.mouse(WM_LBUTTONUP, 250, 63);
    g.hosted.host.setFocusElement(&g.path, ex::FocusCues::kShown);
    g.progress.valueOf(100);
    g.progress.valueOf(100);  // unchanged: no event
    g.path.text("C:\\Other");
    g.ok.caption("好(&G)");
    g.skin.disabled(1);
    g.hiddenPage.visible(1);
    qn::test::pumpMessages();

    using Names = std::vector<std::wstring>;
    EXPECT_EQ(hook.namesOf(EVENT_OBJECT_FOCUS, w), (Names{L"同意(A)", L"安装位置"}));
    // Two changes of value in the order they were made: first the bar, whose name is empty, then
    // the path box. The repeated 100 must not add a third.
    EXPECT_EQ(hook.namesOf(EVENT_OBJECT_VALUECHANGE, w), (Names{L"", L"安装位置"}));
    EXPECT_EQ(hook.namesOf(EVENT_OBJECT_NAMECHANGE, w), (Names{L"好(G)"}));
    // One event for the page alone; the button on it became visible too but gets no event of its
    // own.
    EXPECT_EQ(hook.namesOf(EVENT_OBJECT_SHOW, w).size(), 1u);
    const Names states = hook.namesOf(EVENT_OBJECT_STATECHANGE, w);
    // Counted by name instead of comparing the whole list, because other state changes may be
    // reported as well.
    EXPECT_EQ(std::count(states.begin(), states.end(), L"同意(A)"), 1) << "checked by the click";
    EXPECT_EQ(std::count(states.begin(), states.end(), L"皮肤"), 1) << "disabled";
}

// LresultFromObject as the engine finds it in oleacc.dll, replaced for one
// test through this program's import of GetProcAddress.
struct GetObjectCall {
    IID iid{};
    WPARAM wParam = 0;
    // Holds a reference of its own, so the test can examine the object after the window has
    // answered.
    ComPtr<IAccessible> object;
    int calls = 0;
    std::wstring library;  // the file of the module it was looked up in
};
// Switches the replacement on: while it is null, lookUp passes every request to the real function
// and nothing is recorded.
GetObjectCall* getObjectCall = nullptr;
using GetProcAddressFunction = FARPROC(WINAPI*)(HMODULE, LPCSTR);
GetProcAddressFunction realGetProcAddress = nullptr;
// Returned in place of a real marshalled object. If the window's answer equals it, the answer came
// from the replacement and was passed on unchanged.
constexpr LRESULT kMarshalledAnswer = 0x5A5A;

// Stands in for LresultFromObject with the same signature; it records the arguments and marshals
// nothing.
LRESULT WINAPI recordLresultFromObject(REFIID iid, WPARAM wParam, LPUNKNOWN object) {
    if (getObjectCall) {
        ++getObjectCall->calls;
        getObjectCall->iid = iid;
        getObjectCall->wParam = wParam;
        object->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(getObjectCall->object.put()));
    }
    return kMarshalledAnswer;
}

// Every library the program loads by LoadLibraryW while the test runs.
std::vector<std::wstring>* loadedLibraries = nullptr;
using LoadLibraryFunction = HMODULE(WINAPI*)(LPCWSTR);
LoadLibraryFunction realLoadLibrary = nullptr;

// Only records: each load still goes to the real function, so the program behaves as it would
// without the hook. A null name is passed on but not stored.
HMODULE WINAPI recordLoad(LPCWSTR name) {
    if (loadedLibraries && name)
        loadedLibraries->push_back(name);
    return realLoadLibrary(name);
}

// Answers the one name with the replacement and sends all other lookups on, since the whole
// program's calls to GetProcAddress come through here while the hook is in place.
FARPROC WINAPI lookUp(HMODULE module, LPCSTR name) {
    // GetProcAddress also takes an ordinal in place of a name, a number in the low word with a
    // zero high word. Ordinal 5 arrives as the pointer value 5, and reading that as text would
    // crash.
    const bool byName = HIWORD(reinterpret_cast<UINT_PTR>(name)) != 0;
    if (getObjectCall && byName && std::string(name) == "LresultFromObject") {
        // The module's path is recorded before the answer, so the test can tell which file the
        // engine meant to use.
        wchar_t file[MAX_PATH] = {};
        GetModuleFileNameW(module, file, MAX_PATH);
        getObjectCall->library = file;
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&recordLresultFromObject));
    }
    return realGetProcAddress(module, name);
}

TEST(AccessibleWindow, GetObjectForTheClientAreaReachesLresultFromObjectAndOtherIdsTheDefault) {
    Gallery g;
    GetObjectCall call;
    getObjectCall = &call;
    qn::test::ImportHook hook("kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(&lookUp));
    ASSERT_TRUE(hook.hooked());
    // Must directly follow the hooking: lookUp forwards through this pointer, and until it is set
    // a lookup of any other name would call null.
    realGetProcAddress = hook.original<GetProcAddressFunction>();
    std::vector<std::wstring> loads;
    loadedLibraries = &loads;
    qn::test::ImportHook loadHook("kernel32.dll", "LoadLibraryW", reinterpret_cast<void*>(&recordLoad));
    ASSERT_TRUE(loadHook.hooked());
    realLoadLibrary = loadHook.original<LoadLibraryFunction>();

    EXPECT_EQ(g.hosted.send(WM_GETOBJECT, 7, static_cast<LPARAM>(OBJID_CLIENT)), kMarshalledAnswer);
    ASSERT_EQ(call.calls, 1);
    EXPECT_TRUE(IsEqualIID(call.iid, IID_IAccessible));
    // The 7 is an arbitrary mark; it must arrive unchanged, because LresultFromObject needs the
    // wParam of the message it answers.
    EXPECT_EQ(call.wParam, 7u);
    // The DLL was loaded on this first request, by its full path in the
    // system folder: a file of that name beside the program is never taken.
    wchar_t system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // The length does not count the terminating null, so the string is built from just the
    // characters of the path.
    const std::wstring expected = std::wstring(system, length) + L"\\oleacc.dll";
    // Recording stops here, so that loads caused by the checks below do not add to the list.
    loadedLibraries = nullptr;
    ASSERT_EQ(loads.size(), 1u);
    // Ignores case, as Windows paths do; the -1 lengths mean null-terminated strings.
    EXPECT_EQ(CompareStringOrdinal(loads[0].c_str(), -1, expected.c_str(), -1, TRUE), CSTR_EQUAL)
        << ex::toAnsi(loads[0]);
    EXPECT_EQ(CompareStringOrdinal(call.library.c_str(), -1, expected.c_str(), -1, TRUE), CSTR_EQUAL)
        << ex::toAnsi(call.library);
    ASSERT_TRUE(call.object);
    const Seen client = read(call.object.get());
    EXPECT_EQ(client.role, ROLE_SYSTEM_CLIENT);
    long count = 0;
    call.object->get_accChildCount(&count);
    // The object handed out has the same children as the one the engine gives in process.
    EXPECT_EQ(count, static_cast<long>(childrenOf(g.root().get()).size()));

    // Ids that the engine leaves to the default procedure: the window frame, a scroll bar and a
    // positive id.
    for (const LONG other : std::vector<LONG>{OBJID_WINDOW, OBJID_VSCROLL, 1}) {
        const LRESULT answer = g.hosted.send(WM_GETOBJECT, 7, static_cast<LPARAM>(other));
        EXPECT_NE(answer, kMarshalledAnswer) << other;
    }
    EXPECT_EQ(call.calls, 1) << "other ids never reach it";
    // The caret has an object of its own.
    EXPECT_EQ(g.hosted.send(WM_GETOBJECT, 7, static_cast<LPARAM>(OBJID_CARET)), kMarshalledAnswer);
    ASSERT_EQ(call.calls, 2);
    EXPECT_EQ(read(call.object.get()).role, ROLE_SYSTEM_CARET);
    getObjectCall = nullptr;
}

// showMessageBox returns only when the box is closed, so the driver's steps do their work from
// inside the box's message loop. Whatever the checks need is copied out in the second step, while
// the box still exists.
TEST(AccessibleWindow, MessageBoxIsADialogWhoseButtonsPressByDefaultAction) {
    HWND box = nullptr;
    Seen dialog;
    std::vector<Seen> inside;
    EventHook hook;
    qn::test::MenuDriver driver({[&] {
                                     // Polled until the box can be found by its title, is visible
                                     // and has an accessible object; before that there is nothing
                                     // to read.
                                     box = FindWindowW(nullptr, L"询问");
                                     return box && IsWindowVisible(box) && ex::windowAccessible(box);
                                 },
                                 [&] {
                                     const ComPtr<IAccessible> root = ex::windowAccessible(box);
                                     dialog = read(root.get());
                                     std::multimap<std::wstring, ComPtr<IAccessible>> all;
                                     walk(root.get(), all);
                                     for (auto& [name, object] : all)
                                         inside.push_back(read(object.get()));
                                     // Comes last in the step, because pressing the button closes
                                     // the box.
                                     find(box, L"否(N)")->accDoDefaultAction(kSelf);
                                     return true;
                                 }});
    const int result = ex::showMessageBox("要继续吗？", {.buttonSet = 4, .title = "询问"});
    ASSERT_FALSE(driver.timedOut());
    // The returned code shows that the default action went through the same path as a click on the
    // button.
    EXPECT_EQ(result, ex::msgbox::kNo);
    EXPECT_EQ(dialog.role, ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(dialog.name, L"询问");
    const auto has = [&](long role, const std::wstring& name) {
        return std::any_of(inside.begin(), inside.end(),
                           [&](const Seen& s) { return s.role == role && s.name == name; });
    };
    EXPECT_TRUE(has(ROLE_SYSTEM_STATICTEXT, L"要继续吗？"));
    EXPECT_TRUE(has(ROLE_SYSTEM_PUSHBUTTON, L"是(Y)"));
    EXPECT_TRUE(has(ROLE_SYSTEM_PUSHBUTTON, L"否(N)"));
    const auto saw = [&](DWORD event) {
        return std::any_of(hook.events.begin(), hook.events.end(), [&](const SeenEvent& e) {
            // The handle is used only for comparison here, as the window no longer exists. Dialog
            // events name the window itself, not its client area.
            return e.event == event && e.window == box && e.object == OBJID_WINDOW;
        });
    };
    EXPECT_TRUE(saw(EVENT_SYSTEM_DIALOGSTART));
    EXPECT_TRUE(saw(EVENT_SYSTEM_DIALOGEND));
}

// popupAt runs the menu's own loop, so the driver reads and chooses from within it, as in the
// message box test.
TEST(AccessibleWindow, PopupMenuItemsAreMenuItemsChosenByDefaultAction) {
    HostedWindow owner;
    ex::Ex_PopupMenu menu;
    int chosen = 0;
    menu.addItem("打开(&O)", {.callback = [&] { chosen = 1; }});
    menu.addItem("", {.kind = ex::menu::kKindSeparator});
    // The callback would set 3, so a disabled entry that ran after all would be seen in chosen.
    menu.addItem("不可用", {.state = ex::menu::kStateDisabled, .callback = [&] { chosen = 3; }});
    menu.addItem("已选", {.state = ex::menu::kStateChecked, .callback = [&] { chosen = 4; }});
    HWND root = nullptr;
    Seen popup;
    std::vector<Seen> items;
    HRESULT disabledAction = S_OK;
    EventHook hook;
    qn::test::MenuDriver driver({[&] {
                                     root = qn::test::rootMenu();
                                     return qn::test::menuReady(root);
                                 },
                                 [&] {
                                     const ComPtr<IAccessible> object = ex::windowAccessible(root);
                                     popup = read(object.get());
                                     for (const ComPtr<IAccessible>& item : childrenOf(object.get()))
                                         items.push_back(read(item.get()));
                                     // Tried before the entry that can be chosen: the refusal must
                                     // leave the menu open for the next line, which ends it.
                                     disabledAction = find(root, L"不可用")->accDoDefaultAction(kSelf);
                                     find(root, L"已选")->accDoDefaultAction(kSelf);
                                     return true;
                                 }});
    menu.popupAt(owner.window, 300, 200);
    ASSERT_FALSE(driver.timedOut());
    EXPECT_EQ(popup.role, ROLE_SYSTEM_MENUPOPUP);
    // The separator counts as an item, so positions here match the order of the addItem calls.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].role, ROLE_SYSTEM_MENUITEM);
    EXPECT_EQ(items[0].name, L"打开(O)");
    EXPECT_EQ(items[0].shortcut, L"Alt+O");
    EXPECT_EQ(items[0].action, ex::action::kExecute);
    EXPECT_EQ(items[1].role, ROLE_SYSTEM_SEPARATOR);
    EXPECT_TRUE(items[2].state & STATE_SYSTEM_UNAVAILABLE);
    EXPECT_TRUE(items[3].state & STATE_SYSTEM_CHECKED);
    EXPECT_EQ(disabledAction, E_FAIL);
    // Of the values the callbacks can set, 4 belongs to the checked entry chosen last.
    EXPECT_EQ(chosen, 4);
    const auto saw = [&](DWORD event) {
        return std::any_of(hook.events.begin(), hook.events.end(),
                           [&](const SeenEvent& e) { return e.event == event && e.window == root; });
    };
    EXPECT_TRUE(saw(EVENT_SYSTEM_MENUPOPUPSTART));
    EXPECT_TRUE(saw(EVENT_SYSTEM_MENUPOPUPEND));
}

// Whether two interface pointers are one COM object.
bool sameObject(IUnknown* a, IUnknown* b) {
    ComPtr<IUnknown> first;
    ComPtr<IUnknown> second;
    if (!a || !b || FAILED(a->QueryInterface(IID_IUnknown, first.putVoid())) ||
        FAILED(b->QueryInterface(IID_IUnknown, second.putVoid())))
        return false;
    return first.get() == second.get();
}

// Gives a missing object a text of its own, so that a failed navigation shows up in a comparison
// and is not mistaken for an object with an empty name.
std::wstring nameOf(IAccessible* object) {
    return object ? read(object).name : L"<none>";
}

std::vector<std::wstring> namesOf(const std::vector<ComPtr<IAccessible>>& objects) {
    std::vector<std::wstring> names;
    for (const ComPtr<IAccessible>& object : objects)
        names.push_back(nameOf(object.get()));
    return names;
}

// Moves one step and gives an empty pointer at the end of the tree. The starting object must not
// be null.
ComPtr<IAccessible> navigate(IAccessible* from, long direction) {
    VARIANT to;
    VariantInit(&to);
    if (from->accNavigate(direction, kSelf, &to) != S_OK || to.vt != VT_DISPATCH)
        return {};
    return accessibleOf(to.pdispVal);
}

// An options page made out of reading order: the footer's buttons first, the
// frame behind the rows after them, a row's right half before its left, and
// the left check box two pixels lower than its neighbour.
struct OutOfOrder {
    // Created without caption buttons, so the page is the only element placed directly in the
    // window.
    HostedWindow hosted{ex::AttachOptions{}, 420, 300};
    ex::Element<ex::Ex_Panel> page;
    ex::Element<ex::Ex_FlatButton> back, install, browse;
    ex::Element<ex::Ex_GroupBox> frame;
    ex::Element<ex::Ex_TextBox> path;
    ex::Element<ex::Ex_CheckBox> desktop, startMenu;

    OutOfOrder() {
        page.create(hosted.window, 0, 0, 420, 300);
        const ex::ElementHandle p = page.handle();
        back.create(p, 200, 250, 90, 30, "上一步");
        install.create(p, 300, 250, 90, 30, "开始安装");
        frame.create(p, 10, 40, 400, 180, "安装选项");
        // At y = 120 this box is two pixels higher than its left neighbour at 122. Sorting by the
        // top edge alone would put it first; the expected order treats the two as one row and goes
        // from left to right.
        startMenu.create(p, 200, 120, 110, 26, "开始菜单组件");
        desktop.create(p, 40, 122, 110, 26, "桌面快捷方式");
        browse.create(p, 330, 60, 60, 30, "选择");
        path.create(p, 60, 60, 260, 26, {.text = "D:\\Quillnest"});
        path.setAccessibleName(L"安装位置");
    }
    // Takes the first child of the client area; at() throws when there is none, instead of reading
    // past the end.
    ComPtr<IAccessible> pageObject() const { return childrenOf(ex::windowAccessible(hosted.window).get()).at(0); }
};

// A client can reach children in three ways, and all of them must agree, or a reader would lose
// its place when it mixes them.
TEST(AccessibleOrder, ChildrenComeInReadingOrderByIndexNavigationAndEnumeration) {
    OutOfOrder o;
    const std::vector<std::wstring> expected{L"安装选项",     L"安装位置", L"选择",    L"桌面快捷方式",
                                             L"开始菜单组件", L"上一步",   L"开始安装"};
    const ComPtr<IAccessible> page = o.pageObject();
    ASSERT_TRUE(page);
    EXPECT_EQ(namesOf(childrenOf(page.get())), expected) << "by child index";

    EXPECT_EQ(nameOf(navigate(page.get(), NAVDIR_FIRSTCHILD).get()), L"安装选项");
    EXPECT_EQ(nameOf(navigate(page.get(), NAVDIR_LASTCHILD).get()), L"开始安装");
    const ComPtr<IAccessible> path = navigate(navigate(page.get(), NAVDIR_FIRSTCHILD).get(), NAVDIR_NEXT);
    EXPECT_EQ(nameOf(path.get()), L"安装位置");
    EXPECT_EQ(nameOf(navigate(path.get(), NAVDIR_NEXT).get()), L"选择");
    EXPECT_EQ(nameOf(navigate(path.get(), NAVDIR_PREVIOUS).get()), L"安装选项");

    // IEnumVARIANT, as AccessibleChildren reads a container: the same order,
    // in pieces, skipped, reset and cloned.
    ComPtr<IEnumVARIANT> children;
    ASSERT_EQ(page->QueryInterface(IID_IEnumVARIANT, children.putVoid()), S_OK);
    const auto nextNames = [](IEnumVARIANT* from, ULONG count) {
        // The variants start zeroed, and just the number reported in fetched is read, so a short
        // answer is not taken for objects.
        std::vector<VARIANT> items(count);
        ULONG fetched = 0;
        const HRESULT result = from->Next(count, items.data(), &fetched);
        std::vector<std::wstring> names;
        for (ULONG i = 0; i < fetched; ++i) {
            names.push_back(items[i].vt == VT_DISPATCH ? nameOf(accessibleOf(items[i].pdispVal).get())
                                                       : L"<not an object>");
        }
        return std::make_pair(result, names);
    };
    // Positions 0 to 2 of seven. Skip(1) then passes position 3, the desktop check box, and the
    // clone is taken with the position at 4.
    EXPECT_EQ(nextNames(children.get(), 3),
              std::make_pair(S_OK, std::vector<std::wstring>(expected.begin(), expected.begin() + 3)));
    EXPECT_EQ(children->Skip(1), S_OK);
    ComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(children->Clone(clone.put()), S_OK);
    // Asks for five where three are left, positions 4 to 6: the three arrive with S_FALSE, which
    // marks the short answer.
    EXPECT_EQ(nextNames(children.get(), 5),
              std::make_pair(S_FALSE, std::vector<std::wstring>(expected.begin() + 4, expected.end())));
    // Reading the original to its end has not moved the clone; it still stands at position 4.
    EXPECT_EQ(nextNames(clone.get(), 1), std::make_pair(S_OK, std::vector<std::wstring>{L"开始菜单组件"}));
    EXPECT_EQ(children->Reset(), S_OK);
    EXPECT_EQ(nextNames(children.get(), 1), std::make_pair(S_OK, std::vector<std::wstring>{L"安装选项"}));
    VARIANT item;
    EXPECT_EQ(children->Next(2, &item, nullptr), E_INVALIDARG) << "more than one item needs a count";
}

// A screen reader recognises an element by its object, so the same one must come back by every
// route tried here. All comparisons go through sameObject.
TEST(AccessibleIdentity, OneObjectPerElementWhileItLivesHoweverItIsReached) {
    Gallery g;
    ShowWindow(g.hosted.window, SW_SHOW);
    const ComPtr<IAccessible> walked = g.named(L"同意(A)");
    ASSERT_TRUE(walked);
    EXPECT_TRUE(sameObject(walked.get(), g.named(L"同意(A)").get())) << "a second walk";
    EXPECT_TRUE(sameObject(walked.get(), ex::elementAccessible(&g.agree).get()));

    VARIANT hit;
    VariantInit(&hit);
    ASSERT_EQ(g.root()->accHitTest(100 + 250, 50 + 63, &hit), S_OK);
    ASSERT_EQ(hit.vt, VT_DISPATCH);
    EXPECT_TRUE(sameObject(walked.get(), accessibleOf(hit.pdispVal).get())) << "hit testing";
    EXPECT_TRUE(sameObject(walked.get(), navigate(g.named(L"皮肤").get(), NAVDIR_NEXT).get())) << "navigation";
    IDispatch* byEvent = nullptr;
    // An event's child id is a number the engine assigns to the element; the client object turns
    // it back into the element's object.
    ASSERT_EQ(g.root()->get_accChild(childId(ex::eventChildId(&g.agree)), &byEvent), S_OK);
    EXPECT_TRUE(sameObject(walked.get(), accessibleOf(byEvent).get())) << "an event's child id";

    // Its state changes; it stays the same object.
    ASSERT_EQ(walked->accSelect(SELFLAG_TAKEFOCUS, kSelf), S_OK);
    g.agree.checked(1);
    VARIANT focus;
    VariantInit(&focus);
    ASSERT_EQ(g.root()->get_accFocus(&focus), S_OK);
    ASSERT_EQ(focus.vt, VT_DISPATCH);
    EXPECT_TRUE(sameObject(walked.get(), accessibleOf(focus.pdispVal).get())) << "the focus";
    EXPECT_TRUE(read(walked.get()).state & STATE_SYSTEM_CHECKED);
    IDispatch* parent = nullptr;
    ASSERT_EQ(walked->get_accParent(&parent), S_OK);
    EXPECT_TRUE(sameObject(accessibleOf(parent).get(), ex::elementAccessible(&g.page).get())) << "its parent";
    EXPECT_TRUE(sameObject(g.root().get(), ex::windowAccessible(g.hosted.window).get())) << "the client area";

    // Destroyed, the element takes its object with it: the one still held is
    // disconnected and the host holds it no more; the element made again in
    // the same place is another object.
    IAccessible* held = walked.get();
    // An extra reference taken by hand, because the last line reads the count that Release
    // returns.
    held->AddRef();
    g.agree.destroy();
    BSTR name = nullptr;
    EXPECT_EQ(held->get_accName(kSelf, &name), CO_E_OBJNOTCONNECTED);
    g.agree.create(g.page.handle(), 190, 50, 120, 26, "同意(&A)");
    const ComPtr<IAccessible> again = g.named(L"同意(A)");
    ASSERT_TRUE(again);
    // The old object is still held at this point, so its memory cannot have been reused and a
    // different address really means a different object.
    EXPECT_FALSE(sameObject(held, again.get()));
    // Two references were left, held and walked, so releasing one returns 1. A higher number would
    // mean that something still keeps the disconnected object.
    EXPECT_EQ(held->Release(), 1u) << "only `walked` holds the old object now";
}

TEST(AccessibleTree, ChildIdsOutsideTheTreeAreRefused) {
    Gallery g;
    BSTR name = nullptr;
    // The ends of the range and values beyond any child here. LONG_MIN is included because it has
    // no positive counterpart, so code that negates an id would overflow on it.
    for (const LONG id : std::vector<LONG>{LONG_MIN, LONG_MIN + 1, -1000000, 100, LONG_MAX}) {
        EXPECT_EQ(g.root()->get_accName(childId(id), &name), E_INVALIDARG) << id;
        EXPECT_EQ(name, nullptr);
    }
    // The id is valid in the window, yet the button must refuse it.
    EXPECT_EQ(g.named(L"确定(O)")->get_accName(childId(ex::eventChildId(&g.agree)), &name), E_INVALIDARG)
        << "only the client area resolves an event's id";
}

// What a screen reader reads as focused, and when.
struct FocusSeen {
    HRESULT result = E_FAIL;
    std::wstring name;  // of the object accFocus answered; "<self>" for CHILDID_SELF
};
// Sorts out the forms accFocus answers in: an object gives its name, the element itself "<self>",
// and no focus leaves the name empty.
FocusSeen focusOf(IAccessible* object) {
    FocusSeen seen;
    VARIANT focus;
    VariantInit(&focus);
    seen.result = object->get_accFocus(&focus);
    if (focus.vt == VT_DISPATCH)
        seen.name = nameOf(accessibleOf(focus.pdispVal).get());
    if (focus.vt == VT_I4 && focus.lVal == CHILDID_SELF)
        seen.name = L"<self>";
    return seen;
}

// Two windows pass the keyboard between them while the engine's own focus element stays the same,
// so the changes in the answers come from the keyboard alone.
TEST(AccessibleFocus, TheFocusAndTheFocusedStateAnswerOnlyWhileTheWindowHasTheKeyboard) {
    Gallery g;
    HostedWindow other;
    ShowWindow(other.window, SW_SHOW);
    // Shown without activation, so the keyboard can stay with the other window.
    ShowWindow(g.hosted.window, SW_SHOWNA);
    SetFocus(other.window);
    g.hosted.host.setFocusElement(&g.ok, ex::FocusCues::kShown);
    // The host does remember the element; what is tested next is that it is not reported while the
    // keyboard is elsewhere.
    ASSERT_EQ(g.hosted.host.focusElement, &g.ok);
    const ComPtr<IAccessible> ok = g.named(L"确定(O)");
    EXPECT_EQ(focusOf(g.root().get()).result, S_FALSE) << "the keyboard is elsewhere";
    EXPECT_FALSE(read(ok.get()).state & STATE_SYSTEM_FOCUSED);
    EXPECT_TRUE(read(ok.get()).state & STATE_SYSTEM_FOCUSABLE);

    SetFocus(g.hosted.window);
    ASSERT_EQ(GetFocus(), g.hosted.window);
    // The remembered element is reported as soon as the window has the keyboard, without being set
    // again.
    EXPECT_EQ(focusOf(g.root().get()).name, L"确定(O)");
    EXPECT_EQ(focusOf(ok.get()).name, L"<self>");
    EXPECT_TRUE(read(ok.get()).state & STATE_SYSTEM_FOCUSED);

    SetFocus(other.window);
    EXPECT_EQ(focusOf(g.root().get()).result, S_FALSE);
    EXPECT_FALSE(read(ok.get()).state & STATE_SYSTEM_FOCUSED);
}

TEST(AccessibleStates, TheButtonEnterPressesIsTheDefault) {
    Gallery g;
    // Registered first but on the hidden page, so the default passes to the next one that is
    // shown. The OK button is never registered and must not become the default.
    g.hosted.host.addDefaultButton(&g.hiddenButton);
    g.hosted.host.addDefaultButton(&g.skin);
    const auto isDefault = [&](const wchar_t* name) {
        return (read(g.named(name).get()).state & STATE_SYSTEM_DEFAULT) != 0;
    };
    EXPECT_TRUE(isDefault(L"皮肤")) << "the first default button shown";
    EXPECT_FALSE(isDefault(L"隐藏")) << "on a hidden page";
    EXPECT_FALSE(isDefault(L"确定(O)"));
    // Swapping the pages swaps the default without any new registration, so it is worked out from
    // what is visible when the state is read.
    g.hiddenPage.visible(1);
    g.page.visible(0);
    EXPECT_TRUE(isDefault(L"隐藏"));
    EXPECT_FALSE(isDefault(L"皮肤"));
}

TEST(AccessibleEvents, AWindowAnnouncesItsFocusElementWhenItGetsTheKeyboard) {
    Gallery g;
    HostedWindow other;
    ShowWindow(other.window, SW_SHOW);
    ShowWindow(g.hosted.window, SW_SHOWNA);
    SetFocus(other.window);
    // Installed after the keyboard has been moved away, so the focus events of the set-up are not
    // in the list.
    EventHook hook;
    ASSERT_TRUE(hook.installed());
    g.hosted.host.setFocusElement(&g.path, ex::FocusCues::kShown);
    EXPECT_TRUE(std::none_of(hook.events.begin(), hook.events.end(), [](const SeenEvent& e) {
        return e.event == EVENT_OBJECT_FOCUS;
    })) << "nothing is announced in a window without the keyboard";

    SetFocus(g.hosted.window);
    qn::test::pumpMessages();
    std::vector<std::wstring> focused;
    for (const SeenEvent& e : hook.events) {
        // Events of the other window are left out. The window's own focus event may be among the
        // rest, which is why the last entry is checked below and not the whole list.
        if (e.event == EVENT_OBJECT_FOCUS && e.window == g.hosted.window)
            focused.push_back(e.name);
    }
    ASSERT_FALSE(focused.empty());
    EXPECT_EQ(focused.back(), L"安装位置") << "the last focus a reader hears is the element's";
    for (const SeenEvent& e : hook.events) {
        if (e.event == EVENT_OBJECT_FOCUS && e.name == L"安装位置") {
            // Checks each announcement of the element, not just the last: it must not come before
            // the window is visible and has the keyboard.
            EXPECT_TRUE(e.windowFocused && e.windowShown);
        }
    }
}

// A message box opened over a window whose button has the focus, closed
// with Enter, as a screen reader follows it.
TEST(AccessibleEvents, AMessageBoxAnnouncesItsButtonOnceShownAndTheOwnerItsFocusAgainAfter) {
    HostedWindow owner;
    ex::Element<ex::Ex_FlatButton> button;
    button.create(owner.window, 10, 10, 80, 26, "打开");
    ShowWindow(owner.window, SW_SHOW);
    SetForegroundWindow(owner.window);
    SetFocus(owner.window);
    owner.host.setFocusElement(&button, ex::FocusCues::kShown);
    EventHook hook;
    HWND box = nullptr;
    qn::test::MenuDriver driver({[&] {
        box = FindWindowW(nullptr, L"提示框");
        // Returning false has the driver try again later. Enter is sent only when the box has the
        // keyboard and a focus element; earlier, there would be no button for it to press.
        if (!box || GetFocus() != box || !ex::hostOf(box) || !ex::hostOf(box)->focusElement)
            return false;
        // Posted, not sent, so the key goes through the box's own message loop after this step has
        // returned.
        PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
        return true;
    }});
    const int result = ex::showMessageBox("继续吗？", {.owner = owner.window, .buttonSet = 1, .title = "提示框"});
    // The owner may get the keyboard back a little later than the call returns, and its focus
    // event is the last one expected.
    qn::test::pumpUntil([&] { return GetFocus() == owner.window; });
    qn::test::pumpMessages();
    ASSERT_FALSE(driver.timedOut());
    EXPECT_EQ(result, ex::msgbox::kOk);

    std::vector<std::wstring> heard;  // what a reader says, in order
    for (const SeenEvent& e : hook.events) {
        if (e.event == EVENT_SYSTEM_DIALOGSTART && e.window == box)
            heard.push_back(L"dialog");
        if (e.event == EVENT_SYSTEM_DIALOGEND && e.window == box)
            heard.push_back(L"dialog end");
        // Focus events for a window as a whole carry CHILDID_SELF and are skipped; what remains
        // are the elements a reader would speak.
        if (e.event == EVENT_OBJECT_FOCUS && e.child != CHILDID_SELF) {
            heard.push_back(e.name);
            EXPECT_TRUE(e.windowShown && e.windowFocused)
                << ex::toAnsi(e.name) << ": announced in a window the user does not see or type into";
        }
    }
    // The order matters: the dialog is announced before its button, and the owner's button after
    // the dialog's end.
    EXPECT_EQ(heard, (std::vector<std::wstring>{L"dialog", L"确认", L"dialog end", L"打开"}));
}

TEST(AccessibleWindow, ARealGetObjectFromAnotherThreadOrProcessGetsAWorkingObject) {
    Gallery g;
    // The child process finds the window by this title, so it must match the text in
    // readTestWindowMode.
    SetWindowTextW(g.hosted.window, L"读屏测试窗口");
    ShowWindow(g.hosted.window, SW_SHOWNA);
    struct Read {
        HRESULT found = E_FAIL;
        std::wstring name;
        long children = 0;
        HRESULT pressed = E_FAIL;
    } read_;
    std::atomic<bool> done = false;
    // Another apartment of this process: every call is marshalled to the
    // window's thread, which pumps messages meanwhile.
    std::thread other([&] {
        // A multithreaded apartment, so that the object is marshalled to this thread and calls go
        // through a proxy. A raw pointer would be refused with RPC_E_WRONG_THREAD.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        {
            // In a block of its own, so that the proxies are released before CoUninitialize closes
            // the apartment they live in.
            ComPtr<IAccessible> root;
            read_.found = accessibleObjectFromWindow(g.hosted.window, root);
            if (root) {
                BSTR name = nullptr;
                root->get_accName(kSelf, &name);
                read_.name = take(name);
                root->get_accChildCount(&read_.children);
                if (const ComPtr<IAccessible> ok = findIn(root.get(), L"确定(O)"))
                    read_.pressed = ok->accDoDefaultAction(kSelf);
            }
        }
        CoUninitialize();
        // Set as the last act of the thread, because the window's thread stops pumping as soon as
        // it sees it.
        done = true;
    });
    // The calls arrive at this thread as messages. Waiting in join() straight away would leave
    // them unanswered, and both threads would hang.
    EXPECT_TRUE(qn::test::pumpUntil([&] { return done.load(); }, 30000));
    other.join();
    EXPECT_EQ(read_.found, S_OK);
    EXPECT_EQ(read_.name, L"读屏测试窗口");
    EXPECT_EQ(read_.children, static_cast<long>(childrenOf(g.root().get()).size()));
    EXPECT_EQ(read_.pressed, S_OK);
    EXPECT_EQ(g.okClicks, 1) << "the default action ran on the window's thread";

    // Another process, as a screen reader is.
    qn::test::ChildResult child;
    done = false;
    std::thread reader([&] {
        // Waits for the child process to end, so it runs on a thread of its own while this one
        // goes on pumping for the child's calls.
        child = qn::test::runChild("read-test-window");
        done = true;
    });
    EXPECT_TRUE(qn::test::pumpUntil([&] { return done.load(); }, 60000));
    reader.join();
    // Text output on Windows ends its lines with "\r\n", while the searches below expect "\n"
    // alone.
    std::erase(child.output, '\r');
    EXPECT_EQ(child.exitCode, 0u) << child.output;
    EXPECT_NE(child.output.find("name 读屏测试窗口\n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("pressed 0\n"), std::string::npos) << child.output;
    // One press from the other thread and one from the other process.
    EXPECT_EQ(g.okClicks, 2);
}

TEST(AccessibleCaret, TheCaretIsFoundWhereTheFocusedTextBoxDrawsItAndHiddenOtherwise) {
    Gallery g;
    ShowWindow(g.hosted.window, SW_SHOW);
    SetFocus(g.hosted.window);
    // A read-only box is used: it cannot be typed into, but its caret must be reported all the
    // same.
    g.hosted.host.setFocusElement(&g.readOnly, ex::FocusCues::kShown);
    qn::test::pumpMessages();
    ComPtr<IAccessible> caret;
    ASSERT_EQ(objectFromWindow(g.hosted.window, OBJID_CARET, caret), S_OK);
    const Seen shown = read(caret.get());
    EXPECT_EQ(shown.role, ROLE_SYSTEM_CARET);
    EXPECT_FALSE(shown.state & STATE_SYSTEM_INVISIBLE);
    const RECT box = screenRect(330, 130, 80, 26);
    // The box is at {430, 180, 510, 206} on the screen. The caret's right edge is left unchecked.
    EXPECT_TRUE(shown.location.left >= box.left && shown.location.top >= box.top && shown.location.left < box.right &&
                shown.location.bottom <= box.bottom)
        << "caret at " << shown.location.left << "," << shown.location.top;
    EXPECT_GT(shown.location.bottom - shown.location.top, 10) << "as high as a line";
    IDispatch* parent = nullptr;
    ASSERT_EQ(caret->get_accParent(&parent), S_OK);
    EXPECT_TRUE(sameObject(accessibleOf(parent).get(), g.root().get()));

    // The focus on a button: the caret is hidden, and a reader told so.
    g.hosted.host.setFocusElement(&g.ok, ex::FocusCues::kShown);
    // The object fetched earlier is read again, not a new one: it has to follow the focus while a
    // client holds it.
    EXPECT_TRUE(read(caret.get()).state & STATE_SYSTEM_INVISIBLE);
    long x = 0, y = 0, w = 0, h = 0;
    // A hidden caret has no place, which is S_FALSE and not an error.
    EXPECT_EQ(caret->accLocation(&x, &y, &w, &h, kSelf), S_FALSE);
}

// A popup menu as a reader follows it: it starts and ends as a menu (a
// reader ignores a menu start whose object is not one), named, and each entry
// it highlights, by the pointer or by the arrows, is announced.
TEST(AccessibleEvents, APopupMenuStartsAndEndsAsAMenuAndAnnouncesEachEntryItHighlights) {
    HostedWindow owner;
    ShowWindow(owner.window, SW_SHOW);
    ex::Ex_PopupMenu menu;
    bool chosen = false;
    menu.addItem("打开(&O)", {.callback = [] {}});
    menu.addItem("", {.kind = ex::menu::kKindSeparator});
    menu.addItem("不可用", {.state = ex::menu::kStateDisabled});
    menu.addItem("关闭(&C)", {.callback = [&] { chosen = true; }});
    EventHook hook;
    HWND root = nullptr;
    std::wstring name;
    qn::test::MenuDriver driver({[&] {
                                     root = qn::test::rootMenu();
                                     return qn::test::menuReady(root);
                                 },
                                 [&] {
                                     name = read(ex::windowAccessible(root).get()).name;
                                     // The first element is the first entry. The pointer is sent
                                     // to its middle, in the menu window's own coordinates.
                                     const ex::ElementRect& r = ex::hostOf(root)->firstElement->fields.rect;
                                     PostMessageW(root, WM_MOUSEMOVE, 0,
                                                  MAKELPARAM(r.x + r.width / 2, r.y + r.height / 2));
                                     // Down passes the separator and the disabled entry.
                                     PostMessageW(root, WM_KEYDOWN, VK_DOWN, 0);
                                     // The three messages are posted and handled in this order by
                                     // the menu's loop: the pointer highlights the first entry,
                                     // Down moves to the last, and Enter chooses it.
                                     PostMessageW(root, WM_KEYDOWN, VK_RETURN, 0);
                                     return true;
                                 }});
    menu.popupAt(owner.window, 300, 200);
    ASSERT_FALSE(driver.timedOut());
    EXPECT_TRUE(chosen);
    EXPECT_EQ(name, L"菜单") << "not its window's title";

    std::vector<std::wstring> heard;
    for (const SeenEvent& e : hook.events) {
        // Events raised by the owner or other windows are not part of what is compared.
        if (e.window != root)
            continue;
        if (e.event == EVENT_SYSTEM_MENUPOPUPSTART || e.event == EVENT_SYSTEM_MENUPOPUPEND) {
            EXPECT_EQ(e.object, OBJID_CLIENT);
            // The role was read inside the hook, so this also shows that the menu's object is
            // still there when its end is announced.
            EXPECT_EQ(e.role, ROLE_SYSTEM_MENUPOPUP) << "the menu object, read as the event came";
            heard.push_back(e.event == EVENT_SYSTEM_MENUPOPUPSTART ? L"menu" : L"menu end");
        }
        if (e.event == EVENT_OBJECT_FOCUS && e.child != CHILDID_SELF) {
            EXPECT_EQ(e.role, ROLE_SYSTEM_MENUITEM);
            heard.push_back(e.name);
        }
    }
    // Two entries are heard. The separator and the disabled entry between them are passed over in
    // silence.
    EXPECT_EQ(heard, (std::vector<std::wstring>{L"menu", L"打开(O)", L"关闭(C)", L"menu end"}));
}

// Covers the corners of the marking: a doubled "&" stands for one real "&", a single one at the
// very end is dropped, a key is shown in upper case, and key 0 gives no shortcut.
TEST(AccessibleText, CaptionsLoseTheirAccessMarksAndKeysBecomeShortcuts) {
    EXPECT_EQ(ex::withoutAccessMarks(L"确定(&O)"), L"确定(O)");
    EXPECT_EQ(ex::withoutAccessMarks(L"A && B"), L"A & B");
    EXPECT_EQ(ex::withoutAccessMarks(L"末尾&"), L"末尾");
    EXPECT_EQ(ex::accessKeyShortcut(L'y'), L"Alt+Y");
    EXPECT_EQ(ex::accessKeyShortcut(0), L"");
}

}  // namespace
