// A stand-in for a DLL someone placed beside a program (in Downloads, in the
// installation folder): built as "dwmapi.dll", it exports what the programs
// import from the system's dwmapi.dll and, when loaded into a process, leaves
// a marker file beside itself ("dwmapi.dll.loaded"), which the e2e scripts
// look for. Its functions answer as a system without composition would.
#include <windows.h>

#include <string>

extern "C" {

__declspec(dllexport) HRESULT WINAPI DwmIsCompositionEnabled(BOOL* enabled) {
    if (enabled)
        *enabled = FALSE;
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI DwmEnableBlurBehindWindow(HWND, const void*) {
    return E_NOTIMPL;
}

__declspec(dllexport) HRESULT WINAPI DwmExtendFrameIntoClientArea(HWND, const void*) {
    return E_NOTIMPL;
}

__declspec(dllexport) HRESULT WINAPI DwmFlush() {
    return S_OK;
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return TRUE;
    const std::wstring marker = std::wstring(path, length) + L".loaded";
    HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return TRUE;
}
