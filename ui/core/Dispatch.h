// Event dispatch: the class first, then at most one application handler; the
// record that carries an event through the window's message queue; hit testing
// of a window's element tree.
#pragma once

#include "ui/core/Element.h"

#include <cstdint>

namespace ex {

// Carried by message 0x2812. A sent record lives on the sender's stack; a
// posted one is allocated by the sender and owned by the receiver from then
// on (`ownedByReceiver`), which deletes it after dispatching.
struct EventRecord {
    int code = 0;
    intptr_t p1 = 0;
    intptr_t p2 = 0;
    bool ownedByReceiver = false;
};

// The class's answer to the event; 0 for a null element. The first handler
// whose code matches is called afterwards. A handler registered for 515
// (double click) matches only 513 with p1 = kDoubleClickMarker.
int dispatchEvent(ElementHandle element, int code, intptr_t p1, intptr_t p2);

// The deepest visible, enabled element under (x, y), top-most first; nullptr
// for none. Left and top edges are inside, right and bottom edges outside.
ElementHandle hitTest(const Ex_HostRecord& host, int x, int y);

// Whether `candidate` is a created element of the host's tree. Used before
// trusting a handle that arrives inside a message, such as a timer id.
bool isElementOf(const Ex_HostRecord& host, ElementHandle candidate);

// Calls visit(element) for every element of the subtree list starting at
// `first`, parents before their children.
template <typename Visit>
void forEachElement(ElementHandle first, Visit&& visit) {
    for (ElementHandle e = first; e; e = e->fields.nextSibling) {
        visit(e);
        forEachElement(e->fields.firstChild, visit);
    }
}

}  // namespace ex
