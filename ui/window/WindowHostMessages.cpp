// Ex_Window: the window procedure every hosted window's thunk jumps to.
#include "ui/window/WindowHost.h"

#include "base/Text.h"
#include "ui/core/Accessible.h"
#include "ui/core/Dispatch.h"
#include "ui/core/MessageRecords.h"
#include "ui/core/Paint.h"
#include "ui/window/Label.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <optional>

namespace ex {

LRESULT CALLBACK Ex_Window::windowProcEntry(void* host, UINT message, WPARAM wParam, LPARAM lParam) {
    return static_cast<Ex_Window*>(host)->windowProc(message, wParam, lParam);
}

// One message as the window procedure received it. `previous` is the
// procedure the window had before it was attached: detaching clears the
// host's copy, and the messages after it still go there.
struct Ex_Window::WindowMessage {
    HWND window;
    WNDPROC previous;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;

    LRESULT passOn() const { return CallWindowProcW(previous, window, message, wParam, lParam); }
};

namespace {

// What a handler answers: a result for Windows, or kPassOn to hand the
// message on to the window's previous procedure.
using Answer = std::optional<LRESULT>;
constexpr Answer kPassOn = std::nullopt;

// Copies the RECT `address` points at when that is committed, readable
// memory of this process; false for anything else.
bool readableRect(LPARAM address, RECT& out) {
    if (address == 0)
        return false;
    MEMORY_BASIC_INFORMATION region{};
    const auto* where = reinterpret_cast<const BYTE*>(address);
    if (VirtualQuery(where, &region, sizeof(region)) != sizeof(region) || region.State != MEM_COMMIT)
        return false;
    constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                                PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    if (!(region.Protect & kReadable) || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
        return false;
    const auto* end = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
    if (where + sizeof(RECT) > end)
        return false;
    std::memcpy(&out, where, sizeof(RECT));
    return true;
}

}  // namespace

// The handlers of the message table, one per message or group of messages
// handled alike. A nested class, so that they reach the host's private parts
// without each being declared in the header.
struct Ex_Window::MessageHandlers {
    using Message = WindowMessage;

    // The handler `m` has in the table below, or kPassOn when it has none.
    static Answer handle(Ex_Window& host, const Message& m);

    static Answer destroy(Ex_Window& host, const Message& m) {
        host.detach();
        return m.passOn();
    }

    static Answer size(Ex_Window& host, const Message& m) {
        host.onSize(m.wParam, m.lParam);
        return kPassOn;
    }

    static Answer showWindow(Ex_Window& host, const Message& m) {
        if (m.wParam)
            presentDeferred(m.window, host);
        return kPassOn;
    }

    static Answer windowPosChanged(Ex_Window& host, const Message& m) {
        // SetWindowPos shows a window without WM_SHOWWINDOW.
        if (m.lParam && (reinterpret_cast<const WINDOWPOS*>(m.lParam)->flags & SWP_SHOWWINDOW))
            presentDeferred(m.window, host);
        return kPassOn;
    }

    static Answer activate(Ex_Window& host, const Message& m) {
        host.onActivate(m.wParam, m.lParam);
        return kPassOn;
    }

    static Answer setFocus(Ex_Window& host, const Message&) {
        host.announceFocus();
        return kPassOn;
    }

    static Answer settingChange(Ex_Window& host, const Message&) {
        host.onContrastChange();
        return kPassOn;
    }

    static Answer enable(Ex_Window& host, const Message& m) {
        host.onEnable(m.wParam != 0);
        return kPassOn;
    }

    static Answer setText(Ex_Window& host, const Message& m) {
        const LRESULT answer = m.passOn();
        auto* title = dynamic_cast<Ex_Label*>(host.titleElement);
        if (answer == 1 && (host.captionFlags & caption::kTitle) && title && m.lParam)
            title->text(toAnsi(reinterpret_cast<const wchar_t*>(m.lParam)));
        return answer;
    }

    static Answer paint(Ex_Window& host, const Message& m) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(m.window, &ps);
        const RECT& r = ps.rcPaint;
        if (host.memDC())
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, host.memDC(), r.left, r.top, SRCCOPY);
        EndPaint(m.window, &ps);
        return kPassOn;
    }

    static Answer close(Ex_Window& host, const Message& m) {
        if (host.effectRunning_) {
            // Arrived through the messages an effect pumps: it waits for
            // the effect (which closes the window anyway when it is the
            // close effect) rather than playing over it.
            host.closeDeferred_ = true;
            return 0;
        }
        host.playCloseEffect();
        if (!IsWindow(m.window))
            return 0;
        ShowWindow(m.window, SW_HIDE);
        return kPassOn;
    }

    static Answer setCursor(Ex_Window& host, const Message& m) {
        if (reinterpret_cast<HWND>(m.wParam) != m.window)
            return kPassOn;
        const ElementHandle hot = host.hotElement;
        SetCursor(hot && hot->fields.cursor ? hot->fields.cursor : host.windowCursor);
        return 1;
    }

