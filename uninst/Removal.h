// Removing one installation: what its payload placed in the installation
// folder, the shortcuts it made, its Uninstall key and its Run value; nothing
// the user made and nothing else in the registry.
//
// The folder must have passed checkInstallFolder() (common/InstallFolder.h),
// perhaps long before (the removal may have waited for the application to
// end). So it is opened again as itself and held for the whole removal: a
// folder that is a link or junction by now, or no longer the folder that was
// checked, is refused with nothing removed; the one held cannot be moved
// away or replaced while the removal runs, and everything in it is opened
// relative to that handle (common/OpenAsItself.h). Every removal stays inside
// the folder or touches one of the named shortcuts:
//   - a payload file is deleted when it still has the size and CRC-32 it was
//     installed with, read while nobody else may write to it; one changed
//     since (a sample chapter written on, a database the application filled)
//     is the user's now and stays, named in the report; the files the
//     installation itself replaces or edits carry no fingerprint and go
//     (uninst/PayloadEntries.h);
//   - the files the installation found there and kept for the user (the
//     Uninstall key's "KeptFiles") stay; when that list cannot be read, every
//     file it could name stays, and the removal is not complete;
//   - a payload folder goes only when it is empty afterwards, deepest first,
//     so folders holding the user's files stay with those files, and so does
//     the installation folder;
//   - a link or junction found where the payload had a file or folder is
//     removed as a link, never followed, and nothing below it is touched.
//     Every item is opened as itself and deleted through that handle only
//     when the handle reached exactly the path meant; where the system cannot
//     open a link as itself (Wine), the link stays and is reported;
//   - something else found in a payload file's place (a folder the user made)
//     is not the payload's and stays.
// Order, so that whatever is left after a failure can be removed again: the
// payload's files (the application among them) and, in the folder, its
// shortcut and a leftover archive; the desktop shortcut and the Start-menu
// group's four shortcuts, then the group folder when it is empty; the Run
// value when it starts this installation's application; the payload's
// folders. Only when all of that went: the Uninstall key, and last the
// uninstaller and the installation folder when it is empty. So after any
// failure the key and the uninstaller stay, and the uninstaller can be run
// again once the cause is gone. The uninstaller's file, or the folder, that
// another program still holds is left for the next restart to delete.
#pragma once

#include "base/Win32.h"
#include "uninst/PayloadEntries.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quillnest::uninst {

// Where the installation wrote besides its own folder.
struct RemovalTargets {
    HKEY registryRoot = HKEY_LOCAL_MACHINE;
    std::wstring desktopFolder;    // empty when unknown: nothing is removed there
    std::wstring startMenuFolder;  // likewise

    // The current user's desktop and Start Menu folders, and HKEY_LOCAL_MACHINE.
    static RemovalTargets forCurrentUser();
};

struct RemovalReport {
    // What could not be removed, in the order met: full paths of files,
    // folders and links, or the registry value's full name.
    std::vector<std::wstring> notRemoved;
    bool uninstallKeyRemoved = false;
    // The installation folder itself went: nothing of the user's was in it.
    bool folderRemoved = false;
    // Payload files kept because they changed since the installation, full
    // paths in the order met.
    std::vector<std::wstring> changed;
    // What the system deletes at the next restart, as another program still
    // held it: the uninstaller's file, then the installation folder.
    std::vector<std::wstring> atRestart;
    // The list of the files the installation kept for the user could not be
    // read: every file of the folder it could name stayed, and the key too.
    bool keptListUnreadable = false;
    // When the removal began, the folder was no longer the one checked (a
    // link or junction, or another folder in its place): nothing was removed.
    bool folderChanged = false;

    // Everything of the installation's went (or goes at the next restart).
    bool complete() const { return notRemoved.empty() && !keptListUnreadable && !folderChanged; }
};

// Told after every step: how many steps are done, how many there are, and
// what the step was about (a full path, a registry name, or empty for a step
// that had nothing to do).
using RemovalProgress = std::function<void(int done, int total, const std::wstring& item)>;

// `entries` are the payload's entries as payloadEntries() answers them.
// `beforeUninstaller` is called once everything but the uninstaller and the
// folder went, the Uninstall key and the application among them, just before
// those two go: the moment a process still running from the uninstaller's
// file must let it go. It is never called for a removal that stops earlier.
RemovalReport removeInstallation(const std::wstring& folder,
                                 std::span<const PayloadEntry> entries,
                                 const RemovalTargets& targets,
                                 const RemovalProgress& progress = {},
                                 const std::function<void()>& beforeUninstaller = {});

}  // namespace quillnest::uninst
