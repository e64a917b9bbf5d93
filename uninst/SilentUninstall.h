// The removal without a window, for deployment tools: "uninst.exe /S
// [/LOG=<file>]" removes the installation of its own folder under the same
// rules as the interactive removal (changed payload files and the user's
// files stay), with no confirmation.
//
// The hand-over to the temporary copy stays, as the running original's file
// cannot be deleted; but a caller waits on the original, so the original
// waits for its copy, and its exit code is the removal's result. The copy
// removes everything that does not need the original to have ended, the
// application and the Uninstall key among them, and then ends the original
// with the result (the exit code below); a copy that stops before that ends
// it with its own code. Only then does the copy remove the original's file
// and the folder, or leave them for the next restart to delete where another
// program still holds them; the log says which. An original that outlives
// its copy was never given a result (the copy was ended from outside), and
// says so with a code of its own instead of passing on the copy's.
//
// The record is written by the original up to the hand-over and let go
// before the copy starts, as the copy opens it at once and without write
// sharing; then by the copy; and by the original again only when the copy
// could not be started or ended without a result.
#pragma once

#include "base/UniqueHandle.h"
#include "common/CommandLine.h"
#include "common/RunLog.h"

#include <functional>
#include <optional>
#include <string>

namespace quillnest::uninst {

// The exit codes of an unattended removal; the README lists them.
enum class SilentUninstallCode : int {
    Removed = 0,             // everything of the installation's went; the user's and changed files stay
    BadCommandLine = 1,      // the usage is in the log
    NotAnInstallation = 2,   // the folder is not a registered installation: nothing removed
    ApplicationRunning = 3,  // "Quillnest.exe" from the folder still ran after the wait: nothing removed
    CopyNotStarted = 4,      // the temporary copy could not be made or started: nothing removed
    NotAllRemoved = 5,       // something could not be removed (the log names it); run again later
    NoResult = 6,            // the temporary copy ended without reporting a result: what it did is in the log
    LogNotWritten = 8,       // the log file named by /LOG= cannot be created: nothing removed
};

// How long a running application is waited for before the removal gives up.
inline constexpr unsigned long kApplicationWaitMs = 10000;

// The original in the installation folder: checks it, waits out the
// application, starts the copy and waits to be ended by it with the result.
SilentUninstallCode runSilentOriginal(const SilentRequest& request);

// The rest of the original's run once `copy` is started: the copy ends this
// process with the result. Answers only when the copy ended first, so never
// gave one (ended from outside, whatever its exit code says): NoResult, and
// the record (at `logFile`, taken up again) says so.
SilentUninstallCode awaitCopyResult(HANDLE copy, RunLog& log, const std::wstring& logFile);

// The original's hand-over: lets `log` go, then runs `start` (which starts
// the copy that goes on with the record at `logFile`), and takes the record up
// again, appending, when nothing was started.
std::optional<ex::KernelHandle> startWithLogLetGo(RunLog& log,
                                                  const std::wstring& logFile,
                                                  const std::function<std::optional<ex::KernelHandle>()>& start);

// The temporary copy, for the folder it was given.
SilentUninstallCode runSilentCopy(const std::wstring& folder, const SilentRequest& request);

}  // namespace quillnest::uninst
