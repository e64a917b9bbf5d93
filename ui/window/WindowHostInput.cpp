// Ex_Window: mouse routing, and the window's own reactions to presses that
// land on no element (resize zones, dragging, maximising). Keys and the focus
// are in WindowHostFocus.cpp.
//
// Pointer states (one window):
//
//   state     | event                          | next      | events sent
//   ----------+--------------------------------+-----------+------------------------------------------
//   idle      | move over an element           | hovering  | 0x2802 to it
//   hovering  | move onto another / off        | hovering  | 0x2803 to old, 0x2802 to new
//   hovering  | left press, pressable element  | pressed   | (focus change), raw 513; capture taken
//   pressed   | any mouse message              | pressed   | raw message to the pressed element only
//   pressed   | left release on the same one   | hovering  | 0x2804 clicked
//   pressed   | left release elsewhere         | hovering  | 0x2803 to pressed, 0x2802 to the one under
//   any       | deactivation / WM_MOUSELEAVE   | idle      | 0x2803 (0x2801 to a pressed element)
//
// A release leaves the pressed state before any of its events goes out, so a
// handler that dispatches messages meanwhile sees the window hovering.
//
// Mouse messages carry screen pixels; onMouse maps them to layout pixels
// once, as they arrive, and everything after it (hit tests, the events and
// callbacks that pass the message's lParam on) sees layout pixels only.
#include "ui/window/WindowHost.h"

#include "ui/core/Dispatch.h"

namespace ex {
namespace {

int lowX(LPARAM lParam) {
    return static_cast<short>(LOWORD(lParam));
}
int highY(LPARAM lParam) {
    return static_cast<short>(HIWORD(lParam));
}

// A system cursor id, for LoadCursorW(nullptr, MAKEINTRESOURCEW(id)).
WORD zoneCursor(ResizeZone zone) {
    switch (zone) {
        case ResizeZone::TopLeft:
        case ResizeZone::BottomRight:
            return static_cast<WORD>(reinterpret_cast<UINT_PTR>(IDC_SIZENWSE));
        case ResizeZone::TopRight:
        case ResizeZone::BottomLeft:
            return static_cast<WORD>(reinterpret_cast<UINT_PTR>(IDC_SIZENESW));
        case ResizeZone::Top:
        case ResizeZone::Bottom:
            return static_cast<WORD>(reinterpret_cast<UINT_PTR>(IDC_SIZENS));
        default:
            return static_cast<WORD>(reinterpret_cast<UINT_PTR>(IDC_SIZEWE));
    }
}

}  // namespace

int Ex_Window::kindOf(ElementHandle element) const {
    return isLive(element) ? element->fields.kind : 0;
}

void Ex_Window::notify(const ElementCallback& callback, ElementHandle element, int kind, WPARAM wParam, LPARAM lParam) {
    if (callback)
        callback(window, element, wParam, lParam, kind);
}

ResizeZone Ex_Window::resizeBorderHit(int x, int y) const {
    const int w = size.cx;
    const int h = size.cy;
    if (y <= 7) {
        if (x <= 9)
            return ResizeZone::TopLeft;
        return x <= w - 10 ? ResizeZone::Top : ResizeZone::TopRight;
    }
    if (y <= h - 10) {
        if (x <= 7)
            return ResizeZone::Left;
        return x > w - 10 ? ResizeZone::Right : ResizeZone::None;
    }
    if (x <= 9)
        return ResizeZone::BottomLeft;
    return x <= w - 10 ? ResizeZone::Bottom : ResizeZone::BottomRight;
}

LPARAM Ex_Window::layoutPoint(LPARAM pixels) const {
    if (scale.isIdentity())
        return pixels;
    const int x = scale.toLayout(lowX(pixels));
    const int y = scale.toLayout(highY(pixels));
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

void Ex_Window::onMouse(UINT message, WPARAM wParam, LPARAM pixels) {
    if (paintSuspended)
        return;
    const LPARAM lParam = layoutPoint(pixels);
    if (resizeFromBorder(message, wParam, lowX(lParam), highY(lParam)))
        return;
    // Every dispatch and callback below may destroy any element, the ones in
    // hand included: kinds are read before, and liveness checked after.
    if (buttonHeld)
        routeWhilePressed(message, wParam, lParam);
    else
        routeWhileFree(message, wParam, lParam);
}

bool Ex_Window::resizeFromBorder(UINT message, WPARAM wParam, int x, int y) {
    if (resizable != 1 || buttonHeld || IsZoomed(window) || (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN))
        return false;
    const ResizeZone zone = resizeBorderHit(x, y);
    if (zone == ResizeZone::None)
        return false;
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(zoneCursor(zone))));
    if (ElementHandle hot = hotElement) {
        hotElement = nullptr;
        dispatchEvent(hot, event::kMouseLeft, static_cast<intptr_t>(wParam), 0);
    }
    if (message == WM_LBUTTONDOWN)
        SendMessageW(window, WM_SYSCOMMAND, SC_SIZE + static_cast<int>(zone), 0);
    return true;
}

