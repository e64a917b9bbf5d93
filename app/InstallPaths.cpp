#include "app/InstallPaths.h"

#include "resources/InstalledItems.h"
#include "ui/core/Win32.h"

#include <shlobj.h>

namespace quillnest {

std::string pathIn(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '\\';
    path += name;
    return path;
}

std::string folderFromBrowseResult(std::string_view chosen) {
    // Only these roots are recognised, byte for byte: a later drive ("J:\")
    // keeps its backslash and gets a second one, which Windows reads as one.
    const bool knownRoot =
        chosen.size() == 3 && chosen[0] >= 'C' && chosen[0] <= 'I' && chosen[1] == ':' && chosen[2] == '\\';
    std::string folder(chosen);
    folder += knownRoot ? items::kInstallDirName : std::string("\\") + items::kInstallDirName;
    if (folder == std::string("\\") + items::kInstallDirName)
        folder = items::kDefaultInstallDir;
    return folder;
}

std::string quotedPath(std::string_view path) {
    std::string quoted = "\"";
    quoted += path;
    quoted += '"';
    return quoted;
}

LaunchCommand launchCommand(std::string_view folder) {
    std::string application = pathIn(folder, items::kMainExecutable);
    std::string commandLine = quotedPath(application);
    return {std::move(application), std::move(commandLine)};
}

std::string specialFolder(int csidl) {
    char path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE))
        return {};
    std::string folder(path);
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

}  // namespace quillnest
