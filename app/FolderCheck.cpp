#include "app/FolderCheck.h"

#include "app/InstallAccess.h"
#include "app/PayloadArchive.h"
#include "base/Text.h"
#include "base/UniqueHandle.h"
#include "common/InstallFolder.h"
#include "common/PathRules.h"
#include "resources/InstalledItems.h"

#include <algorithm>

namespace quillnest {
namespace {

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

// The folder the Uninstall key names, when the uninstaller it names is
// still there to remove that installation.
std::optional<std::wstring> removableRegistration(HKEY root) {
    const std::optional<std::wstring> uninstaller = registeredUninstaller(root);
    if (!uninstaller || !isPlainFile(*uninstaller))
        return std::nullopt;
    return registeredFolder(root);
}

bool driveExists(std::wstring_view path) {
    const PathParts parts = splitPath(path);
    if (parts.root != PathRoot::Drive)
        return true;
    const std::wstring root = std::wstring(parts.rootText) + L"\\";
    return GetDriveTypeW(root.c_str()) != DRIVE_NO_ROOT_DIR;
}

// Whether the file at `path` holds exactly `expected`, read through a handle
// that opened the file itself (a link is never ours).
bool holdsExactly(const std::wstring& path, const std::vector<std::uint8_t>& expected) {
    const ex::KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    FILE_ATTRIBUTE_TAG_INFO tag{};
    LARGE_INTEGER size{};
    if (!file || !GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &tag, sizeof(tag)) ||
        (tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
        !GetFileSizeEx(file.get(), &size) || static_cast<std::uint64_t>(size.QuadPart) != expected.size())
        return false;
    std::vector<std::uint8_t> bytes(expected.size());
    DWORD read = 0;
    return expected.empty() || (ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                                read == bytes.size() && bytes == expected);
}

// An uninstaller in the folder that is not the one this installer carries:
// another program's, under the common name "uninst.exe". Kept, it would be
// what the Uninstall key and the "卸载程序" shortcut start, elevated.
bool holdsOtherUninstaller(const std::wstring& folder, std::span<const std::uint8_t> archive) {
    const std::wstring path = wideIn(folder, items::kUninstaller);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    const std::optional<std::vector<std::uint8_t>> ours = entryBytes(archive, items::kUninstaller);
    return !ours || !holdsExactly(path, *ours);
}

}  // namespace

FolderProblem checkFolderPath(std::wstring_view folder, std::size_t longestEntry) {
    const PathParts parts = splitPath(folder);
    if (parts.root == PathRoot::Device)
        return FolderProblem::InvalidName;
    if (parts.root == PathRoot::None)
        return FolderProblem::NotAbsolute;
    switch (pathNameProblem(parts)) {
        case NameProblem::None:
            break;
        case NameProblem::DotName:
        case NameProblem::TrailingDotOrSpace:
            return FolderProblem::AmbiguousName;
        case NameProblem::Empty:
        case NameProblem::ForbiddenCharacter:
        case NameProblem::DeviceName:
            return FolderProblem::InvalidName;
    }
    if (parts.names.empty())
        return FolderProblem::DriveRoot;
    // A folder is created with at most MAX_PATH - 12 characters, and every
    // file below it must fit MAX_PATH.
    const std::size_t length = withoutTrailingSeparators(folder).size();
    if (length > MAX_PATH - 12 || length + 1 + longestEntry >= MAX_PATH)
        return FolderProblem::TooLong;
    return FolderProblem::None;
}

FolderProblem createInstallFolder(const std::wstring& folder) {
    const InstallAccess access;
    if (!access)
        return FolderProblem::Other;
    SECURITY_ATTRIBUTES attributes = access.forItem({}, ItemKind::Folder);
    if (CreateDirectoryW(folder.c_str(), &attributes))
        return FolderProblem::None;
    switch (GetLastError()) {
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return FolderProblem::NotAFolder;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
            return driveExists(folder) ? FolderProblem::ParentMissing : FolderProblem::DriveMissing;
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

FolderContent examineFolder(const std::wstring& folder, HKEY registryRoot, std::span<const std::uint8_t> archive) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FolderContent::Missing;
    // A link leads elsewhere, and the uninstaller never removes through one.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return FolderContent::NotAFolder;
    if (isPlainFile(wideIn(folder, items::kMainExecutable)))
        return FolderContent::Installation;
    // The Uninstall key names this folder: an installation while the
    // uninstaller it names is there to remove it first; without it, installing
    // again is the way to repair the folder.
    const std::optional<std::wstring> registered = removableRegistration(registryRoot);
    if (registered && sameFolder(*registered, folder))
        return FolderContent::Installation;
    if (holdsOtherUninstaller(folder, archive))
        return FolderContent::OtherProgram;
    return FolderContent::OtherFiles;
}

std::optional<std::wstring> otherInstallation(const std::wstring& folder, HKEY registryRoot) {
    const std::optional<std::wstring> registered = removableRegistration(registryRoot);
    if (!registered || sameFolder(*registered, folder))
        return std::nullopt;
    return registered;
}

std::vector<std::wstring> takenNames(const std::wstring& folder, std::span<const std::uint8_t> archive) {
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
    std::vector<std::wstring> taken;
    for (const std::wstring& relative : candidates) {
        if (GetFileAttributesW(pathIn(folder, relative).c_str()) != INVALID_FILE_ATTRIBUTES)
            taken.push_back(relative);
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

std::wstring defaultInstallFolder() {
    if (GetDriveTypeW(L"D:\\") == DRIVE_FIXED)
        return ex::toWide(items::kDefaultInstallDir);
    wchar_t windows[MAX_PATH] = {};
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring drive = length >= 2 && windows[1] == L':' ? std::wstring(windows, 2) : std::wstring(L"C:");
    return pathIn(drive, ex::toWide(items::kInstallDirName));
}

}  // namespace quillnest