void Ex_Window::routeWhilePressed(UINT message, WPARAM wParam, LPARAM lParam) {
    ElementHandle pressed = pressedElement;
    const int pressedKind = kindOf(pressed);
    if (message != WM_LBUTTONUP) {
        dispatchEvent(pressed, static_cast<int>(message), reinterpret_cast<intptr_t>(pressed), lParam);
        return;
    }
    // The press ends with the release, before anything hears of it: a
    // handler may run a long job that dispatches this window's messages
    // meanwhile (a modal loop, waits that keep the window alive), and a
    // press arriving then is a new press of its own, not more of this one
    // (it would go to the pressed element and never click).
    buttonHeld = 0;
    pressedElement = nullptr;
    ReleaseCapture();
    dispatchEvent(pressed, static_cast<int>(message), reinterpret_cast<intptr_t>(pressed), lParam);
    notify(callbacks.onElementMouseUp, nullptr, 0, wParam, lParam);
    ElementHandle under = hitTest(*this, lowX(lParam), highY(lParam));
    hotElement = under;
    if (pressed && under == pressed) {
        dispatchEvent(pressed, event::kClicked, reinterpret_cast<intptr_t>(pressed), lParam);
        notify(callbacks.onElementClick, pressed, pressedKind, wParam, lParam);
    } else if (isLive(pressed) && pressed->fields.visible == 1) {
        releasedElsewhere(pressed, pressedKind, under, wParam, lParam);
    }
    // Anything the handlers did meanwhile (a new press, a destroyed
    // element) has set the pointer state as it is now.
    if (hotElement == under && !isLive(under))
        hotElement = nullptr;
}

void Ex_Window::releasedElsewhere(ElementHandle pressed,
                                  int pressedKind,
                                  ElementHandle under,
                                  WPARAM wParam,
                                  LPARAM lParam) {
    const auto p1 = static_cast<intptr_t>(wParam);
    const int underKind = kindOf(under);
    dispatchEvent(pressed, event::kMouseLeft, p1, reinterpret_cast<intptr_t>(under));
    notify(callbacks.onElementLeave, pressed, pressedKind, wParam, lParam);
    if (isLive(under)) {
        dispatchEvent(under, event::kMouseEntered, p1, reinterpret_cast<intptr_t>(pressed));
        notify(callbacks.onElementEnter, under, underKind, wParam, lParam);
    }
    if (isLive(under))
        updateTooltip(under, std::nullopt);
}

