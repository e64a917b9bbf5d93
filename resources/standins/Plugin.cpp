// A stand-in for the application's plug-in library: a real DLL with one export
// the application can probe, packed into the payload archive as "plugin.dll".
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI QuillnestPluginVersion() {
    return 0x01030C03;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
