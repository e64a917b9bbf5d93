#include "ui/window/WindowBackground.h"

#include "ui/core/DrawingToolkit.h"
#include "ui/window/WindowHost.h"

namespace ex {

bool isBackgroundDark(HWND window, const ElementRect& rect) {
    const auto* host = dynamic_cast<const Ex_Window*>(hostOf(window));
    if (!host)
        return false;
    // An absent colour (-1) reads as white, which is light.
    return isBackgroundDark(host->backgroundImage.get(), static_cast<COLORREF>(host->backgroundColour), rect);
}

}  // namespace ex
