#include "common/InstallFolder.h"

#include "base/Text.h"
#include "common/PathRules.h"
#include "common/Registry.h"
#include "resources/InstalledItems.h"

namespace quillnest {

bool uninstallKeyNames(HKEY registryRoot, const std::wstring& folder) {
    const std::wstring key = ex::toWide(items::kUninstallKey);
    const auto command = readRegistryText(registryRoot, key, ex::toWide(items::kUninstallString));
    if (!command)
        return false;
    const std::wstring program = canonicalPath(commandProgram(*command));
    if (program.empty() || !samePath(program, pathIn(folder, ex::toWide(items::kUninstaller))))
        return false;
    const auto location = readRegistryText(registryRoot, key, ex::toWide(items::kInstallLocation));
    return !location || samePath(canonicalPath(*location), folder);
}

std::optional<std::wstring> registeredUninstaller(HKEY registryRoot) {
    const auto command =
        readRegistryText(registryRoot, ex::toWide(items::kUninstallKey), ex::toWide(items::kUninstallString));
    if (!command)
        return std::nullopt;
    std::wstring program = canonicalPath(commandProgram(*command));
    if (program.empty())
        return std::nullopt;
    return program;
}

std::optional<std::wstring> registeredFolder(HKEY registryRoot) {
    const auto location =
        readRegistryText(registryRoot, ex::toWide(items::kUninstallKey), ex::toWide(items::kInstallLocation));
    if (location && !location->empty())
        return location;
    const std::optional<std::wstring> uninstaller = registeredUninstaller(registryRoot);
    if (!uninstaller)
        return std::nullopt;
    return parentFolder(*uninstaller);
}

FolderCheck checkInstallFolder(std::wstring_view candidate, HKEY registryRoot) {
    const std::wstring folder = canonicalPath(candidate);
    if (folder.empty() || isVolumeRoot(folder))
        return {FolderVerdict::NotAFolderPath, {}};
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return {FolderVerdict::NotAFolder, {}};
    if (!uninstallKeyNames(registryRoot, folder))
        return {FolderVerdict::NotRegistered, {}};
    return {FolderVerdict::Installation, folder};
}

}  // namespace quillnest
