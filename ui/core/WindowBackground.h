// The darkness of a hosted window's background under an element, for controls
// that pick black or white text to contrast with it. It reads the skin the
// window's host reports (Ex_HostRecord::skin).
#pragma once

#include "ui/core/Element.h"

namespace ex {

// isBackgroundDark (drawing toolkit) on the host's skin image, else its
// background colour; false for a window without a host or without a skin.
// `rect` is in window coordinates.
bool isBackgroundDark(HWND window, const ElementRect& rect);

}  // namespace ex
