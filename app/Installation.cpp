#include "app/Installation.h"

#include "app/FolderTree.h"
#include "app/InstallAccess.h"
#include "app/NewFile.h"
#include "app/PayloadArchive.h"
#include "app/ProfileEntry.h"
#include "app/Shortcut.h"
#include "base/Text.h"
#include "common/PathRules.h"
#include "common/Registry.h"
#include "common/SpecialFolders.h"
#include "resources/InstalledItems.h"

#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace quillnest {
namespace {

std::wstring wide(const char* gbk) {
    return ex::toWide(gbk);
}

// One step for the log, when there is one: what was done, and to what.
bool note(RunLog* log, bool ok, std::wstring_view what, std::wstring_view subject) {
    if (log)
        logStep(log, ok, std::wstring(what) + L": " + std::wstring(subject));
    return ok;
}

// The Uninstall key's values and the Run value, as the log names them.
struct RegistryValue {
    std::wstring key;
    std::wstring name;
    std::wstring path() const { return pathIn(key, name); }
};

RegistryValue uninstallValue(const char* name) {
    return {wide(items::kUninstallKey), wide(name)};
}

bool writeLoggedText(HKEY root, const RegistryValue& value, std::wstring_view text, RunLog* log) {
    return note(log, writeRegistryText(root, value.key, value.name, text), L"registry value",
                value.path() + L" = " + std::wstring(text));
}

bool writeKeptFiles(HKEY root, const std::vector<std::wstring>& kept, RunLog* log) {
    const RegistryValue value = uninstallValue(items::kKeptFiles);
    // The kept names are payload entry names, which came from GBK: the
    // conversion back loses nothing.
    std::vector<std::string> names;
    for (const std::wstring& name : kept)
        names.push_back(ex::toAnsi(name));
    return note(log, writeRegistryList(root, ex::toAnsi(value.path()), names), L"registry value",
                value.path() + L", " + ex::decimalText(static_cast<long long>(kept.size())) + L" files");
}

bool logShortcut(RunLog* log, bool ok, const std::wstring& path) {
    return note(log, ok, L"shortcut", shortcutFileName(path));
}

// Steps 5 to 7 each add 5 to 25, steps 8 to 12 each 1 to 3.
void advanceArchiveStep(const ProgressHooks& progress) {
    advanceProgress(progress, 5, 1, 5);
}
void advanceItemStep(const ProgressHooks& progress) {
    advanceProgress(progress, 1, 1, 3);
}

bool isKept(const FolderStart& start, std::wstring_view relative) {
    return std::any_of(start.kept.begin(), start.kept.end(), [&](const std::wstring& kept) {
        return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, kept.data(), static_cast<int>(kept.size()),
                              relative.data(), static_cast<int>(relative.size())) == CSTR_EQUAL;
    });
}

