// qn_reader_probe.exe: what a screen reader reads of the programs, from a
// process of its own, as a reader does: it asks the system for a window's
// accessible object (AccessibleObjectFromWindow, which sends the window a
// real WM_GETOBJECT and unmarshals the answer) and uses nothing but
// IAccessible from there.
//
//   qn_reader_probe.exe focus
//       Reads the foreground window, the one a reader speaks for, and prints:
//         window <title>
//         client <role> | <name>
//         focus <role> | <states> | <name>     (or "focus none")
//         value <value>                        (when the focused object has one)
//         shown <1|0>    whether the focused object is on the screen: not
//                        invisible, inside the window, the window visible
//         in <role> | <name>                   each container of the focus,
//                                              innermost first
//         default <name>                       a shown button with the default state
//       Roles and states are printed as words ("check box", "focused
//       default"); titles, names and values with line breaks as "\n".
//   qn_reader_probe.exe tree
//       Every object under the foreground window's client object, one a line:
//       depth, role, states, name and value.
//   qn_reader_probe.exe caret
//       The caret object of the foreground window: "caret <role> | <x>,<y>
//       <w>x<h> | inside <1|0>", inside meaning within the focused object.
//   qn_reader_probe.exe press ROLE NAME
//       Runs the default action of the first shown object of that role
//       ("check box", "push button", as printed) and name in the foreground
//       window, as a reader's user does: "pressed <HRESULT>"; exit 2 when
//       there is no such object.
//   qn_reader_probe.exe listen FILE
//       Hears the events a reader hears (an out-of-context event hook) until
//       FILE appears, and prints each as a reader would take it:
//         focus <role> | <name> | in <innermost container's name>
//         value <role> | <name> | <value>      (a value that changed)
//         dialog start <title> / dialog end
//         menu start <role> | <name> / menu end
//       and "listening" first, once the hook is in place.
//
// Output is UTF-8, one line each, flushed at once. Exit codes: 0 done; 2 no
// foreground window or no object; 1 a bad command line.
#include "base/ComPtr.h"
#include "base/Win32.h"
#include "tests/support/AccessibleClient.h"

// clang-format off
#include <ole2.h>
#include <oleacc.h>
// clang-format on
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using ex::ComPtr;
using qn::test::accessibleOf;
using qn::test::take;

