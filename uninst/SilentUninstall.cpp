#include "uninst/SilentUninstall.h"

#include "base/Text.h"
#include "common/InstallFolder.h"
#include "common/PathRules.h"
#include "common/Registry.h"
#include "common/RunLog.h"
#include "resources/InstalledItems.h"
#include "uninst/PayloadEntries.h"
#include "uninst/Processes.h"
#include "uninst/Removal.h"

namespace quillnest::uninst {
namespace {

using Code = SilentUninstallCode;

constexpr DWORD kPollMs = 250;
// How long the copy waits for the ended original to let its file go.
constexpr DWORD kOriginalEndMs = 15000;

constexpr const wchar_t* kUsage[] = {
    L"usage: uninst.exe /S [/LOG=<file>]",
    L"  /S            remove the installation of this program's folder without any window",
    L"  /LOG=<file>   this record, in UTF-8 (quote it when the path has spaces)",
};

const wchar_t* verdictText(FolderVerdict verdict) {
    switch (verdict) {
        case FolderVerdict::Installation:
            return L"an installation";
        case FolderVerdict::NotAFolderPath:
            return L"not a folder path, or a drive root";
        case FolderVerdict::NotAFolder:
            return L"missing, a file or a link";
        case FolderVerdict::NotRegistered:
            return L"the Uninstall key does not name it";
    }
    return L"unknown";
}

Code finish(RunLog& log, Code code) {
    log.text(L"exit code " + std::to_wstring(static_cast<int>(code)) + L", " + std::to_wstring(log.elapsedMs()) +
             L" ms in all");
    return code;
}

void heading(RunLog& log, const wchar_t* who) {
    log.text(std::wstring(L"墨舟 uninstaller, unattended: ") + who);
    log.text(std::wstring(L"command line: ") + GetCommandLineW());
}

// Checks the folder and waits out the application; answers why not to go
// on, or nothing.
std::optional<Code> checkFolder(RunLog& log, const std::wstring& candidate, std::wstring& folder) {
    const FolderCheck check = checkInstallFolder(candidate, HKEY_LOCAL_MACHINE);
    if (check.verdict != FolderVerdict::Installation) {
        log.failed(L"not an installation: " + candidate + L": " + verdictText(check.verdict) + L"; nothing removed");
        return finish(log, Code::NotAnInstallation);
    }
    folder = check.folder;
    log.ok(L"installation found: " + folder);
    for (DWORD waited = 0; applicationRunning(folder); waited += kPollMs) {
        if (waited >= kApplicationWaitMs) {
            log.failed(L"Quillnest.exe from the folder still runs after " + std::to_wstring(kApplicationWaitMs / 1000) +
                       L" s; nothing removed");
            return finish(log, Code::ApplicationRunning);
        }
        Sleep(kPollMs);
    }
    log.ok(L"Quillnest.exe from the folder does not run");
    return std::nullopt;
}

// The original waiting on its copy, to be ended with the result.
class Original {
public:
    explicit Original(const std::wstring& folder) : process_(originalUninstaller(folder, PROCESS_TERMINATE)) {}

    // Ends the original with `code` and waits until it has let its file go.
    void handOver(Code code) {
        if (!process_)
            return;
        TerminateProcess(process_.get(), static_cast<UINT>(code));
        WaitForSingleObject(process_.get(), kOriginalEndMs);
        process_.reset();
    }

private:
    ProcessHandle process_;
};

// Whether a step's item is there after the step: a file or folder, the Run
// value or the Uninstall key (the registry names the removal reports).
bool stillThere(const std::wstring& item) {
    if (!item.starts_with(L"HKEY_"))
        return GetFileAttributesW(item.c_str()) != INVALID_FILE_ATTRIBUTES;
    const std::wstring run = ex::toWide(items::kRunKey);
    const std::wstring value = ex::toWide(items::kRunValue);
    if (item.ends_with(L"\\" + run + L"\\" + value))
        return registryValueExists(HKEY_LOCAL_MACHINE, run, value);
    return registryKeyExists(HKEY_LOCAL_MACHINE, ex::toWide(items::kUninstallKey));
}

// The log's path as the copy must be given it: the copy runs in a folder of
// its own, where a relative path would name another file.
std::wstring fullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
    return path;
}

void logRemoval(RunLog& log, const RemovalReport& report) {
    if (report.folderChanged) {
        log.failed(L"the folder is no longer the one checked (moved, or a link in its place); nothing removed");
        return;
    }
    if (report.keptListUnreadable)
        log.failed(
            L"the list of the files the installation kept for the user (KeptFiles) cannot be read; every "
            L"file of the folder it could name stays, and so does the Uninstall key");
    for (const std::wstring& path : report.changed)
        log.note(L"kept, changed since it was installed: " + path);
    for (const std::wstring& item : report.notRemoved)
        log.failed(L"could not be removed: " + item);
    for (const std::wstring& path : report.atRestart)
        log.note(L"still held by another program; deleted at the next restart: " + path);
    if (report.complete() && report.atRestart.empty())
        log.note(report.folderRemoved ? L"the folder went too" : L"the folder stays with the files kept in it");
}

Code resultOf(const RemovalReport& report) {
    if (report.folderChanged)
        return Code::NotAnInstallation;
    return report.complete() ? Code::Removed : Code::NotAllRemoved;
}

}  // namespace