    static Answer dpiChanged(Ex_Window& host, const Message& m) {
        // The new dpi is a number; the suggested rectangle is read only when
        // it is memory of this process that can be read (a sender of
        // another process could hand any value in), and only its position
        // is taken: the size follows from the window's layout.
        RECT suggested{};
        const bool readable = readableRect(m.lParam, suggested);
        host.onDpiChanged(static_cast<int>(HIWORD(m.wParam)), readable ? &suggested : nullptr);
        return 0;
    }

    static Answer getMinMaxInfo(Ex_Window& host, const Message& m) {
        if (m.lParam)
            host.fillMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(m.lParam));
        return 0;
    }

    static Answer styleChanged(Ex_Window&, const Message& m) {
        const LONG_PTR style = GetWindowLongPtrW(m.window, GWL_STYLE);
        if (style & (WS_DLGFRAME | WS_BORDER))
            SetWindowLongPtrW(m.window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_DLGFRAME | WS_BORDER));
        return kPassOn;
    }

    static Answer ncCalcSize(Ex_Window&, const Message& m) {
        if (m.wParam == TRUE)
            return 1;  // no non-client area: the whole window is client
        return kPassOn;
    }

    static Answer ncActivate(Ex_Window&, const Message&) { return 1; }

    static Answer getObject(Ex_Window&, const Message& m) { return answerGetObject(m.window, m.wParam, m.lParam); }

    static Answer timer(Ex_Window& host, const Message& m) {
        // Only our own elements' timers: an id that names no live element
        // of this window (another component's timer, or a destroyed
        // element's) must not be read as one.
        auto element = reinterpret_cast<ElementHandle>(m.wParam);
        if (host.isLive(element))
            dispatchEvent(element, event::kTimer, static_cast<intptr_t>(m.wParam), m.lParam);
        return kPassOn;
    }

    static Answer sysChar(Ex_Window& host, const Message& m) {
        host.focusCues_ = FocusCues::kShown;
        if (host.onSysChar(m.wParam, m.lParam))
            return 0;
        return kPassOn;
    }

    static Answer keyDown(Ex_Window& host, const Message& m) {
        host.focusCues_ = FocusCues::kShown;
        host.onKeyDown(m.wParam, m.lParam);
        return kPassOn;
    }

    // Key-up, characters, the wheel, commands and system keys go to the
    // focus element as they came.
    static Answer toFocus(Ex_Window& host, const Message& m) {
        dispatchEvent(host.focusElement, static_cast<int>(m.message), static_cast<intptr_t>(m.wParam), m.lParam);
        return kPassOn;
    }

    static Answer imeComposition(Ex_Window& host, const Message& m) {
        // A result the focus element took must not reach the default
        // procedure, which would send it again character by character.
        if (host.focusElement && dispatchEvent(host.focusElement, static_cast<int>(m.message),
                                               static_cast<intptr_t>(m.wParam), m.lParam) != kNotHandled)
            return 0;
        return kPassOn;
    }

    static Answer mouseMove(Ex_Window& host, const Message& m) {
        if (!host.mouseTracked) {
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m.window, 0};
            if (TrackMouseEvent(&track))
                host.mouseTracked = 1;
        }
        return mouseButton(host, m);
    }

    static Answer mouseButton(Ex_Window& host, const Message& m) {
        if (m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN)
            host.focusCues_ = FocusCues::kHidden;
        host.onMouse(m.message, m.wParam, m.lParam);
        return kPassOn;
    }

    static Answer doubleClick(Ex_Window&, const Message& m) {
        SendMessageW(m.window, WM_LBUTTONDOWN, kDoubleClickMarker, m.lParam);
        return 0;
    }

    static Answer mouseLeave(Ex_Window& host, const Message& m) {
        host.onMouseLeave(m.wParam, m.lParam);
        return kPassOn;
    }

    static Answer focusElement(Ex_Window& host, const Message& m) {
        if (auto element = reinterpret_cast<ElementHandle>(m.lParam); host.isLive(element))
            host.setFocusElement(element, FocusCues::kHidden);
        return kPassOn;
    }

    static Answer registerAccessKey(Ex_Window& host, const Message& m) {
        if (auto element = reinterpret_cast<ElementHandle>(m.wParam); host.isLive(element))
            host.setAccelerator(element, static_cast<int>(m.lParam));
        return 1;
    }

    static Answer presentWindow(Ex_Window& host, const Message& m) {
        present(m.window, host, host.wholeWindow());
        return kPassOn;
    }

    static Answer queueRepaint(Ex_Window& host, const Message& m) {
        // Only the engine's own rectangles are read; any other value
        // (0 aside) still gets its repaint, of the whole window.
        if (m.lParam)
            host.repaintQueue.add(
                takeRectRecord({m.window, m.message, m.wParam}, m.lParam).value_or(host.wholeWindow()),
                static_cast<int>(m.wParam));
        if (m.wParam == repaint::kImmediate)
            return 0;
        return kPassOn;
    }

    static Answer elementMoved(Ex_Window& host, const Message& m) {
        // A mover retries until it is answered 1; a handle that names no
        // live element has nothing to repaint and must not be retried.
        auto element = reinterpret_cast<ElementHandle>(m.wParam);
        if (!host.isLive(element))
            return 1;
        dispatchEvent(element, event::kMoved, 0, 0);
        if (m.lParam != 1)
            return 1;
        if (host.paintSuspended)
            return 0;
        host.repaintMoved(element);
        return 1;
    }

    static Answer deliverEvent(Ex_Window& host, const Message& m) {
        // The engine's record is taken (and freed when it is ours to free)
        // whether or not its element still lives; an outside block is not
        // even looked at unless its element lives in this window.
        auto element = reinterpret_cast<ElementHandle>(m.wParam);
        const bool live = host.isLive(element);
        const std::optional<EventRecord> record = takeEventRecord(
            {m.window, m.message, m.wParam}, m.lParam, live ? host.outsideEventCheck() : OutsideEventCheck());
        if (!record || !live)
            return 0;
        return dispatchEvent(element, record->code, record->p1, record->p2);
    }
};

