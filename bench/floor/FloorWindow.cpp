#include "bench/floor/FloorWindow.h"

namespace qn::bench {
namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND createFloorWindow(HINSTANCE instance, const wchar_t* title, DWORD exStyle) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = L"QuillnestFloorWindow";
    if (!RegisterClassW(&windowClass))
        return nullptr;
    return CreateWindowExW(exStyle, windowClass.lpszClassName, title, WS_POPUP, kWindowX, kWindowY, kWindowWidth,
                           kWindowHeight, nullptr, nullptr, instance, nullptr);
}

int runMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace qn::bench
