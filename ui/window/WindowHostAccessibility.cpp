// Ex_Window: what assistive technology asks of the host beyond the element
// tree (ui/core/Accessible.h serves the tree itself).
#include "ui/window/WindowHost.h"

#include "ui/core/Dispatch.h"

namespace ex {

bool Ex_Window::clickElement(ElementHandle element) {
    if (!takesInput(element))
        return false;
    // Read before the click, whose handlers may destroy the element.
    const int elementKind = element->fields.kind;
    dispatchEvent(element, event::kClicked, 0, 0);
    notify(callbacks.onElementClick, element, elementKind, 0, 0);
    return true;
}

}  // namespace ex
