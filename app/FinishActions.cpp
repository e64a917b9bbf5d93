// "立即体验软件": the ticked pages of the publisher, then the installed
// application, then the end of the installer.
#include "app/ComScope.h"
#include "app/InstallPaths.h"
#include "app/Installer.h"
#include "app/Wizard.h"
#include "app/WizardHandlers.h"
#include "resources/InstalledItems.h"
#include "ui/core/UniqueHandle.h"

#include <shellapi.h>

namespace quillnest {
namespace {

constexpr DWORD kIdleWaitMs = 1000;

void openAddress(const char* address) {
    ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

// Starts the program in `folder` (the path box's text) without waiting for it
// to end. The program file is passed as the application name and quoted on
// the command line, so a folder with spaces ("D:\My Apps\Quillnest") cannot
// start "D:\My.exe" instead.
void startApplication(std::string_view folder) {
    const LaunchCommand command = launchCommand(folder);
    std::string commandLine = command.commandLine;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(command.application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return;
    const ex::KernelHandle thread(process.hThread);
    const ex::KernelHandle started(process.hProcess);
    WaitForInputIdle(started.get(), kIdleWaitMs);
}

}  // namespace

void onLaunch() {
    {
        ComScope com;
        if (wizard.visitSite.checked() == 1)
            openAddress(items::kPublisherSiteUrl);
        if (wizard.followMicroblog.checked() == 1)
            openAddress(items::kMicroblogUrl);
        if (wizard.joinChatGroup.checked() == 1)
            openAddress(items::kChatGroupUrl);
    }
    startApplication(wizard.pathBox.text());
    endInstaller();
}

}  // namespace quillnest