// Undoes a failed unpacking into a folder that held the user's files: the
// payload's files that were not there before go, then its folders that are
// empty, deepest first; the user's files stay. Each goes as itself, below the
// installation folder held all along.
void removeUnpacked(const FolderAnchor& folder, std::span<const std::uint8_t> archive, const FolderStart& start) {
    const auto entries = archiveEntries(archive);
    if (!entries)
        return;
    std::vector<std::wstring> folders;
    for (const EntryPath& entry : *entries) {
        if (entry.folder)
            folders.push_back(entry.relative);
        else if (!isKept(start, entry.relative))
            folder.removeItem(entry.relative, ItemKind::File);
    }
    if (!isKept(start, wide(items::kArchiveFile)))
        folder.removeItem(wide(items::kArchiveFile), ItemKind::File);
    std::sort(folders.begin(), folders.end(),
              [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
    for (const std::wstring& relative : folders)
        folder.removeItem(relative, ItemKind::Folder);
}

// "206 entries (12 folders, 194 files), 1234567 bytes" of the archive.
std::wstring unpackedSummary(std::span<const std::uint8_t> archive) {
    const auto entries = archiveEntries(archive);
    if (!entries)
        return L"the archive cannot be read";
    const auto folders = std::count_if(entries->begin(), entries->end(), [](const EntryPath& e) { return e.folder; });
    const auto files = static_cast<long long>(entries->size()) - folders;
    return ex::decimalText(static_cast<long long>(entries->size())) + L" entries (" + ex::decimalText(folders) +
           L" folders, " + ex::decimalText(files) + L" files), " +
           ex::decimalText(static_cast<long long>(unpackedSize(archive).value_or(0))) + L" bytes";
}

// Steps 5 to 7: the archive written into the folder, unpacked and deleted.
// Where the user has a file under the archive's name, the archive is
// unpacked from memory instead. Nothing when they went well, else why not.
std::optional<InstallOutcome> unpackPayload(const FolderAnchor& folder,
                                            std::span<const std::uint8_t> archive,
                                            const FolderStart& start,
                                            const ProgressHooks& progress,
                                            RunLog* log) {
    const ExistingFiles existing = start.existed ? ExistingFiles::Keep : ExistingFiles::Replace;
    const std::wstring archiveName = wide(items::kArchiveFile);
    if (isKept(start, archiveName)) {
        advanceArchiveStep(progress);
        if (!note(log, unpackArchiveBytes(archive, folder.path(), existing) == kUnpackSucceeded,
                  L"archive unpacked from memory (a file of the user's has its name)", unpackedSummary(archive)))
            return InstallOutcome::ArchiveNotUnpacked;
        advanceArchiveStep(progress);
        advanceArchiveStep(progress);
        return std::nullopt;
    }
    const std::wstring archiveFile = pathIn(folder.path(), archiveName);
    if (!note(log, writeArchiveFile(archiveFile, archive), L"archive written",
              archiveFile + L", " + ex::decimalText(static_cast<long long>(archive.size())) + L" bytes"))
        return InstallOutcome::ArchiveNotWritten;
    advanceArchiveStep(progress);
    if (!note(log, unpackArchive(archiveFile, folder.path(), existing) == kUnpackSucceeded, L"archive unpacked",
              unpackedSummary(archive)))
        return InstallOutcome::ArchiveNotUnpacked;
    advanceArchiveStep(progress);
    if (note(log, folder.removeItem(archiveName, ItemKind::File) == Removal::Removed, L"archive deleted", archiveFile))
        advanceArchiveStep(progress);
    return std::nullopt;
}

}  // namespace

InstallTargets InstallTargets::forCurrentUser() {
    return {HKEY_LOCAL_MACHINE, specialFolder(CSIDL_DESKTOPDIRECTORY), specialFolder(CSIDL_STARTMENU)};
}

bool writeArchiveFile(const std::wstring& path, std::span<const std::uint8_t> bytes) {
    const InstallAccess access;
    const SECURITY_ATTRIBUTES attributes = access.attributes(Access::AdministratorsOnly, ItemKind::File);
    return access && writeNewFile(path, bytes, &attributes);
}

void createStartMenuGroup(const std::wstring& startMenuFolder, const std::wstring& installFolder, RunLog* log) {
    const std::wstring group = pathIn(startMenuFolder, wide(items::kStartMenuGroup));
    removeFolderTree(group);
    note(log, CreateDirectoryW(group.c_str(), nullptr) != 0, L"Start-menu group", group);
    const std::wstring application = pathIn(installFolder, wide(items::kMainExecutable));
    const struct {
        const char* name;
        std::wstring target;
        const char* description;
    } shortcuts[] = {
        {items::kAppShortcut, application, items::kProductName},
        {items::kMicroblogShortcut, wide(items::kMicroblogUrl), items::kMicroblogShortcut},
        {items::kProductSiteShortcut, wide(items::kProductSiteUrl), items::kPublisherDescription},
        {items::kUninstallShortcut, pathIn(installFolder, wide(items::kUninstaller)), items::kUninstallShortcut},
    };
    for (const auto& shortcut : shortcuts) {
        const std::wstring path = pathIn(group, wide(shortcut.name));
        logShortcut(log, createShortcut(path, shortcut.target, wide(shortcut.description)), path);
    }
}

bool writeFirstUninstallEntry(HKEY root,
                              const std::wstring& installFolder,
                              const std::vector<std::wstring>& kept,
                              RunLog* log) {
    const std::wstring key = wide(items::kUninstallKey);
    if (registryValueExists(root, key, wide(items::kDisplayName)))
        note(log, deleteRegistryKey(root, key), L"earlier registry key deleted", key);
    bool written = writeLoggedText(root, uninstallValue(items::kDisplayName), wide(items::kProductName), log);
    written = writeLoggedText(root, uninstallValue(items::kUninstallString),
                              quotedPath(pathIn(installFolder, wide(items::kUninstaller))), log) &&
              written;
    written = writeLoggedText(root, uninstallValue(items::kInstallLocation), installFolder, log) && written;
    if (!kept.empty())
        written = writeKeptFiles(root, kept, log) && written;
    return written;
}

bool writeUninstallEntry(HKEY root,
                         const std::wstring& installFolder,
                         std::uint32_t estimatedSizeKb,
                         const std::vector<std::wstring>& kept,
                         RunLog* log) {
    // Written over the first key of this installation, value by value: at no
    // moment is the installation without a key naming it.
    const std::pair<const char*, std::wstring> texts[] = {
        {items::kDisplayIcon, pathIn(installFolder, wide(items::kMainExecutable))},
        {items::kDisplayName, wide(items::kProductName)},
        {items::kDisplayVersion, wide(items::kProductVersion)},
        {items::kUninstallString, quotedPath(pathIn(installFolder, wide(items::kUninstaller)))},
        {items::kPublisher, wide(items::kPublisherName)},
        {items::kUrlInfoAbout, wide(items::kPublisherSiteUrl)},
        {items::kInstallLocation, installFolder},
    };
    bool written = true;
    for (const auto& [name, text] : texts)
        written = writeLoggedText(root, uninstallValue(name), text, log) && written;
    const RegistryValue size = uninstallValue(items::kEstimatedSize);
    written = note(log, writeRegistryDword(root, size.key, size.name, estimatedSizeKb), L"registry value",
                   size.path() + L" = " + ex::decimalText(estimatedSizeKb)) &&
              written;
    if (!kept.empty())
        written = writeKeptFiles(root, kept, log) && written;
    return written;
}

void writeStartupEntries(HKEY root, const std::wstring& installFolder, RunLog* log) {
    const RegistryValue run{wide(items::kRunKey), wide(items::kRunValue)};
    const std::optional<std::wstring> previous = readRegistryText(root, run.key, run.name);
    if (previous && !previous->empty())
        note(log, deleteRegistryValue(root, run.key, run.name), L"earlier registry value deleted", run.path());
    writeLoggedText(root, run, quotedPath(pathIn(installFolder, wide(items::kMainExecutable))), log);
    const std::wstring config = pathIn(installFolder, wide(items::kConfigFile));
    const InstallAccess access;
    const SECURITY_ATTRIBUTES attributes = access.forItem(wide(items::kConfigFile), ItemKind::File);
    note(log,
         access && writeProfileEntry(config, items::kConfigSection, items::kConfigStartupKey, items::kConfigStartupOn,
                                     &attributes),
         L"configuration entry",
         config + L" [" + wide(items::kConfigSection) + L"] " + wide(items::kConfigStartupKey) + L"=" +
             wide(items::kConfigStartupOn));
}

std::uint32_t estimatedSizeKb(std::span<const std::uint8_t> archive) {
    const std::optional<std::uint64_t> bytes = unpackedSize(archive);
    if (!bytes)
        return 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>((*bytes + 1023) / 1024, 0xFFFFFFFF));
}

