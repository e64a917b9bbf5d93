#include "ui/core/HostRecord.h"

#include "ui/core/EventCodes.h"

namespace ex {

void Ex_HostRecord::updateTooltip(ElementHandle, std::optional<std::string>) {}

void Ex_HostRecord::forgetElement(ElementHandle element) {
    if (!element)
        return;
    live_.erase(element);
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
