#include "app/InstallPaths.h"

#include "resources/InstalledItems.h"

namespace quillnest {

std::string folderFromBrowseResult(std::string_view chosen, std::string_view defaultFolder) {
    // Only these roots are recognised, byte for byte: a later drive ("J:\")
    // keeps its backslash and gets a second one, which Windows reads as one.
    const bool knownRoot =
        chosen.size() == 3 && chosen[0] >= 'C' && chosen[0] <= 'I' && chosen[1] == ':' && chosen[2] == '\\';
    std::string folder(chosen);
    folder += knownRoot ? items::kInstallDirName : std::string("\\") + items::kInstallDirName;
    if (folder == std::string("\\") + items::kInstallDirName)
        folder = defaultFolder;
    return folder;
}

LaunchCommand launchCommand(std::string_view folder) {
    std::string application = pathIn(folder, items::kMainExecutable);
    std::string commandLine = quotedPath(application);
    return {std::move(application), std::move(commandLine)};
}

}  // namespace quillnest
