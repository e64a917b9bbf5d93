// The hook behind refuse-windows-probe.exe. Wine loads this library into
// every process that creates a window while the probe's global CBT hook is
// set; in a program named Quillnest-Setup.exe (the installer) the hook
// refuses every window of the engine's class, so CreateWindowEx fails there
// as it does on a system out of window resources. Every other program is
// left alone.
#include <windows.h>

#include <cwchar>

namespace {

bool inInstaller() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const wchar_t* name = wcsrchr(path, L'\\');
    return _wcsicmp(name ? name + 1 : path, L"Quillnest-Setup.exe") == 0;
}

bool engineClass(LPCWSTR className) {
    return className && !IS_INTRESOURCE(className) && wcscmp(className, L"Ex_DirectUI") == 0;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK refuseEngineWindows(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const auto* creation = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        if (creation && creation->lpcs && engineClass(creation->lpcs->lpszClass) && inInstaller())
            return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
