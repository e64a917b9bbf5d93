// The processes the uninstaller must know of: a running copy of the
// application from the installation folder (which it never ends itself), the
// uninstaller's own program and arguments, and the temporary copy that
// removes the original.
//
// Why a copy: a running program's file cannot be deleted. Like the
// uninstallers people know, the original copies itself into the temporary
// folder and starts the copy with the installation folder as its only
// argument; the copy waits for the original to end, removes the installation
// (the original's file with it) and asks the system to delete the copy itself
// at the next restart (MOVEFILE_DELAY_UNTIL_REBOOT).
#pragma once

#include "base/UniqueHandle.h"
#include "base/Win32.h"
#include "common/CommandLine.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillnest::uninst {

// Whether "Quillnest.exe" from `folder` (canonical) runs: a process of that
// file name whose image is that file. A process of that name whose image
// cannot be read counts as running, since it may be.
bool applicationRunning(const std::wstring& folder);

// The full path of this program's file.
std::wstring ownProgramPath();

// One argument as CommandLineToArgvW reads it back: quoted, inner quotes and
// the backslashes before them escaped.
std::wstring quoteArgument(std::wstring_view argument);

// A process handle, closed when it goes.
using ProcessHandle = ex::KernelHandle;

// The security of the temporary copy's folder, given at its creation:
// protected, full access for SYSTEM and the administrators, inherited by
// what is created inside, nobody else; a high integrity label that keeps
// processes of lower integrity from writing to it.
inline constexpr wchar_t kTemporaryFolderSecurity[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)S:(ML;OICI;NW;;;HI)";

// Copies this program into a new folder of its own in the temporary folder,
// both named "Quillnest-uninst-" and 16 random hexadecimal digits (the copy
// with ".exe"), and starts the copy there, with `folder` as its argument and
// its own folder as its current folder (so that it holds nothing of the
// installation open). The folder gets kTemporaryFolderSecurity, and the copy
// is held open without write or delete sharing from the moment its bytes are
// checked until its process has started: the copy, which runs with the
// original's rights, is never replaced and finds no DLL planted beside it.
// Answers the copy's process; nothing when it could not be copied or started
// (what was made is deleted again). `switches` (each a whole argument, quoted
// as quoteArgument does) follow the folder on its line.
std::optional<ProcessHandle> startTemporaryCopy(const std::wstring& folder,
                                                const std::vector<std::wstring>& switches = {});

// The process that started this one when it still runs the uninstaller of
// `folder` (its image is that folder's uninst.exe); empty otherwise. The
// handle can wait for it, and do what `access` adds.
ProcessHandle originalUninstaller(const std::wstring& folder, DWORD access = 0);

// How a start with these arguments (as splitCommandLine answers them) runs:
// as the temporary copy for the folder given (a first argument that is a
// path the rules accept, other than the program's own folder, followed by
// nothing or by unattended switches the uninstaller reads without a
// problem), or as the original, whose arguments are all switches: none for
// the interactive run, "/S" and "/LOG=" for the unattended one, and anything
// else a bad line (`request.problem`).
struct StartMode {
    bool copy = false;
    std::wstring folder;  // the argument, for the copy
    SilentRequest request;
};
StartMode startMode(const std::vector<std::wstring>& arguments, const std::wstring& ownProgram);

// Asks the system to delete `path` at the next restart.
bool deleteAtRestart(const std::wstring& path);

// The same for the temporary copy `copy`, and after it its folder when that
// is the copy's own (see startTemporaryCopy).
bool deleteCopyAtRestart(const std::wstring& copy);

}  // namespace quillnest::uninst
