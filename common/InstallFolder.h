// Whether a folder is an installation of the product that the uninstaller may
// remove from. An installation is known by its registration, never by one of
// its files being there: the application may have been deleted, or
// quarantined by a virus scanner, and its Uninstall entry, shortcuts and Run
// value must still be removable. Nothing is removed unless every rule holds:
//   - the path is absolute and canonical forms exist for it, and it is not the
//     root of a volume;
//   - it is a real folder, not a link or junction to one elsewhere;
//   - the product's Uninstall key names it: its UninstallString is the
//     uninstaller in this folder and its InstallLocation, when present, is
//     this folder.
// What is removed from such a folder is decided by the uninstaller's own list
// of the payload's entries (uninst/PayloadEntries.h), not by what the folder
// holds. The uninstaller checks its own folder this way, and its temporary
// copy checks the folder it is given again, trusting nothing it was handed.
#pragma once

#include "base/Win32.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

enum class FolderVerdict {
    Installation,    // every rule holds
    NotAFolderPath,  // empty, relative, a device path, or a volume root
    NotAFolder,      // missing, a file, or a link
    NotRegistered,   // the Uninstall key is missing or names another folder
};

struct FolderCheck {
    FolderVerdict verdict = FolderVerdict::NotAFolderPath;
    std::wstring folder;  // canonical; empty unless the verdict is Installation
};

FolderCheck checkInstallFolder(std::wstring_view candidate, HKEY registryRoot);

// Whether the Uninstall key under `registryRoot` names `folder` (canonical)
// as the installation, as described above.
bool uninstallKeyNames(HKEY registryRoot, const std::wstring& folder);

// The uninstaller the Uninstall key names (its UninstallString's program),
// canonical; nothing when the key names none.
std::optional<std::wstring> registeredUninstaller(HKEY registryRoot);

// The folder the Uninstall key names: its InstallLocation, or else the folder
// of the uninstaller it names; nothing when it names neither.
std::optional<std::wstring> registeredFolder(HKEY registryRoot);

}  // namespace quillnest
