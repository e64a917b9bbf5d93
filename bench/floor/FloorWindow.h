// What the start-up floors share: a popup window where the installer puts its
// own (450 x 340 at 50, 50) and the plain message loop that keeps it until
// scripts/bench.sh ends the process. Neither uses the engine, so each floor
// pays only for what its own program does.
#pragma once

#include <windows.h>

namespace qn::bench {

inline constexpr int kWindowX = 50;
inline constexpr int kWindowY = 50;
inline constexpr int kWindowWidth = 450;
inline constexpr int kWindowHeight = 340;

// A hidden WS_POPUP window of a class registered for it; nullptr when the
// system refuses.
HWND createFloorWindow(HINSTANCE instance, const wchar_t* title, DWORD exStyle);

// Dispatches messages until the window is destroyed; answers WinMain's result.
int runMessageLoop();

}  // namespace qn::bench
