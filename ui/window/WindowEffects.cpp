// Opening and close effects of a hosted window, and the host operations that
// play them. Both run inside the calling handler with the host's painting
// suspended, pumping pending messages between frames so that the rest of the
// program keeps running.
#include "ui/window/WindowEffects.h"

#include "ui/core/EventCodes.h"
#include "ui/core/GdiplusHandles.h"
#include "ui/core/Paint.h"
#include "ui/window/WindowHost.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace ex {
namespace {

// Every pixel of the DIB selected into `dc`: an effect surface may be the
// shared scratch surface, larger than the window it draws for.
void clearTo(HDC dc, std::uint32_t pixel) {
    // Every effect surface is a DibSurface; its bits are the selected bitmap.
    DIBSECTION section{};
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    if (!bitmap || GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) || !section.dsBm.bmBits)
        return;
    GdiFlush();
    auto* bits = static_cast<std::uint32_t*>(section.dsBm.bmBits);
    const auto pixels =
        static_cast<std::size_t>(section.dsBm.bmWidth) * static_cast<std::size_t>(std::abs(section.dsBm.bmHeight));
    std::fill(bits, bits + pixels, pixel);
}

void blend(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh, int alpha, BYTE format) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || alpha <= 0)
        return;
    BLENDFUNCTION function{AC_SRC_OVER, 0, static_cast<BYTE>(std::min(alpha, 255)), format};
    GdiAlphaBlend(target, x, y, w, h, source, sx, sy, sw, sh, function);
}

void copyAt(HDC target, HDC source, int x, int y, int w, int h, int alpha) {
    blend(target, x, y, w, h, source, x, y, w, h, alpha, 0);
}

// Pumps pending messages for about `ms` milliseconds. A WM_QUIT met on the
// way ends the wait at once and is kept in `quit`: the effect stops, and its
// player posts the quit again once it is done, for the loop further out.
// Answers false when the effect must stop.
bool waitPumping(int ms, std::optional<int>& quit) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(std::max(ms, 0));
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = static_cast<int>(message.wParam);
                return false;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (GetTickCount64() >= end)
            break;
        Sleep(1);
    } while (true);
    return true;
}

void presentSurface(HWND window, HDC dc, SIZE size) {
    GdiFlush();
    POINT origin{0, 0};
    BLENDFUNCTION whole{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window, nullptr, nullptr, &size, dc, &origin, 0, &whole, ULW_ALPHA);
}

}  // namespace

void drawOpeningFrame(HDC target, HDC source, SIZE size, int effect, int frame) {
    const int W = size.cx;
    const int H = size.cy;
    // Cleared to ARGB 0, not transparent white: the frames are premultiplied
    // and a white of alpha 0 would be added to whatever lies behind the window.
    clearTo(target, 0);
    if (frame >= kOpeningFrames) {
        copyAt(target, source, 0, 0, W, H, 255);
        return;
    }
    const int a = 25 * (frame - 1);
    switch (effect) {
        case opening::kWipeFromLeft:
        case opening::kWipeFromRight: {
            const int e = (frame - 1) * (W / 10);
            if (effect == opening::kWipeFromLeft) {
                copyAt(target, source, 0, 0, std::min(e, W - 5), H, a);
            } else {
                const int from = std::max(W - e, 6);
                copyAt(target, source, from, 0, W - from, H, a);
            }
            for (int k = 1; k <= 100; ++k) {
                const int at = e + k - 1;
                const int x = effect == opening::kWipeFromLeft ? at : W - 1 - at;
                if (x >= 0 && x < W)
                    copyAt(target, source, x, 0, 1, H, static_cast<int>(a / 100.0 * (101 - k)));
            }
            break;
        }
        case opening::kWipeFromBottomToo:
        case opening::kWipeFromTop:
        case opening::kWipeFromBottom: {
            const int e = (frame - 1) * (H / 10);
            if (effect == opening::kWipeFromTop) {
                copyAt(target, source, 0, 0, W, std::min(e, H - 5), a);
            } else {
                const int from = std::max(H - e, 6);
                copyAt(target, source, 0, from, W, H - from, a);
            }
            for (int k = 1; k <= 100; ++k) {
                const int at = e + k - 1;
                const int y = effect == opening::kWipeFromTop ? at : H - 1 - at;
                if (y >= 0 && y < H)
                    copyAt(target, source, 0, y, W, 1, static_cast<int>(a / 100.0 * (101 - k)));
            }
            break;
        }
        case opening::kGrow: {
            const int dx = (W / 100) * (10 - frame);
            const int dy = (H / 100) * (10 - frame);
            blend(target, dx, dy, W - 2 * dx, H - 2 * dy, source, 0, 0, W, H, a, 0);
            break;
        }
        default:
            copyAt(target, source, 0, 0, W, H, a);
            break;
    }
}

