#include "common/DllSearch.h"
#include "uninst/Uninstaller.h"

#include "base/OleApartment.h"
#include "base/Win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything loads a DLL: the system folder only.
    quillnest::restrictDllSearchToSystem();
    // The user-interface thread's apartment, before any window exists.
    const ex::OleApartment apartment;
    return quillnest::uninst::runUninstaller();
}
