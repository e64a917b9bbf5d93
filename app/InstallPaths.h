// The paths and command lines the wizard makes of what the user chose or
// typed. Pure functions of their texts (GBK), except the special-folder query.
#pragma once

#include <string>
#include <string_view>

namespace quillnest {

// folder + "\" + name.
std::string pathIn(std::string_view folder, std::string_view name);

// The installation folder for a folder picked in the folder browser: a drive
// root "C:\" to "I:\" gets "Quillnest" appended, any other folder
// "\Quillnest"; a cancelled browser (empty result) gives "D:\Quillnest".
std::string folderFromBrowseResult(std::string_view chosen);

// The path in double quotes, as command lines and the registry's command
// values need it: unquoted, "C:\My Apps\x.exe" would first start C:\My.exe.
std::string quotedPath(std::string_view path);

// How the finish page starts the application from the folder text: the
// program file as the application name (so nothing is searched for or split
// at spaces) and the same path, quoted, as the command line.
struct LaunchCommand {
    std::string application;
    std::string commandLine;
};
LaunchCommand launchCommand(std::string_view folder);

// SHGetSpecialFolderPathA for `csidl`, with a trailing backslash added when
// missing; empty when the folder is unknown.
std::string specialFolder(int csidl);

}  // namespace quillnest
