#include "ui/core/Element.h"

#include "base/Assert.h"
#include "base/Text.h"
#include "ui/core/Accessible.h"
#include "ui/core/Dispatch.h"
#include "ui/core/MessageRecords.h"
#include "ui/core/Paint.h"

#include <cmath>
#include <memory>

namespace ex {
namespace {

// From magnitude 1 upward neighbouring floats are at least about 1.2e-7 apart, so there the
// tolerance amounts to plain inequality. A NaN compares false and so counts as unchanged.
bool differs(float a, float b) {
    return std::fabs(static_cast<double>(a) - b) > 1e-7;
}

// Needed because rectangles are in window coordinates: a parent going from x 10 to x 25 adds 15 to
// the x below it. The rectangles are written directly, so no move or resize event goes out for the
// descendants.
void shiftDescendants(ElementHandle first, float dx, float dy) {
    forEachElement(first, [&](ElementHandle e) {
        e->fields.rect.x += dx;
        e->fields.rect.y += dy;
    });
}

// Whether the chain of parents from `element` up ends at a top-level element
// instead of running round a loop (two pointers, one twice as fast: they meet
// only on a loop).
bool parentsEnd(ElementHandle element) {
    ElementHandle slow = element;
    ElementHandle fast = element;
    // Both links are checked before fast takes its double step, and slow only visits nodes fast
    // has already passed, so neither pointer is followed when null.
    while (fast && fast->fields.parent) {
        slow = slow->fields.parent;
        fast = fast->fields.parent->fields.parent;
        if (fast && fast == slow)
            return false;
    }
    return true;
}

}  // namespace

Ex_Element::~Ex_Element() {
    // Element<T> destroyed it while its class still existed.
    QN_ASSERT(!fields.self, "an element object ends only through ex::Element<T>, which destroys it first");
}

Ex_HostRecord* ElementParent::host() const {
    if (!isElement_)
        return hostOf(window_);
    return element_ ? element_->fields.host.get() : nullptr;
}

ElementHandle Ex_Element::create(ElementParent parent,
                                 const ElementRect& rect,
                                 int kind,
                                 const CreateOptions& options) {
    if (fields.self == this)
        return this;
    if (parent.isElement())
        return createInElement(parent.element(), rect, kind, options);
    return createInWindow(parent.window(), rect, kind, options);
}

ElementHandle Ex_Element::createInWindow(HWND window, const ElementRect& rect, int kind, const CreateOptions& options) {
    Ex_HostRecord* host = hostOf(window);
    createCommon(window, rect, kind, options);
    fields.host = host;
    if (!host) {
        // Not a hosted window. Leaving `self` set would make the next create
        // return at once without ever linking the element.
        fields.self = nullptr;
        return nullptr;
    }
    fields.parent = nullptr;
    linkLast();
    host->adopt(this);
    createSurface(Announce::kCreatedAndRedraw);
    return fields.self;
}

ElementHandle Ex_Element::createInElement(ElementHandle parent,
                                          const ElementRect& rect,
                                          int kind,
                                          const CreateOptions& options) {
    createCommon(parent ? parent->fields.window.get() : nullptr, rect, kind, options);
    // A destroyed parent has neither window nor host; one whose window died
    // no longer matches the window's property.
    if (!parent || !parent->fields.host || parent->fields.host != hostOf(parent->fields.window)) {
        fields.self = nullptr;
        return nullptr;
    }
    fields.host = parent->fields.host;
    if (!mayAdopt(parent)) {
        fields.self = nullptr;
        fields.host = nullptr;
        return nullptr;
    }
    setParent(parent);
    fields.host->adopt(this);
    createSurface(Announce::kCreatedAndRedraw);
    return fields.self;
}

// Marks the element as created before the host is known, so a caller that fails must set self back
// to null. Handlers, auxText and userData are left alone, so handlers registered before create()
// are in place for the first events.
ElementHandle Ex_Element::createCommon(HWND window, const ElementRect& rect, int kind, const CreateOptions& options) {
    fields.self = this;
    fields.window = window;
    fields.rect = rect;
    fields.focusable = options.focusable.value_or(1);
    // A system cursor loaded with a null instance is shared, so nothing has to free it.
    fields.cursor = options.cursorId ? LoadCursorW(nullptr, MAKEINTRESOURCEW(*options.cursorId)) : nullptr;
    fields.text.clear();
    fields.parent = nullptr;
    fields.alpha = 255;
    fields.kind = kind;
    fields.visible = options.visible.value_or(0);
    fields.disabled = 0;
    fields.updatesEnabled = 1;
    fields.prevSibling = nullptr;
    fields.nextSibling = nullptr;
    fields.transitionPeriod = options.transitionPeriod.value_or(0);
    fields.transitionFrames = options.transitionFrames.value_or(0);
    fields.transitionKind = options.transitionKind.value_or(0);
    fields.transitionFrame = 0;
    return this;
}

void Ex_Element::createSurface(Announce announce) {
    // The surface holds the element's pixels at its window's scale, and its
    // graphics maps the element's own layout coordinates onto them: a class
    // draws, measures and clips in 96-dpi units, and its text, lines and
    // corners come out at the screen's resolution, not enlarged afterwards.
    const DisplayScale scale = fields.host ? fields.host->scale : DisplayScale();
    const bool panel = fields.kind == kind::kPanel;
    const int width = panel ? 1 : scale.surfacePixels(fields.rect.width);
    const int height = panel ? 1 : scale.surfacePixels(fields.rect.height);
    fields.surfaceGraphics.reset();
    fields.surface.reset();
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    fields.surface.reset(bitmap);
    if (bitmap) {
        GpGraphics* graphics = nullptr;
        GdipGetImageGraphicsContext(bitmap, &graphics);
        fields.surfaceGraphics.reset(graphics);
        if (graphics) {
            GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
            GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
            if (!scale.isIdentity() && !panel)
                GdipScaleWorldTransform(graphics, scale.factor(), scale.factor(), Gdiplus::MatrixOrderPrepend);
        }
    }
    if (announce == Announce::kCreatedAndRedraw && fields.self) {
        auto surface = reinterpret_cast<intptr_t>(fields.surface.get());
        auto graphics = reinterpret_cast<intptr_t>(fields.surfaceGraphics.get());
        sendEvent(event::kCreated, surface, graphics);
        sendEvent(event::kRedraw, surface, graphics);
    }
}

// Returns at once for an element that was never created or is already destroyed, so an explicit
// call followed by the wrapper's destructor delivers the destroyed event once.
void Ex_Element::destroy() {
    if (!fields.self || !fields.host)
        return;
    // Written directly, not through visible(), so no hidden event is sent.
    fields.visible = 0;
    // Synchronously, so that the area is recomposed without the element
    // before anything else runs.
    sendRectRecord(fields.window, msg::kQueueRepaint, repaint::kAppend, fields.rect);

    // Each destroyed child unlinks itself, so the first child is always the
    // next one to go, even when a child's class destroyed a sibling of it.
    while (ElementHandle child = fields.firstChild) {
        child->destroy();
        if (fields.firstChild == child)
            break;  // not linked as a created element would be; nothing more to do
    }
    // Comes after the children are gone but before the text, links and surface are cleared, so the
    // class can still read its own state.
    eventProc(this, event::kDestroyed, 0, 0);
    KillTimer(fields.window, transitionTimerId(this));
    // The element's own periodic timer would otherwise keep firing for an
    // element that no longer exists.
    KillTimer(fields.window, elementTimerId(this));
    fields.host->forgetElement(this);
    // Has to precede the final reset, since siblingList() needs the parent and host fields.
    unlink();

    fields.text.clear();
    fields.auxText.clear();
    // The closing assignment works in declaration order, surface before surfaceGraphics. Without
    // this explicit release the bitmap would go while its graphics still existed.
    fields.surfaceGraphics.reset();
    fields.surface.reset();
    fields.transitionSnapshot.reset();
    fields.handlers.clear();
    fields = ElementFields{};
}

std::pair<EngineField<ElementHandle>*, EngineField<ElementHandle>*> Ex_Element::siblingList() {
    // A child has a host as well, so the parent must be tested first or children would land in the
    // top-level list.
    if (fields.parent)
        return {&fields.parent->fields.firstChild, &fields.parent->fields.lastChild};
    if (fields.host)
        return {&fields.host->firstElement, &fields.host->lastElement};
    return {nullptr, nullptr};
}

void Ex_Element::linkLast() {
    QN_ASSERT(parentsEnd(this), "an element's parent chain must not loop");
    auto [first, last] = siblingList();
    if (!first)
        return;
    fields.prevSibling = *last;
    fields.nextSibling = nullptr;
    if (*last)
        (*last)->fields.nextSibling = this;
    *last = this;
    if (!*first)
        *first = this;
}

void Ex_Element::linkFirst() {
    QN_ASSERT(parentsEnd(this), "an element's parent chain must not loop");
    auto [first, last] = siblingList();
    if (!first)
        return;
    fields.nextSibling = *first;
    fields.prevSibling = nullptr;
    if (*first)
        (*first)->fields.prevSibling = this;
    *first = this;
    if (!*last)
        *last = this;
}

// Leaves parent and host as they are, so a following linkFirst() or linkLast() returns the element
// to the same list.
void Ex_Element::unlink() {
    auto [first, last] = siblingList();
    // A null parent does not prove that the element is in the host's list: a child being created
    // passes here before its parent is set. Unless the walk finds it, its own links are cleared
    // and no neighbour is touched.
    if (!fields.parent && first) {
        bool listed = false;
        for (ElementHandle e = *first; e && !listed; e = e->fields.nextSibling)
            listed = e == this;
        if (!listed) {
            fields.prevSibling = fields.nextSibling = nullptr;
            return;
        }
    }
    // Taking B out of A, B, C leaves both ends alone and joins A to C. Taking out a sole element
    // sets both ends to null.
    if (first) {
        if (*first == this)
            *first = fields.nextSibling;
        if (*last == this)
            *last = fields.prevSibling;
    }
    if (fields.prevSibling)
        fields.prevSibling->fields.nextSibling = fields.nextSibling;
    if (fields.nextSibling)
        fields.nextSibling->fields.prevSibling = fields.prevSibling;
    fields.prevSibling = fields.nextSibling = nullptr;
}

bool Ex_Element::mayAdopt(ElementHandle newParent) const {
    if (!newParent)
        return true;
    // Only a live element of the same window, and never the element itself or
    // one of its descendants, which would make the tree a cycle.
    if (!fields.host || newParent->fields.host != fields.host || !fields.host->isLive(newParent))
        return false;
    // Starts at newParent itself, so the element is refused as its own parent by the same test
    // that refuses its descendants.
    for (ElementHandle e = newParent; e; e = e->fields.parent) {
        if (e == this)
            return false;
    }
    return true;
}

void Ex_Element::setParent(ElementHandle newParent) {
    if (!mayAdopt(newParent))
        return;
    if (newParent == fields.parent && fields.self) {
        // Already there; a top-level element is only "there" when it is listed.
        if (newParent)
            return;
        // A listed top-level element returns here and keeps its place in the z-order; one that is
        // not listed falls through and gets linked.
        for (ElementHandle e = fields.host ? fields.host->firstElement.get() : nullptr; e; e = e->fields.nextSibling) {
            if (e == this)
                return;
        }
    }
    // unlink() finds the old list through the old parent, so it must run before the field changes,
    // and linkLast() after. The rectangle needs no adjustment, as it is not relative to the
    // parent.
    unlink();
    fields.parent = newParent;
    linkLast();
    invalidate();
}

void Ex_Element::setParent(HWND window) {
    // Another window's handle names no element of this tree.
    if (window && window != fields.window)
        return;
    setParent(ElementHandle{});
}

void Ex_Element::setZOrder(std::optional<int> position, Redraw redraw) {
    unlink();
    if (position == 2) {
        linkFirst();
    } else {
        linkLast();
    }
    if (redraw == Redraw::kYes)
        invalidate();
}

ElementRect Ex_Element::rect(std::optional<ElementRect> value) {
    if (value)
        move({.x = value->x, .y = value->y, .width = value->width, .height = value->height, .redraw = true});
    return fields.rect;
}

int Ex_Element::visible(std::optional<int> value) {
    if (value && *value != fields.visible) {
        fields.visible = *value;
        sendEvent(*value ? event::kShown : event::kHidden, 0, 0);
        invalidate();
        announce(*value == 1 ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, this);
        announce(EVENT_OBJECT_STATECHANGE, this);
        if (*value != 1 && fields.host && fields.self)
            fields.host->elementHidden(this);
    }
    return fields.visible;
}

int Ex_Element::disabled(std::optional<int> value) {
    if (value && *value != fields.disabled) {
        // Asked before the state changes, and through an event, so a class that answers for its
        // own focus is respected.
        if (hasFocus() && fields.host) {
            // The caret goes with the focus, as on every other focus change.
            fields.host->focusElement = nullptr;
            fields.host->caretOwner = nullptr;
            postEvent(event::kFocusLost, 0, 0);
        }
        fields.disabled = *value;
        // Posted, so on the window's own thread it is handled after the new disabled value is in
        // place.
        postEvent(event::kMouseLeft, 0, 0);
        invalidate();
        announce(EVENT_OBJECT_STATECHANGE, this);
    }
    return fields.disabled;
}

int Ex_Element::focusable(std::optional<int> value) {
    if (value)
        fields.focusable = *value;
    return fields.focusable;
}

// An answer of 1 means yes, kNotHandled leaves the decision to the host's focus record, and
// anything else means no. Without a window sendEvent() gives 0, hence no.
int Ex_Element::hasFocus() {
    const int answer = sendEvent(event::kHasFocus, 0, 0);
    if (answer == 1)
        return 1;
    if (answer == kNotHandled)
        return fields.host && fields.host->focusElement == this ? 1 : 0;
    return 0;
}

void Ex_Element::redraw() {
    // The parameters of this event depend on the sender: zeros here, surface and graphics after
    // creation, width and height after a resize. A handler cannot assume one meaning.
    sendEvent(event::kRedraw, 0, 0);
}

void Ex_Element::invalidate() {
    // A copy: by the time the window reads the message the element may have
    // moved, or been destroyed and its rectangle zeroed.
    if (fields.window)
        postRectRecord(fields.window, msg::kQueueRepaint, repaint::kImmediate, fields.rect);
}

void Ex_Element::move(const MoveArgs& args) {
    const ElementRect old = fields.rect;
    const ElementRect next{args.x.value_or(std::trunc(old.x)), args.y.value_or(std::trunc(old.y)),
                           args.width.value_or(std::trunc(old.width)), args.height.value_or(std::trunc(old.height))};
    const bool resized = differs(next.width, old.width) || differs(next.height, old.height);
    if (!differs(next.x, old.x) && !differs(next.y, old.y) && !resized)
        return;

    fields.previousRect = old;
    fields.rect = next;
    shiftDescendants(fields.firstChild, next.x - old.x, next.y - old.y);
    if (resized && fields.kind != kind::kPanel) {
        createSurface(Announce::kNo);
        if (fields.self) {
            const auto w = static_cast<intptr_t>(next.width);
            const auto h = static_cast<intptr_t>(next.height);
            sendEvent(event::kResized, w, h);
            sendEvent(event::kRedraw, w, h);
        }
    }
    notifyMoved(args.redraw && fields.visible == 1);
}

void Ex_Element::rescale() {
    if (!fields.self)
        return;
    createSurface(Announce::kNo);
    const auto w = static_cast<intptr_t>(fields.rect.width);
    const auto h = static_cast<intptr_t>(fields.rect.height);
    sendEvent(event::kResized, w, h);
    sendEvent(event::kRedraw, w, h);
}

void Ex_Element::notifyMoved(bool redraw) {
    if (!fields.window)
        return;
    const WPARAM self = reinterpret_cast<WPARAM>(this);
    // The window answers 0 while its painting is suspended. Only another
    // thread can end that suspension, so only a caller on another thread waits;
    // on the window's own thread a retry would spin forever.
    const bool sameThread = GetWindowThreadProcessId(fields.window, nullptr) == GetCurrentThreadId();
    // A destroyed window would go on answering 0, so the IsWindow test is what lets a waiting
    // thread leave the loop.
    while (SendMessageW(fields.window, msg::kElementMoved, self, redraw ? 1 : 0) != 1 && !sameThread &&
           IsWindow(fields.window)) {
        Sleep(1);
    }
}

std::string Ex_Element::text(std::optional<std::string> value, bool alsoToolTip) {
    if (value) {
        if (alsoToolTip)
            setToolTipText(*value);
        else
            fields.text = *value;
    }
    return fields.text;
}

void Ex_Element::setToolTipText(const std::string& value) {
    fields.text = value;
    setToolTip(fields.text);
}

void Ex_Element::setToolTip(const std::string& text) {
    if (fields.host)
        fields.host->updateTooltip(this, text);
}

// Replacing in place keeps one entry per code and its position. Adding a code may reallocate the
// table, which invalidates references to its entries.
void Ex_Element::setHandler(int code, EventHandler handler) {
    for (HandlerEntry& entry : fields.handlers) {
        if (entry.code == code) {
            entry.handler = std::move(handler);
            return;
        }
    }
    fields.handlers.push_back({code, std::move(handler)});
}

int Ex_Element::alpha(std::optional<int> value, Redraw redraw) {
    if (value) {
        fields.alpha = *value;
        sendEvent(event::kOpacityChanged, 0, *value);
        if (redraw == Redraw::kYes)
            invalidate();
    }
    return fields.alpha;
}

int Ex_Element::transitionFrames(std::optional<int> frames, std::optional<int> period) {
    if (frames)
        fields.transitionFrames = *frames;
    if (period)
        fields.transitionPeriod = *period;
    return fields.transitionFrames;
}

int Ex_Element::transitionPeriod(std::optional<int> ms) {
    if (ms)
        fields.transitionPeriod = *ms;
    return fields.transitionPeriod;
}

int Ex_Element::transitionKind(std::optional<int> value) {
    if (value)
        fields.transitionKind = *value;
    return fields.transitionKind;
}

int Ex_Element::sendEvent(int code, intptr_t p1, intptr_t p2) {
    if (!fields.window)
        return 0;
    return static_cast<int>(sendEventRecord(fields.window, reinterpret_cast<WPARAM>(this), {code, p1, p2}));
}

void Ex_Element::postEvent(int code, intptr_t p1, intptr_t p2) {
    if (fields.window)
        postEventRecord(fields.window, reinterpret_cast<WPARAM>(this), {code, p1, p2});
}

HCURSOR cursorFrom(intptr_t value, CursorValue kind) {
    return kind == CursorValue::kHandle ? reinterpret_cast<HCURSOR>(value)
                                        : LoadCursorW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(value)));
}

