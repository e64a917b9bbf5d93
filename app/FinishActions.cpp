// "立即体验软件": the ticked pages of the publisher, then the installed
// application, then the end of the installer.
//
// Both go through the desktop's shell where there is one, so that they run
// as the user at the desktop and not with this process's token, which is
// usually the administrator's; without a desktop shell they are started
// from here.
#include "app/DesktopShell.h"
#include "app/InstallPaths.h"
#include "app/Installer.h"
#include "app/Wizard.h"
#include "app/WizardHandlers.h"
#include "base/Text.h"
#include "base/UniqueHandle.h"
#include "resources/InstalledItems.h"

#include <shellapi.h>

#include <memory>

namespace quillnest {
namespace {

constexpr DWORD kIdleWaitMs = 1000;

void openAddress(DesktopShell* shell, const char* address) {
    if (shell && shell->open(ex::toWide(address), {}))
        return;
    ShellExecuteW(nullptr, L"open", ex::toWide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Starts the program in `folder` (the path box's text), in that folder,
// without waiting for it to end. The program file is passed as the
// application name and quoted on the command line, so a folder with spaces
// ("D:\My Apps\Quillnest") cannot start "D:\My.exe" instead.
void startApplication(DesktopShell* shell, std::string_view folder) {
    const LaunchCommand command = launchCommand(folder);
    if (shell && shell->open(ex::toWide(command.application), ex::toWide(folder)))
        return;
    const std::wstring application = ex::toWide(command.application);
    std::wstring commandLine = ex::toWide(command.commandLine);
    const std::wstring directory = ex::toWide(folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(),
                        &startup, &process))
        return;
    const ex::KernelHandle thread(process.hThread);
    const ex::KernelHandle started(process.hProcess);
    WaitForInputIdle(started.get(), kIdleWaitMs);
}

}  // namespace

void onLaunch() {
    {
        const std::unique_ptr<DesktopShell> shell = DesktopShell::find();
        if (wizard.visitSite.checked() == 1)
            openAddress(shell.get(), items::kPublisherSiteUrl);
        if (wizard.followMicroblog.checked() == 1)
            openAddress(shell.get(), items::kMicroblogUrl);
        if (wizard.joinChatGroup.checked() == 1)
            openAddress(shell.get(), items::kChatGroupUrl);
        startApplication(shell.get(), wizard.pathBox.text());
    }
    endInstaller();
}

}  // namespace quillnest
