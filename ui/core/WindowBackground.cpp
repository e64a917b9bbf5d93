#include "ui/core/WindowBackground.h"

#include "ui/core/DrawingToolkit.h"
#include "ui/core/HostRecord.h"

namespace ex {

bool isBackgroundDark(HWND window, const ElementRect& rect) {
    const Ex_HostRecord* host = hostOf(window);
    const std::optional<HostSkin> skin = host ? host->skin() : std::nullopt;
    if (!skin)
        return false;
    // An absent colour (-1) reads as white, which is light.
    return isBackgroundDark(skin->backgroundImage, static_cast<COLORREF>(skin->backgroundColour), rect);
}

}  // namespace ex
