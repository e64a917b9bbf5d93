// Ex_Window: the window procedure every hosted window's thunk jumps to.
#include "ui/window/WindowHost.h"

#include "ui/core/Accessible.h"
#include "ui/core/Dispatch.h"
#include "ui/core/MessageRecords.h"
#include "ui/core/Paint.h"
#include "ui/core/Text.h"
#include "ui/window/Label.h"

#include <bit>
#include <optional>

namespace ex {

LRESULT CALLBACK Ex_Window::windowProcEntry(void* host, UINT message, WPARAM wParam, LPARAM lParam) {
    return static_cast<Ex_Window*>(host)->windowProc(message, wParam, lParam);
}

LRESULT Ex_Window::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Detaching clears both; messages after it still go to the old procedure.
    const HWND hwnd = window;
    const WNDPROC old = oldWindowProc;
    if (callbacks.onMessage) {
        const LRESULT answer = callbacks.onMessage(hwnd, message, wParam, lParam);
        if (answer != -1)
            return answer;
    }
    // Everything runs on this one thread, so a busy repaint queue here means we
    // are nested inside its own processing; waiting for it would never end.
    const auto passOn = [&] { return CallWindowProcW(old, hwnd, message, wParam, lParam); };

    switch (message) {
        case WM_DESTROY:
            detach();
            return passOn();
        case WM_SIZE:
            onSize(wParam, lParam);
            break;
        case WM_SHOWWINDOW:
            if (wParam)
                presentDeferred(hwnd, *this);
            break;
        case WM_WINDOWPOSCHANGED:
            // SetWindowPos shows a window without WM_SHOWWINDOW.
            if (lParam && (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW))
                presentDeferred(hwnd, *this);
            break;
        case WM_ACTIVATE:
            onActivate(wParam, lParam);
            break;
        case WM_ENABLE:
            onEnable(wParam != 0);
            break;
        case WM_SETTEXT: {
            const LRESULT answer = passOn();
            auto* title = dynamic_cast<Ex_Label*>(titleElement);
            if (answer == 1 && (captionFlags & caption::kTitle) && title && lParam)
                title->text(toAnsi(reinterpret_cast<const wchar_t*>(lParam)));
            return answer;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(hwnd, &paint);
            const RECT& r = paint.rcPaint;
            if (memDC())
                BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memDC(), r.left, r.top, SRCCOPY);
            EndPaint(hwnd, &paint);
            break;
        }
        case WM_CLOSE:
            if (effectRunning_) {
                // Arrived through the messages an effect pumps: it waits for
                // the effect (which closes the window anyway when it is the
                // close effect) rather than playing over it.
                closeDeferred_ = true;
                return 0;
            }
            playCloseEffect();
            if (!IsWindow(hwnd))
                return 0;
            ShowWindow(hwnd, SW_HIDE);
            break;
        case WM_SETCURSOR:
            if (reinterpret_cast<HWND>(wParam) != hwnd)
                break;
            SetCursor(hotElement && hotElement->fields.cursor ? hotElement->fields.cursor : windowCursor);
            return 1;
        case WM_GETMINMAXINFO:
            if (lParam)
                fillMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
            return 0;
        case WM_STYLECHANGED: {
            const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
            if (style & (WS_DLGFRAME | WS_BORDER)) {
                SetWindowLongPtrW(hwnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_DLGFRAME | WS_BORDER));
            }
            break;
        }
        case WM_NCCALCSIZE:
            if (wParam == 1)
                return 1;  // no non-client area: the whole window is client
            break;
        case WM_NCACTIVATE:
            return 1;
        case WM_GETOBJECT:
            if (const std::optional<LRESULT> answer = answerGetObject(hwnd, wParam, lParam))
                return *answer;
            break;
        case WM_TIMER: {
            // Only our own elements' timers: an id that names no live element
            // of this window (another component's timer, or a destroyed
            // element's) must not be read as one.
            auto element = reinterpret_cast<ElementHandle>(wParam);
            if (isLive(element))
                dispatchEvent(element, event::kTimer, static_cast<intptr_t>(wParam), lParam);
            break;
        }
        case WM_SYSCHAR:
            if (onSysChar(wParam, lParam))
                return 0;
            break;
        case WM_KEYDOWN:
            onKeyDown(wParam, lParam);
            break;
        case WM_KEYUP:
        case WM_CHAR:
        case WM_MOUSEWHEEL:
        case WM_COMMAND:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            dispatchEvent(focusElement, static_cast<int>(message), static_cast<intptr_t>(wParam), lParam);
            break;
        case WM_IME_COMPOSITION:
            // A result the focus element took must not reach the default
            // procedure, which would send it again character by character.
            if (focusElement && dispatchEvent(focusElement, static_cast<int>(message), static_cast<intptr_t>(wParam),
                                              lParam) != kNotHandled)
                return 0;
            break;
        case WM_MOUSEMOVE:
            if (!mouseTracked) {
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
                if (TrackMouseEvent(&track))
                    mouseTracked = 1;
            }
            onMouse(message, wParam, lParam);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            onMouse(message, wParam, lParam);
            break;
        case WM_LBUTTONDBLCLK:
            SendMessageW(hwnd, WM_LBUTTONDOWN, kDoubleClickMarker, lParam);
            return 0;
        case WM_MOUSELEAVE:
            onMouseLeave(wParam, lParam);
            break;
        case msg::kFocusElement:
            if (auto element = reinterpret_cast<ElementHandle>(lParam); isLive(element))
                setFocusElement(element, false);
            break;
        case msg::kRegisterAccessKey:
            if (auto element = reinterpret_cast<ElementHandle>(wParam); isLive(element))
                setAccelerator(element, static_cast<int>(lParam));
            return 1;
        case msg::kPresentWindow:
            present(hwnd, *this, wholeWindow());
            break;
        case msg::kQueueRepaint:
            // Only the engine's own rectangles are read; any other value
            // (0 aside) still gets its repaint, of the whole window.
            if (lParam)
                repaintQueue.add(takeRectRecord(lParam).value_or(wholeWindow()), static_cast<int>(wParam));
            if (wParam == repaint::kImmediate)
                return 0;
            break;
        case msg::kElementMoved: {
            // A mover retries until it is answered 1; a handle that names no
            // live element has nothing to repaint and must not be retried.
            auto element = reinterpret_cast<ElementHandle>(wParam);
            if (!isLive(element))
                return 1;
            dispatchEvent(element, event::kMoved, 0, 0);
            if (lParam != 1)
                return 1;
            if (paintSuspended)
                return 0;
            repaintMoved(element);
            return 1;
        }
        case msg::kDeliverEvent: {
            // The record is taken (and freed when it is ours to free) whether
            // or not its element still lives.
            const std::optional<EventRecord> record = takeEventRecord(lParam, outsideEventCheck());
            auto element = reinterpret_cast<ElementHandle>(wParam);
            if (!record || !isLive(element))
                return 0;
            return dispatchEvent(element, record->code, record->p1, record->p2);
        }
        default:
            break;
    }
    return passOn();
}

