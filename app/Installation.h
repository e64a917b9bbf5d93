// The installation's work on the machine, apart from the wizard: the folder,
// the archive written, unpacked and deleted, the shortcuts, the registry
// entries and the configuration entry, with the progress advances between
// them. The names of everything written are in resources/InstalledItems.h.
//
// Nothing here touches a window; the bar and the pauses are reached through
// ProgressHooks, and where the installation writes outside its folder
// (desktop, Start menu, registry root) comes from InstallTargets, so the whole
// procedure runs in tests against scratch folders and a scratch registry key.
#pragma once

#include "app/InstallProgress.h"
#include "base/Win32.h"
#include "common/RunLog.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// The user's choices on the options page.
struct InstallOptions {
    bool desktopShortcut = true;
    bool startMenuGroup = true;
    bool uninstallEntry = true;
    bool startWithWindows = true;
};

// Where the installation writes besides its own folder.
struct InstallTargets {
    HKEY registryRoot = HKEY_LOCAL_MACHINE;
    std::string desktopFolder;    // with a trailing backslash
    std::string startMenuFolder;  // with a trailing backslash

    // The current user's desktop and Start Menu folders, and HKEY_LOCAL_MACHINE.
    static InstallTargets forCurrentUser();
};

enum class InstallOutcome {
    Installed,
    ArchiveNotWritten,         // the archive file could not be written into the folder
    ArchiveNotUnpacked,        // the archive could not be unpacked
    UninstallEntryNotWritten,  // the Uninstall key could not be written
};

// The folder as the installation found it: created empty just now, or kept
// with the user's files, of which those under names the installation writes
// (relative paths with "\") stay as they are.
struct FolderStart {
    bool existed = false;
    std::vector<std::string> kept;
};

// Creates the installation folder, one level only. False for any failure:
// the folder exists already, its parent or drive does not exist, access denied.
bool createInstallFolder(std::string_view folder);

// Creates or overwrites `path` with `bytes`. False when the file could not be
// created or not every byte reached it; a partial file is deleted again.
bool writeArchiveFile(std::string_view path, std::span<const std::uint8_t> bytes);

// The Start-menu group: the group folder removed with its whole content (links
// removed, never followed) and created again, holding the shortcuts to the
// application, the microblog page, the product site and the uninstaller.
void createStartMenuGroup(std::string_view startMenuFolder, std::string_view installFolder, RunLog* log = nullptr);

// The first Uninstall key of an installation, written as soon as its folder
// is there and before anything goes into it, so that whatever ends the
// installer from then on leaves an installation the uninstaller accepts:
// an earlier key is deleted, then DisplayName, UninstallString,
// InstallLocation and the kept files are written. False when a write fails.
bool writeFirstUninstallEntry(HKEY root,
                              std::string_view installFolder,
                              const std::vector<std::string>& kept,
                              RunLog* log = nullptr);

// The whole Uninstall key over the first one: the six values "Apps &
// features" lists, then InstallLocation, EstimatedSize and the kept files.
// False when a write fails.
bool writeUninstallEntry(HKEY root,
                         std::string_view installFolder,
                         std::uint32_t estimatedSizeKb,
                         const std::vector<std::string>& kept = {},
                         RunLog* log = nullptr);

// The Run value (a quoted path, replacing an earlier one) and the
// start-with-Windows entry in the application's configuration file.
void writeStartupEntries(HKEY root, std::string_view installFolder, RunLog* log = nullptr);

// Kilobytes, rounded up, that the unpacked archive takes; 0 when the archive
// cannot be read.
std::uint32_t estimatedSizeKb(std::span<const std::uint8_t> archive);

// The installation into a folder just created empty by createInstallFolder,
// or one the user chose to install into as it is (`start`): the first
// Uninstall key, the archive written, unpacked and deleted, then the
// shortcuts and entries the options ask for, advancing the progress after
// each step. In a kept folder no file is replaced: the payload's files whose
// names are taken are passed over, and so is the folder shortcut.
// A failed first key, write or unpack stops at once: what this run put there
// is removed again (the whole folder when it created it) with the key, and
// nothing else is written. A failed full key stops too, after the shortcuts,
// leaving an installation its first key lets the uninstaller remove. Any
// other failure (deletion, shortcut, Run value, configuration) is passed over,
// as the application runs without those. Every step, with its result, goes
// to `log` when there is one.
InstallOutcome installPayload(std::string_view folder,
                              std::span<const std::uint8_t> archive,
                              const InstallOptions& options,
                              const InstallTargets& targets,
                              const ProgressHooks& progress,
                              const FolderStart& start = {},
                              RunLog* log = nullptr);

}  // namespace quillnest
