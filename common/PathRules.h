// The one home of the path rules the installer and the uninstaller decide by:
// what separates the parts of a path, what a drive and a share look like,
// which names no file or folder may have (forbidden characters, device
// names, "." and "..", a trailing dot or space), which prefixes leave the
// file system for the system's device namespace, and the canonical form of a
// path. Both programs take every such decision here, so that a path the
// installer accepts is one the uninstaller reads the same way.
//
// Paths are UTF-16: a path is converted once, where it enters a program (the
// path box, the command line, the registry, the folder browser), and keeps
// that form through every check and file-system call. A canonical path is
// absolute ("X:\..." or "\\server\share\..."), full (no "." or ".." left), in
// its long form when it exists, and carries no trailing separator; "X:"
// stands for a drive root. Comparisons ignore case the way the file system
// does (ordinal, not linguistic).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// "\" and "/": Windows reads both as a separator.
bool isSeparator(wchar_t c);

// Why one name (a path's part between separators) is not one a file or
// folder of ours may have.
enum class NameProblem {
    None,
    Empty,               // two separators in a row
    DotName,             // "." or "..": the folder itself or its parent, not a folder of that name
    TrailingDotOrSpace,  // "Quillnest." or "Quillnest ": Windows drops them in some calls and not in others
    ForbiddenCharacter,  // a control character or one of < > : " / \ | ? *
    DeviceName,          // CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, also with an extension
};
NameProblem nameProblem(std::wstring_view name);

// Whether the path leaves the file system's own rules for the system's
// device or object namespace: "\\?\", "\\.\" and "\??\" in any mix of
// separators ("//./", "\/?\", "/??/"), which covers "\\?\GLOBALROOT\...",
// "\\.\GLOBALROOT\...", "\\?\UNC\..." and named pipes.
bool hasDevicePrefix(std::wstring_view path);

// How a path is rooted, and its names after the root.
enum class PathRoot {
    None,    // relative ("Quillnest"), drive-relative ("X:Quillnest"), rooted on the current drive ("\Quillnest"), a
             // server without a share
    Device,  // hasDevicePrefix()
    Drive,   // "X:\..."
    Share,   // "\\server\share\..."
};
struct PathParts {
    PathRoot root = PathRoot::None;
    // "X:" or "\\server\share" as typed, separators included; empty for None
    // and Device.
    std::wstring_view rootText;
    // The names after the root, in order; doubled and trailing separators
    // leave no empty name here.
    std::vector<std::wstring_view> names;
};
PathParts splitPath(std::wstring_view path);

// The names of a relative path, empty ones included ("a//b" gives "a", "",
// "b"), for rules that refuse them.
std::vector<std::wstring_view> splitNames(std::wstring_view relative);

// The first problem of any name of an absolute path (the server and share
// names of a share included); NameProblem::None when every name is one a
// folder may have. "." and ".." count as problems unless `allowDotNames`.
NameProblem pathNameProblem(const PathParts& parts, bool allowDotNames = false);

// The absolute form of `path` as the system makes it (a relative path taken
// against the current folder, "." and ".." resolved), or empty when it
// cannot be made. It checks nothing: canonicalPath() does.
std::wstring fullPathName(const std::wstring& path);

// The canonical form of `path`, or empty when the path is not one the
// uninstaller acts on: empty, not rooted at a drive or share, a device path,
// or holding a name pathNameProblem() refuses ("." and ".." are resolved).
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

// The path without its trailing separators, except the one of a drive root
// ("D:\").
std::wstring withoutTrailingSeparators(std::wstring_view path);

// folder + "\" + name.
std::wstring pathIn(std::wstring_view folder, std::wstring_view name);

// The path in double quotes, as command lines and the registry's command
// values need it: unquoted, "C:\My Apps\x.exe" would first start C:\My.exe.
std::wstring quotedPath(std::wstring_view path);

}  // namespace quillnest
