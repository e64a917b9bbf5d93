// The engine's window-message hook: installed as the onMessage callback of the
// hosts of engine-made windows (popup-menu windows and message boxes), it
// closes them on Esc and when the activation leaves them, forwards keys typed
// in a menu to its items' access keys, and removes the engine's window
// properties when the window is destroyed.
//
// The window property "Ex_Wnd_Flags" says what kind of window it serves
// (windowKind in EventCodes.h): 1 a popup-menu window, 2 a window that closes
// when it loses the activation, 3 a message box. The hook always answers -1,
// so the host goes on handling every message.
#pragma once

#include "ui/core/Gdiplus.h"

namespace ex {

LRESULT engineMessageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace ex
