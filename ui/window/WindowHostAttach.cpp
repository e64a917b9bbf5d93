// Ex_Window: attaching to a window, detaching from it, resizing its buffers
// and the tooltip control.
#include "ui/window/WindowHost.h"

#include "ui/core/DelayImports.h"

#include "base/Text.h"
#include "ui/core/Contrast.h"
#include "ui/core/Dispatch.h"
#include "ui/core/Engine.h"
#include "ui/core/MessageRecords.h"
#include "ui/core/Paint.h"

#include <algorithm>

namespace ex {
namespace {

LONG_PTR styleOf(HWND window) {
    return GetWindowLongPtrW(window, GWL_STYLE);
}

}  // namespace

Ex_Window::~Ex_Window() {
    // A host that goes before its window must not leave the window calling
    // into freed code.
    if (oldWindowProc && IsWindow(window))
        detach();
}

ElementRect Ex_Window::wholeWindow() const {
    return {0, 0, static_cast<float>(size.cx), static_cast<float>(size.cy)};
}

int Ex_Window::attachWindow(HWND target, const AttachOptions& options) {
    if (!IsWindow(target) || target == window)
        return 0;
    // Bound to another window already: re-binding would orphan that window's
    // thunk and buffers.
    if (oldWindowProc)
        return 0;
    // The thunk first: without one the window cannot be bound (installing a
    // null procedure would leave it dead), and nothing has changed yet.
    if (!thunk.build(this, &Ex_Window::windowProcEntry))
        return 0;

    LONG_PTR style = styleOf(target);
    const bool layeredMode = options.opacity.value_or(-1) != -1;
    int flags = options.captionFlags.value_or(0);
    if (!(options.captionFlags && *options.captionFlags == 0))
        style |= WS_SYSMENU;
    if (!options.captionFlags || (flags & caption::kStandard)) {
        flags |= caption::kIcon | caption::kTitle | caption::kClose;
        if (style & WS_MAXIMIZEBOX)
            flags |= caption::kMaximize;
        if (style & WS_MINIMIZEBOX)
            flags |= caption::kMinimize;
    }
    flags |= caption::kDropShadow;
    style |= WS_POPUP;

    window = target;
    // The window was made at its screen's scale (createTopLevelWindow): its
    // pixels are that many layout pixels.
    scale = windowScale(window);
    backgroundColour = options.backgroundColour.value_or(-1);
    captionFlags = flags;
    opacity = options.opacity.value_or(-1);
    imageLayout = options.imageLayout.value_or(layout::kNatural);
    frameStyle = options.frameStyle.value_or(frame::kRounded);
    reservedSetting = options.reservedSetting.value_or(1);
    resizable = options.resizable.value_or((style & WS_THICKFRAME) ? 1 : 0);
    dragAnywhere = options.dragAnywhere.value_or(1);
    innerBorder = options.innerBorder.value_or(1);
    // Blur only ever applies to layered windows.
    blurBehind = layeredMode ? options.blur.value_or(engine().osMajorVersion == 6 ? 1 : 0) : 0;
    sliceRect = options.sliceRect;
    skinSource = options.skinSource;
    drawnContrast_ = contrastGeneration();

    SetPropW(window, kHostProperty, static_cast<Ex_HostRecord*>(this));
    windowCursor = engine().defaultCursor;
    style &= ~static_cast<LONG_PTR>(WS_THICKFRAME | WS_DLGFRAME | WS_BORDER);
    if (!(flags & caption::kMinimize))
        style &= ~static_cast<LONG_PTR>(WS_MINIMIZEBOX);
    if (!(flags & caption::kMaximize))
        style &= ~static_cast<LONG_PTR>(WS_MAXIMIZEBOX);
    SetWindowLongPtrW(window, GWL_STYLE, style);

    createBuffers();
    if (layeredMode) {
        SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
    }
    repaintQueue.init(window, this, graphics());

    oldWindowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(thunk.procedure())));

    paintSuspended = 1;
    const int savedReserved = reservedSetting;
    reservedSetting = 0;
    createCaption();
    paintSuspended = 0;
    redrawSkin({.image = options.skinImage,
                .colour = backgroundColour,
                .mode = skin::kRenderOnly,
                .quiet = 0,
                .skin = options.skin});
    if (layered())
        present(window, *this, wholeWindow());
    reservedSetting = savedReserved;
    if (resizable == 1)
        SetWindowLongPtrW(window, GWL_STYLE, styleOf(window) | WS_THICKFRAME);
    return 1;
}

