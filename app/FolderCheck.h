// Whether the folder the user chose can take the installation, decided before
// anything is written: a path the installer and the uninstaller both read the
// same way (common/PathRules.h), a folder that can be created, and no
// installation orphaned.
//
// Paths are UTF-16, converted once where they entered: the path box, the
// command line's "/D=", the registry.
#pragma once

#include "base/Win32.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// Why a folder cannot be installed into. Every one sends the user back to
// the options page, with nothing written.
enum class FolderProblem {
    None,
    NotAbsolute,    // "Quillnest", "D:Quillnest", "\Quillnest": would depend on the installer's current folder
    DriveRoot,      // "D:\" itself: the installation needs a folder of its own
    InvalidName,    // a device path, or a name no folder may have (common/PathRules.h: nameProblem)
    AmbiguousName,  // "." or "..", or a name ending in a dot or a space: Windows would read it as another folder
    TooLong,        // the folder, or a payload file inside it, would pass what Windows allows
    DriveMissing,   // no such drive
    ParentMissing,  // the folder above it does not exist; only one level is created
    AccessDenied,
    NotAFolder,    // a file of that name is there
    OtherProgram,  // the folder holds another program's uninstaller under our uninstaller's name
    Other,         // anything else the system answers
};

// The form of the path alone: absolute, names a folder that is not a drive
// root, holds no name the uninstaller would refuse, and leaves room below it
// for the longest payload entry (`longestEntry` characters).
FolderProblem checkFolderPath(std::wstring_view folder, std::size_t longestEntry);

// Creates the installation folder, one level only, with its own protected
// access list (app/InstallAccess.h), and says why when it cannot.
FolderProblem createInstallFolder(const std::wstring& folder);

// What is at the chosen place now.
enum class FolderContent {
    Missing,       // to be created
    Installation,  // "Quillnest.exe" is there, or the Uninstall key names the folder and its uninstaller is there
    OtherProgram,  // an "uninst.exe" that is not the one the installer carries
    OtherFiles,    // a folder without an installation: installed into only when the user agrees
    NotAFolder,
};
FolderContent examineFolder(const std::wstring& folder, HKEY registryRoot, std::span<const std::uint8_t> archive);

// The folder of another installation that can still be removed: the
// Uninstall key names a folder other than `folder`, and the uninstaller it
// names is there. Installing elsewhere would take the key over and leave that
// one without its entry; an installation whose uninstaller is gone cannot be
// removed first, and does not stop another.
std::optional<std::wstring> otherInstallation(const std::wstring& folder, HKEY registryRoot);

// The files an installation writes into `folder` (the payload's, the folder
// shortcut, the archive), as relative paths with "\", whose names are taken
// there already: those stay the user's.
std::vector<std::wstring> takenNames(const std::wstring& folder, std::span<const std::uint8_t> archive);

// The number of characters of the longest payload entry name.
std::size_t longestPayloadEntry(std::span<const std::uint8_t> archive);

// "D:\Quillnest" where D: is a fixed drive, otherwise the same folder on the
// system drive: most laptops have no D:.
std::wstring defaultInstallFolder();

}  // namespace quillnest