OutsideEventCheck Ex_Window::outsideEventCheck() const {
    return [this](const EventRecord& event) { return outsideEventAllowed(event, *this); };
}

void Ex_Window::repaintMoved(ElementHandle element) {
    if (!isLive(element))
        return;
    const ElementRect now = element->fields.rect;
    const ElementRect before = element->fields.previousRect.value_or(now);
    composeArea(window, before, *this, graphics(), !layered());
    composeArea(window, now, *this, graphics(), !layered());
    if (layered())
        present(window, *this, wholeWindow());
}

void Ex_Window::onActivate(WPARAM wParam, LPARAM lParam) {
    const auto p1 = static_cast<intptr_t>(wParam);
    if (LOWORD(wParam) == WA_INACTIVE) {
        dispatchEvent(hotElement, event::kMouseLeft, p1, lParam);
        if (buttonHeld) {
            dispatchEvent(pressedElement, event::kFocusLost, p1, lParam);
            ReleaseCapture();
            buttonHeld = 0;
        }
    } else {
        dispatchEvent(pressedElement, event::kFocusGained, p1, lParam);
    }
}

void Ex_Window::onMouseLeave(WPARAM wParam, LPARAM lParam) {
    mouseTracked = 0;
    ReleaseCapture();
    if (ElementHandle hot = hotElement) {
        const int hotKind = hot->fields.kind;
        dispatchEvent(hot, event::kMouseLeft, static_cast<intptr_t>(wParam), lParam);
        notify(callbacks.onElementLeave, hot, hotKind, 0, 0);
        hotElement = nullptr;
    }
}

void Ex_Window::fillMinMaxInfo(MINMAXINFO& info) const {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const LONG width = work.right - work.left;
    const LONG height = work.bottom - work.top;
    // The maximised window reaches 7 pixels past each side of the work area,
    // where its shadow margin would be.
    info.ptMaxSize = {width + 14, height + 14};
    info.ptMaxPosition = {work.left - 7, work.top - 7};
    // The shadow bit is always set; it takes no room.
    const bool noCaption = (captionFlags & ~caption::kDropShadow) == 0;
    const int buttons = std::popcount(static_cast<unsigned>(captionFlags & caption::kAllButtons));
    info.ptMinTrackSize.x = noCaption ? 20 + 1 : 28 * buttons + ((captionFlags & caption::kClose) ? 11 : 0) + 35 + 1;
    info.ptMinTrackSize.y = noCaption ? 20 : 38;
}

void Ex_Window::presentRect(std::optional<ElementRect> rect) {
    if (!window)
        return;
    present(window, *this, rect.value_or(wholeWindow()));
}

void Ex_Window::setCursor(intptr_t cursor, bool isHandle) {
    windowCursor = isHandle ? reinterpret_cast<HCURSOR>(cursor)
                            : LoadCursorW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(cursor)));
}

}  // namespace ex
