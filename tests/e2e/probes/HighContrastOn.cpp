// Linked into a test build of the installer (setup-high-contrast.exe), never
// into Quillnest-Setup.exe: makes the program see the system's high-contrast
// setting on, which Wine cannot switch (SystemParametersInfo answers
// SPI_SETHIGHCONTRAST with ERROR_INVALID_SPI_VALUE, and SPI_GETHIGHCONTRAST
// never reports it on). The program's import of SystemParametersInfoW is
// replaced before WinMain: SPI_GETHIGHCONTRAST answers HCF_HIGHCONTRASTON,
// every other request goes to the system. The system colours themselves are
// the prefix's (HKCU\Control Panel\Colors), which Wine does read.
//
// While the file named by QN_HIGH_CONTRAST_FILE exists the setting reads on,
// and off while it does not; without the variable it is always on. A thread
// timer looks at the file every 100 ms and, when the answer changes, sends
// the program's windows WM_SETTINGCHANGE for SPI_SETHIGHCONTRAST, as the
// system tells every window when a user switches it.
#include "tests/support/ImportHook.h"

#include <string>

namespace {

using SystemParametersInfoFunction = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT);
SystemParametersInfoFunction systemParametersInfo = nullptr;

bool highContrastOn() {
    wchar_t file[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"QN_HIGH_CONTRAST_FILE", file, MAX_PATH))
        return true;
    return GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES;
}

BOOL WINAPI answer(UINT action, UINT size, PVOID value, UINT flags) {
    if (action == SPI_GETHIGHCONTRAST && value) {
        auto* setting = static_cast<HIGHCONTRASTW*>(value);
        setting->dwFlags = HCF_AVAILABLE | (highContrastOn() ? HCF_HIGHCONTRASTON : 0);
        setting->lpszDefaultScheme = nullptr;
        return TRUE;
    }
    return systemParametersInfo(action, size, value, flags);
}

BOOL CALLBACK tellWindow(HWND window, LPARAM) {
    SendMessageW(window, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    return TRUE;
}

bool lastAnswer = true;

void CALLBACK watch(HWND, UINT, UINT_PTR, DWORD) {
    const bool on = highContrastOn();
    if (on == lastAnswer)
        return;
    lastAnswer = on;
    EnumThreadWindows(GetCurrentThreadId(), &tellWindow, 0);
}

// Before WinMain, on the thread that runs the installer's windows.
const bool installed = [] {
    static qn::test::ImportHook hook("user32.dll", "SystemParametersInfoW", reinterpret_cast<void*>(&answer));
    if (!hook.hooked())
        return false;
    systemParametersInfo = hook.original<SystemParametersInfoFunction>();
    lastAnswer = highContrastOn();
    SetTimer(nullptr, 0, 100, &watch);
    return true;
}();

}  // namespace
