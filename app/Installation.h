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
#include "ui/core/Win32.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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
    ArchiveNotWritten,   // the archive file could not be written into the folder
    ArchiveNotUnpacked,  // the archive could not be unpacked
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
void createStartMenuGroup(std::string_view startMenuFolder, std::string_view installFolder);

// The Uninstall key, rewritten from scratch when it was there before: the six
// values "Apps & features" lists, then InstallLocation and EstimatedSize.
void writeUninstallEntry(HKEY root, std::string_view installFolder, std::uint32_t estimatedSizeKb);

// The Run value (a quoted path, replacing an earlier one) and the
// start-with-Windows entry in the application's configuration file.
void writeStartupEntries(HKEY root, std::string_view installFolder);

// Kilobytes, rounded up, that the unpacked archive takes; 0 when the archive
// cannot be read.
std::uint32_t estimatedSizeKb(std::span<const std::uint8_t> archive);

// Steps 5 to 12 of the installation into a folder just created empty by
// createInstallFolder: archive written, unpacked and deleted, then the
// shortcuts and entries the options ask for, advancing the progress after
// each step. A failed write or unpack stops at once: the folder, which holds
// only what this run put there, is removed again and nothing else is written.
// Any later failure (deletion, shortcut, registry, configuration) is passed
// over, as the application runs without those.
InstallOutcome installPayload(std::string_view folder,
                              std::span<const std::uint8_t> archive,
                              const InstallOptions& options,
                              const InstallTargets& targets,
                              const ProgressHooks& progress);

}  // namespace quillnest