int closingFrameCount(int kind) {
    if (kind == closing::kZoomOut)
        return 20;
    return kind >= closing::kFadeOut && kind <= closing::kShrink ? 15 : 0;
}

int closingFrameWaitMs(int kind, int frame) {
    switch (kind) {
        case closing::kZoomOut:
            return std::max(16 - frame, 10);
        case closing::kShrink:
            return std::max(13 - frame, 1);
        case closing::kSlideLeft:
        case closing::kSlideRight:
        case closing::kSlideUp:
        case closing::kSlideDown:
            return 8;
        default:
            return 10;
    }
}

void drawClosingFrame(HDC target, HDC source, SIZE size, int kind, int frame) {
    const int W = size.cx;
    const int H = size.cy;
    clearTo(target, 0);
    const int i = frame;
    // The picture is premultiplied and partly transparent (shadow): blend it
    // by its own alpha so the edges fade with the rest.
    const auto draw = [&](double x, double y, double w, double h, int alpha) {
        blend(target, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h), source, 0, 0,
              W, H, alpha, AC_SRC_ALPHA);
    };
    switch (kind) {
        case closing::kFadeOut:
            draw(0, 0, W, H, 255 - 17 * i);
            break;
        case closing::kZoomOut:
            if (1.5 * i <= 5) {
                draw(-0.75 * i, -0.75 * i, W + 1.5 * i, H + 1.5 * i, 255 - 12 * i);
            } else {
                const int k = i - 3;
                draw(k - 5, k - 5, W + 10 - 2 * k, H + 10 - 2 * k, 255 - 12 * i);
            }
            break;
        case closing::kSlideLeft:
            draw(-static_cast<double>(W) * i / 15, 0, W, H, 255 - 17 * i);
            break;
        case closing::kSlideRight:
            draw(static_cast<double>(W) * i / 15, 0, W, H, 255 - 17 * i);
            break;
        case closing::kSlideUp:
            draw(0, -static_cast<double>(H) * i / 15, W, H, 255 - 17 * i);
            break;
        case closing::kSlideDown:
            draw(0, static_cast<double>(H) * i / 15, W, H, 255 - 17 * i);
            break;
        case closing::kShrink: {
            const int dx = (W / 150) * (i - 1);
            const int dy = (H / 150) * (i - 1);
            draw(dx, dy, W - 2 * dx, H - 2 * dy, 255 - 17 * i);
            break;
        }
        default:
            break;
    }
}

