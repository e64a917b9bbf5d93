#include "app/FolderCheck.h"

#include "app/PayloadArchive.h"
#include "base/Text.h"
#include "common/PathRules.h"
#include "common/Registry.h"
#include "resources/InstalledItems.h"

#include <algorithm>

namespace quillnest {
namespace {

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool isDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool hasDrive(std::wstring_view path) {
    return path.size() >= 2 && isDriveLetter(path[0]) && path[1] == L':';
}

bool isUncPath(std::wstring_view path) {
    return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
}

// Characters no file name holds; ':' only after a drive letter.
bool hasForbiddenCharacter(std::wstring_view path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        const wchar_t c = path[i];
        if (c < 32 || c == L'*' || c == L'?' || c == L'"' || c == L'<' || c == L'>' || c == L'|')
            return true;
        if (c == L':' && i != 1)
            return true;
    }
    return false;
}

// "CON", "nul.txt", "COM1": names the system takes for devices.
bool isDeviceName(std::wstring_view component) {
    const std::wstring_view stem = component.substr(0, component.find(L'.'));
    std::wstring upper(stem);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](wchar_t c) { return c >= L'a' && c <= L'z' ? c - 32 : c; });
    while (!upper.empty() && upper.back() == L' ')
        upper.pop_back();
    for (const wchar_t* name : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (upper == name)
            return true;
    }
    return upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) && upper[3] >= L'1' &&
           upper[3] <= L'9';
}

// The path's components after the drive or the share.
std::vector<std::wstring_view> components(std::wstring_view path, std::size_t start) {
    std::vector<std::wstring_view> parts;
    while (start < path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::wstring withoutTrailingSeparators(std::wstring path) {
    while (path.size() > 3 && isSeparator(path.back()))
        path.pop_back();
    return path;
}

// Whether two paths name one folder however they were typed
// ("d:\quillnest\", "D:\QUILLN~1").
bool sameFolder(std::wstring_view a, std::wstring_view b) {
    const std::wstring first = canonicalPath(a);
    const std::wstring second = canonicalPath(b);
    return !first.empty() && !second.empty() && samePath(first, second);
}

bool isPlainFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring wideIn(std::wstring_view folder, const char* name) {
    return pathIn(folder, ex::toWide(name));
}

// The folder the Uninstall key names: its InstallLocation, or where its
// UninstallString's program lives.
std::optional<std::wstring> registeredFolder(HKEY root) {
    const std::string key = items::kUninstallKey;
    const auto location = readRegistryText(root, key + "\\" + items::kInstallLocation);
    if (location && !location->empty())
        return ex::toWide(*location);
    const auto command = readRegistryText(root, key + "\\" + items::kUninstallString);
    if (!command)
        return std::nullopt;
    const std::wstring program = commandProgram(ex::toWide(*command));
    if (program.find_first_of(L"\\/") == std::wstring::npos)
        return std::nullopt;
    return parentFolder(program);
}

bool driveExists(std::wstring_view path) {
    if (!hasDrive(path))
        return true;
    const std::wstring root = std::wstring(path.substr(0, 2)) + L"\\";
    return GetDriveTypeW(root.c_str()) != DRIVE_NO_ROOT_DIR;
}

}  // namespace

FolderProblem checkFolderPath(std::string_view folder, std::size_t longestEntry) {
    const std::wstring path = ex::toWide(folder);
    std::size_t start = 0;
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\") || path.starts_with(L"//?/") ||
        path.starts_with(L"//./"))
        return FolderProblem::InvalidName;
    if (hasDrive(path) && path.size() > 2 && isSeparator(path[2])) {
        start = 3;
    } else if (isUncPath(path)) {
        // "\\server\share" is the root of the share, as "D:\" is of a drive.
        if (components(path, 2).size() < 2)
            return FolderProblem::NotAbsolute;
        start = 2;
    } else {
        return FolderProblem::NotAbsolute;
    }
    if (hasForbiddenCharacter(path))
        return FolderProblem::InvalidName;
    const std::vector<std::wstring_view> parts = components(path, start);
    const std::size_t rootParts = isUncPath(path) ? 2 : 0;
    if (parts.size() <= rootParts)
        return FolderProblem::DriveRoot;
    if (std::any_of(parts.begin(), parts.end(), [](std::wstring_view part) { return isDeviceName(part); }))
        return FolderProblem::InvalidName;
    // A folder is created with at most MAX_PATH - 12 characters, and every
    // file below it must fit MAX_PATH.
    const std::size_t length = withoutTrailingSeparators(path).size();
    if (length > MAX_PATH - 12 || length + 1 + longestEntry >= MAX_PATH)
        return FolderProblem::TooLong;
    return FolderProblem::None;
}

