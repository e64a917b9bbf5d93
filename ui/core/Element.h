// Ex_Element: the base class of every control, one node of a window's element
// tree.
//
// Handles. An element is named by an ElementHandle, the address of the object
// itself. The application keeps its elements in never-moving globals, so the
// address is stable for the element's whole life; nullptr means "no element".
// A handle is valid before create() (ref()), while `self` stays nullptr until
// the element is created and again after it is destroyed. Objects are never
// copied: an element owns its GDI+ surface, and two objects sharing one would
// release it twice.
//
// Tree. Every element belongs to one window. Top-level elements form the
// host's list (firstElement .. lastElement); children form their parent's
// list (firstChild .. lastChild). Lists run bottom to top: drawing walks them
// forwards, hit testing backwards.
//
// Geometry. `rect` is in window-client coordinates, never relative to the
// parent; moving a parent shifts its descendants' rectangles by the same offset.
//
// Threads. Everything runs on the window's thread. sendEvent/postEvent and
// move go through the window's message queue and may be called from others.
//
// Lifetime. Every element object is declared as Element<Class> (below), a
// final wrapper whose destructor destroys the element while the whole object
// still exists: its class sees event 2 (destroyed) exactly once and no window
// keeps links to it. The classes themselves are abstract, so a bare
// declaration does not compile and no class has to remember the call.
#pragma once

#include "ui/core/AccessibleDescription.h"
#include "ui/core/EngineField.h"
#include "ui/core/EventCodes.h"
#include "ui/core/GdiplusHandles.h"
#include "ui/core/HostRecord.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ex {

struct PaintContext;

// Window-client coordinates, in pixels. Conversions to integers truncate.
struct ElementRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// The rectangle the integer arguments of a control's create() give.
inline ElementRect rectFromInts(int x, int y, int width, int height) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
}

// What an application handler receives. `parent` is the element's parent, or
// nullptr for a top-level element; handlers may ignore what they do not need.
struct HandlerArgs {
    ElementHandle parent;
    ElementHandle element;
    int code;
    intptr_t p1;
    intptr_t p2;
};
using EventHandler = std::function<void(const HandlerArgs&)>;

struct HandlerEntry {
    int code;
    EventHandler handler;
};
// At most one entry per code, in the order codes were first registered.
using HandlerTable = std::vector<HandlerEntry>;

// What create() is given as the parent: a hosted window, whose last top-level
// element the new element becomes, or an element, whose last child it
// becomes. Both convert to it, so each control has one create() for either.
class ElementParent {
public:
    ElementParent(HWND window) : window_(window) {}
    ElementParent(ElementHandle element) : element_(element), isElement_(true) {}
    ElementParent(std::nullptr_t) = delete;  // a window or an element? say which

    bool isElement() const { return isElement_; }
    HWND window() const { return window_; }
    ElementHandle element() const { return element_; }
    // The host the new element will live in, whose skin its look follows;
    // nullptr when the parent is in no hosted window.
    Ex_HostRecord* host() const;

private:
    HWND window_ = nullptr;
    ElementHandle element_ = nullptr;
    bool isElement_ = false;
};

// Whether an operation that changes the look invalidates the element.
enum class Redraw { kNo, kYes };

// What a cursor value is: a system cursor id (IDC_*) or a cursor handle.
enum class CursorValue { kSystemId, kHandle };
HCURSOR cursorFrom(intptr_t value, CursorValue kind);

struct CreateOptions {
    std::optional<int> visible;           // 0 when absent
    std::optional<int> focusable;         // 1 when absent
    std::optional<int> cursorId;          // system cursor id; no cursor when absent
    std::optional<int> transitionPeriod;  // ms
    std::optional<int> transitionFrames;
    std::optional<int> transitionKind;
};

struct MoveArgs {
    std::optional<float> x;
    std::optional<float> y;
    std::optional<float> width;
    std::optional<float> height;
    bool redraw = false;  // repaint the old and the new area on screen
};

