#include "common/PathRules.h"

#include "base/Win32.h"

#include <algorithm>
#include <array>

namespace quillnest {
namespace {

bool isDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool isForbiddenCharacter(wchar_t c) {
    return c < 32 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos;
}

wchar_t asciiUpper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Names Windows maps to devices in every folder, whatever follows the first
// dot and however many spaces stand before it ("nul.txt", "CON .log").
bool isDeviceName(std::wstring_view name) {
    std::wstring stem(name.substr(0, name.find(L'.')));
    while (!stem.empty() && stem.back() == L' ')
        stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(), asciiUpper);
    static constexpr std::array<std::wstring_view, 6> kFixed = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    if (std::find(kFixed.begin(), kFixed.end(), stem) != kFixed.end())
        return true;
    if (stem.size() != 4 || !(stem.starts_with(L"COM") || stem.starts_with(L"LPT")))
        return false;
    // The superscript digits count too: Windows takes "COM¹" for COM1.
    const wchar_t digit = stem[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

// The end of the run of non-separators from `start`.
std::size_t nameEnd(std::wstring_view path, std::size_t start) {
    while (start < path.size() && !isSeparator(path[start]))
        ++start;
    return start;
}

// The long form of a path that exists ("D:\QUILLN~1" -> "D:\Quillnest"), so
// that a program started through a short name still finds its registration.
// A path that does not exist keeps its spelling.
std::wstring longPathName(const std::wstring& path) {
    const DWORD needed = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0)
        return path;
    std::wstring longer(needed, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), longer.data(), needed);
    if (length == 0 || length >= needed)
        return path;
    longer.resize(length);
    return longer;
}

void stripTrailingSeparators(std::wstring& path) {
    while (!path.empty() && isSeparator(path.back()))
        path.pop_back();
}

}  // namespace

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

NameProblem nameProblem(std::wstring_view name) {
    if (name.empty())
        return NameProblem::Empty;
    if (name == L"." || name == L"..")
        return NameProblem::DotName;
    if (std::any_of(name.begin(), name.end(), isForbiddenCharacter))
        return NameProblem::ForbiddenCharacter;
    // "Quillnest." is created as "Quillnest" but opened as itself below it
    // ("Quillnest.\Quillnest.exe"): one folder made, another one written to.
    if (name.back() == L'.' || name.back() == L' ')
        return NameProblem::TrailingDotOrSpace;
    if (isDeviceName(name))
        return NameProblem::DeviceName;
    return NameProblem::None;
}

bool hasDevicePrefix(std::wstring_view path) {
    if (path.size() < 3 || !isSeparator(path[0]))
        return false;
    const bool endsThere = path.size() == 3 || isSeparator(path[3]);
    // "\\?\", "\\.\": the Win32 device namespace; "\??\": the object
    // manager's own, which the path conversion passes through untouched.
    if (isSeparator(path[1]) && (path[2] == L'?' || path[2] == L'.'))
        return endsThere;
    return path[1] == L'?' && path[2] == L'?' && endsThere;
}

PathParts splitPath(std::wstring_view path) {
    PathParts parts;
    std::size_t start = 0;
    if (hasDevicePrefix(path)) {
        parts.root = PathRoot::Device;
        return parts;
    }
    if (path.size() >= 3 && isDriveLetter(path[0]) && path[1] == L':' && isSeparator(path[2])) {
        parts.root = PathRoot::Drive;
        parts.rootText = path.substr(0, 2);
        start = 3;
    } else if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        // "\\server\share" is the root of the share, as "X:\" is of a drive.
        const std::size_t serverEnd = nameEnd(path, 2);
        const std::size_t shareEnd = serverEnd < path.size() ? nameEnd(path, serverEnd + 1) : serverEnd;
        if (serverEnd == 2 || shareEnd <= serverEnd + 1)
            return parts;
        parts.root = PathRoot::Share;
        parts.rootText = path.substr(0, shareEnd);
        start = shareEnd;
    } else {
        return parts;
    }
    while (start < path.size()) {
        const std::size_t end = nameEnd(path, start);
        if (end > start)
            parts.names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::vector<std::wstring_view> splitNames(std::wstring_view relative) {
    std::vector<std::wstring_view> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = nameEnd(relative, start);
        names.push_back(relative.substr(start, end - start));
        if (end == relative.size())
            return names;
        start = end + 1;
    }
}