std::string utf8(const std::wstring& text) {
    std::wstring oneLine;
    for (const wchar_t c : text) {
        if (c == L'\r')
            continue;
        if (c == L'\n') {
            oneLine += L"\\n";
        } else {
            oneLine += c;
        }
    }
    std::string out(oneLine.size() * 4 + 1, '\0');
    const int length = WideCharToMultiByte(CP_UTF8, 0, oneLine.data(), static_cast<int>(oneLine.size()), out.data(),
                                           static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return out;
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

VARIANT self() {
    return qn::test::childId(CHILDID_SELF);
}

std::string roleName(long role) {
    switch (role) {
        case ROLE_SYSTEM_CLIENT:
            return "client";
        case ROLE_SYSTEM_WINDOW:
            return "window";
        case ROLE_SYSTEM_DIALOG:
            return "dialog";
        case ROLE_SYSTEM_PROPERTYPAGE:
            return "property page";
        case ROLE_SYSTEM_GROUPING:
            return "grouping";
        case ROLE_SYSTEM_PANE:
            return "pane";
        case ROLE_SYSTEM_PUSHBUTTON:
            return "push button";
        case ROLE_SYSTEM_CHECKBUTTON:
            return "check box";
        case ROLE_SYSTEM_LINK:
            return "link";
        case ROLE_SYSTEM_STATICTEXT:
            return "static text";
        case ROLE_SYSTEM_TEXT:
            return "text";
        case ROLE_SYSTEM_GRAPHIC:
            return "graphic";
        case ROLE_SYSTEM_PROGRESSBAR:
            return "progress bar";
        case ROLE_SYSTEM_SCROLLBAR:
            return "scroll bar";
        case ROLE_SYSTEM_MENUPOPUP:
            return "menu popup";
        case ROLE_SYSTEM_MENUITEM:
            return "menu item";
        case ROLE_SYSTEM_SEPARATOR:
            return "separator";
        case ROLE_SYSTEM_CARET:
            return "caret";
        default:
            return "role " + std::to_string(role);
    }
}

std::string stateNames(long state) {
    static const struct {
        long bit;
        const char* name;
    } kStates[] = {
        {STATE_SYSTEM_FOCUSED, "focused"},     {STATE_SYSTEM_FOCUSABLE, "focusable"},
        {STATE_SYSTEM_DEFAULT, "default"},     {STATE_SYSTEM_CHECKED, "checked"},
        {STATE_SYSTEM_READONLY, "read-only"},  {STATE_SYSTEM_UNAVAILABLE, "unavailable"},
        {STATE_SYSTEM_INVISIBLE, "invisible"}, {STATE_SYSTEM_PROTECTED, "protected"},
        {STATE_SYSTEM_LINKED, "linked"},       {STATE_SYSTEM_TRAVERSED, "traversed"},
        {STATE_SYSTEM_HOTTRACKED, "hot"},      {STATE_SYSTEM_HASPOPUP, "has popup"},
    };
    std::string names;
    for (const auto& s : kStates) {
        if (state & s.bit)
            names += (names.empty() ? "" : " ") + std::string(s.name);
    }
    return names.empty() ? "normal" : names;
}

struct Seen {
    long role = 0;
    long state = 0;
    std::wstring name;
    bool hasValue = false;
    std::wstring value;
    RECT location{};
};

Seen read(IAccessible* object, VARIANT child = self()) {
    Seen seen;
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(object->get_accRole(child, &v)) && v.vt == VT_I4)
        seen.role = v.lVal;
    VariantInit(&v);
    if (SUCCEEDED(object->get_accState(child, &v)) && v.vt == VT_I4)
        seen.state = v.lVal;
    BSTR text = nullptr;
    object->get_accName(child, &text);
    seen.name = take(text);
    text = nullptr;
    if (object->get_accValue(child, &text) == S_OK) {
        seen.hasValue = true;
        seen.value = take(text);
    }
    long x = 0, y = 0, w = 0, h = 0;
    if (SUCCEEDED(object->accLocation(&x, &y, &w, &h, child)))
        seen.location = {x, y, x + w, y + h};
    return seen;
}

ComPtr<IAccessible> objectOfWindow(HWND window, LONG id) {
    ComPtr<IAccessible> object;
    if (window)
        AccessibleObjectFromWindow(window, static_cast<DWORD>(id), IID_IAccessible, object.putVoid());
    return object;
}

std::wstring titleOf(HWND window) {
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    return title;
}

std::vector<ComPtr<IAccessible>> childrenOf(IAccessible* parent) {
    std::vector<ComPtr<IAccessible>> children;
    long count = 0;
    parent->get_accChildCount(&count);
    for (long i = 1; i <= count; ++i) {
        VARIANT id;
        VariantInit(&id);
        id.vt = VT_I4;
        id.lVal = i;
        IDispatch* dispatch = nullptr;
        if (SUCCEEDED(parent->get_accChild(id, &dispatch)))
            children.push_back(accessibleOf(dispatch));
    }
    return children;
}

bool inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.right > inner.left && inner.bottom > inner.top;
}

// The object accFocus names, from the client object down.
ComPtr<IAccessible> focusedObject(IAccessible* client) {
    VARIANT focus;
    VariantInit(&focus);
    if (client->get_accFocus(&focus) != S_OK)
        return {};
    if (focus.vt == VT_DISPATCH)
        return accessibleOf(focus.pdispVal);
    if (focus.vt == VT_I4 && focus.lVal == CHILDID_SELF) {
        client->AddRef();
        return ComPtr<IAccessible>(client);
    }
    return {};
}

void findDefaults(IAccessible* parent, std::vector<std::wstring>& names) {
    for (const ComPtr<IAccessible>& child : childrenOf(parent)) {
        if (!child)
            continue;
        const Seen seen = read(child.get());
        if ((seen.state & STATE_SYSTEM_DEFAULT) && !(seen.state & STATE_SYSTEM_INVISIBLE))
            names.push_back(seen.name);
        findDefaults(child.get(), names);
    }
}

