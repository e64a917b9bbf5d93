#include "app/Installation.h"

#include "app/FolderTree.h"
#include "app/InstallPaths.h"
#include "app/PayloadArchive.h"
#include "app/ProfileEntry.h"
#include "app/Shortcut.h"
#include "base/Text.h"
#include "base/UniqueHandle.h"
#include "common/Registry.h"
#include "common/SpecialFolders.h"
#include "resources/InstalledItems.h"

#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace quillnest {
namespace {

std::string item(std::string_view key, std::string_view value) {
    return pathIn(key, value);
}

// One step for the log, when there is one: what was done, and to what.
bool note(RunLog* log, bool ok, std::string_view what, std::string_view subject) {
    if (log)
        logStep(log, ok, ex::toWide(std::string(what) + ": " + std::string(subject)));
    return ok;
}

bool writeLoggedText(HKEY root, const std::string& itemPath, std::string_view text, RunLog* log) {
    return note(log, writeRegistryText(root, itemPath, text), "registry value", itemPath + " = " + std::string(text));
}

bool logShortcut(RunLog* log, bool ok, const std::string& path) {
    return note(log, ok, "shortcut", path);
}

// Steps 5 to 7 each add 5 to 25, steps 8 to 12 each 1 to 3.
void advanceArchiveStep(const ProgressHooks& progress) {
    advanceProgress(progress, 5, 1, 5);
}
void advanceItemStep(const ProgressHooks& progress) {
    advanceProgress(progress, 1, 1, 3);
}

bool isKept(const FolderStart& start, std::string_view relative) {
    return std::any_of(start.kept.begin(), start.kept.end(), [&](const std::string& name) {
        const std::wstring kept = ex::toWide(name);
        const std::wstring entry = ex::toWide(relative);
        return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, kept.data(), static_cast<int>(kept.size()),
                              entry.data(), static_cast<int>(entry.size())) == CSTR_EQUAL;
    });
}

// Undoes a failed unpacking into a folder that held the user's files: the
// payload's files that were not there before go, then its folders that are
// empty, deepest first; the user's files stay.
void removeUnpacked(std::string_view folder, std::span<const std::uint8_t> archive, const FolderStart& start) {
    const auto entries = archiveEntries(archive);
    if (!entries)
        return;
    const std::wstring root = ex::toWide(folder);
    std::vector<std::wstring> folders;
    for (const EntryPath& entry : *entries) {
        if (entry.folder)
            folders.push_back(entry.relative);
        else if (!isKept(start, ex::toAnsi(entry.relative)))
            DeleteFileW((root + L'\\' + entry.relative).c_str());
    }
    if (!isKept(start, items::kArchiveFile))
        DeleteFileW(ex::toWide(pathIn(folder, items::kArchiveFile)).c_str());
    std::sort(folders.begin(), folders.end(),
              [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
    for (const std::wstring& relative : folders)
        RemoveDirectoryW((root + L'\\' + relative).c_str());
}

// "206 entries (12 folders, 194 files), 1234567 bytes" of the archive.
std::string unpackedSummary(std::span<const std::uint8_t> archive) {
    const auto entries = archiveEntries(archive);
    if (!entries)
        return "the archive cannot be read";
    const auto folders = std::count_if(entries->begin(), entries->end(), [](const EntryPath& e) { return e.folder; });
    const auto files = static_cast<std::ptrdiff_t>(entries->size()) - folders;
    return std::to_string(entries->size()) + " entries (" + std::to_string(folders) + " folders, " +
           std::to_string(files) + " files), " + std::to_string(unpackedSize(archive).value_or(0)) + " bytes";
}

// Steps 5 to 7: the archive written into the folder, unpacked and deleted.
// Where the user has a file under the archive's name, the archive is
// unpacked from memory instead. Nothing when they went well, else why not.
std::optional<InstallOutcome> unpackPayload(std::string_view folder,
                                            std::span<const std::uint8_t> archive,
                                            const FolderStart& start,
                                            const ProgressHooks& progress,
                                            RunLog* log) {
    const ExistingFiles existing = start.existed ? ExistingFiles::Keep : ExistingFiles::Replace;
    if (isKept(start, items::kArchiveFile)) {
        advanceArchiveStep(progress);
        if (!note(log, unpackArchiveBytes(archive, folder, existing) == kUnpackSucceeded,
                  "archive unpacked from memory (a file of the user's has its name)", unpackedSummary(archive)))
            return InstallOutcome::ArchiveNotUnpacked;
        advanceArchiveStep(progress);
        advanceArchiveStep(progress);
        return std::nullopt;
    }
    const std::string archiveFile = pathIn(folder, items::kArchiveFile);
    if (!note(log, writeArchiveFile(archiveFile, archive), "archive written",
              archiveFile + ", " + std::to_string(archive.size()) + " bytes"))
        return InstallOutcome::ArchiveNotWritten;
    advanceArchiveStep(progress);
    if (!note(log, unpackArchive(archiveFile, folder, existing) == kUnpackSucceeded, "archive unpacked",
              unpackedSummary(archive)))
        return InstallOutcome::ArchiveNotUnpacked;
    advanceArchiveStep(progress);
    if (note(log, DeleteFileW(ex::toWide(archiveFile).c_str()) != 0, "archive deleted", archiveFile))
        advanceArchiveStep(progress);
    return std::nullopt;
}

}  // namespace

InstallTargets InstallTargets::forCurrentUser() {
    return {HKEY_LOCAL_MACHINE, specialFolderPrefix(CSIDL_DESKTOPDIRECTORY), specialFolderPrefix(CSIDL_STARTMENU)};
}

bool createInstallFolder(std::string_view folder) {
    return CreateDirectoryW(ex::toWide(folder).c_str(), nullptr) != 0;
}

bool writeArchiveFile(std::string_view path, std::span<const std::uint8_t> bytes) {
    const std::wstring file = ex::toWide(path);
    ex::KernelHandle handle(
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle)
        return false;
    bool complete = true;
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (complete && left > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1 << 20));
        DWORD written = 0;
        complete = WriteFile(handle.get(), data, chunk, &written, nullptr) && written == chunk;
        data += written;
        left -= written;
    }
    // A full disk can also show only when the file is closed.
    complete = CloseHandle(handle.release()) && complete;
    if (!complete)
        DeleteFileW(file.c_str());
    return complete;
}