FolderProblem createFolder(std::string_view folder) {
    const std::string path(folder);
    if (CreateDirectoryW(ex::toWide(path).c_str(), nullptr))
        return FolderProblem::None;
    switch (GetLastError()) {
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return FolderProblem::NotAFolder;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
            return driveExists(ex::toWide(folder)) ? FolderProblem::ParentMissing : FolderProblem::DriveMissing;
        case ERROR_INVALID_DRIVE:
        case ERROR_NOT_READY:
            return FolderProblem::DriveMissing;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return FolderProblem::AccessDenied;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return FolderProblem::InvalidName;
        case ERROR_FILENAME_EXCED_RANGE:
            return FolderProblem::TooLong;
        default:
            return FolderProblem::Other;
    }
}

FolderContent examineFolder(std::string_view folder, HKEY registryRoot) {
    const std::wstring path = ex::toWide(folder);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FolderContent::Missing;
    // A link leads elsewhere, and the uninstaller never removes through one.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return FolderContent::NotAFolder;
    if (isPlainFile(wideIn(path, items::kMainExecutable)))
        return FolderContent::Installation;
    const std::optional<std::wstring> registered = registeredFolder(registryRoot);
    if (registered && sameFolder(*registered, path))
        return FolderContent::Installation;
    return FolderContent::OtherFiles;
}

std::optional<std::string> otherInstallation(std::string_view folder, HKEY registryRoot) {
    const std::optional<std::wstring> registered = registeredFolder(registryRoot);
    if (!registered || sameFolder(*registered, ex::toWide(folder)) ||
        !isPlainFile(wideIn(*registered, items::kMainExecutable)))
        return std::nullopt;
    return ex::toAnsi(*registered);
}

std::vector<std::string> takenNames(std::string_view folder, std::span<const std::uint8_t> archive) {
    const std::wstring root = ex::toWide(folder);
    std::vector<std::wstring> candidates;
    if (const auto entries = archiveEntries(archive)) {
        for (const EntryPath& entry : *entries) {
            if (!entry.folder)
                candidates.push_back(entry.relative);
        }
    }
    // What the installation writes besides the payload.
    candidates.push_back(ex::toWide(items::kAppShortcut) + ex::toWide(items::kShortcutExtension));
    candidates.push_back(ex::toWide(items::kArchiveFile));
    std::vector<std::string> taken;
    for (const std::wstring& relative : candidates) {
        if (GetFileAttributesW((root + L'\\' + relative).c_str()) != INVALID_FILE_ATTRIBUTES)
            taken.push_back(ex::toAnsi(relative));
    }
    return taken;
}

std::size_t longestPayloadEntry(std::span<const std::uint8_t> archive) {
    std::size_t longest = 0;
    if (const auto entries = archiveEntries(archive)) {
        for (const EntryPath& entry : *entries)
            longest = std::max(longest, entry.relative.size());
    }
    return longest;
}

std::string defaultInstallFolder() {
    if (GetDriveTypeW(L"D:\\") == DRIVE_FIXED)
        return items::kDefaultInstallDir;
    wchar_t windows[MAX_PATH] = {};
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    const std::string drive = length >= 2 && windows[1] == L':' ? ex::toAnsi({windows, 2}) : std::string("C:");
    return drive + "\\" + items::kInstallDirName;
}

}  // namespace quillnest
