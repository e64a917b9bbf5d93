// The floor without a skin: a bare 450 x 340 Win32 window at (50, 50), shown
// as soon as it exists. scripts/bench.sh starts it the way it starts
// Quillnest-Setup.exe and times both to their first visible window.
#include "bench/floor/FloorWindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    HWND window = qn::bench::createFloorWindow(instance, L"bare window", 0);
    if (!window)
        return 0;
    ShowWindow(window, SW_SHOWNORMAL);
    return qn::bench::runMessageLoop();
}
