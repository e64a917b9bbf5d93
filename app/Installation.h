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
    std::wstring desktopFolder;    // empty when unknown: nothing is written there
    std::wstring startMenuFolder;  // likewise

    // The current user's desktop and Start Menu folders, and HKEY_LOCAL_MACHINE.
    static InstallTargets forCurrentUser();
};

enum class InstallOutcome {
    Installed,
    ArchiveNotWritten,         // the archive file could not be written into the folder
    ArchiveNotUnpacked,        // the archive could not be unpacked
    UninstallEntryNotWritten,  // the Uninstall key could not be written
};

// The folder as the installation found it: created empty just now (by
// createInstallFolder, app/FolderCheck.h), or kept with the user's files, of
// which those under names the installation writes (relative paths with "\")
// stay as they are.
struct FolderStart {
    bool existed = false;
    std::vector<std::wstring> kept;
};

// Creates `path`, which must not exist yet, holding `bytes`, with the access
// list of the installation's programs. False when the file could not be
// created or not every byte reached it; a partial file is deleted again.
bool writeArchiveFile(const std::wstring& path, std::span<const std::uint8_t> bytes);

// The Start-menu group: the group folder removed with its whole content (links
// removed, never followed: app/FolderTree.h) and created again, holding the
// shortcuts to the application, the microblog page, the product site and the
// uninstaller.
void createStartMenuGroup(const std::wstring& startMenuFolder,
                          const std::wstring& installFolder,
                          RunLog* log = nullptr);

// The first Uninstall key of an installation, written as soon as its folder
// is there and before anything goes into it, so that whatever ends the
// installer from then on leaves an installation the uninstaller accepts:
// an earlier key is deleted, then DisplayName, UninstallString,
// InstallLocation and the kept files are written. False when a write fails.
bool writeFirstUninstallEntry(HKEY root,
                              const std::wstring& installFolder,
                              const std::vector<std::wstring>& kept,
                              RunLog* log = nullptr);

// The whole Uninstall key over the first one: the six values "Apps &
// features" lists, then InstallLocation, EstimatedSize and the kept files.
// False when a write fails.
bool writeUninstallEntry(HKEY root,
                         const std::wstring& installFolder,
                         std::uint32_t estimatedSizeKb,
                         const std::vector<std::wstring>& kept = {},
                         RunLog* log = nullptr);

// The Run value (a quoted path, replacing an earlier one) and the
// start-with-Windows entry in the application's configuration file, which is
// replaced whole by a new file (app/ProfileEntry.h).
void writeStartupEntries(HKEY root, const std::wstring& installFolder, RunLog* log = nullptr);

// Kilobytes, rounded up, that the unpacked archive takes; 0 when the archive
// cannot be read.
std::uint32_t estimatedSizeKb(std::span<const std::uint8_t> archive);

// The installation into a folder just created empty by createInstallFolder,
// or one the user chose to install into as it is (`start`). The folder is
// held, as itself, for the whole run. Then the first
// Uninstall key, the archive written, unpacked and deleted, then the
// shortcuts and entries the options ask for, advancing the progress after
// each step. In a kept folder no file is replaced: the payload's files whose
// names are taken are passed over, and so is the folder shortcut.
// A failed first key, write or unpack stops at once: what this run put there
// is removed again (the whole folder when it created it) with the key, and
// nothing else is written; the removal deletes each item as itself and never
// follows a link (app/FolderTree.h). A failed full key stops too, after the shortcuts,
// leaving an installation its first key lets the uninstaller remove. Any
// other failure (deletion, shortcut, Run value, configuration) is passed over,
// as the application runs without those. Every step, with its result, goes
// to `log` when there is one.
InstallOutcome installPayload(const std::wstring& folder,
                              std::span<const std::uint8_t> archive,
                              const InstallOptions& options,
                              const InstallTargets& targets,
                              const ProgressHooks& progress,
                              const FolderStart& start = {},
                              RunLog* log = nullptr);

}  // namespace quillnest