// The element's state, under the names application and control code use.
// `window`, `self`, `host` and the link fields are maintained by the element
// model alone: everyone else reads them.
struct ElementFields {
    EngineField<HWND> window;
    EngineField<ElementHandle> self;
    EngineField<ElementHandle> parent;  // nullptr for a top-level element
    int visible = 0;                    // only exactly 1 is drawn and hit
    int disabled = 0;
    int focusable = 0;
    int updatesEnabled = 0;
    HCURSOR cursor = nullptr;
    HandlerTable handlers;
    ElementRect rect;
    std::string text;
    std::string auxText;
    int kind = 0;
    EngineField<ElementHandle> firstChild;
    EngineField<ElementHandle> lastChild;
    EngineField<ElementHandle> prevSibling;
    EngineField<ElementHandle> nextSibling;
    int transitionFrame = 0;
    // Declared before its graphics so that the graphics is released first.
    BitmapPtr surface;
    GraphicsPtr surfaceGraphics;
    EngineField<Ex_HostRecord*> host;
    int alpha = 0;
    BitmapPtr transitionSnapshot;
    int transitionPeriod = 0;
    intptr_t userData = 0;  // for the code that creates the element; the engine never touches it
    std::optional<ElementRect> previousRect;
    int transitionFrames = 0;
    int transitionKind = 0;
    // Unique among the elements its host has created; 0 while not created.
    // Names the element to assistive technology without its address.
    int serial = 0;

private:
    // Only the element model starts an element's state afresh.
    friend class Ex_Element;
    ElementFields& operator=(ElementFields&&) = default;
};

class Ex_Element {
public:
    Ex_Element() = default;
    Ex_Element(const Ex_Element&) = delete;
    Ex_Element& operator=(const Ex_Element&) = delete;
    virtual ~Ex_Element();

    // Creates the element as the last top-level element of a hosted window, or
    // as the last child of a live element. Answers the handle, or nullptr when
    // the parent is not in a live hosted window. Creating twice is harmless.
    ElementHandle create(ElementParent parent, const ElementRect& rect, int kind, const CreateOptions& options = {});

    ElementHandle handle() const { return fields.self; }
    HWND window() const { return fields.window; }
    ElementHandle parent() const { return fields.parent; }
    // nullptr or the element's own window make it the last top-level element.
    // An element of another window, one that is not live, the element itself
    // or one of its descendants is refused: nothing changes.
    void setParent(ElementHandle newParent);
    void setParent(HWND window);
    void setParent(std::nullptr_t) { setParent(ElementHandle{}); }
    virtual void destroy();

    ElementRect rect(std::optional<ElementRect> value = {});
    int visible(std::optional<int> value = {});
    int disabled(std::optional<int> value = {});
    int focusable(std::optional<int> value = {});
    int hasFocus();
    void redraw();
    void invalidate();
    void move(const MoveArgs& args);
    std::string text(std::optional<std::string> value = {}, bool alsoToolTip = false);
    void setToolTip(const std::string& text);
    // Sets the element's text and shows it as the element's tool tip (an
    // empty text removes the tip). Controls hide text() with a text of their
    // own; this reaches the element's under every one of them.
    void setToolTipText(const std::string& value);
    void setHandler(int code, EventHandler handler);
    ElementHandle ref() { return this; }
    int alpha(std::optional<int> value = {}, Redraw redraw = Redraw::kYes);
    int transitionFrames(std::optional<int> frames = {}, std::optional<int> period = {});
    int transitionPeriod(std::optional<int> ms = {});
    int transitionFrame() const { return fields.transitionFrame; }
    int transitionKind(std::optional<int> value = {});
    int sendEvent(int code, intptr_t p1, intptr_t p2);
    void postEvent(int code, intptr_t p1, intptr_t p2);
    HCURSOR cursor(std::optional<intptr_t> value = {}, CursorValue kind = CursorValue::kSystemId);
    std::string auxText(std::optional<std::string> value = {});
    float x(std::optional<float> value = {});
    float y(std::optional<float> value = {});
    float width(std::optional<float> value = {});
    float height(std::optional<float> value = {});
    // Position 2 moves the element to the bottom of its siblings; anything else to the top.
    void setZOrder(std::optional<int> position = {}, Redraw redraw = Redraw::kYes);
    void unlink();
    void lockUpdates() { fields.updatesEnabled = 0; }
    void unlockUpdates() { fields.updatesEnabled = 1; }
    // The scale the element's window draws at; 96 dpi before it is created.
    DisplayScale displayScale() const { return fields.host ? fields.host->scale : DisplayScale(); }
    // Makes the surface afresh at its window's scale and has the class lay
    // itself out and draw again (events 5 and 15, with the unchanged layout
    // size): for the host, when the window's scale changes.
    void rescale();

