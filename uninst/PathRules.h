// The path rules the uninstaller decides by, as pure functions of their texts
// (plus the file system's own spelling of a path that exists).
//
// Every path here is UTF-16. A canonical path is absolute ("X:\..." or
// "\\server\share\..."), full (no "." or ".." left), in its long form when it
// exists, and carries no trailing separator; "X:" stands for a drive root.
// Comparisons ignore case the way the file system does (ordinal, not
// linguistic).
#pragma once

#include <string>
#include <string_view>

namespace quillnest::uninst {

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

// An entry name of the payload ("Picture/Browser/", "Sound/回车.wav", GBK) as
// a relative path with "\" separators and no trailing one; empty when the name
// is not a plain relative path (empty, absolute, a drive or stream, an empty,
// "." or ".." component, characters Windows does not store).
std::wstring entryRelativePath(std::string_view entryName);

// Whether the entry name is a folder ("Picture/").
bool isFolderEntry(std::string_view entryName);

}  // namespace quillnest::uninst
