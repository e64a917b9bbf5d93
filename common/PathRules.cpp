#include "common/PathRules.h"

#include "base/Win32.h"

#include <algorithm>
#include <vector>

namespace quillnest {
namespace {

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool isDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// Characters no path of ours carries. ':' is checked apart, as a drive's.
bool hasForbiddenCharacter(std::wstring_view path) {
    return std::any_of(path.begin(), path.end(), [](wchar_t c) {
        return c < 32 || c == L'*' || c == L'?' || c == L'"' || c == L'<' || c == L'>' || c == L'|';
    });
}

void stripTrailingSeparators(std::wstring& path) {
    while (!path.empty() && isSeparator(path.back()))
        path.pop_back();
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

}  // namespace

std::wstring canonicalPath(std::wstring_view path) {
    if (path.size() < 3 || hasForbiddenCharacter(path))
        return {};
    const bool drivePath = isDriveLetter(path[0]) && path[1] == L':' && isSeparator(path[2]);
    // "\\?\" and "\\.\" reach devices and skip the path rules the rest of the
    // system applies; a share is "\\server\share".
    const bool sharePath =
        isSeparator(path[0]) && isSeparator(path[1]) && path[2] != L'?' && path[2] != L'.' && !isSeparator(path[2]);
    if (!drivePath && !sharePath)
        return {};
    if (path.find(L':', drivePath ? 2 : 0) != std::wstring_view::npos)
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

std::wstring pathIn(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    path += L'\\';
    path += name;
    return path;
}

std::string pathIn(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '\\';
    path += name;
    return path;
}

std::string quotedPath(std::string_view path) {
    std::string quoted = "\"";
    quoted += path;
    quoted += '"';
    return quoted;
}

}  // namespace quillnest
