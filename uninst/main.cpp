#include "uninst/Uninstaller.h"

#include "ui/core/Win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return quillnest::uninst::runUninstaller();
}
