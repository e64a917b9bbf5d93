#include "app/InstallPaths.h"

#include "base/Text.h"
#include "common/PathRules.h"
#include "resources/InstalledItems.h"

namespace quillnest {

std::wstring folderFromBrowseResult(std::wstring_view chosen, std::wstring_view defaultFolder) {
    if (chosen.empty())
        return std::wstring(defaultFolder);
    // Only these roots are recognised, character for character: a later drive
    // ("J:\") keeps its backslash and gets a second one, which Windows reads
    // as one.
    const bool knownRoot =
        chosen.size() == 3 && chosen[0] >= L'C' && chosen[0] <= L'I' && chosen[1] == L':' && chosen[2] == L'\\';
    const std::wstring name = ex::toWide(items::kInstallDirName);
    return knownRoot ? std::wstring(chosen) + name : pathIn(chosen, name);
}

LaunchCommand launchCommand(std::string_view folder) {
    const std::wstring application = pathIn(ex::toWide(folder), ex::toWide(items::kMainExecutable));
    return {ex::toAnsi(application), ex::toAnsi(quotedPath(application))};
}

}  // namespace quillnest
