// The paths and command lines the wizard makes of what the user chose or
// typed. Pure functions of their texts. The rules both programs share
// (pathIn, quotedPath...) are in common/PathRules.h.
#pragma once

#include <string>
#include <string_view>

namespace quillnest {

// The installation folder for a folder picked in the folder browser: a drive
// root "C:\" to "I:\" gets "Quillnest" appended, any other folder
// "\Quillnest"; a cancelled browser (empty result) gives `defaultFolder`.
std::wstring folderFromBrowseResult(std::wstring_view chosen, std::wstring_view defaultFolder);

// How the finish page starts the application from the folder text (GBK, as
// the path box holds it): the program file as the application name (so
// nothing is searched for or split at spaces) and the same path, quoted, as
// the command line.
struct LaunchCommand {
    std::string application;
    std::string commandLine;
};
LaunchCommand launchCommand(std::string_view folder);

}  // namespace quillnest
