#include "ui/window/RepaintQueue.h"

#include "ui/core/EventCodes.h"
#include "ui/core/Paint.h"

namespace ex {

void Ex_RepaintQueue::init(HWND window_, Ex_HostRecord* host_, GpGraphics* graphics_) {
    window = window_;
    host = host_;
    graphics = graphics_;
}

void Ex_RepaintQueue::clear() {
    items.clear();
}

void Ex_RepaintQueue::add(const ElementRect& rect, int mode) {
    if (!host)
        return;
    if (mode == repaint::kImmediate) {
        composeArea(window, rect, *host, graphics, true);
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
    bool composed = false;
    while (!items.empty()) {
        const RepaintItem item = items.front();
        items.pop_front();
        composeArea(window, item.rect, *host, graphics, !layered);
        composed = true;
    }
    if (composed && layered && !host->paintSuspended) {
        present(window, *host, {0, 0, static_cast<float>(host->size.cx), static_cast<float>(host->size.cy)});
    }
    busy = false;
}

}  // namespace ex
