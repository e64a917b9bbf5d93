#include "app/Installer.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return quillnest::runInstaller();
}