int reportFocus() {
    const HWND window = GetForegroundWindow();
    const ComPtr<IAccessible> client = objectOfWindow(window, OBJID_CLIENT);
    say("window " + utf8(titleOf(window)));
    if (!client)
        return 2;
    const Seen clientSeen = read(client.get());
    say("client " + roleName(clientSeen.role) + " | " + utf8(clientSeen.name));
    const ComPtr<IAccessible> focused = focusedObject(client.get());
    if (!focused) {
        say("focus none");
        return 0;
    }
    const Seen seen = read(focused.get());
    say("focus " + roleName(seen.role) + " | " + stateNames(seen.state) + " | " + utf8(seen.name));
    if (seen.hasValue)
        say("value " + utf8(seen.value));
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    const bool shown =
        IsWindowVisible(window) && !(seen.state & STATE_SYSTEM_INVISIBLE) && inside(seen.location, windowRect);
    say(std::string("shown ") + (shown ? "1" : "0"));
    ComPtr<IAccessible> at = focused;
    for (int depth = 0; depth < 16 && at; ++depth) {
        IDispatch* parent = nullptr;
        if (at->get_accParent(&parent) != S_OK || !parent)
            break;
        at = accessibleOf(parent);
        if (!at)
            break;
        const Seen container = read(at.get());
        // The client area's parent is the system's object of the window.
        if (container.role == ROLE_SYSTEM_WINDOW || container.role == 0)
            break;
        say("in " + roleName(container.role) + " | " + utf8(container.name));
    }
    std::vector<std::wstring> defaults;
    findDefaults(client.get(), defaults);
    for (const std::wstring& name : defaults)
        say("default " + utf8(name));
    return 0;
}

void printTree(IAccessible* parent, int depth) {
    for (const ComPtr<IAccessible>& child : childrenOf(parent)) {
        if (!child)
            continue;
        const Seen seen = read(child.get());
        say(std::to_string(depth) + " " + roleName(seen.role) + " | " + stateNames(seen.state) + " | " +
            utf8(seen.name) + (seen.hasValue ? " | " + utf8(seen.value) : ""));
        printTree(child.get(), depth + 1);
    }
}

int reportTree() {
    const HWND window = GetForegroundWindow();
    const ComPtr<IAccessible> client = objectOfWindow(window, OBJID_CLIENT);
    say("window " + utf8(titleOf(window)));
    if (!client)
        return 2;
    printTree(client.get(), 1);
    return 0;
}

int reportCaret() {
    const HWND window = GetForegroundWindow();
    const ComPtr<IAccessible> caret = objectOfWindow(window, OBJID_CARET);
    const ComPtr<IAccessible> client = objectOfWindow(window, OBJID_CLIENT);
    if (!caret || !client) {
        say("caret none");
        return 2;
    }
    const Seen seen = read(caret.get());
    const ComPtr<IAccessible> focused = focusedObject(client.get());
    const RECT& r = seen.location;
    // A caret is a line: as wide as a pixel or two, so only its top-left
    // corner and its height are held against the focused object.
    const RECT start{r.left, r.top, r.left + 1, r.bottom};
    const bool within = focused && inside(start, read(focused.get()).location);
    say("caret " + roleName(seen.role) + " | " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
        std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + " | inside " +
        (within ? "1" : "0"));
    return 0;
}

ComPtr<IAccessible> findShown(IAccessible* parent, const std::string& role, const std::wstring& name) {
    for (const ComPtr<IAccessible>& child : childrenOf(parent)) {
        if (!child)
            continue;
        const Seen seen = read(child.get());
        if (roleName(seen.role) == role && seen.name == name && !(seen.state & STATE_SYSTEM_INVISIBLE))
            return child;
        if (ComPtr<IAccessible> found = findShown(child.get(), role, name))
            return found;
    }
    return {};
}

int press(const std::string& role, const std::wstring& name) {
    const ComPtr<IAccessible> client = objectOfWindow(GetForegroundWindow(), OBJID_CLIENT);
    const ComPtr<IAccessible> object = client ? findShown(client.get(), role, name) : ComPtr<IAccessible>();
    if (!object) {
        say("no " + role + " | " + utf8(name));
        return 2;
    }
    char code[16];
    std::snprintf(code, sizeof(code), "%lx", static_cast<unsigned long>(object->accDoDefaultAction(self())));
    say(std::string("pressed ") + code);
    return 0;
}

