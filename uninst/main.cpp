#include "common/DllSearch.h"
#include "uninst/Uninstaller.h"

#include "base/Win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything loads a DLL: the system folder only.
    quillnest::restrictDllSearchToSystem();
    return quillnest::uninst::runUninstaller();
}
