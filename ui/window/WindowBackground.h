// The darkness of a hosted window's background under an element, for controls
// that pick black or white text to contrast with it. It lives beside the window
// host because it reads the host's skin image and background colour.
#pragma once

#include "ui/core/Element.h"

namespace ex {

// isBackgroundDark (drawing toolkit) on the host's backgroundImage, else its
// backgroundColour; false for a window without a host. `rect` is in window
// coordinates.
bool isBackgroundDark(HWND window, const ElementRect& rect);

}  // namespace ex
