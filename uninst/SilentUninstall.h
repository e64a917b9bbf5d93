// The removal without a window, for deployment tools: "uninst.exe /S
// [/LOG=<file>]" removes the installation of its own folder under the same
// rules as the interactive removal (changed payload files and the user's
// files stay), with no confirmation.
//
// The hand-over to the temporary copy stays, as the running original's file
// cannot be deleted; but a caller waits on the original, so the original
// waits for its copy. The copy ends the original with the result (the
// exit code below) once everything but the uninstaller, the application,
// the folder and the Uninstall key is gone, or as soon as it stops, then
// removes those; a copy that ends before that hands over its own exit
// code. So the original's exit code is the removal's result.
#pragma once

#include "common/CommandLine.h"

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
    LogNotWritten = 8,       // the log file named by /LOG= cannot be created: nothing removed
};

// How long a running application is waited for before the removal gives up.
inline constexpr unsigned long kApplicationWaitMs = 10000;

// The original in the installation folder: checks it, waits out the
// application, starts the copy and answers the copy's result.
SilentUninstallCode runSilentOriginal(const SilentRequest& request);

// The temporary copy, for the folder it was given.
SilentUninstallCode runSilentCopy(const std::wstring& folder, const SilentRequest& request);

}  // namespace quillnest::uninst
