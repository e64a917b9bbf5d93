// Event dispatch: the class first, then at most one application handler; hit
// testing of a window's element tree; walks over it. The records that carry
// events through a window's message queue are in ui/core/MessageRecords.h.
#pragma once

#include "ui/core/Element.h"
#include "ui/core/MessageRecords.h"

#include <cstdint>
#include <vector>

namespace ex {

// The class's answer to the event; 0 for a null element. The first handler
// whose code matches is called afterwards. A handler registered for 515
// (double click) matches only 513 with p1 = kDoubleClickMarker.
int dispatchEvent(ElementHandle element, int code, intptr_t p1, intptr_t p2);

// The deepest visible, enabled element under (x, y), top-most first; nullptr
// for none. Left and top edges are inside, right and bottom edges outside.
ElementHandle hitTest(const Ex_HostRecord& host, int x, int y);

// Whether the element and every element it sits in are shown (`visible`
// exactly 1): what the user can see of it. A page hidden by its container is
// not shown, whatever its own field says.
bool shownInTree(ElementHandle element);

// Whether `element` is `ancestor` itself or lies anywhere inside it.
bool isWithin(ElementHandle element, ElementHandle ancestor);

// Calls visit(element) for every element of the subtree list starting at
// `first`, parents before their children. Only for visits that call out to no
// class or handler: the walk reads the links as it goes.
template <typename Visit>
void forEachElement(ElementHandle first, Visit&& visit) {
    for (ElementHandle e = first; e; e = e->fields.nextSibling) {
        visit(e);
        forEachElement(e->fields.firstChild, visit);
    }
}

// The elements of the subtree list starting at `first`, parents before their
// children, as they are now.
std::vector<ElementHandle> elementsOf(ElementHandle first);

// Calls visit(element) for every element of the subtree list starting at
// `first` as it was when the walk began, skipping those that an earlier visit
// destroyed: for visits that dispatch events, whose handlers may destroy or
// re-link any element of the tree.
template <typename Visit>
void forEachLiveElement(const Ex_HostRecord& host, ElementHandle first, Visit&& visit) {
    for (ElementHandle e : elementsOf(first)) {
        if (host.isLive(e))
            visit(e);
    }
}

}  // namespace ex