InstallOutcome installPayload(const std::wstring& folder,
                              std::span<const std::uint8_t> archive,
                              const InstallOptions& options,
                              const InstallTargets& targets,
                              const ProgressHooks& progress,
                              const FolderStart& start,
                              RunLog* log) {
    // Held as itself from here on: a folder swapped for a link since it was
    // checked, or gone, takes nothing.
    const FolderAnchor anchor(folder, FolderAnchor::Reach::AsItself);
    const auto undo = [&] {
        if (start.existed)
            removeUnpacked(anchor, archive, start);
        else
            anchor.removeTree({});
        if (options.uninstallEntry)
            deleteRegistryKey(targets.registryRoot, wide(items::kUninstallKey));
    };
    if (!note(log, anchor.isOpen(), L"installation folder held", folder))
        return InstallOutcome::ArchiveNotWritten;
    if (options.uninstallEntry && !writeFirstUninstallEntry(targets.registryRoot, folder, start.kept, log)) {
        undo();
        return InstallOutcome::UninstallEntryNotWritten;
    }
    if (const auto failed = unpackPayload(anchor, archive, start, progress, log)) {
        undo();
        return *failed;
    }

    const std::wstring application = pathIn(folder, wide(items::kMainExecutable));
    const std::wstring appShortcut = wide(items::kAppShortcut);
    const std::wstring description = wide(items::kPublisherDescription);
    if (!isKept(start, appShortcut + wide(items::kShortcutExtension))) {
        const InstallAccess access;
        const SECURITY_ATTRIBUTES attributes = access.attributes(Access::AdministratorsOnly, ItemKind::File);
        const std::wstring folderShortcut = pathIn(folder, appShortcut);
        logShortcut(log, access && createShortcut(folderShortcut, application, description, &attributes),
                    folderShortcut);
    }
    advanceItemStep(progress);
    // An unknown special folder must not turn into a path relative to
    // wherever this process happens to run.
    if (options.desktopShortcut && !targets.desktopFolder.empty()) {
        const std::wstring desktopShortcut = pathIn(targets.desktopFolder, appShortcut);
        logShortcut(log, createShortcut(desktopShortcut, application, description), desktopShortcut);
    }
    advanceItemStep(progress);
    if (options.startMenuGroup && !targets.startMenuFolder.empty())
        createStartMenuGroup(targets.startMenuFolder, folder, log);
    advanceItemStep(progress);
    if (options.uninstallEntry &&
        !writeUninstallEntry(targets.registryRoot, folder, estimatedSizeKb(archive), start.kept, log))
        return InstallOutcome::UninstallEntryNotWritten;
    advanceItemStep(progress);
    if (options.startWithWindows)
        writeStartupEntries(targets.registryRoot, folder, log);
    advanceItemStep(progress);
    return InstallOutcome::Installed;
}

}  // namespace quillnest