void Ex_Window::createBuffers() {
    RECT rect{};
    GetWindowRect(window, &rect);
    pixelSize = {rect.right - rect.left, rect.bottom - rect.top};
    size = scale.toLayout(pixelSize);
    if (!windowDC)
        windowDC = WindowDC(window);
    backBuffer = DibSurface(pixelSize.cx, pixelSize.cy);
    background = DibSurface(pixelSize.cx, pixelSize.cy);
    // Blank now; backgrounds kept for another size stay kept.
    shownBackground_.reset();
}

void Ex_Window::createTooltip() {
    bindCommonControls();
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    tooltipWindow.reset(CreateWindowExW(0, kTooltipClass, L"", WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!tooltipWindow)
        return;
    SetWindowPos(tooltipWindow.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(tooltipWindow.get(), TTM_SETMAXTIPWIDTH, 0, scale.toPixels(1024));
    setTooltipFont();
    toolInfo = {};
    toolInfo.cbSize = TTTOOLINFOW_V1_SIZE;
    toolInfo.uFlags = TTF_SUBCLASS;
    toolInfo.hwnd = window;
}

void Ex_Window::setTooltipFont() {
    // The control takes the system's status font, made for the system's dpi.
    // On a screen of another scale it is given that font made for the
    // window's own dpi (SystemParametersInfoForDpi, Windows 10 1607 and
    // later; before, the system's dpi is every window's).
    tooltipFont_.reset();
    using ForDpi = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    const auto forDpi = reinterpret_cast<ForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    if (!tooltipWindow || !forDpi || scale.dpi() == systemDpi())
        return;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, static_cast<UINT>(scale.dpi())))
        return;
    tooltipFont_.reset(CreateFontIndirectW(&metrics.lfStatusFont));
    if (tooltipFont_)
        SendMessageW(tooltipWindow.get(), WM_SETFONT, reinterpret_cast<WPARAM>(tooltipFont_.get()), FALSE);
}

void Ex_Window::destroyTooltip() {
    if (!tooltipWindow)
        return;
    SendMessageW(tooltipWindow.get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&toolInfo));
    tooltipWindow.reset();
    tooltipFont_.reset();
}

void Ex_Window::updateTooltip(ElementHandle element, std::optional<std::string> text) {
    std::wstring wanted = toWide(text ? *text : (element ? element->fields.text : std::string()));
    if (!tooltipWindow) {
        // The tooltip, and with it the common controls library, comes with the
        // first tip there is to show, not with the window: loading that
        // library is a good part of a start-up, and over a megabyte. A tip the
        // program sets (`text`) waits, unless the pointer is on its element
        // already: it can only show once the pointer enters the element,
        // which sets the element's tip again.
        if (!element || wanted.empty() || !window || (text && !underPointer(element)))
            return;
        createTooltip();
        if (!tooltipWindow)
            return;
    }
    SendMessageW(tooltipWindow.get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&toolInfo));
    tooltipText_ = std::move(wanted);
    if (!element || tooltipText_.empty())
        return;
    const ElementRect& r = element->fields.rect;
    toolInfo.uId = reinterpret_cast<UINT_PTR>(element);
    // The tool's rectangle is the element's in the window's pixels.
    toolInfo.rect = scale.isIdentity() ? RECT{static_cast<LONG>(r.x), static_cast<LONG>(r.y),
                                              static_cast<LONG>(r.x + r.width), static_cast<LONG>(r.y + r.height)}
                                       : scale.pixelRect(r);
    toolInfo.lpszText = tooltipText_.data();
    SendMessageW(tooltipWindow.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&toolInfo));
    SendMessageW(tooltipWindow.get(), TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&toolInfo));
    SendMessageW(tooltipWindow.get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&toolInfo));
}

bool Ex_Window::underPointer(ElementHandle element) const {
    POINT pointer{};
    if (!GetCursorPos(&pointer) || !ScreenToClient(window, &pointer))
        return false;
    return hitTest(*this, scale.toLayout(pointer.x), scale.toLayout(pointer.y)) == element;
}

void Ex_Window::forgetElement(ElementHandle element) {
    // A press held on the element ends with it: nothing would release the
    // capture once the element is gone.
    const bool heldOnIt = buttonHeld && pressedElement == element;
    Ex_HostRecord::forgetElement(element);
    if (heldOnIt && window && GetCapture() == window)
        ReleaseCapture();
    std::erase_if(accelerators, [&](const Accelerator& a) { return a.element == element; });
    if (focusBeforeDisable_.element == element)
        focusBeforeDisable_ = {};
    std::erase(defaultButtons_, element);
    std::erase(captionButtons, element);
    if (iconElement == element)
        iconElement = nullptr;
    if (titleElement == element)
        titleElement = nullptr;
    if (tooltipWindow && toolInfo.uId == reinterpret_cast<UINT_PTR>(element)) {
        SendMessageW(tooltipWindow.get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&toolInfo));
        toolInfo.uId = 0;
    }
}

