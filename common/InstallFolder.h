// Whether a folder is an installation of the product that the uninstaller may
// remove from. Nothing is removed unless every rule holds:
//   - the path is absolute and canonical forms exist for it, and it is not the
//     root of a volume;
//   - it is a real folder, not a link or junction to one elsewhere;
//   - it holds the application "Quillnest.exe" as a plain file;
//   - the product's Uninstall key names it: its UninstallString is the
//     uninstaller in this folder and its InstallLocation, when present, is
//     this folder.
// The uninstaller checks its own folder this way, and its temporary copy
// checks the folder it is given again, trusting nothing it was handed.
#pragma once

#include "base/Win32.h"

#include <string>
#include <string_view>

namespace quillnest {

enum class FolderVerdict {
    Installation,    // every rule holds
    NotAFolderPath,  // empty, relative, a device path, or a volume root
    NotAFolder,      // missing, a file, or a link
    NoApplication,   // no plain "Quillnest.exe" in it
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

}  // namespace quillnest
