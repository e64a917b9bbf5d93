#include "ui/core/Dispatch.h"

#include "ui/core/Accessible.h"

namespace ex {

int dispatchEvent(ElementHandle element, int code, intptr_t p1, intptr_t p2) {
    if (!element)
        return 0;
    // Every focus change ends in this event to the new focus element; other
    // senders of it (reactivation) leave the focus where it was. A window
    // without the keyboard focus keeps quiet: a reader would find nothing
    // focused there, and the window announces its focus element when it
    // gets the keyboard (WM_SETFOCUS).
    if (code == event::kFocusGained && element->fields.host && element->fields.host->focusElement == element &&
        GetFocus() == element->fields.window)
        announce(EVENT_OBJECT_FOCUS, element);
    const int result = element->eventProc(element, code, p1, p2);
    for (const HandlerEntry& entry : element->fields.handlers) {
        const bool matches = entry.code == event::kDoubleClick
                                 ? code == event::kLeftDown && p1 == static_cast<intptr_t>(kDoubleClickMarker)
                                 : entry.code == code;
        if (!matches)
            continue;
        // A copy: the handler may destroy the element, and with it the table.
        const EventHandler handler = entry.handler;
        if (handler)
            handler(HandlerArgs{element->fields.parent, element, code, p1, p2});
        break;
    }
    return result;
}

namespace {

bool contains(const ElementRect& r, int x, int y) {
    constexpr double kEpsilon = 1e-7;
    return x >= r.x - kEpsilon && y >= r.y - kEpsilon && x < r.x + r.width - kEpsilon && y < r.y + r.height - kEpsilon;
}

ElementHandle hitList(ElementHandle last, int x, int y) {
    for (ElementHandle e = last; e; e = e->fields.prevSibling) {
        if (e->fields.visible != 1 || e->fields.disabled != 0 || !contains(e->fields.rect, x, y))
            continue;
        if (ElementHandle child = hitList(e->fields.lastChild, x, y))
            return child;
        return e;
    }
    return nullptr;
}

}  // namespace

ElementHandle hitTest(const Ex_HostRecord& host, int x, int y) {
    return hitList(host.lastElement, x, y);
}

bool shownInTree(ElementHandle element) {
    for (ElementHandle e = element; e; e = e->fields.parent) {
        if (e->fields.visible != 1)
            return false;
    }
    return element != nullptr;
}

bool isWithin(ElementHandle element, ElementHandle ancestor) {
    for (ElementHandle e = element; e; e = e->fields.parent) {
        if (e == ancestor)
            return true;
    }
    return false;
}

std::vector<ElementHandle> elementsOf(ElementHandle first) {
    std::vector<ElementHandle> elements;
    forEachElement(first, [&](ElementHandle e) { elements.push_back(e); });
    return elements;
}

}  // namespace ex
