// The paths and command lines the wizard makes of what the user chose or
// typed. Pure functions of their texts (GBK). The rules both programs share
// (pathIn, quotedPath...) are in common/PathRules.h.
#pragma once

#include "common/PathRules.h"
#include "resources/InstalledItems.h"

#include <string>
#include <string_view>

namespace quillnest {

// The installation folder for a folder picked in the folder browser: a drive
// root "C:\" to "I:\" gets "Quillnest" appended, any other folder
// "\Quillnest"; a cancelled browser (empty result) gives `defaultFolder`.
std::string folderFromBrowseResult(std::string_view chosen, std::string_view defaultFolder = items::kDefaultInstallDir);

// How the finish page starts the application from the folder text: the
// program file as the application name (so nothing is searched for or split
// at spaces) and the same path, quoted, as the command line.
struct LaunchCommand {
    std::string application;
    std::string commandLine;
};
LaunchCommand launchCommand(std::string_view folder);

}  // namespace quillnest