HCURSOR Ex_Element::cursor(std::optional<intptr_t> value, CursorValue kind) {
    if (value)
        fields.cursor = cursorFrom(*value, kind);
    return fields.cursor;
}

std::string Ex_Element::auxText(std::optional<std::string> value) {
    if (value)
        fields.auxText = *value;
    return fields.auxText;
}

// Unlike rect(), the single-coordinate setters leave redraw false, so the window is told of the
// move without a request to repaint.
float Ex_Element::x(std::optional<float> value) {
    if (value && differs(*value, fields.rect.x))
        move({.x = *value});
    return fields.rect.x;
}

float Ex_Element::y(std::optional<float> value) {
    if (value && differs(*value, fields.rect.y))
        move({.y = *value});
    return fields.rect.y;
}

float Ex_Element::width(std::optional<float> value) {
    if (value && differs(*value, fields.rect.width))
        move({.width = *value});
    return fields.rect.width;
}

float Ex_Element::height(std::optional<float> value) {
    if (value && differs(*value, fields.rect.height))
        move({.height = *value});
    return fields.rect.height;
}

void Ex_Element::transitionTick(HWND, UINT, UINT_PTR timerId, DWORD) {
    Ex_HostRecord* host = fields.host;
    if (!host)
        return;
    ++fields.transitionFrame;
    composeArea(fields.window, fields.rect, *host, host->graphics(), Presentation::kPresent);
    if (fields.transitionFrame < fields.transitionFrames)
        return;
    KillTimer(fields.window, timerId);
    fields.transitionSnapshot.reset();
    fields.transitionFrame = 0;
    dispatchEvent(this, event::kTransitionFinished, 0, 0);
}

// The neutral answer matters: returning 0 instead would read as a definite no in hasFocus().
int Ex_Element::eventProc(ElementHandle, int, intptr_t, intptr_t) {
    return kNotHandled;
}

void Ex_Element::describeAccessible(AccessibleDescription& description) {
    description.role = ROLE_SYSTEM_PANE;
    description.description = toWide(fields.text);
}

bool Ex_Element::performAccessibleAction(const AccessibleAction& action) {
    if (action.kind != AccessibleActionKind::DefaultAction || !fields.host)
        return false;
    AccessibleDescription description;
    describeAccessible(description);
    return !description.defaultAction.empty() && fields.host->clickElement(this);
}

}  // namespace ex
