// The installation without a window, for deployment tools and login scripts:
// "/S" with the switches of common/CommandLine.h. It takes the wizard's
// steps in the wizard's order with its default answers (every option ticked
// unless a switch clears it, the default folder unless "/D=" names one, an
// existing folder without an installation installed into with its files
// kept), leaves out only the pauses that let a user watch the bar, and
// answers what happened with its exit code instead of a message box.
#pragma once

#include "common/CommandLine.h"

namespace quillnest {

// The exit codes of an unattended installation; the README lists them.
enum class SilentInstallCode : int {
    Installed = 0,
    BadCommandLine = 1,           // the usage is in the log
    AlreadyRunning = 2,           // another copy of the installer runs
    FolderHoldsInstallation = 3,  // the folder holds an installation already
    InstalledElsewhere = 4,       // the product is installed in another folder
    FolderNotCreated = 5,         // the folder cannot be made or used; the reason is in the log
    ArchiveFailed = 6,            // the archive was not written or not unpacked
    RegistrationFailed = 7,       // the Uninstall key could not be written
    LogNotWritten = 8,            // the log file named by /LOG= cannot be created
};

// Runs the installation `request` asks for (or reports its problem) and
// answers the exit code. Never creates a window.
SilentInstallCode runSilentInstall(const SilentRequest& request);

}  // namespace quillnest
