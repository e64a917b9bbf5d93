#include "ui/window/RepaintQueue.h"

#include "base/Assert.h"
#include "ui/core/EventCodes.h"
#include "ui/core/Paint.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ex {
namespace {

ElementRect boundsOf(const ElementRect& a, const ElementRect& b) {
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width);
    const float bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// A rectangle the composer can clip to: finite, of no negative size.
bool isArea(const ElementRect& rect) {
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height) &&
           rect.width >= 0 && rect.height >= 0;
}

}  // namespace

void Ex_RepaintQueue::init(HWND window_, Ex_HostRecord* host_, GpGraphics* graphics_) {
    window = window_;
    host = host_;
    graphics = graphics_;
}

void Ex_RepaintQueue::clear() {
    items.clear();
}

void Ex_RepaintQueue::add(const ElementRect& rect, int mode) {
    QN_ASSERT(isArea(rect), "a repaint area must be finite and of no negative size");
    if (!host)
        return;
    if (mode == repaint::kImmediate) {
        composeArea(window, rect, *host, graphics, Presentation::kPresent);
    } else if (mode == repaint::kFront) {
        items.push_front({rect, mode});
    } else {
        items.push_back({rect, mode});
    }
    if (!busy)
        process();
}

void Ex_RepaintQueue::process() {
    if (!host)
        return;
    busy = true;
    const bool layered = host->layered();
    // A layered window is presented once, after the whole queue, with the
    // bounds of every area composed as the part that changed.
    std::optional<ElementRect> changed;
    while (!items.empty()) {
        const RepaintItem item = items.front();
        items.pop_front();
        composeArea(window, item.rect, *host, graphics, layered ? Presentation::kBufferOnly : Presentation::kPresent);
        if (item.rect.width > 0 && item.rect.height > 0)  // an empty area changed nothing
            changed = changed ? boundsOf(*changed, item.rect) : item.rect;
    }
    if (changed && layered && !host->paintSuspended)
        present(window, *host, *changed);
    busy = false;
}

}  // namespace ex
