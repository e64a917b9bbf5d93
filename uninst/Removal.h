// Removing one installation: what its payload placed in the installation
// folder, the shortcuts it made, its Uninstall key and its Run value; nothing
// the user made and nothing else in the registry.
//
// The folder must have passed checkInstallFolder() (common/InstallFolder.h).
// Every removal stays inside the folder or touches one of the named shortcuts:
//   - a payload file is deleted when it still has the size and CRC-32 it was
//     installed with; one changed since (a sample chapter written on, a
//     database the application filled) is the user's now and stays, named in
//     the report; the files the installation itself replaces or edits carry
//     no fingerprint and go (uninst/PayloadEntries.h);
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
// Order: the payload's files, the folder shortcut and a leftover archive; the
// desktop shortcut and the Start-menu group's four shortcuts, then the group
// folder when it is empty; the Run value when it starts this installation's
// application; the payload's folders. Only when all of that went: the
// uninstaller and the application, the installation folder when it is empty,
// and last the Uninstall key. So after any failure the key, the uninstaller
// and the application stay, and the uninstaller can be run again once the
// cause is gone.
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
};

// Told after every step: how many steps are done, how many there are, and
// what the step was about (a full path, a registry name, or empty for a step
// that had nothing to do).
using RemovalProgress = std::function<void(int done, int total, const std::wstring& item)>;

// `entries` are the payload's entries as payloadEntries() answers them.
// `beforeOwnFiles` is called once everything but the uninstaller, the
// application, the folder and the Uninstall key went, just before those
// go: the moment a process still running from the uninstaller's file must
// have let it go.
RemovalReport removeInstallation(const std::wstring& folder,
                                 std::span<const PayloadEntry> entries,
                                 const RemovalTargets& targets,
                                 const RemovalProgress& progress = {},
                                 const std::function<void()>& beforeOwnFiles = {});

}  // namespace quillnest::uninst
