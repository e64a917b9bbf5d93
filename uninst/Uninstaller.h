// The uninstaller's run, from its start to its end, in two processes:
//
// The original (uninst.exe in the installation folder, started by the
// "卸载程序" shortcut or by "Apps & features" through UninstallString) checks
// its own folder, shows where the product is and asks for confirmation with
// the engine's message box; "否" or closing ends it with nothing changed.
// While the application from that folder runs it says so and offers to retry.
// Then it starts its temporary copy with the folder as argument and ends.
//
// The copy (started with exactly one argument naming a folder other than its
// own) waits for the original to end, checks the folder again as strictly as
// the original did, waits out a running application the same way, removes the
// installation with a progress bar, names in a message whatever could not be
// removed, and asks the system to delete the copy at the next restart.
//
// Every path of this interactive run ends with exit code 0, as the
// installer's do; "/S" runs without a window and answers a code
// (uninst/SilentUninstall.h).
#pragma once

namespace quillnest::uninst {

// Program entry after process start-up; answers the exit code: always 0
// for the interactive run.
int runUninstaller();

}  // namespace quillnest::uninst