// The innermost named container of an object, as a reader announces where
// the focus went.
std::wstring containerName(IAccessible* object) {
    ComPtr<IAccessible> at(object);
    object->AddRef();
    for (int depth = 0; depth < 16; ++depth) {
        IDispatch* parent = nullptr;
        if (at->get_accParent(&parent) != S_OK || !parent)
            return L"";
        at = accessibleOf(parent);
        if (!at)
            return L"";
        const Seen seen = read(at.get());
        if (seen.role == ROLE_SYSTEM_WINDOW || seen.role == 0)
            return L"";
        if (!seen.name.empty())
            return seen.name;
    }
    return L"";
}

struct Heard {
    DWORD event;
    HWND window;
    LONG object;
    LONG child;
};
// Events wait here for the listening loop: reading one calls into the other
// process, and while such a call waits, COM dispatches the next event's
// callback, which would otherwise be read, and printed, first.
std::vector<Heard> pending;

void CALLBACK heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    pending.push_back({event, window, object, child});
}

void sayHeard(const Heard& e) {
    const DWORD event = e.event;
    const HWND window = e.window;
    if (event == EVENT_SYSTEM_DIALOGSTART) {
        say("dialog start " + utf8(titleOf(window)));
        return;
    }
    if (event == EVENT_SYSTEM_DIALOGEND) {
        say("dialog end");
        return;
    }
    IAccessible* raw = nullptr;
    VARIANT id;
    VariantInit(&id);
    if (FAILED(
            AccessibleObjectFromEvent(window, static_cast<DWORD>(e.object), static_cast<DWORD>(e.child), &raw, &id)) ||
        !raw)
        return;
    ComPtr<IAccessible> named(raw);
    // A simple child named by its id: its own object where there is one.
    if (id.vt == VT_I4 && id.lVal != CHILDID_SELF) {
        IDispatch* dispatch = nullptr;
        if (named->get_accChild(id, &dispatch) == S_OK && dispatch) {
            named = accessibleOf(dispatch);
            id = self();
        }
    }
    if (!named)
        return;
    const Seen seen = read(named.get(), id);
    if (event == EVENT_OBJECT_FOCUS) {
        say("focus " + roleName(seen.role) + " | " + utf8(seen.name) + " | in " + utf8(containerName(named.get())));
    } else if (event == EVENT_OBJECT_VALUECHANGE) {
        say("value " + roleName(seen.role) + " | " + utf8(seen.name) + " | " + utf8(seen.value));
    } else if (event == EVENT_SYSTEM_MENUPOPUPSTART) {
        say("menu start " + roleName(seen.role) + " | " + utf8(seen.name));
    } else if (event == EVENT_SYSTEM_MENUPOPUPEND) {
        say("menu end");
    }
}

int listen(const std::wstring& stopFile) {
    const HWINEVENTHOOK focus =
        SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, &heard, 0, 0, WINEVENT_OUTOFCONTEXT);
    const HWINEVENTHOOK value = SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, &heard, 0,
                                                0, WINEVENT_OUTOFCONTEXT);
    const HWINEVENTHOOK system = SetWinEventHook(EVENT_SYSTEM_MENUPOPUPSTART, EVENT_SYSTEM_DIALOGEND, nullptr, &heard,
                                                 0, 0, WINEVENT_OUTOFCONTEXT);
    if (!focus || !value || !system)
        return 2;
    say("listening");
    while (GetFileAttributesW(stopFile.c_str()) == INVALID_FILE_ATTRIBUTES) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // In the order they came, each read before the next is taken.
        for (size_t i = 0; i < pending.size(); ++i)
            sayHeard(Heard(pending[i]));
        pending.clear();
    }
    UnhookWinEvent(focus);
    UnhookWinEvent(value);
    UnhookWinEvent(system);
    return 0;
}

}  // namespace

int main() {
    // Arguments from the wide command line: the narrow one comes in the ANSI
    // code page.
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 2)
        return 1;
    const std::wstring command = arguments[1];
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int code = 1;
    if (command == L"focus") {
        code = reportFocus();
    } else if (command == L"tree") {
        code = reportTree();
    } else if (command == L"caret") {
        code = reportCaret();
    } else if (command == L"press" && count >= 4) {
        code = press(utf8(arguments[2]), arguments[3]);
    } else if (command == L"listen" && count >= 3) {
        code = listen(arguments[2]);
    }
    CoUninitialize();
    LocalFree(arguments);
    return code;
}
