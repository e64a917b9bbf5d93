#include "app/Installation.h"

#include "app/ComScope.h"
#include "app/FolderTree.h"
#include "app/InstallPaths.h"
#include "app/PayloadArchive.h"
#include "app/Shortcut.h"
#include "common/Registry.h"
#include "common/SpecialFolders.h"
#include "resources/InstalledItems.h"
#include "ui/core/UniqueHandle.h"

#include <shlobj.h>

#include <algorithm>

namespace quillnest {
namespace {

std::string item(std::string_view key, std::string_view value) {
    return pathIn(key, value);
}

// Steps 5 to 7 each add 5 to 25, steps 8 to 12 each 1 to 3.
void advanceArchiveStep(const ProgressHooks& progress) {
    advanceProgress(progress, 5, 1, 5);
}
void advanceItemStep(const ProgressHooks& progress) {
    advanceProgress(progress, 1, 1, 3);
}

}  // namespace

InstallTargets InstallTargets::forCurrentUser() {
    return {HKEY_LOCAL_MACHINE, specialFolderPrefix(CSIDL_DESKTOPDIRECTORY), specialFolderPrefix(CSIDL_STARTMENU)};
}

bool createInstallFolder(std::string_view folder) {
    return CreateDirectoryA(std::string(folder).c_str(), nullptr) != 0;
}

bool writeArchiveFile(std::string_view path, std::span<const std::uint8_t> bytes) {
    const std::string file(path);
    ex::KernelHandle handle(
        CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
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
        DeleteFileA(file.c_str());
    return complete;
}

void createStartMenuGroup(std::string_view startMenuFolder, std::string_view installFolder) {
    const std::string group = std::string(startMenuFolder) + items::kStartMenuGroup;
    removeFolderTree(group);
    CreateDirectoryA(group.c_str(), nullptr);
    const std::string application = pathIn(installFolder, items::kMainExecutable);
    createShortcut(pathIn(group, items::kAppShortcut), application, items::kProductName);
    createShortcut(pathIn(group, items::kMicroblogShortcut), items::kMicroblogUrl, items::kMicroblogShortcut);
    createShortcut(pathIn(group, items::kProductSiteShortcut), items::kProductSiteUrl, items::kPublisherDescription);
    createShortcut(pathIn(group, items::kUninstallShortcut), pathIn(installFolder, items::kUninstaller),
                   items::kUninstallShortcut);
}

void writeUninstallEntry(HKEY root, std::string_view installFolder, std::uint32_t estimatedSizeKb) {
    const std::string key = items::kUninstallKey;
    if (registryValueExists(root, item(key, items::kDisplayName)))
        deleteRegistryItem(root, key);
    writeRegistryText(root, item(key, items::kDisplayIcon), pathIn(installFolder, items::kMainExecutable));
    writeRegistryText(root, item(key, items::kDisplayName), items::kProductName);
    writeRegistryText(root, item(key, items::kDisplayVersion), items::kProductVersion);
    writeRegistryText(root, item(key, items::kUninstallString), quotedPath(pathIn(installFolder, items::kUninstaller)));
    writeRegistryText(root, item(key, items::kPublisher), items::kPublisherName);
    writeRegistryText(root, item(key, items::kUrlInfoAbout), items::kPublisherSiteUrl);
    writeRegistryText(root, item(key, items::kInstallLocation), installFolder);
    writeRegistryDword(root, item(key, items::kEstimatedSize), estimatedSizeKb);
}

void writeStartupEntries(HKEY root, std::string_view installFolder) {
    const std::string run = item(items::kRunKey, items::kRunValue);
    const std::optional<std::string> previous = readRegistryText(root, run);
    if (previous && !previous->empty())
        deleteRegistryItem(root, run);
    writeRegistryText(root, run, quotedPath(pathIn(installFolder, items::kMainExecutable)));
    WritePrivateProfileStringA(items::kConfigSection, items::kConfigStartupKey, items::kConfigStartupOn,
                               pathIn(installFolder, items::kConfigFile).c_str());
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
                              const ProgressHooks& progress) {
    const std::string archiveFile = pathIn(folder, items::kArchiveFile);
    if (!writeArchiveFile(archiveFile, archive)) {
        removeFolderTree(folder);
        return InstallOutcome::ArchiveNotWritten;
    }
    advanceArchiveStep(progress);
    if (unpackArchive(archiveFile, folder) != kUnpackSucceeded) {
        removeFolderTree(folder);
        return InstallOutcome::ArchiveNotUnpacked;
    }
    advanceArchiveStep(progress);
    if (DeleteFileA(archiveFile.c_str()))
        advanceArchiveStep(progress);

    // One apartment for all six shortcuts: entering and leaving COM for each
    // would load and unload the shell's link code every time.
    ComScope com;
    const std::string application = pathIn(folder, items::kMainExecutable);
    createShortcut(pathIn(folder, items::kAppShortcut), application, items::kPublisherDescription);
    advanceItemStep(progress);
    // An unknown special folder must not turn into a path relative to
    // wherever this process happens to run.
    if (options.desktopShortcut && !targets.desktopFolder.empty())
        createShortcut(targets.desktopFolder + items::kAppShortcut, application, items::kPublisherDescription);
    advanceItemStep(progress);
    if (options.startMenuGroup && !targets.startMenuFolder.empty())
        createStartMenuGroup(targets.startMenuFolder, folder);
    advanceItemStep(progress);
    if (options.uninstallEntry)
        writeUninstallEntry(targets.registryRoot, folder, estimatedSizeKb(archive));
    advanceItemStep(progress);
    if (options.startWithWindows)
        writeStartupEntries(targets.registryRoot, folder);
    advanceItemStep(progress);
    return InstallOutcome::Installed;
}

}  // namespace quillnest