void Ex_Window::detach() {
    if (!oldWindowProc)
        return;
    paintSuspended = 1;
    // The tooltip's TTF_SUBCLASS hook sits above our thunk; removing it puts
    // the thunk back as the window procedure, so it has to go first.
    destroyTooltip();
    const bool ours = GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(thunk.procedure());
    if (ours)
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldWindowProc));
    repaintQueue.clear();
    // Each destroyed element unlinks itself, so the first one is always the
    // next to go, even when an element's class destroyed another.
    while (ElementHandle e = firstElement) {
        e->destroy();
        if (firstElement == e)
            break;
    }
    // Records of requests still queued for the window would be lost with it.
    dropQueuedRecords(window, outsideEventCheck());
    clipRegion.reset();
    // Our share only: a window that borrowed the image keeps it alive.
    backgroundImage.reset();
    if (buttonHeld || mouseTracked)
        ReleaseCapture();
    focusElement = hotElement = pressedElement = caretOwner = nullptr;
    dropElementList();
    disconnectAccessibleObjects();
    buttonHeld = 0;
    mouseTracked = 0;
    captionFlags = 0;
    backBuffer = {};
    background = {};
    forgetBackgrounds();
    fade = {};
    scale = DisplayScale();
    crossFadeRunning_ = false;  // its timer went with the window
    windowDC.reset();
    accelerators.clear();
    captionButtons.clear();
    RemovePropW(window, kHostProperty);
    // Someone subclassed the window above us and is still calling the thunk:
    // its code must outlive the window rather than be freed under it.
    if (ours) {
        thunk.reset();
    } else {
        thunk.abandon();
    }
    oldWindowProc = nullptr;
    window = nullptr;
    repaintQueue.init(nullptr, nullptr, nullptr);
    paintSuspended = 0;
}

void Ex_Window::onSize(WPARAM wParam, LPARAM) {
    if (wParam == SIZE_MINIMIZED || !window)
        return;
    RECT rect{};
    GetWindowRect(window, &rect);
    const SIZE now{rect.right - rect.left, rect.bottom - rect.top};
    if (now.cx == pixelSize.cx && now.cy == pixelSize.cy)
        return;
    pixelSize = now;
    size = scale.toLayout(pixelSize);
    if (callbacks.onResize)
        callbacks.onResize(window, size.cx, size.cy);
    createBuffers();
    repaintQueue.init(window, this, graphics());
    redrawSkin({.colour = backgroundColour, .mode = skin::kPresent, .quiet = 1});
}

void Ex_Window::onDpiChanged(int dpi, const RECT* suggested) {
    if (!window)
        return;
    // A dpi no screen has (a message of another program) is kept in bounds:
    // a half to ten times the layout's.
    constexpr int kLowestDpi = DisplayScale::kLayoutDpi / 2;
    constexpr int kHighestDpi = DisplayScale::kLayoutDpi * 10;
    const DisplayScale next(std::clamp(dpi, kLowestDpi, kHighestDpi));
    RECT now{};
    GetWindowRect(window, &now);
    const POINT at = suggested ? POINT{suggested->left, suggested->top} : POINT{now.left, now.top};
    if (next == scale) {
        SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    const SIZE layout = size;
    const int outerSuspended = paintSuspended;
    paintSuspended = 1;
    scale = next;
    // Made again with the next tip, for this scale.
    destroyTooltip();
    forEachLiveElement(*this, firstElement, [](ElementHandle e) { e->rescale(); });
    SetWindowPos(window, nullptr, at.x, at.y, scale.lengthToPixels(static_cast<float>(layout.cx)),
                 scale.lengthToPixels(static_cast<float>(layout.cy)), SWP_NOZORDER | SWP_NOACTIVATE);
    // WM_SIZE made new buffers when the pixel size changed; they are made
    // again here in any case, at the new scale.
    createBuffers();
    repaintQueue.init(window, this, graphics());
    paintSuspended = outerSuspended;
    redrawSkin({.colour = backgroundColour, .mode = skin::kPresent, .quiet = 1});
}

}  // namespace ex
