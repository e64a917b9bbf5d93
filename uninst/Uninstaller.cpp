#include "uninst/Uninstaller.h"

#include "common/InstallFolder.h"
#include "common/MessagePump.h"
#include "common/PathRules.h"
#include "resources/EngineArtwork.h"
#include "ui/core/Engine.h"
#include "ui/window/MessageBox.h"
#include "uninst/Messages.h"
#include "uninst/PayloadEntries.h"
#include "uninst/Processes.h"
#include "uninst/Removal.h"
#include "uninst/SilentUninstall.h"
#include "uninst/UninstallerWindow.h"

namespace quillnest::uninst {
namespace {

// Message-box styles: the icon and sound of each question.
constexpr int kQuestionStyle = MB_ICONQUESTION;
constexpr int kWarningStyle = MB_ICONEXCLAMATION;
constexpr int kInformationStyle = MB_ICONASTERISK;

// How long the copy waits for the original to end, and the original for the
// copy's window to be up, before going on regardless.
constexpr DWORD kHandOverMs = 15000;

// The elements live for the whole process in a never-moving place, as the
// engine identifies them by address.
UninstallerWindow& mainWindow() {
    static UninstallerWindow window;
    return window;
}

int ask(std::string_view text, int buttonSet, int style) {
    return ex::showMessageBox(text, {.owner = mainWindow().handle(),
                                     .buttonSet = buttonSet,
                                     .title = std::string(kBoxTitle),
                                     .style = style,
                                     .openingEffect = ex::opening::kFadeIn});
}

void tell(std::string_view text, int style) {
    ask(text, ex::msgbox::kButtonsOk, style);
}

// Asks until the application from `folder` no longer runs. False when the
// user gives up (cancel, or closing the box).
bool applicationClosed(const std::wstring& folder) {
    while (applicationRunning(folder)) {
        if (ask(kRunningText, ex::msgbox::kButtonsRetryCancel, kWarningStyle) != ex::msgbox::kRetry)
            return false;
    }
    return true;
}

// Ends the run: the window closes with its effect.
int finish() {
    mainWindow().close();
    return 0;
}

int refuse() {
    mainWindow().showRefusal();
    tell(kRefusedText, kWarningStyle);
    return finish();
}

int runOriginal() {
    const FolderCheck check = checkInstallFolder(parentFolder(ownProgramPath()), HKEY_LOCAL_MACHINE);
    UninstallerWindow& window = mainWindow();
    if (!window.create())
        return 0;
    if (check.verdict != FolderVerdict::Installation) {
        window.show();
        return refuse();
    }
    window.showIntro(check.folder);
    window.show();
    if (ask(kConfirmText, ex::msgbox::kButtonsYesNo, kQuestionStyle) != ex::msgbox::kYes ||
        !applicationClosed(check.folder))
        return finish();
    std::optional<ProcessHandle> copy = startTemporaryCopy(check.folder);
    if (!copy) {
        tell(kCopyFailedText, kWarningStyle);
        return finish();
    }
    // Stay until the copy's window is up, so that one of the two is always
    // on the screen; the copy waits for this process to end.
    WaitForInputIdle(copy->get(), kHandOverMs);
    return finish();
}

int runCopy(const std::wstring& argument) {
    const std::wstring self = ownProgramPath();
    UninstallerWindow& window = mainWindow();
    if (!window.create()) {
        deleteCopyAtRestart(self);
        return 0;
    }
    window.showRemoving();
    window.show();
    // The original's file can go only once the original has ended.
    const std::wstring claimed = canonicalPath(argument);
    if (ProcessHandle original = originalUninstaller(claimed))
        waitPumping(original.get(), kHandOverMs);

    // Nothing the copy was given is trusted: the folder is checked again.
    const FolderCheck check = checkInstallFolder(argument, HKEY_LOCAL_MACHINE);
    int code = 0;
    if (check.verdict != FolderVerdict::Installation) {
        code = refuse();
    } else if (!window.alive() || !applicationClosed(check.folder)) {
        code = finish();
    } else {
        window.setBusy(true);
        const RemovalReport report = removeInstallation(
            check.folder, payloadEntries(), RemovalTargets::forCurrentUser(),
            [&](int done, int total, const std::wstring& item) {
                window.showProgress(done, total, item.empty() ? std::string() : displayPath(item, check.folder));
                pumpPendingMessages();
            });
        window.setBusy(false);
        if (report.folderChanged) {
            code = refuse();
        } else {
            window.showFinished(report.complete());
            tell(finishedText(report, check.folder), report.complete() ? kInformationStyle : kWarningStyle);
            code = finish();
        }
    }
    deleteCopyAtRestart(self);
    return code;
}

}  // namespace

int runUninstaller() {
    const StartMode mode = startMode(splitCommandLine(GetCommandLineW()), ownProgramPath());
    // Unattended, or a line that asks for something unknown: no window.
    if (mode.copy && mode.request.silent)
        return static_cast<int>(runSilentCopy(mode.folder, mode.request));
    if (mode.request.silent || mode.request.problem != LineProblem::None)
        return static_cast<int>(runSilentOriginal(mode.request));
    ex::engineStartup(resources::engineArtwork());
    if (mode.copy)
        runCopy(mode.folder);
    else
        runOriginal();
    return 0;
}

}  // namespace quillnest::uninst
