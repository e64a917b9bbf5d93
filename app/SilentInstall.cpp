#include "app/SilentInstall.h"

#include "app/FolderCheck.h"
#include "app/Installation.h"
#include "app/Installer.h"
#include "app/SingleInstance.h"
#include "base/Text.h"
#include "common/RunLog.h"
#include "resources/InstalledItems.h"
#include "resources/Payload.h"

#include <optional>

namespace quillnest {
namespace {

using Code = SilentInstallCode;

constexpr const wchar_t* kUsage[] = {
    L"usage: Quillnest-Setup.exe /S [/NODESKTOP] [/NOSTARTMENU] [/NOAUTORUN] [/LOG=<file>] [/D=<folder>]",
    L"  /S            install without any window",
    L"  /NODESKTOP    no shortcut on the desktop",
    L"  /NOSTARTMENU  no Start-menu group",
    L"  /NOAUTORUN    no start with Windows",
    L"  /LOG=<file>   this record, in UTF-8 (quote it when the path has spaces)",
    L"  /D=<folder>   the installation folder; last on the line, spaces allowed, no quotes",
};

struct ProblemReason {
    FolderProblem problem;
    const wchar_t* reason;
};

constexpr ProblemReason kReasons[] = {
    {FolderProblem::NotAbsolute, L"not a full path from a drive letter"},
    {FolderProblem::DriveRoot, L"a drive root, not a folder"},
    {FolderProblem::InvalidName, L"a device path, or holds characters or names no folder may have"},
    {FolderProblem::AmbiguousName, L"holds \".\" or \"..\", or a name ending in a dot or a space"},
    {FolderProblem::TooLong, L"too long for the files that go into it"},
    {FolderProblem::DriveMissing, L"no such drive"},
    {FolderProblem::ParentMissing, L"the folder above it does not exist"},
    {FolderProblem::AccessDenied, L"access denied"},
    {FolderProblem::NotAFolder, L"a file or link of that name is there"},
    {FolderProblem::OtherProgram, L"it holds another program's uninst.exe"},
    {FolderProblem::Other, L"the system refused to create it"},
};

std::wstring reasonOf(FolderProblem problem) {
    for (const ProblemReason& entry : kReasons) {
        if (entry.problem == problem)
            return entry.reason;
    }
    return L"unknown";
}

Code finish(RunLog& log, Code code) {
    log.text(L"exit code " + ex::decimalText(static_cast<int>(code)) + L", " + ex::decimalText(log.elapsedMs()) +
             L" ms in all");
    return code;
}

Code folderRefused(RunLog& log, const std::wstring& folder, FolderProblem problem) {
    log.failed(L"folder cannot be used: " + folder + L": " + reasonOf(problem));
    return finish(log, Code::FolderNotCreated);
}

// The wizard's folder checks, in its order, each answered as its default
// button answers it. Fills `start`, or answers why the run ends.
std::optional<Code> prepareFolder(RunLog& log, const std::wstring& folder, FolderStart& start) {
    const auto archive = resources::payloadArchive();
    if (const FolderProblem problem = checkFolderPath(folder, longestPayloadEntry(archive));
        problem != FolderProblem::None)
        return folderRefused(log, folder, problem);
    if (const std::optional<std::wstring> other = otherInstallation(folder, HKEY_LOCAL_MACHINE)) {
        log.failed(L"the product is installed in another folder: " + *other);
        return finish(log, Code::InstalledElsewhere);
    }
    switch (examineFolder(folder, HKEY_LOCAL_MACHINE, archive)) {
        case FolderContent::Installation:
            log.failed(L"the folder holds an installation already: " + folder);
            return finish(log, Code::FolderHoldsInstallation);
        case FolderContent::NotAFolder:
            return folderRefused(log, folder, FolderProblem::NotAFolder);
        case FolderContent::OtherProgram:
            return folderRefused(log, folder, FolderProblem::OtherProgram);
        case FolderContent::OtherFiles:
            start = {true, takenNames(folder, archive)};
            log.ok(L"folder exists, installed into with its files kept: " + folder);
            return std::nullopt;
        case FolderContent::Missing:
            break;
    }
    if (const FolderProblem problem = createInstallFolder(folder); problem != FolderProblem::None)
        return folderRefused(log, folder, problem);
    log.ok(L"folder created: " + folder);
    return std::nullopt;
}

// The bar's arithmetic runs as in the wizard, on a number no one sees, and
// its pauses are left out.
ProgressHooks unseenProgress(int& position) {
    return {
        .position = [&position] { return position; },
        .setPosition = [&position](int value) { position = value; },
        .pause = [](int) {},
        .random = &randomBetween,
    };
}

std::wstring yesNo(bool value) {
    return value ? L"yes" : L"no";
}

Code install(RunLog& log, const SilentRequest& request) {
    // The command line's own wide text: the folder is never narrowed to GBK.
    const std::wstring folder = request.folder.empty() ? defaultInstallFolder() : request.folder;
    const InstallOptions options{
        .desktopShortcut = !request.noDesktop,
        .startMenuGroup = !request.noStartMenu,
        .uninstallEntry = true,
        .startWithWindows = !request.noAutorun,
    };
    log.note(L"folder " + folder + L"; desktop shortcut " + yesNo(options.desktopShortcut) + L", Start-menu group " +
             yesNo(options.startMenuGroup) + L", start with Windows " + yesNo(options.startWithWindows));
    FolderStart start;
    if (const std::optional<Code> refused = prepareFolder(log, folder, start))
        return *refused;
    int position = 0;
    switch (installPayload(folder, resources::payloadArchive(), options, InstallTargets::forCurrentUser(),
                           unseenProgress(position), start, &log)) {
        case InstallOutcome::ArchiveNotWritten:
        case InstallOutcome::ArchiveNotUnpacked:
            log.failed(L"installation undone: the archive was not written or not unpacked");
            return finish(log, Code::ArchiveFailed);
        case InstallOutcome::UninstallEntryNotWritten:
            log.failed(L"the Uninstall key could not be written");
            return finish(log, Code::RegistrationFailed);
        case InstallOutcome::Installed:
            break;
    }
    for (const std::wstring& kept : start.kept)
        log.note(L"kept the folder's own file: " + kept);
    log.ok(L"installed into " + folder);
    return finish(log, Code::Installed);
}

}  // namespace

SilentInstallCode runSilentInstall(const SilentRequest& request) {
    RunLog log;
    if (!request.logFile.empty() && !log.open(request.logFile, RunLog::Mode::kReplace))
        return Code::LogNotWritten;
    log.text(ex::toWide(kMainWindowTitle) + L" setup, unattended");
    log.text(std::wstring(L"command line: ") + GetCommandLineW());
    if (request.problem != LineProblem::None) {
        log.failed(L"bad command line: " + describeProblem(request) + L"; nothing installed");
        for (const wchar_t* line : kUsage)
            log.text(line);
        return finish(log, Code::BadCommandLine);
    }
    if (countInstances(snapshotProcesses(), ownExecutableName()) >= 2) {
        log.failed(L"another copy of the installer is running; nothing installed");
        return finish(log, Code::AlreadyRunning);
    }
    log.ok(L"no other copy of the installer runs");
    return install(log, request);
}

}  // namespace quillnest
