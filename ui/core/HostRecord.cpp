/*
 * Tracks which elements belong to a window and answers whether one may take input. adopt() puts a
 * handle into the live set, and forgetElement() takes it out along with the focus, hover, press
 * and caret references to it. The input checks ask that set before they read an element's fields.
 * Code that has just a window handle reaches the record through a window property.
 */
#include "ui/core/HostRecord.h"

#include "base/Assert.h"
#include "ui/core/Accessible.h"
#include "ui/core/Dispatch.h"
#include "ui/core/Element.h"
#include "ui/core/EventCodes.h"
#include "ui/core/SurfaceBlend.h"

namespace ex {

void ClipRegion::reset(GpRegion* region) {
    region_.reset(region);
    // An empty list stands both for no region and for a region that lets nothing through, so test
    // the clip itself, not the list.
    pixels_ = region ? regionRectangles(region) : std::vector<RECT>{};
}

Ex_HostRecord::~Ex_HostRecord() {
    disconnectAccessibleObjects();
}

AccessibleObjects& Ex_HostRecord::accessibleObjects() {
    if (!accessibleObjects_)
        accessibleObjects_.reset(newAccessibleObjects(*this));
    return *accessibleObjects_;
}

void Ex_HostRecord::disconnectAccessibleObjects() {
    accessibleObjects_.reset();
}

void Ex_HostRecord::updateTooltip(ElementHandle, std::optional<std::string>) {}

void Ex_HostRecord::adopt(ElementHandle element) {
    QN_ASSERT(element && !isLive(element), "a host adopts an element only once");
    live_.insert(element);
    element->fields.serial = ++lastSerial_;
}

bool Ex_HostRecord::clickElement(ElementHandle element) {
    if (!takesInput(element))
        return false;
    dispatchEvent(element, event::kClicked, 0, 0);
    return true;
}

bool Ex_HostRecord::takesInput(ElementHandle element) const {
    // The order matters: isLive() compares the address alone, and the tests after it read through
    // the pointer.
    return isLive(element) && shownInTree(element) && element->fields.disabled == 0 && window &&
           IsWindowEnabled(window);
}

bool Ex_HostRecord::acceptsFocus(ElementHandle element) const {
    if (!takesInput(element))
        return false;
    const ElementFields& f = element->fields;
    return f.focusable == 1 && f.kind != kind::kCaptionButton;
}

void Ex_HostRecord::forgetElement(ElementHandle element) {
    if (!element)
        return;
    QN_ASSERT(isLive(element), "a host forgets only an element it adopted");
    live_.erase(element);
    // Tested directly, since accessibleObjects() would create the set just to remove something
    // from it.
    if (accessibleObjects_)
        forgetAccessibleObject(*accessibleObjects_, element);
    if (pressedElement == element) {
        pressedElement = nullptr;
        buttonHeld = 0;
    }
    if (focusElement == element)
        focusElement = nullptr;
    if (hotElement == element)
        hotElement = nullptr;
    if (caretOwner == element)
        caretOwner = nullptr;
}

void Ex_HostRecord::elementHidden(ElementHandle element) {
    ElementHandle focus = focusElement;
    // isLive() also turns away a null focus. The references are cleared before the event goes out,
    // so a handler sees no focus and may set a new one.
    if (!isLive(focus) || !isWithin(focus, element))
        return;
    focusElement = nullptr;
    caretOwner = nullptr;
    focus->sendEvent(event::kFocusLost, 0, 0);
}

Ex_HostRecord* hostOf(HWND window) {
    if (!window)
        return nullptr;
    return static_cast<Ex_HostRecord*>(GetPropW(window, kHostProperty));
}

bool isLiveElement(HWND window, ElementHandle element) {
    const Ex_HostRecord* host = hostOf(window);
    return host && host->isLive(element);
}

}  // namespace ex
