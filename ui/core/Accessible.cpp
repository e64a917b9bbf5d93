#include "ui/core/Accessible.h"

#include "base/Text.h"
#include "ui/core/EventCodes.h"
#include "ui/core/HostRecord.h"

#include <vector>

namespace ex {
namespace {

// What one call is about: the window's client area (element null) or one
// element, already found live in `host`.
struct Node {
    Ex_HostRecord* host = nullptr;
    ElementHandle element = nullptr;
};

// oleacc.dll is loaded when a screen reader first asks, never at start-up, and
// only from the system folder: a DLL of that name beside the program (a
// downloads folder) is never taken. Kept for the process: the objects it
// marshalled may outlive any one call.
HMODULE oleaccModule() {
    static const HMODULE module = [] {
        wchar_t folder[MAX_PATH] = {};
        const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return HMODULE{};
        return LoadLibraryW((std::wstring(folder, length) + L"\\oleacc.dll").c_str());
    }();
    return module;
}

// A function of oleacc.dll, looked up at every use; nullptr without the DLL.
template <typename Function>
Function oleaccFunction(const char* name) {
    const HMODULE module = oleaccModule();
    FARPROC address = module ? GetProcAddress(module, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

using LresultFromObjectFunction = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using CreateStdAccessibleObjectFunction = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);

BSTR bstrOf(const std::wstring& text) {
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// An answer string: S_FALSE and no string when there is nothing to say.
HRESULT answerText(const std::wstring& text, BSTR* out) {
    *out = text.empty() ? nullptr : bstrOf(text);
    if (!text.empty() && !*out)
        return E_OUTOFMEMORY;
    return text.empty() ? S_FALSE : S_OK;
}

void setLong(VARIANT* out, LONG value) {
    VariantInit(out);
    out->vt = VT_I4;
    out->lVal = value;
}

std::vector<ElementHandle> childrenOf(const Node& node) {
    std::vector<ElementHandle> children;
    const ElementHandle first = node.element ? node.element->fields.firstChild : node.host->firstElement;
    for (ElementHandle e = first; e; e = e->fields.nextSibling)
        children.push_back(e);
    return children;
}

ElementHandle findBySerial(ElementHandle first, int serial) {
    for (ElementHandle e = first; e; e = e->fields.nextSibling) {
        if (e->fields.serial == serial)
            return e;
        if (ElementHandle found = findBySerial(e->fields.firstChild, serial))
            return found;
    }
    return nullptr;
}

long clientRole(const Node& node) {
    if (node.host->accessibleRole != 0)
        return node.host->accessibleRole;
    switch (static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(node.host->window, kFlagsProperty)))) {
        case windowKind::kMessageBox:
            return ROLE_SYSTEM_DIALOG;
        case windowKind::kPopupMenu:
            return ROLE_SYSTEM_MENUPOPUP;
        default:
            return ROLE_SYSTEM_CLIENT;
    }
}

std::wstring windowTitle(HWND window) {
    std::wstring title(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    title.resize(static_cast<size_t>(GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
    return title;
}

std::wstring nameOf(const Node& node) {
    if (!node.element)
        return windowTitle(node.host->window);
    const std::wstring& given = node.element->givenAccessibleName();
    return given.empty() ? node.element->accessibleName() : given;
}

long stateOf(const Node& node) {
    const HWND window = node.host->window;
    if (!node.element) {
        long state = STATE_SYSTEM_FOCUSABLE;
        if (!IsWindowVisible(window))
            state |= STATE_SYSTEM_INVISIBLE;
        if (GetFocus() == window && !node.host->focusElement)
            state |= STATE_SYSTEM_FOCUSED;
        return state;
    }
    long state = node.element->accessibleStates();
    for (ElementHandle e = node.element; e; e = e->fields.parent) {
        if (e->fields.visible != 1)
            state |= STATE_SYSTEM_INVISIBLE;
        if (e->fields.disabled != 0)
            state |= STATE_SYSTEM_UNAVAILABLE;
    }
    if (node.host->acceptsFocus(node.element))
        state |= STATE_SYSTEM_FOCUSABLE;
    if (node.host->focusElement == node.element)
        state |= STATE_SYSTEM_FOCUSED;
    return state;
}

RECT screenRectOf(const Node& node) {
    RECT r{};
    if (node.element) {
        const ElementRect& e = node.element->fields.rect;
        r = {static_cast<LONG>(e.x), static_cast<LONG>(e.y), static_cast<LONG>(e.x + e.width),
             static_cast<LONG>(e.y + e.height)};
    } else {
        GetClientRect(node.host->window, &r);
    }
    MapWindowPoints(node.host->window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool contains(const ElementRect& r, LONG x, LONG y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// The deepest shown element of the list under (x, y), top-most first.
ElementHandle shownElementAt(ElementHandle last, LONG x, LONG y) {
    for (ElementHandle e = last; e; e = e->fields.prevSibling) {
        if (e->fields.visible != 1 || !contains(e->fields.rect, x, y))
            continue;
        ElementHandle child = shownElementAt(e->fields.lastChild, x, y);
        return child ? child : e;
    }
    return nullptr;
}

class AccessibleObject final : public IAccessible {
public:
    AccessibleObject(HWND window, ElementHandle element)
        : window_(window), element_(element), serial_(element ? element->fields.serial : 0) {}
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: no type information; clients call the vtable.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return noText(help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (topic)
            *topic = 0;
        return noText(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection)
            return E_POINTER;
        VariantInit(selection);
        Node node;
        const HRESULT found = self(node);
        return FAILED(found) ? found : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    ~AccessibleObject() = default;

    // This object's node, when its window and element still live.
    HRESULT self(Node& node) const;
    // The node `child` names relative to this object (see the header).
    HRESULT resolve(const VARIANT& child, Node& node) const;
    // A new object for `element` (the client area for null) as IDispatch.
    IDispatch* objectFor(ElementHandle element) const {
        return static_cast<IAccessible*>(new AccessibleObject(window_, element));
    }
    void setObject(VARIANT* out, ElementHandle element) const {
        VariantInit(out);
        out->vt = VT_DISPATCH;
        out->pdispVal = objectFor(element);
    }
    HRESULT noText(BSTR* out) const {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        Node node;
        const HRESULT found = self(node);
        return FAILED(found) ? found : S_FALSE;
    }

    LONG references_ = 1;
    HWND window_;
    ElementHandle element_;
    int serial_;
};

HRESULT AccessibleObject::self(Node& node) const {
    Ex_HostRecord* host = hostOf(window_);
    if (!host || host->window != window_)
        return CO_E_OBJNOTCONNECTED;
    if (GetWindowThreadProcessId(window_, nullptr) != GetCurrentThreadId())
        return RPC_E_WRONG_THREAD;
    // The serial tells a destroyed element from a new one created in the
    // same object since.
    if (element_ && (!host->isLive(element_) || element_->fields.serial != serial_))
        return CO_E_OBJNOTCONNECTED;
    node = {host, element_};
    return S_OK;
}

HRESULT AccessibleObject::resolve(const VARIANT& child, Node& node) const {
    const HRESULT found = self(node);
    if (FAILED(found))
        return found;
    if (child.vt != VT_I4)
        return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF)
        return S_OK;
    if (child.lVal < 0 && !node.element) {
        node.element = findBySerial(node.host->firstElement, -child.lVal);
        return node.element ? S_OK : E_INVALIDARG;
    }
    const std::vector<ElementHandle> children = childrenOf(node);
    if (child.lVal < 1 || static_cast<size_t>(child.lVal) > children.size())
        return E_INVALIDARG;
    node.element = children[static_cast<size_t>(child.lVal) - 1];
    return S_OK;
}

HRESULT AccessibleObject::get_accParent(IDispatch** parent) {
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    Node node;
    if (const HRESULT found = self(node); FAILED(found))
        return found;
    if (node.element) {
        *parent = objectFor(node.element->fields.parent);
        return S_OK;
    }
    // The client area's parent is the window itself, as the system sees it.
    const auto create = oleaccFunction<CreateStdAccessibleObjectFunction>("CreateStdAccessibleObject");
    if (!create)
        return S_FALSE;
    const HRESULT made = create(window_, OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(parent));
    return SUCCEEDED(made) && *parent ? S_OK : S_FALSE;
}

HRESULT AccessibleObject::get_accChildCount(long* count) {
    if (!count)
        return E_POINTER;
    *count = 0;
    Node node;
    if (const HRESULT found = self(node); FAILED(found))
        return found;
    *count = static_cast<long>(childrenOf(node).size());
    return S_OK;
}

HRESULT AccessibleObject::get_accChild(VARIANT child, IDispatch** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    Node node;
    if (const HRESULT found = resolve(child, node); FAILED(found))
        return found;
    if (child.lVal == CHILDID_SELF)
        return E_INVALIDARG;
    *object = objectFor(node.element);
    return S_OK;
}

HRESULT AccessibleObject::get_accName(VARIANT child, BSTR* name) {
    if (!name)
        return E_POINTER;
    *name = nullptr;
    Node node;
    if (const HRESULT found = resolve(child, node); FAILED(found))
        return found;
    return answerText(nameOf(node), name);
}

HRESULT AccessibleObject::get_accValue(VARIANT child, BSTR* value) {
    if (!value)
        return E_POINTER;
    *value = nullptr;
    Node node;
    if (const HRESULT found = resolve(child, node); FAILED(found))
        return found;
    if (!node.element)
        return S_FALSE;
    // A password box never tells its text, not even its length.
    if (node.element->accessibleStates() & STATE_SYSTEM_PROTECTED)
        return E_ACCESSDENIED;
    const std::optional<std::wstring> text = node.element->accessibleValue();
    if (!text)
        return S_FALSE;
    *value = bstrOf(*text);
    return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT AccessibleObject::get_accDescription(VARIANT child, BSTR* description) {
    if (!description)
        return E_POINTER;
    *description = nullptr;
    Node node;
    if (const HRESULT found = resolve(child, node); FAILED(found))
        return found;
    if (!node.element)
        return S_FALSE;
    // The tool-tip, unless it already serves as the name.
    const std::wstring tip = toWide(node.element->fields.text);
    return answerText(tip == nameOf(node) ? std::wstring() : tip, description);
}

HRESULT AccessibleObject::get_accRole(VARIANT child, VARIANT* role) {
    if (!role)
        return E_POINTER;
    VariantInit(role);
    Node node;
    if (const HRESULT found = resolve(child, node); FAILED(found))
        return found;
    setLong(role, node.element ? node.element->accessibleRole() : clientRole(node));
    return S_OK;
}

HRESULT AccessibleObject::get_accState(VARIANT child, VARIANT* state) {
    if (!state)
        return E_POINTER;
    VariantInit(state);
    Node node;
    if (const HRESULT found = resolve(child, node); FAILED(found))
        return found;
    setLong(state, stateOf(node));
    return S_OK;
}

HRESULT AccessibleObject::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (!shortcut)
        return E_POINTER;
    *shortcut = nullptr;
    Node node;
    if (const HRESULT found = resolve(child, node); FAILED(found))
        return found;
    return answerText(node.element ? node.element->accessibleShortcut() : std::wstring(), shortcut);
}

HRESULT AccessibleObject::get_accFocus(VARIANT* focus) {
    if (!focus)
        return E_POINTER;
    VariantInit(focus);
    Node node;
    if (const HRESULT found = self(node); FAILED(found))
        return found;
    const ElementHandle focused = node.host->focusElement;
    if (!focused || !node.host->isLive(focused)) {
        if (node.element || GetFocus() != window_)
            return S_FALSE;
        setLong(focus, CHILDID_SELF);
        return S_OK;
    }
    if (focused == node.element) {
        setLong(focus, CHILDID_SELF);
        return S_OK;
    }
    // Only this object's own descendants are its answer.
    bool inside = !node.element;
    for (ElementHandle e = focused->fields.parent; e && !inside; e = e->fields.parent)
        inside = e == node.element;
    if (!inside)
        return S_FALSE;
    setObject(focus, focused);
    return S_OK;
}

HRESULT AccessibleObject::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (!action)
        return E_POINTER;
    *action = nullptr;
    Node node;
    if (const HRESULT found = resolve(child, node); FAILED(found))
        return found;
    return answerText(node.element ? node.element->accessibleDefaultAction() : std::wstring(), action);
}

HRESULT AccessibleObject::accSelect(long flags, VARIANT child) {
    Node node;
    if (const HRESULT found = resolve(child, node); FAILED(found))
        return found;
    if (flags != SELFLAG_TAKEFOCUS)
        return E_NOTIMPL;
    if (GetFocus() != window_)
        SetFocus(window_);
    if (!node.element)
        return GetFocus() == window_ ? S_OK : E_FAIL;
    if (!node.host->acceptsFocus(node.element))
        return E_FAIL;
    SendMessageW(window_, msg::kFocusElement, 0, reinterpret_cast<LPARAM>(node.element));
    // The focus change runs the classes' handlers, which may take the window.
    Ex_HostRecord* host = hostOf(window_);
    return host && host->focusElement == node.element ? S_OK : E_FAIL;
}

HRESULT AccessibleObject::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    Node node;
    if (const HRESULT found = resolve(child, node); FAILED(found))
        return found;
    const RECT r = screenRectOf(node);
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
}

HRESULT AccessibleObject::accNavigate(long direction, VARIANT start, VARIANT* end) {
    if (!end)
        return E_POINTER;
    VariantInit(end);
    Node node;
    if (const HRESULT found = resolve(start, node); FAILED(found))
        return found;
    ElementHandle target = nullptr;
    switch (direction) {
        case NAVDIR_FIRSTCHILD:
        case NAVDIR_LASTCHILD: {
            if (start.lVal != CHILDID_SELF)
                return E_INVALIDARG;
            const std::vector<ElementHandle> children = childrenOf(node);
            if (!children.empty())
                target = direction == NAVDIR_FIRSTCHILD ? children.front() : children.back();
            break;
        }
        case NAVDIR_NEXT:
        case NAVDIR_PREVIOUS:
            if (node.element)
                target = direction == NAVDIR_NEXT ? node.element->fields.nextSibling : node.element->fields.prevSibling;
            break;
        default:
            return E_NOTIMPL;
    }
    if (!target)
        return S_FALSE;
    setObject(end, target);
    return S_OK;
}

HRESULT AccessibleObject::accHitTest(long x, long y, VARIANT* child) {
    if (!child)
        return E_POINTER;
    VariantInit(child);
    Node node;
    if (const HRESULT found = self(node); FAILED(found))
        return found;
    const RECT area = screenRectOf(node);
    if (x < area.left || y < area.top || x >= area.right || y >= area.bottom)
        return S_FALSE;
    POINT point{x, y};
    ScreenToClient(window_, &point);
    const ElementHandle last = node.element ? node.element->fields.lastChild : node.host->lastElement;
    if (ElementHandle hit = shownElementAt(last, point.x, point.y)) {
        setObject(child, hit);
    } else {
        setLong(child, CHILDID_SELF);
    }
    return S_OK;
}

HRESULT AccessibleObject::accDoDefaultAction(VARIANT child) {
    Node node;
    if (const HRESULT found = resolve(child, node); FAILED(found))
        return found;
    if (!node.element || node.element->accessibleDefaultAction().empty())
        return DISP_E_MEMBERNOTFOUND;
    // What the mouse cannot reach, the default action does not do either.
    if (stateOf(node) & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE))
        return E_FAIL;
    return node.element->doAccessibleDefaultAction() ? S_OK : E_FAIL;
}

HRESULT AccessibleObject::put_accValue(VARIANT child, BSTR value) {
    Node node;
    if (const HRESULT found = resolve(child, node); FAILED(found))
        return found;
    if (!node.element)
        return DISP_E_MEMBERNOTFOUND;
    if (stateOf(node) & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE))
        return E_FAIL;
    const std::wstring_view text = value ? std::wstring_view(value, SysStringLen(value)) : std::wstring_view();
    return node.element->setAccessibleValue(text) ? S_OK : E_FAIL;
}

}  // namespace

ComPtr<IAccessible> windowAccessible(HWND window) {
    const Ex_HostRecord* host = hostOf(window);
    if (!host || host->window != window)
        return {};
    return ComPtr<IAccessible>(new AccessibleObject(window, nullptr));
}

ComPtr<IAccessible> elementAccessible(ElementHandle element) {
    if (!element || !isLiveElement(element->fields.window, element))
        return {};
    return ComPtr<IAccessible>(new AccessibleObject(element->fields.window, element));
}

std::optional<LRESULT> answerGetObject(HWND window, WPARAM wParam, LPARAM lParam) {
    if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT)
        return std::nullopt;
    const ComPtr<IAccessible> object = windowAccessible(window);
    const auto lresultFromObject = oleaccFunction<LresultFromObjectFunction>("LresultFromObject");
    if (!object || !lresultFromObject)
        return std::nullopt;
    const LRESULT answer = lresultFromObject(IID_IAccessible, wParam, object.get());
    // A failure leaves the window to the system's own client object.
    if (answer < 0)
        return std::nullopt;
    return answer;
}

LONG eventChildId(ElementHandle element) {
    return element ? -static_cast<LONG>(element->fields.serial) : CHILDID_SELF;
}

void announce(DWORD event, ElementHandle element) {
    if (!element || element->fields.serial == 0 || !element->fields.window)
        return;
    NotifyWinEvent(event, element->fields.window, OBJID_CLIENT, eventChildId(element));
}

void announceWindow(DWORD event, HWND window) {
    if (window)
        NotifyWinEvent(event, window, OBJID_WINDOW, CHILDID_SELF);
}

std::wstring withoutAccessMarks(std::wstring_view caption) {
    std::wstring spoken;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == L'&' && i + 1 < caption.size())
            ++i;  // "&x" reads as "x", "&&" as "&"
        else if (caption[i] == L'&')
            continue;
        spoken.push_back(caption[i]);
    }
    return spoken;
}

std::wstring accessKeyShortcut(wchar_t key) {
    if (key == 0)
        return {};
    const auto upper = static_cast<wchar_t>(
        reinterpret_cast<UINT_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(key)))));
    return std::wstring(L"Alt+") + upper;
}

}  // namespace ex