void createStartMenuGroup(std::string_view startMenuFolder, std::string_view installFolder, RunLog* log) {
    const std::string group = std::string(startMenuFolder) + items::kStartMenuGroup;
    removeFolderTree(group);
    note(log, CreateDirectoryW(ex::toWide(group).c_str(), nullptr) != 0, "Start-menu group", group);
    const std::string application = pathIn(installFolder, items::kMainExecutable);
    const struct {
        const char* name;
        std::string target;
        const char* description;
    } shortcuts[] = {
        {items::kAppShortcut, application, items::kProductName},
        {items::kMicroblogShortcut, items::kMicroblogUrl, items::kMicroblogShortcut},
        {items::kProductSiteShortcut, items::kProductSiteUrl, items::kPublisherDescription},
        {items::kUninstallShortcut, pathIn(installFolder, items::kUninstaller), items::kUninstallShortcut},
    };
    for (const auto& shortcut : shortcuts) {
        const std::string path = pathIn(group, shortcut.name);
        logShortcut(log, createShortcut(path, shortcut.target, shortcut.description), path + ".lnk");
    }
}

bool writeFirstUninstallEntry(HKEY root,
                              std::string_view installFolder,
                              const std::vector<std::string>& kept,
                              RunLog* log) {
    const std::string key = items::kUninstallKey;
    if (registryValueExists(root, item(key, items::kDisplayName)))
        note(log, deleteRegistryItem(root, key), "earlier registry key deleted", key);
    bool written = writeLoggedText(root, item(key, items::kDisplayName), items::kProductName, log);
    written = writeLoggedText(root, item(key, items::kUninstallString),
                              quotedPath(pathIn(installFolder, items::kUninstaller)), log) &&
              written;
    written = writeLoggedText(root, item(key, items::kInstallLocation), installFolder, log) && written;
    if (!kept.empty())
        written = note(log, writeRegistryList(root, item(key, items::kKeptFiles), kept), "registry value",
                       item(key, items::kKeptFiles) + ", " + std::to_string(kept.size()) + " files") &&
                  written;
    return written;
}