NameProblem pathNameProblem(const PathParts& parts, bool allowDotNames) {
    if (parts.root == PathRoot::Share) {
        const std::wstring_view root = parts.rootText.substr(2);
        const std::size_t serverEnd = nameEnd(root, 0);
        for (const std::wstring_view name : {root.substr(0, serverEnd), root.substr(serverEnd + 1)}) {
            if (const NameProblem problem = nameProblem(name); problem != NameProblem::None)
                return problem;
        }
    }
    for (const std::wstring_view name : parts.names) {
        const NameProblem problem = nameProblem(name);
        if (problem != NameProblem::None && !(allowDotNames && problem == NameProblem::DotName))
            return problem;
    }
    return NameProblem::None;
}

std::wstring fullPathName(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return {};
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return {};
    full.resize(length);
    return full;
}

std::wstring canonicalPath(std::wstring_view path) {
    const PathParts parts = splitPath(path);
    if (parts.root != PathRoot::Drive && parts.root != PathRoot::Share)
        return {};
    if (pathNameProblem(parts, true) != NameProblem::None)
        return {};
    std::wstring full = fullPathName(std::wstring(path));
    if (full.empty())
        return {};
    full = longPathName(full);
    stripTrailingSeparators(full);
    return full;
}

bool isVolumeRoot(const std::wstring& canonical) {
    if (canonical.empty())
        return true;
    if (canonical.size() == 2 && canonical[1] == L':')
        return true;
    if (canonical.starts_with(L"\\\\")) {
        // "\\server\share" has exactly one separator after the server name.
        const size_t share = canonical.find(L'\\', 2);
        if (share == std::wstring::npos || canonical.find(L'\\', share + 1) == std::wstring::npos)
            return true;
    }
    std::vector<wchar_t> volume(canonical.size() + 2, L'\0');
    if (!GetVolumePathNameW(canonical.c_str(), volume.data(), static_cast<DWORD>(volume.size())))
        return false;
    std::wstring root(volume.data());
    stripTrailingSeparators(root);
    return samePath(root, canonical);
}

bool samePath(std::wstring_view a, std::wstring_view b) {
    if (a.empty() || b.empty())
        return a.empty() && b.empty();
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool isInside(std::wstring_view folder, std::wstring_view path) {
    if (folder.empty() || path.size() <= folder.size() + 1 || path[folder.size()] != L'\\')
        return false;
    return samePath(folder, path.substr(0, folder.size()));
}

std::wstring commandProgram(std::wstring_view command) {
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    while (!command.empty() && blank(command.front()))
        command.remove_prefix(1);
    if (!command.empty() && command.front() == L'"') {
        const size_t close = command.find(L'"', 1);
        return std::wstring(command.substr(1, close == std::wstring_view::npos ? command.npos : close - 1));
    }
    while (!command.empty() && blank(command.back()))
        command.remove_suffix(1);
    return std::wstring(command);
}

std::wstring parentFolder(std::wstring_view path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, slash));
}

std::wstring withoutTrailingSeparators(std::wstring_view path) {
    const bool driveRoot = splitPath(path).root == PathRoot::Drive;
    while (path.size() > (driveRoot ? 3u : 0u) && isSeparator(path.back()))
        path.remove_suffix(1);
    return std::wstring(path);
}

std::wstring pathIn(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    path += L'\\';
    path += name;
    return path;
}

std::wstring quotedPath(std::wstring_view path) {
    std::wstring quoted = L"\"";
    quoted += path;
    quoted += L'"';
    return quoted;
}

}  // namespace quillnest