Answer Ex_Window::MessageHandlers::handle(Ex_Window& host, const Message& m) {
    struct Entry {
        UINT message;
        Answer (*handle)(Ex_Window&, const Message&);
    };
    // Every message the host handles; the rest go to the previous procedure
    // untouched.
    static constexpr Entry kTable[] = {
        {WM_DESTROY, destroy},
        {WM_SIZE, size},
        {WM_SHOWWINDOW, showWindow},
        {WM_WINDOWPOSCHANGED, windowPosChanged},
        {WM_ACTIVATE, activate},
        {WM_SETFOCUS, setFocus},
        {WM_SETTINGCHANGE, settingChange},
        {WM_SYSCOLORCHANGE, settingChange},
        {WM_ENABLE, enable},
        {WM_SETTEXT, setText},
        {WM_PAINT, paint},
        {WM_CLOSE, close},
        {WM_SETCURSOR, setCursor},
        {WM_GETMINMAXINFO, getMinMaxInfo},
        {WM_DPICHANGED, dpiChanged},
        {WM_STYLECHANGED, styleChanged},
        {WM_NCCALCSIZE, ncCalcSize},
        {WM_NCACTIVATE, ncActivate},
        {WM_GETOBJECT, getObject},
        {WM_TIMER, timer},
        {WM_SYSCHAR, sysChar},
        {WM_KEYDOWN, keyDown},
        {WM_KEYUP, toFocus},
        {WM_CHAR, toFocus},
        {WM_MOUSEWHEEL, toFocus},
        {WM_COMMAND, toFocus},
        {WM_SYSKEYDOWN, toFocus},
        {WM_SYSKEYUP, toFocus},
        {WM_IME_COMPOSITION, imeComposition},
        {WM_MOUSEMOVE, mouseMove},
        {WM_LBUTTONDOWN, mouseButton},
        {WM_LBUTTONUP, mouseButton},
        {WM_RBUTTONDOWN, mouseButton},
        {WM_RBUTTONUP, mouseButton},
        {WM_LBUTTONDBLCLK, doubleClick},
        {WM_MOUSELEAVE, mouseLeave},
        {msg::kFocusElement, focusElement},
        {msg::kRegisterAccessKey, registerAccessKey},
        {msg::kPresentWindow, presentWindow},
        {msg::kQueueRepaint, queueRepaint},
        {msg::kElementMoved, elementMoved},
        {msg::kDeliverEvent, deliverEvent},
    };
    const Entry* entry = std::ranges::find(kTable, m.message, &Entry::message);
    if (entry == std::end(kTable))
        return kPassOn;
    return entry->handle(host, m);
}

LRESULT Ex_Window::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowMessage m{window, oldWindowProc, message, wParam, lParam};
    if (callbacks.onMessage) {
        const LRESULT answer = callbacks.onMessage(m.window, message, wParam, lParam);
        if (answer != -1)
            return answer;
    }
    if (const Answer answer = MessageHandlers::handle(*this, m))
        return *answer;
    return m.passOn();
}

OutsideEventCheck Ex_Window::outsideEventCheck() const {
    return [this](WPARAM element, const EventRecord& event) { return outsideEventAllowed(element, event, *this); };
}

void Ex_Window::repaintMoved(ElementHandle element) {
    if (!isLive(element))
        return;
    const ElementRect now = element->fields.rect;
    const ElementRect before = element->fields.previousRect.value_or(now);
    // A layered window is given the whole buffer once, after both.
    const Presentation presentation = layered() ? Presentation::kBufferOnly : Presentation::kPresent;
    composeArea(window, before, *this, graphics(), presentation);
    composeArea(window, now, *this, graphics(), presentation);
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

void Ex_Window::setCursor(intptr_t cursor, CursorValue kind) {
    windowCursor = cursorFrom(cursor, kind);
}

}  // namespace ex
