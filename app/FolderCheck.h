// Whether the folder the user chose can take the installation, decided before
// anything is written: a path the installer and the uninstaller both read the
// same way, a folder that can be created, and no installation orphaned.
//
// Paths are GBK, as the path box holds them.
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
    InvalidName,    // characters no folder name may hold, a stream or a device path
    TooLong,        // the folder, or a payload file inside it, would pass what Windows allows
    DriveMissing,   // no such drive
    ParentMissing,  // the folder above it does not exist; only one level is created
    AccessDenied,
    NotAFolder,  // a file of that name is there
    Other,       // anything else the system answers
};

// The form of the path alone: absolute, names a folder that is not a drive
// root, holds nothing that is no file name, and leaves room below it for the
// longest payload entry (`longestEntry` characters).
FolderProblem checkFolderPath(std::string_view folder, std::size_t longestEntry);

// Creates the folder, one level only, and says why when it cannot.
FolderProblem createFolder(std::string_view folder);

// What is at the chosen place now.
enum class FolderContent {
    Missing,       // to be created
    Installation,  // "Quillnest.exe" is there, or the Uninstall key names the folder
    OtherFiles,    // a folder without an installation: installed into only when the user agrees
    NotAFolder,
};
FolderContent examineFolder(std::string_view folder, HKEY registryRoot);

// The folder of another installation that is still there: the Uninstall key
// names a folder other than `folder` and it holds "Quillnest.exe". Installing
// elsewhere would take the key over and leave that one without an uninstaller.
std::optional<std::string> otherInstallation(std::string_view folder, HKEY registryRoot);

// The files an installation writes into `folder` (the payload's, the folder
// shortcut, the archive), as relative paths with "\", whose names are taken
// there already: those stay the user's.
std::vector<std::string> takenNames(std::string_view folder, std::span<const std::uint8_t> archive);

// The number of characters of the longest payload entry name.
std::size_t longestPayloadEntry(std::span<const std::uint8_t> archive);

// "D:\Quillnest" where D: is a fixed drive, otherwise the same folder on the
// system drive: most laptops have no D:.
std::string defaultInstallFolder();

}  // namespace quillnest