void Ex_Window::showWindowAnimated(int effect, int durationMs) {
    if (!window)
        return;
    if (effect == opening::kPlain) {
        if (blurBehind == 1)
            enableBlur();
        ShowWindow(window, SW_SHOWNORMAL);
    } else if (!effectRunning_) {
        playOpeningEffect(effect, durationMs);
    }
    if (!window)
        return;  // destroyed by a message the effect pumped
    presentRect();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (closeDeferred_) {
        closeDeferred_ = false;
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
}

void Ex_Window::playOpeningEffect(int effect, int durationMs) {
    const HWND target = window;
    const bool wasPlain = !layered();
    // A plain window is layered while the effect plays, with the region its
    // skin gives it; whatever region it had before comes back afterwards.
    GdiObject<HRGN> previousRegion(CreateRectRgn(0, 0, 0, 0));
    const bool hadRegion = previousRegion && GetWindowRgn(target, previousRegion.get()) != ERROR;
    if (wasPlain) {
        SetWindowLongPtrW(target, GWL_EXSTYLE, GetWindowLongPtrW(target, GWL_EXSTYLE) | WS_EX_LAYERED);
        SetWindowRgn(target, plainWindowRegion(), TRUE);
    }
    const EffectScope scope(*this);
    GdiFlush();
    // The frames go through the scratch surface that transitions use later,
    // rather than a buffer of their own beside it; nothing else composes
    // while the effect keeps painting suspended.
    growScratchSurface(pixelSize.cx, pixelSize.cy);
    DibSurface& scratch = scratchSurface();
    clearTo(scratch.dc(), 0);
    presentSurface(target, scratch.dc(), pixelSize);
    // The window shows with the effect's empty first frame, not with the
    // buffer any skipped present left waiting.
    presentPending = false;
    ShowWindow(target, SW_SHOWNORMAL);
    if (blurBehind == 1)
        enableBlur({0, 0, 0, 0}, 6);
    std::optional<int> quit;
    for (int i = 1; i <= kOpeningFrames && window; ++i) {
        // A quit stops the frames; the window still ends on its picture.
        const int frame = quit ? kOpeningFrames : i;
        drawOpeningFrame(scratch.dc(), memDC(), pixelSize, effect, frame);
        presentSurface(target, scratch.dc(), pixelSize);
        if (quit)
            break;
        waitPumping(effect == opening::kGrow ? 11 - i : durationMs / kOpeningFrames, quit);
    }
    if (window && blurBehind == 1)
        enableBlur();
    if (wasPlain && IsWindow(target)) {
        SetWindowLongPtrW(target, GWL_EXSTYLE, GetWindowLongPtrW(target, GWL_EXSTYLE) & ~WS_EX_LAYERED);
        // SetWindowRgn owns the region it is given.
        SetWindowRgn(target, hadRegion ? previousRegion.release() : nullptr, TRUE);
        // Wine gives a window that stops being layered a new X window, which
        // does not take over the input focus: the keys would go nowhere.
        // Focusing the window again puts the input focus on it as it is now.
        if (GetFocus() == target) {
            SetFocus(nullptr);
            SetFocus(target);
        }
    }
    if (quit)
        PostQuitMessage(*quit);
}

void Ex_Window::playCloseEffect() {
    const int frames = closingFrameCount(closeEffect);
    if (frames == 0 || !window || !memDC())
        return;
    const HWND target = window;
    GdiFlush();
    DibSurface picture(pixelSize.cx, pixelSize.cy);
    DibSurface scratch(pixelSize.cx, pixelSize.cy);
    if (!picture || !scratch)
        return;
    BitBlt(picture.dc(), 0, 0, pixelSize.cx, pixelSize.cy, memDC(), 0, 0, SRCCOPY);
    if (!layered()) {
        SetWindowLongPtrW(target, GWL_EXSTYLE, GetWindowLongPtrW(target, GWL_EXSTYLE) | WS_EX_LAYERED);
    }
    presentSurface(target, picture.dc(), pixelSize);
    const EffectScope scope(*this);
    if (blurBehind == 1)
        enableBlur({0, 0, 0, 0}, 6);
    std::optional<int> quit;
    for (int i = 1; i <= frames && window && !quit; ++i) {
        drawClosingFrame(scratch.dc(), picture.dc(), pixelSize, closeEffect, i);
        presentSurface(target, scratch.dc(), pixelSize);
        waitPumping(closingFrameWaitMs(closeEffect, i), quit);
    }
    clearTo(scratch.dc(), 0);
    presentSurface(target, scratch.dc(), pixelSize);
    // The window is closing anyway: a close asked for meanwhile is this one.
    closeDeferred_ = false;
    if (quit)
        PostQuitMessage(*quit);
}

Ex_Window::EffectScope::EffectScope(Ex_Window& host) : host_(host), outerSuspended_(host.paintSuspended) {
    host_.paintSuspended = 1;
    host_.effectRunning_ = true;
}

Ex_Window::EffectScope::~EffectScope() {
    host_.effectRunning_ = false;
    // A window destroyed meanwhile was detached, which resumed its painting.
    if (host_.window)
        host_.paintSuspended = outerSuspended_;
}

}  // namespace ex