void Ex_Window::routeWhileFree(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto p1 = static_cast<intptr_t>(wParam);
    ElementHandle target = hitTest(*this, lowX(lParam), highY(lParam));
    ElementHandle hot = hotElement;
    if (hot && hot != target && hot->fields.visible == 1) {
        const int hotKind = kindOf(hot);
        dispatchEvent(hot, event::kMouseLeft, p1, reinterpret_cast<intptr_t>(target));
        notify(callbacks.onElementLeave, hot, hotKind, wParam, lParam);
    }
    if (!isLive(target))
        target = nullptr;

    switch (message) {
        case WM_LBUTTONDOWN:
            target = pressElement(target, wParam, lParam);
            break;
        case WM_RBUTTONDOWN:
            notify(callbacks.onElementRightDown, target, kindOf(target), wParam, lParam);
            break;
        case WM_RBUTTONUP:
            notify(callbacks.onElementRightUp, target, kindOf(target), wParam, lParam);
            break;
        case WM_MOUSEMOVE:
            if (target && target != hot) {
                const int targetKind = kindOf(target);
                dispatchEvent(target, event::kMouseEntered, p1, reinterpret_cast<intptr_t>(hot));
                notify(callbacks.onElementEnter, target, targetKind, wParam, lParam);
                if (isLive(target))
                    updateTooltip(target, std::nullopt);
            }
            break;
        default:
            break;
    }
    if (isLive(target))
        dispatchEvent(target, static_cast<int>(message), p1, lParam);
    hotElement = isLive(target) ? target : nullptr;
}

ElementHandle Ex_Window::pressElement(ElementHandle target, WPARAM wParam, LPARAM lParam) {
    if (GetFocus() != window)
        SetFocus(window);
    if (!target) {
        pressOnBackground(nullptr, wParam, highY(lParam));
        return nullptr;
    }
    const bool mayBePressed = dispatchEvent(target, event::kMayBePressed, 0, 0) != kNotHandled;
    if (!isLive(target))
        return nullptr;  // gone while asked: nothing to press
    if (!mayBePressed && target->fields.focusable != 1) {
        pressOnBackground(target, wParam, highY(lParam));
        return target;
    }
    const int targetKind = target->fields.kind;
    notify(callbacks.onElementMouseDown, target, targetKind, wParam, lParam);
    if (!isLive(target))
        return nullptr;
    buttonHeld = 1;
    pressedElement = target;
    if (target->fields.focusable == 1 && target != focusElement)
        focusPressed(target, targetKind, wParam, lParam);
    if (wParam == kDoubleClickMarker)
        notify(callbacks.onElementDoubleClick, target, targetKind, wParam, lParam);
    if (!isLive(target))
        return nullptr;  // gone while being pressed: nothing is held
    SetCapture(window);
    return target;
}

void Ex_Window::focusPressed(ElementHandle target, int targetKind, WPARAM wParam, LPARAM lParam) {
    const auto p1 = static_cast<intptr_t>(wParam);
    ElementHandle previous = focusElement;
    const int previousKind = kindOf(previous);
    focusElement = target;
    caretOwner = nullptr;
    dispatchEvent(previous, event::kFocusLost, p1, reinterpret_cast<intptr_t>(target));
    // Called for every focus change, also when nothing had it.
    notify(callbacks.onElementBlur, previous, previousKind, wParam, lParam);
    if (isLive(target)) {
        dispatchEvent(target, event::kFocusGained, p1, reinterpret_cast<intptr_t>(previous));
        notify(callbacks.onElementFocus, target, targetKind, wParam, lParam);
    }
}

void Ex_Window::pressOnBackground(ElementHandle target, WPARAM wParam, int y) {
    const bool doubleClick = wParam == kDoubleClickMarker;
    const auto toggle = [&] { PostMessageW(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, 0); };
    const auto moveWindow = [&] { SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, 0); };
    if (target) {
        const int both = caption::kTitle | caption::kMaximize;
        if (doubleClick && (captionFlags & both) == both && target == titleElement) {
            toggle();
            moveWindow();
        }
        if (dragAnywhere == 1)
            moveWindow();
    } else if (doubleClick) {
        if (y < 30 && (captionFlags & caption::kMaximize)) {
            toggle();
            moveWindow();
        }
    } else if (dragAnywhere == 1) {
        moveWindow();
    }
}

}  // namespace ex
