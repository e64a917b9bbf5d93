// Makes window creation fail for the installer: sets a global CBT hook from
// refuse-windows.dll (next to this program) that refuses every engine window
// of a program named Quillnest-Setup.exe, writes READY-FILE once the hook is
// in place, and takes the hook away and ends (exit code 0) once STOP-FILE
// exists.
//   refuse-windows-probe.exe READY-FILE STOP-FILE
#include <windows.h>

#include <shellapi.h>

#include <cwchar>
#include <iterator>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 3)
        return 2;
    // The library by its full path, never by search order.
    wchar_t library[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, library, MAX_PATH);
    wchar_t* name = length && length < MAX_PATH ? wcsrchr(library, L'\\') : nullptr;
    constexpr wchar_t kLibrary[] = L"refuse-windows.dll";
    if (!name || (name + 1 - library) + std::size(kLibrary) > MAX_PATH)
        return 3;
    wcscpy(name + 1, kLibrary);
    HMODULE module = LoadLibraryExW(library, nullptr, 0);
    // Through void*: a FARPROC is cast to the hook's own type.
    const auto hook =
        module ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module, "refuseEngineWindows")))
               : nullptr;
    HHOOK hooked = hook ? SetWindowsHookExW(WH_CBT, hook, module, 0) : nullptr;
    if (!hooked)
        return 4;
    HANDLE ready = CreateFileW(arguments[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE)
        return 5;
    CloseHandle(ready);
    // Ended by a file rather than killed, so that the hook is gone for sure
    // when this program has ended.
    constexpr UINT kPollMs = 50;
    SetTimer(nullptr, 0, kPollMs, nullptr);
    MSG message;
    while (GetFileAttributesW(arguments[2]) == INVALID_FILE_ATTRIBUTES && GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    UnhookWindowsHookEx(hooked);
    return 0;
}