bool writeUninstallEntry(HKEY root,
                         std::string_view installFolder,
                         std::uint32_t estimatedSizeKb,
                         const std::vector<std::string>& kept,
                         RunLog* log) {
    // Written over the first key of this installation, value by value: at no
    // moment is the installation without a key naming it.
    const std::string key = items::kUninstallKey;
    const std::pair<const char*, std::string> texts[] = {
        {items::kDisplayIcon, pathIn(installFolder, items::kMainExecutable)},
        {items::kDisplayName, items::kProductName},
        {items::kDisplayVersion, items::kProductVersion},
        {items::kUninstallString, quotedPath(pathIn(installFolder, items::kUninstaller))},
        {items::kPublisher, items::kPublisherName},
        {items::kUrlInfoAbout, items::kPublisherSiteUrl},
        {items::kInstallLocation, std::string(installFolder)},
    };
    bool written = true;
    for (const auto& [name, text] : texts)
        written = writeLoggedText(root, item(key, name), text, log) && written;
    written = note(log, writeRegistryDword(root, item(key, items::kEstimatedSize), estimatedSizeKb), "registry value",
                   item(key, items::kEstimatedSize) + " = " + std::to_string(estimatedSizeKb)) &&
              written;
    if (!kept.empty())
        written = note(log, writeRegistryList(root, item(key, items::kKeptFiles), kept), "registry value",
                       item(key, items::kKeptFiles) + ", " + std::to_string(kept.size()) + " files") &&
                  written;
    return written;
}

void writeStartupEntries(HKEY root, std::string_view installFolder, RunLog* log) {
    const std::string run = item(items::kRunKey, items::kRunValue);
    const std::optional<std::string> previous = readRegistryText(root, run);
    if (previous && !previous->empty())
        note(log, deleteRegistryItem(root, run), "earlier registry value deleted", run);
    writeLoggedText(root, run, quotedPath(pathIn(installFolder, items::kMainExecutable)), log);
    const std::string config = pathIn(installFolder, items::kConfigFile);
    note(log, writeProfileEntry(config, items::kConfigSection, items::kConfigStartupKey, items::kConfigStartupOn),
         "configuration entry",
         config + " [" + items::kConfigSection + "] " + items::kConfigStartupKey + "=" + items::kConfigStartupOn);
}

std::uint32_t estimatedSizeKb(std::span<const std::uint8_t> archive) {
    const std::optional<std::uint64_t> bytes = unpackedSize(archive);
    if (!bytes)
        return 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>((*bytes + 1023) / 1024, 0xFFFFFFFF));
}

InstallOutcome installPayload(std::string_view folder,
                              std::span<const std::uint8_t> archive,
                              const InstallOptions& options,
                              const InstallTargets& targets,
                              const ProgressHooks& progress,
                              const FolderStart& start,
                              RunLog* log) {
    const auto undo = [&] {
        if (start.existed)
            removeUnpacked(folder, archive, start);
        else
            removeFolderTree(folder);
        if (options.uninstallEntry)
            deleteRegistryItem(targets.registryRoot, items::kUninstallKey);
    };
    if (options.uninstallEntry && !writeFirstUninstallEntry(targets.registryRoot, folder, start.kept, log)) {
        undo();
        return InstallOutcome::UninstallEntryNotWritten;
    }
    if (const auto failed = unpackPayload(folder, archive, start, progress, log)) {
        undo();
        return *failed;
    }

    const std::string application = pathIn(folder, items::kMainExecutable);
    const std::string folderShortcut = pathIn(folder, items::kAppShortcut);
    if (!isKept(start, std::string(items::kAppShortcut) + items::kShortcutExtension))
        logShortcut(log, createShortcut(folderShortcut, application, items::kPublisherDescription),
                    folderShortcut + items::kShortcutExtension);
    advanceItemStep(progress);
    // An unknown special folder must not turn into a path relative to
    // wherever this process happens to run.
    if (options.desktopShortcut && !targets.desktopFolder.empty()) {
        const std::string desktopShortcut = targets.desktopFolder + items::kAppShortcut;
        logShortcut(log, createShortcut(desktopShortcut, application, items::kPublisherDescription),
                    desktopShortcut + items::kShortcutExtension);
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
