// Ex_RepaintQueue: the dirty rectangles of one window, composed into its back
// buffer and presented in order. Rectangles are window-client coordinates.
//
// One thread only. `busy` guards against re-entry: a repaint requested while
// the queue is being processed (from an element's event procedure, or from a
// nested message loop) is appended and handled by the running loop.
#pragma once

#include "ui/core/Element.h"

#include <deque>

namespace ex {

struct RepaintItem {
    ElementRect rect;
    int mode = 0;
};

class Ex_RepaintQueue {
public:
    void init(HWND window, Ex_HostRecord* host, GpGraphics* graphics);
    void clear();
    // Mode 0 appends, 2 puts the rectangle first, 1 paints and presents it at once.
    void add(const ElementRect& rect, int mode);
    bool isIdle() const { return !busy; }
    void process();

    HWND window = nullptr;
    Ex_HostRecord* host = nullptr;
    GpGraphics* graphics = nullptr;
    std::deque<RepaintItem> items;
    bool busy = false;
};

}  // namespace ex
