#include "app/Installer.h"

#include "app/SilentInstall.h"
#include "app/SingleInstance.h"
#include "app/Wizard.h"
#include "base/Text.h"
#include "resources/EngineArtwork.h"
#include "ui/core/Engine.h"
#include "ui/text/EditMenu.h"

namespace quillnest {

HWND mainWindow = nullptr;
std::string installDir;

namespace {

constexpr int kMainX = 50;
constexpr int kMainY = 50;
constexpr int kMainWidth = 450;
constexpr int kMainHeight = 340;

WNDPROC mainWindowBaseProc = nullptr;

// Sits under whatever later subclasses the main window (the window host passes
// WM_DESTROY on), so the end of the process does not depend on who draws it.
LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY && window == mainWindow)
        onMainWindowDestroyed();
    return CallWindowProcW(mainWindowBaseProc, window, message, wParam, lParam);
}

}  // namespace

bool checkSingleInstance() {
    if (countInstances(snapshotProcesses(), ownExecutableName()) >= 2) {
        MessageBoxW(nullptr, ex::toWide(kAlreadyRunningText).c_str(), ex::toWide(kAlreadyRunningCaption).c_str(),
                    MB_OK);
        TerminateProcess(GetCurrentProcess(), 0);
    }
    HWND window = ex::createTopLevelWindow({.x = kMainX, .y = kMainY, .width = kMainWidth, .height = kMainHeight});
    if (!window)
        return false;
    SetWindowTextW(window, ex::toWide(kMainWindowTitle).c_str());
    mainWindow = window;
    mainWindowBaseProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&mainWindowProc)));
    onMainWindowCreated();
    return true;
}

void onMainWindowCreated() {
    buildWizard();
    ex::runWindowLoop(mainWindow);
}

void onMainWindowDestroyed() {
    // Ending our own process, rather than the first process in a snapshot that
    // happens to share our file name, cannot touch another copy or an
    // unrelated program.
    endInstaller();
}

void endInstaller() {
    // The forced end also stops any installation step that is still running
    // further up this thread's stack.
    TerminateProcess(GetCurrentProcess(), 0);
    ExitProcess(0);
}

int runInstaller() {
    // Any argument at all makes an unattended run (or a refused one): the
    // wizard is for a line without arguments, and never answers a code.
    const SilentRequest request =
        SwitchParser(SwitchParser::Extra::InstallerSwitches).parse(splitCommandLine(GetCommandLineW()));
    if (request.silent || request.problem != LineProblem::None)
        return static_cast<int>(runSilentInstall(request));
    ex::setEditMenuBuilder(&ex::buildEditMenu);
    ex::engineStartup(resources::engineArtwork());
    // Without a main window nothing would ever end the loop below, and the
    // process left waiting would refuse every later start as a second copy.
    if (!checkSingleInstance())
        return 0;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace quillnest
