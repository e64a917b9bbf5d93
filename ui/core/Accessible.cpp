#include "ui/core/Accessible.h"

#include "ui/core/Dispatch.h"
#include "ui/core/EventCodes.h"
#include "ui/core/HostRecord.h"
#include "ui/core/ReadingOrder.h"

#include <climits>
#include <unordered_map>
#include <utility>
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

// An answer string: S_FALSE and no string when there is nothing to say.
HRESULT answerText(const std::wstring& text, BSTR* out) {
    if (text.empty())
        return S_FALSE;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

void setLong(VARIANT* out, LONG value) {
    out->vt = VT_I4;
    out->lVal = value;
}

// What every method clears before it does anything else.
void clear(BSTR* out) {
    *out = nullptr;
}
void clear(VARIANT* out) {
    VariantInit(out);
}
void clear(long* out) {
    *out = 0;
}
void clear(IDispatch** out) {
    *out = nullptr;
}
void clear(IEnumVARIANT** out) {
    *out = nullptr;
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

long clientRole(const Ex_HostRecord& host) {
    if (host.accessibleRole != 0)
        return host.accessibleRole;
    switch (static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(host.window, kFlagsProperty)))) {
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

bool hasKeyboardFocus(const Ex_HostRecord& host) {
    return host.window && GetFocus() == host.window;
}

// The element's own description with what the server adds to every element.
AccessibleDescription describe(const Node& node) {
    AccessibleDescription d;
    const Ex_HostRecord& host = *node.host;
    if (!node.element) {
        d.role = clientRole(host);
        d.name = host.accessibleName.empty() ? windowTitle(host.window) : host.accessibleName;
        d.states = STATE_SYSTEM_FOCUSABLE;
        if (!IsWindowVisible(host.window))
            d.states |= STATE_SYSTEM_INVISIBLE;
        if (hasKeyboardFocus(host) && !host.focusElement)
            d.states |= STATE_SYSTEM_FOCUSED;
        return d;
    }
    ElementHandle element = node.element;
    element->describeAccessible(d);
    if (element->givenAccessibleRole() != 0)
        d.role = element->givenAccessibleRole();
    if (!element->givenAccessibleName().empty())
        d.name = element->givenAccessibleName();
    // The tool-tip, unless it already serves as the name.
    if (d.description == d.name)
        d.description.clear();
    for (ElementHandle e = element; e; e = e->fields.parent) {
        if (e->fields.visible != 1)
            d.states |= STATE_SYSTEM_INVISIBLE;
        if (e->fields.disabled != 0)
            d.states |= STATE_SYSTEM_UNAVAILABLE;
    }
    if (host.acceptsFocus(element))
        d.states |= STATE_SYSTEM_FOCUSABLE;
    // The engine's focus is the keyboard's only while the window has it.
    if (host.focusElement == element && hasKeyboardFocus(host))
        d.states |= STATE_SYSTEM_FOCUSED;
    if (host.defaultButton() == element)
        d.states |= STATE_SYSTEM_DEFAULT;
    return d;
}

RECT screenRectOf(const Node& node) {
    RECT r{};
    if (node.element) {
        // Where the element is on the screen: its layout rectangle in the
        // window's pixels.
        const ElementRect& e = node.element->fields.rect;
        const DisplayScale& scale = node.host->scale;
        r = scale.isIdentity() ? RECT{static_cast<LONG>(e.x), static_cast<LONG>(e.y), static_cast<LONG>(e.x + e.width),
                                      static_cast<LONG>(e.y + e.height)}
                               : scale.pixelRect(e);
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

// What every object of this server shares: one reference count, the object
// deleted with its last reference (each object's destructor is private, so
// nothing else deletes it).
template <typename... Interfaces>
class ComObject : public Interfaces... {
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

private:
    LONG references_ = 1;
};

// An IAccessible (with `Others` beside it) whose IDispatch has no type
// information: clients call the vtable.
template <typename... Others>
class AccessibleComObject : public ComObject<IAccessible, Others...> {
public:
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
};

// A copy of a list of children and a place in it: what Clone hands out. It
// holds the objects, never the elements.
class ChildEnumerator final : public ComObject<IEnumVARIANT> {
public:
    ChildEnumerator(std::vector<ComPtr<IDispatch>> children, size_t position)
        : children_(std::move(children)), position_(position) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IEnumVARIANT) {
            *out = static_cast<IEnumVARIANT*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override {
        if (!items || (!fetched && count != 1))
            return items ? E_INVALIDARG : E_POINTER;
        ULONG taken = 0;
        for (; taken < count && position_ < children_.size(); ++taken, ++position_) {
            VariantInit(&items[taken]);
            items[taken].vt = VT_DISPATCH;
            items[taken].pdispVal = children_[position_].get();
            items[taken].pdispVal->AddRef();
        }
        if (fetched)
            *fetched = taken;
        return taken == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        const size_t left = children_.size() - position_;
        position_ += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        position_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
        if (!out)
            return E_POINTER;
        *out = new ChildEnumerator(children_, position_);
        return S_OK;
    }

private:
    ~ChildEnumerator() override = default;

    std::vector<ComPtr<IDispatch>> children_;
    size_t position_;
};

}  // namespace

// One element's object (or the client area's, for a null element), the one
// its host hands out while the element lives.
class AccessibleObject final : public AccessibleComObject<IEnumVARIANT> {
public:
    AccessibleObject(Ex_HostRecord& host, ElementHandle element)
        : thread_(GetCurrentThreadId()), host_(&host), element_(element) {}

    // Called by the host's registry when the element or the window goes:
    // from then on every call answers CO_E_OBJNOTCONNECTED.
    void disconnect() {
        host_ = nullptr;
        element_ = nullptr;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
            *out = static_cast<IAccessible*>(this);
        } else if (riid == IID_IEnumVARIANT) {
            *out = static_cast<IEnumVARIANT*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return describedText(child, name, &AccessibleDescription::name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return describedText(child, description, &AccessibleDescription::description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        Node node;
        const HRESULT entered = enter(node, &child, help);
        return FAILED(entered) ? entered : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        Node node;
        const HRESULT entered = enter(node, &child, file, topic);
        return FAILED(entered) ? entered : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return describedText(child, shortcut, &AccessibleDescription::shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        Node node;
        const HRESULT entered = enter(node, nullptr, selection);
        return FAILED(entered) ? entered : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return describedText(child, action, &AccessibleDescription::defaultAction);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

    // IEnumVARIANT: this object's children, in the order get_accChild numbers
    // them.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override;

private:
    ~AccessibleObject() override = default;

    // The prologue of every method: each answer pointer checked and its
    // answer cleared, then the thread (before anything of the host is read),
    // the connection and, when given, the child.
    template <typename... Answer>
    HRESULT enter(Node& node, const VARIANT* child, Answer*... answers) const {
        if (((answers == nullptr) || ...))
            return E_POINTER;
        (clear(answers), ...);
        if (GetCurrentThreadId() != thread_)
            return RPC_E_WRONG_THREAD;
        if (!host_)
            return CO_E_OBJNOTCONNECTED;
        node = {host_, element_};
        return child ? resolve(*child, node) : S_OK;
    }
    // The node `child` names relative to this object (see the header).
    HRESULT resolve(const VARIANT& child, Node& node) const;
    HRESULT describedText(const VARIANT& child, BSTR* out, std::wstring AccessibleDescription::*field) const {
        Node node;
        if (const HRESULT entered = enter(node, &child, out); FAILED(entered))
            return entered;
        return answerText(describe(node).*field, out);
    }
    // The object of `element` (the client area for null), with a reference
    // for the caller.
    IDispatch* objectFor(ElementHandle element) const;
    void setObject(VARIANT* out, ElementHandle element) const {
        out->vt = VT_DISPATCH;
        out->pdispVal = objectFor(element);
    }
    std::vector<ElementHandle> children(const Node& node) const {
        return childrenInReadingOrder(*node.host, node.element);
    }

    const DWORD thread_;
    Ex_HostRecord* host_;
    ElementHandle element_;
    size_t cursor_ = 0;  // IEnumVARIANT's place among the children
};

// The host's objects: one per element asked for, held here until the element
// goes, and the client area's until the window goes.
class AccessibleObjects {
public:
    explicit AccessibleObjects(Ex_HostRecord& host) : host_(host) {}
    AccessibleObjects(const AccessibleObjects&) = delete;
    AccessibleObjects& operator=(const AccessibleObjects&) = delete;
    ~AccessibleObjects() {
        for (auto& [element, object] : objects_) {
            object->disconnect();
            object->Release();
        }
    }

    // Without a new reference: the registry keeps its own.
    AccessibleObject* objectFor(ElementHandle element) {
        auto [at, made] = objects_.try_emplace(element, nullptr);
        if (made)
            at->second = new AccessibleObject(host_, element);
        return at->second;
    }
    void forget(ElementHandle element) {
        const auto at = objects_.find(element);
        if (at == objects_.end())
            return;
        at->second->disconnect();
        at->second->Release();
        objects_.erase(at);
    }

private:
    Ex_HostRecord& host_;
    std::unordered_map<ElementHandle, AccessibleObject*> objects_;
};

void AccessibleObjectsDeleter::operator()(AccessibleObjects* objects) const {
    delete objects;
}

AccessibleObjects* newAccessibleObjects(Ex_HostRecord& host) {
    return new AccessibleObjects(host);
}

void forgetAccessibleObject(AccessibleObjects& objects, ElementHandle element) {
    objects.forget(element);
}

IDispatch* AccessibleObject::objectFor(ElementHandle element) const {
    AccessibleObject* object = host_->accessibleObjects().objectFor(element);
    object->AddRef();
    return static_cast<IAccessible*>(object);
}

HRESULT AccessibleObject::resolve(const VARIANT& child, Node& node) const {
    if (child.vt != VT_I4)
        return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF)
        return S_OK;
    if (child.lVal < 0) {
        // An event's id: the negative of a serial, which only the client
        // area resolves. LONG_MIN has no positive counterpart to negate into.
        if (node.element || child.lVal == LONG_MIN)
            return E_INVALIDARG;
        node.element = findBySerial(node.host->firstElement, static_cast<int>(-child.lVal));
        return node.element ? S_OK : E_INVALIDARG;
    }
    const std::vector<ElementHandle> list = children(node);
    if (static_cast<size_t>(child.lVal) > list.size())
        return E_INVALIDARG;
    node.element = list[static_cast<size_t>(child.lVal) - 1];
    return S_OK;
}

HRESULT AccessibleObject::get_accParent(IDispatch** parent) {
    Node node;
    if (const HRESULT entered = enter(node, nullptr, parent); FAILED(entered))
        return entered;
    if (node.element) {
        *parent = objectFor(node.element->fields.parent);
        return S_OK;
    }
    // The client area's parent is the window itself, as the system sees it.
    const auto create = oleaccFunction<CreateStdAccessibleObjectFunction>("CreateStdAccessibleObject");
    if (!create)
        return S_FALSE;
    const HRESULT made = create(node.host->window, OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(parent));
    return SUCCEEDED(made) && *parent ? S_OK : S_FALSE;
}

HRESULT AccessibleObject::get_accChildCount(long* count) {
    Node node;
    if (const HRESULT entered = enter(node, nullptr, count); FAILED(entered))
        return entered;
    *count = static_cast<long>(children(node).size());
    return S_OK;
}

HRESULT AccessibleObject::get_accChild(VARIANT child, IDispatch** object) {
    Node node;
    if (const HRESULT entered = enter(node, &child, object); FAILED(entered))
        return entered;
    if (child.lVal == CHILDID_SELF)
        return E_INVALIDARG;
    *object = objectFor(node.element);
    return S_OK;
}

HRESULT AccessibleObject::get_accValue(VARIANT child, BSTR* value) {
    Node node;
    if (const HRESULT entered = enter(node, &child, value); FAILED(entered))
        return entered;
    if (!node.element)
        return S_FALSE;
    const AccessibleDescription d = describe(node);
    // A password box never tells its text, not even its length.
    if (d.states & STATE_SYSTEM_PROTECTED)
        return E_ACCESSDENIED;
    if (!d.value)
        return S_FALSE;
    *value = SysAllocStringLen(d.value->data(), static_cast<UINT>(d.value->size()));
    return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT AccessibleObject::get_accRole(VARIANT child, VARIANT* role) {
    Node node;
    if (const HRESULT entered = enter(node, &child, role); FAILED(entered))
        return entered;
    setLong(role, describe(node).role);
    return S_OK;
}

HRESULT AccessibleObject::get_accState(VARIANT child, VARIANT* state) {
    Node node;
    if (const HRESULT entered = enter(node, &child, state); FAILED(entered))
        return entered;
    setLong(state, describe(node).states);
    return S_OK;
}

HRESULT AccessibleObject::get_accFocus(VARIANT* focus) {
    Node node;
    if (const HRESULT entered = enter(node, nullptr, focus); FAILED(entered))
        return entered;
    // Another window has the keyboard: nothing here is focused for a reader.
    if (!hasKeyboardFocus(*node.host))
        return S_FALSE;
    const ElementHandle focused = node.host->focusElement;
    if (!focused || !node.host->isLive(focused)) {
        if (node.element)
            return S_FALSE;
        setLong(focus, CHILDID_SELF);
        return S_OK;
    }
    if (focused == node.element) {
        setLong(focus, CHILDID_SELF);
        return S_OK;
    }
    // Only this object's own descendants are its answer.
    if (node.element && !isWithin(focused, node.element))
        return S_FALSE;
    setObject(focus, focused);
    return S_OK;
}

HRESULT AccessibleObject::accSelect(long flags, VARIANT child) {
    Node node;
    if (const HRESULT entered = enter(node, &child); FAILED(entered))
        return entered;
    if (flags != SELFLAG_TAKEFOCUS)
        return E_NOTIMPL;
    const HWND window = node.host->window;
    if (GetFocus() != window)
        SetFocus(window);
    if (!node.element)
        return GetFocus() == window ? S_OK : E_FAIL;
    if (!node.host->acceptsFocus(node.element))
        return E_FAIL;
    SendMessageW(window, msg::kFocusElement, 0, reinterpret_cast<LPARAM>(node.element));
    // The focus change runs the classes' handlers, which may take the window.
    Ex_HostRecord* host = hostOf(window);
    return host && host->focusElement == node.element ? S_OK : E_FAIL;
}

HRESULT AccessibleObject::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    Node node;
    if (const HRESULT entered = enter(node, &child, left, top, width, height); FAILED(entered))
        return entered;
    const RECT r = screenRectOf(node);
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
}

HRESULT AccessibleObject::accNavigate(long direction, VARIANT start, VARIANT* end) {
    Node node;
    if (const HRESULT entered = enter(node, &start, end); FAILED(entered))
        return entered;
    ElementHandle target = nullptr;
    switch (direction) {
        case NAVDIR_FIRSTCHILD:
        case NAVDIR_LASTCHILD: {
            if (start.lVal != CHILDID_SELF)
                return E_INVALIDARG;
            const std::vector<ElementHandle> list = children(node);
            if (!list.empty())
                target = direction == NAVDIR_FIRSTCHILD ? list.front() : list.back();
            break;
        }
        case NAVDIR_NEXT:
        case NAVDIR_PREVIOUS: {
            if (!node.element)
                break;
            // The neighbours in the order the parent lists its children.
            const std::vector<ElementHandle> siblings = childrenInReadingOrder(*node.host, node.element->fields.parent);
            const auto at = std::find(siblings.begin(), siblings.end(), node.element);
            if (direction == NAVDIR_NEXT && at + 1 < siblings.end())
                target = *(at + 1);
            if (direction == NAVDIR_PREVIOUS && at != siblings.begin() && at != siblings.end())
                target = *(at - 1);
            break;
        }
        default:
            return E_NOTIMPL;
    }
    if (!target)
        return S_FALSE;
    setObject(end, target);
    return S_OK;
}

HRESULT AccessibleObject::accHitTest(long x, long y, VARIANT* child) {
    Node node;
    if (const HRESULT entered = enter(node, nullptr, child); FAILED(entered))
        return entered;
    const RECT area = screenRectOf(node);
    if (x < area.left || y < area.top || x >= area.right || y >= area.bottom)
        return S_FALSE;
    POINT point{x, y};
    ScreenToClient(node.host->window, &point);
    const ElementHandle last = node.element ? node.element->fields.lastChild : node.host->lastElement;
    const DisplayScale& scale = node.host->scale;
    if (ElementHandle hit = shownElementAt(last, scale.toLayout(point.x), scale.toLayout(point.y))) {
        setObject(child, hit);
    } else {
        setLong(child, CHILDID_SELF);
    }
    return S_OK;
}

HRESULT AccessibleObject::accDoDefaultAction(VARIANT child) {
    Node node;
    if (const HRESULT entered = enter(node, &child); FAILED(entered))
        return entered;
    if (!node.element)
        return DISP_E_MEMBERNOTFOUND;
    const AccessibleDescription d = describe(node);
    if (d.defaultAction.empty())
        return DISP_E_MEMBERNOTFOUND;
    // What the mouse cannot reach, the default action does not do either.
    if (d.states & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE))
        return E_FAIL;
    return node.element->performAccessibleAction({AccessibleActionKind::DefaultAction}) ? S_OK : E_FAIL;
}

HRESULT AccessibleObject::put_accValue(VARIANT child, BSTR value) {
    Node node;
    if (const HRESULT entered = enter(node, &child); FAILED(entered))
        return entered;
    if (!node.element)
        return DISP_E_MEMBERNOTFOUND;
    if (describe(node).states & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE))
        return E_FAIL;
    const std::wstring_view text = value ? std::wstring_view(value, SysStringLen(value)) : std::wstring_view();
    return node.element->performAccessibleAction({AccessibleActionKind::SetValue, text}) ? S_OK : E_FAIL;
}

HRESULT AccessibleObject::Next(ULONG count, VARIANT* items, ULONG* fetched) {
    if (!items)
        return E_POINTER;
    if (!fetched && count != 1)
        return E_INVALIDARG;
    for (ULONG i = 0; i < count; ++i)
        VariantInit(&items[i]);
    if (fetched)
        *fetched = 0;
    Node node;
    if (const HRESULT entered = enter(node, nullptr); FAILED(entered))
        return entered;
    const std::vector<ElementHandle> list = children(node);
    ULONG taken = 0;
    for (; taken < count && cursor_ < list.size(); ++taken, ++cursor_)
        setObject(&items[taken], list[cursor_]);
    if (fetched)
        *fetched = taken;
    return taken == count ? S_OK : S_FALSE;
}

HRESULT AccessibleObject::Skip(ULONG count) {
    Node node;
    if (const HRESULT entered = enter(node, nullptr); FAILED(entered))
        return entered;
    const size_t size = children(node).size();
    const size_t left = size > cursor_ ? size - cursor_ : 0;
    cursor_ += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
}

HRESULT AccessibleObject::Reset() {
    Node node;
    if (const HRESULT entered = enter(node, nullptr); FAILED(entered))
        return entered;
    cursor_ = 0;
    return S_OK;
}

HRESULT AccessibleObject::Clone(IEnumVARIANT** out) {
    Node node;
    if (const HRESULT entered = enter(node, nullptr, out); FAILED(entered))
        return entered;
    std::vector<ComPtr<IDispatch>> list;
    for (ElementHandle child : children(node))
        list.emplace_back(objectFor(child));
    *out = new ChildEnumerator(std::move(list), cursor_);
    return S_OK;
}

namespace {

// The window's caret, as a reader asks for it (OBJID_CARET): where the
// system caret of the window's thread is while this window holds it, and
// invisible otherwise. Made for each request; it holds only the window.
class CaretObject final : public AccessibleComObject<> {
public:
    explicit CaretObject(HWND window) : thread_(GetCurrentThreadId()), window_(window) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != IID_IAccessible) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (const HRESULT entered = enter(nullptr, parent); FAILED(entered))
            return entered;
        const ComPtr<IAccessible> client = windowAccessible(window_);
        if (!client)
            return S_FALSE;
        client->AddRef();
        *parent = client.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return enter(nullptr, count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
        const HRESULT entered = enter(nullptr, child);
        return FAILED(entered) ? entered : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override { return nothing(child, out); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override { return nothing(child, out); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override { return nothing(child, out); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (const HRESULT entered = enter(&child, role); FAILED(entered))
            return entered;
        setLong(role, ROLE_SYSTEM_CARET);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (const HRESULT entered = enter(&child, state); FAILED(entered))
            return entered;
        RECT caret{};
        setLong(state, where(caret) ? 0 : STATE_SYSTEM_INVISIBLE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override { return nothing(child, out); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        const HRESULT entered = enter(&child, file, topic);
        return FAILED(entered) ? entered : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override { return nothing(child, out); }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        const HRESULT entered = enter(nullptr, focus);
        return FAILED(entered) ? entered : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        const HRESULT entered = enter(nullptr, selection);
        return FAILED(entered) ? entered : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override { return nothing(child, out); }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT child) override {
        const HRESULT entered = enter(&child);
        return FAILED(entered) ? entered : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (const HRESULT entered = enter(&child, left, top, width, height); FAILED(entered))
            return entered;
        RECT caret{};
        if (!where(caret))
            return S_FALSE;
        *left = caret.left;
        *top = caret.top;
        *width = caret.right - caret.left;
        *height = caret.bottom - caret.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT start, VARIANT* end) override {
        const HRESULT entered = enter(&start, end);
        return FAILED(entered) ? entered : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long, long, VARIANT* child) override {
        const HRESULT entered = enter(nullptr, child);
        return FAILED(entered) ? entered : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        const HRESULT entered = enter(&child);
        return FAILED(entered) ? entered : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    ~CaretObject() override = default;

    // As the element objects begin: answers checked and cleared, the thread,
    // the window, and a child that can only be the caret itself.
    template <typename... Answer>
    HRESULT enter(const VARIANT* child, Answer*... answers) const {
        if (((answers == nullptr) || ...))
            return E_POINTER;
        (clear(answers), ...);
        if (GetCurrentThreadId() != thread_)
            return RPC_E_WRONG_THREAD;
        if (!hostOf(window_))
            return CO_E_OBJNOTCONNECTED;
        if (child && (child->vt != VT_I4 || child->lVal != CHILDID_SELF))
            return E_INVALIDARG;
        return S_OK;
    }
    HRESULT nothing(const VARIANT& child, BSTR* out) const {
        const HRESULT entered = enter(&child, out);
        return FAILED(entered) ? entered : S_FALSE;
    }
    // The caret's rectangle on the screen, while this window shows it. The
    // host knows whether it is shown: the system's blinking flag follows the
    // blink under Wine, off half the time.
    bool where(RECT& caret) const {
        const Ex_HostRecord* host = hostOf(window_);
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        if (!host || !host->systemCaretShown || !GetGUIThreadInfo(thread_, &info) || info.hwndCaret != window_)
            return false;
        caret = info.rcCaret;
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&caret), 2);
        return true;
    }

    const DWORD thread_;
    const HWND window_;
};

}  // namespace

ComPtr<IAccessible> windowAccessible(HWND window) {
    Ex_HostRecord* host = hostOf(window);
    if (!host || host->window != window || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return {};
    AccessibleObject* object = host->accessibleObjects().objectFor(nullptr);
    object->AddRef();
    return ComPtr<IAccessible>(object);
}

ComPtr<IAccessible> elementAccessible(ElementHandle element) {
    if (!element || !isLiveElement(element->fields.window, element) ||
        GetWindowThreadProcessId(element->fields.window, nullptr) != GetCurrentThreadId())
        return {};
    AccessibleObject* object = element->fields.host->accessibleObjects().objectFor(element);
    object->AddRef();
    return ComPtr<IAccessible>(object);
}

std::optional<LRESULT> answerGetObject(HWND window, WPARAM wParam, LPARAM lParam) {
    const LONG id = static_cast<LONG>(static_cast<DWORD>(lParam));
    if (id != OBJID_CLIENT && id != OBJID_CARET)
        return std::nullopt;
    ComPtr<IAccessible> object;
    if (id == OBJID_CARET) {
        if (hostOf(window) && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
            object = ComPtr<IAccessible>(new CaretObject(window));
    } else {
        object = windowAccessible(window);
    }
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

void announceClient(DWORD event, HWND window) {
    if (window)
        NotifyWinEvent(event, window, OBJID_CLIENT, CHILDID_SELF);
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
