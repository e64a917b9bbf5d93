// The path rules the installer and the uninstaller decide by, as pure
// functions of their texts (plus the file system's own spelling of a path that
// exists).
//
// Paths are UTF-16, except where a GBK overload says otherwise. A canonical path is absolute ("X:\..." or
// "\\server\share\..."), full (no "." or ".." left), in its long form when it
// exists, and carries no trailing separator; "X:" stands for a drive root.
// Comparisons ignore case the way the file system does (ordinal, not
// linguistic).
#pragma once

#include <string>
#include <string_view>

namespace quillnest {

// The canonical form of `path`, or empty when the path is not one the
// uninstaller acts on: empty, relative ("Quillnest", "X:Quillnest",
// "\Quillnest"), a device or raw namespace ("\\?\", "\\.\"), or holding
// wildcards, quotes, a stream (":" past the drive) or control characters.
std::wstring canonicalPath(std::wstring_view path);

// Whether a canonical path is the root of a volume: "X:", a share
// "\\server\share", or a volume mounted on a folder.
bool isVolumeRoot(const std::wstring& canonical);

// Whether two canonical paths name the same file (ordinal, ignoring case).
bool samePath(std::wstring_view a, std::wstring_view b);

// Whether `path` lies strictly below `folder` (both canonical).
bool isInside(std::wstring_view folder, std::wstring_view path);

// The program path of a command value: the text between the first pair of
// double quotes when it starts with one (after leading blanks), else the whole
// text, trimmed. Command values written by earlier installations were not
// quoted.
std::wstring commandProgram(std::wstring_view command);

// The folder part of a path: everything before its last separator.
std::wstring parentFolder(std::wstring_view path);

// folder + "\" + name.
std::wstring pathIn(std::wstring_view folder, std::wstring_view name);
std::string pathIn(std::string_view folder, std::string_view name);

// The path in double quotes, as command lines and the registry's command
// values need it: unquoted, "C:\My Apps\x.exe" would first start C:\My.exe.
std::string quotedPath(std::string_view path);

}  // namespace quillnest
