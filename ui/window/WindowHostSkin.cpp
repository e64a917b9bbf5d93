// Ex_Window: rendering the background and the caption's places.
//
// Until the skin renderer exists (images, frames, drop shadow, blur and the
// opening, closing and cross-fade effects), the background cache is a plain
// opaque fill of the background colour, and the caption elements (icon, title,
// caption buttons) are not created. createCaption, layoutCaption and
// playCloseEffect are where those go; nothing else in the host has to change.
#include "ui/window/WindowHost.h"

#include "ui/core/Dispatch.h"
#include "ui/core/Paint.h"

#include <algorithm>
#include <cstdint>

namespace ex {
namespace {

constexpr COLORREF kPlainBackground = RGB(255, 255, 255);

// The background cache holds premultiplied BGRA; an opaque colour is its own
// premultiplied value.
void fillOpaque(DibSurface& surface, COLORREF rgb) {
    if (!surface.bits()) return;
    GdiFlush();
    const std::uint32_t pixel =
        0xFF000000u | (static_cast<std::uint32_t>(GetRValue(rgb)) << 16) |
        (static_cast<std::uint32_t>(GetGValue(rgb)) << 8) | GetBValue(rgb);
    auto* bits = static_cast<std::uint32_t*>(surface.bits());
    std::fill(bits, bits + static_cast<std::size_t>(surface.width()) * surface.height(), pixel);
}

}  // namespace

void Ex_Window::createCaption() {}

void Ex_Window::layoutCaption() {}

void Ex_Window::playCloseEffect() {}

void Ex_Window::redrawSkin(const SkinRedraw& args) {
    if (!window) return;
    if (args.colour) backgroundColour = *args.colour;
    fillOpaque(background, backgroundColour == -1 ? kPlainBackground : static_cast<COLORREF>(backgroundColour));
    if (callbacks.onPaintBackground && background.graphics()) {
        callbacks.onPaintBackground(window, background.graphics(), size.cx, size.cy);
        GdipFlush(background.graphics(), Gdiplus::FlushIntentionSync);
    }
    layoutCaption();
    if (paintSuspended) return;
    if (!args.quiet) {
        forEachElement(firstElement, [](ElementHandle e) {
            if (e->fields.visible == 1) dispatchEvent(e, event::kAboutToBeRendered, 0, 0);
        });
    }
    composeArea(window, wholeWindow(), *this, graphics(), args.mode == 0);
}

}  // namespace ex