    // Timer procedure of a running transition; the timer id is the handle + 1.
    virtual void transitionTick(HWND window, UINT message, UINT_PTR timerId, DWORD time);
    virtual void afterBeginDraw(PaintContext&) {}
    virtual void beforeEndDraw(PaintContext&) {}
    // The class's own event procedure; kNotHandled (-1) means "not handled".
    virtual int eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2);

    // How a screen reader sees the element (ui/core/AccessibleDescription.h):
    // each class fills the record with what it is; the server adds what every
    // element shares: the role and name the program gave, visibility,
    // availability, focus, the default button and the location. The base
    // describes a pane whose description is the tool-tip.
    virtual void describeAccessible(AccessibleDescription& description);
    // Carries out a screen reader's request as the user's own input would;
    // false when the element takes no such request, or not now. The base
    // clicks the element for the default action its description names, and
    // takes no value.
    virtual bool performAccessibleAction(const AccessibleAction& action);
    // A name the program gives an element that shows no text of its own (a
    // picture, a text box), and a role that says what it is to the program (a
    // panel that is a wizard's page); they take the place of the class's.
    void setAccessibleName(std::wstring name) { givenName_ = std::move(name); }
    const std::wstring& givenAccessibleName() const { return givenName_; }
    void setAccessibleRole(long role) { givenRole_ = role; }
    long givenAccessibleRole() const { return givenRole_; }

    ElementFields fields;

private:
    ElementHandle createInWindow(HWND window, const ElementRect& rect, int kind, const CreateOptions& options);
    ElementHandle createInElement(ElementHandle parent,
                                  const ElementRect& rect,
                                  int kind,
                                  const CreateOptions& options);
    ElementHandle createCommon(HWND window, const ElementRect& rect, int kind, const CreateOptions& options);
    // Whether a new surface is announced to the class (events 1 and 15).
    enum class Announce { kNo, kCreatedAndRedraw };
    void createSurface(Announce announce);
    bool mayAdopt(ElementHandle newParent) const;
    // The sibling list this element belongs to: its parent's children or its
    // host's top-level elements. Both null when it belongs to none.
    std::pair<EngineField<ElementHandle>*, EngineField<ElementHandle>*> siblingList();
    void linkLast();
    void linkFirst();
    void notifyMoved(bool redraw);

    std::wstring givenName_;
    long givenRole_ = 0;

    // Answered only by Element<T>: it keeps every class abstract until it is
    // wrapped, so an element can never be destroyed without its class seeing it.
    virtual void declaredThroughElement() = 0;
};

// How every element object is declared: `Element<Ex_Label> title;`. A base
// destructor runs when the derived parts are already gone, so the last point
// where destroy() still reaches the element's own class is this wrapper's
// destructor; everything under it takes that for granted.
template <class T>
class Element final : public T {
public:
    using T::T;
    ~Element() override { this->destroy(); }

private:
    void declaredThroughElement() override {}
};

// Timer id of an element's own periodic timer (event 275) and of its transition.
inline UINT_PTR elementTimerId(ElementHandle element) {
    return reinterpret_cast<UINT_PTR>(element);
}
inline UINT_PTR transitionTimerId(ElementHandle element) {
    return reinterpret_cast<UINT_PTR>(element) + 1;
}

}  // namespace ex