std::optional<ex::KernelHandle> startWithLogLetGo(RunLog& log,
                                                  const std::wstring& logFile,
                                                  const std::function<std::optional<ex::KernelHandle>()>& start) {
    log.close();
    std::optional<ex::KernelHandle> started = start();
    if (!started && !logFile.empty())
        log.open(logFile, RunLog::Mode::kAppend);
    return started;
}

Code runSilentOriginal(const SilentRequest& request) {
    RunLog log;
    if (!request.logFile.empty() && !log.open(request.logFile, RunLog::Mode::kReplace))
        return Code::LogNotWritten;
    heading(log, L"the original");
    if (request.problem != LineProblem::None) {
        log.failed(L"bad command line: " + describeProblem(request) + L"; nothing removed");
        for (const wchar_t* line : kUsage)
            log.text(line);
        return finish(log, Code::BadCommandLine);
    }
    std::wstring folder;
    if (const std::optional<Code> stop = checkFolder(log, parentFolder(ownProgramPath()), folder))
        return *stop;
    std::vector<std::wstring> switches{L"/S"};
    if (!request.logFile.empty())
        switches.push_back(L"/LOG=" + fullPath(request.logFile));
    log.ok(L"handing over to a temporary copy, which goes on with this record");
    std::optional<ProcessHandle> copy =
        startWithLogLetGo(log, request.logFile, [&] { return startTemporaryCopy(folder, switches); });
    if (!copy) {
        log.failed(L"the temporary copy could not be started; nothing removed");
        return finish(log, Code::CopyNotStarted);
    }
    return awaitCopyResult(copy->get(), log, request.logFile);
}

Code awaitCopyResult(HANDLE copy, RunLog& log, const std::wstring& logFile) {
    // The copy ends this process with the result, before it removes this
    // program's file. Still here after its end: it never gave one.
    WaitForSingleObject(copy, INFINITE);
    DWORD ended = 0;
    GetExitCodeProcess(copy, &ended);
    if (!logFile.empty())
        log.open(logFile, RunLog::Mode::kAppend);
    log.failed(L"the temporary copy ended (its exit code " + std::to_wstring(ended) +
               L") without reporting a result: it was ended from outside; run the removal again");
    return finish(log, Code::NoResult);
}

Code runSilentCopy(const std::wstring& folderArgument, const SilentRequest& request) {
    Original original(canonicalPath(folderArgument));
    RunLog log;
    if (!request.logFile.empty() && !log.open(request.logFile, RunLog::Mode::kAppend)) {
        original.handOver(Code::LogNotWritten);
        return Code::LogNotWritten;
    }
    heading(log, ownProgramPath().c_str());
    std::wstring folder;
    if (const std::optional<Code> stop = checkFolder(log, folderArgument, folder)) {
        original.handOver(*stop);
        return *stop;
    }
    const RemovalReport report = removeInstallation(
        folder, payloadEntries(), RemovalTargets::forCurrentUser(),
        [&](int, int, const std::wstring& item) {
            if (!item.empty())
                log.note((stillThere(item) ? L"stays: " : L"gone: ") + item);
        },
        [&] {
            log.ok(
                L"everything else removed, the application and the Uninstall key among them; the original ends "
                L"with 0, then its own file and the folder go");
            original.handOver(Code::Removed);
        });
    logRemoval(log, report);
    const Code code = resultOf(report);
    original.handOver(code);
    deleteCopyAtRestart(ownProgramPath());
    return finish(log, code);
}

}  // namespace quillnest::uninst
