#include "common/OpenAsItself.h"

#include "common/PathRules.h"

#include <winternl.h>

#include <vector>

namespace quillnest {
namespace {

constexpr SECURITY_QUALITY_OF_SERVICE kIdentifyOnly = {sizeof(SECURITY_QUALITY_OF_SERVICE), SecurityIdentification,
                                                       SECURITY_STATIC_TRACKING, FALSE};

// Whether `handle` holds anything but a plain folder (folderWanted) or a
// plain file: a link or junction, the other kind, or what cannot be told.
bool notPlain(HANDLE handle, bool folderWanted) {
    const std::optional<DWORD> attributes = attributesOf(handle);
    return !attributes || (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
           static_cast<bool>(*attributes & FILE_ATTRIBUTE_DIRECTORY) != folderWanted;
}

}  // namespace

OpenResult openBelow(HANDLE folder, std::wstring_view relative, const OpenRequest& request) {
    if (relative.empty() || relative.size() * sizeof(wchar_t) > 0xFFFE)
        return {{}, ERROR_INVALID_NAME};
    std::wstring name(relative);
    UNICODE_STRING unicodeName{static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                               static_cast<USHORT>(name.size() * sizeof(wchar_t)), name.data()};
    SECURITY_QUALITY_OF_SERVICE quality = kIdentifyOnly;
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &unicodeName, OBJ_CASE_INSENSITIVE, folder, nullptr);
    attributes.SecurityQualityOfService = &quality;
    IO_STATUS_BLOCK status{};
    HANDLE opened = nullptr;
    ULONG options = FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT;
    if (request.create)
        options |= FILE_NON_DIRECTORY_FILE;
    const NTSTATUS result =
        NtCreateFile(&opened, request.access | SYNCHRONIZE, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL,
                     request.share, request.create ? FILE_OPEN_IF : FILE_OPEN, options, nullptr, 0);
    if (result < 0)
        return {{}, RtlNtStatusToDosError(result)};
    return {ex::KernelHandle(opened), ERROR_SUCCESS};
}

std::wstring reachedPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            // "\\?\D:\x" and "\\?\UNC\server\share\x", spelled as every other
            // path of ours: "D:\x", "\\server\share\x", a root without its
            // trailing separator ("D:").
            if (path.starts_with(L"\\\\?\\UNC\\"))
                path = L"\\" + path.substr(7);
            else if (path.starts_with(L"\\\\?\\"))
                path = path.substr(4);
            while (!path.empty() && path.back() == L'\\')
                path.pop_back();
            return path;
        }
        path.resize(length + 1);
    }
    return {};
}

std::optional<DWORD> attributesOf(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof(tag)))
        return std::nullopt;
    return tag.FileAttributes;
}

OpenResult openPlainFileForWriting(const std::wstring& path, ACCESS_MASK access, ULONG share) {
    // The canonical form: absolute, no "." or "..", no device or raw
    // namespace ("\\.\pipe\...", "\\?\..."), no stream.
    const std::wstring full = canonicalPath(fullPathName(path));
    if (full.empty() || isVolumeRoot(full))
        return {{}, ERROR_INVALID_NAME};
    // The root: "X:\" or "\\server\share\".
    size_t rootEnd = 3;
    if (full.starts_with(L"\\\\")) {
        const size_t server = full.find(L'\\', 2);
        rootEnd = full.find(L'\\', server + 1) + 1;
    }
    const std::wstring root = full.substr(0, rootEnd);
    OpenResult folder{ex::KernelHandle(CreateFileW(
                          root.c_str(), FILE_TRAVERSE | FILE_LIST_DIRECTORY | SYNCHRONIZE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr)),
                      ERROR_SUCCESS};
    if (!folder.handle)
        return {{}, GetLastError()};
    // Each step must land where its name says, below where the one before
    // landed: a link followed on the way (as Wine follows every Unix link,
    // even when asked not to) lands elsewhere.
    std::wstring reached = reachedPath(folder.handle.get());
    const auto landedBelow = [&](HANDLE handle, std::wstring_view name) {
        const std::wstring here = reachedPath(handle);
        const bool below = !reached.empty() && samePath(here, pathIn(reached, name));
        reached = here;
        return below;
    };
    std::wstring_view rest = std::wstring_view(full).substr(rootEnd);
    for (size_t slash = rest.find(L'\\'); slash != std::wstring_view::npos; slash = rest.find(L'\\')) {
        const std::wstring_view name = rest.substr(0, slash);
        OpenResult next = openBelow(folder.handle.get(), name,
                                    {FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false});
        if (!next.handle)
            return next;
        if (notPlain(next.handle.get(), true) || !landedBelow(next.handle.get(), name))
            return {{}, ERROR_CANT_ACCESS_FILE};
        folder = std::move(next);
        rest.remove_prefix(slash + 1);
    }
    OpenResult file = openBelow(folder.handle.get(), rest, {access | FILE_READ_ATTRIBUTES, share, true});
    if (file.handle && (GetFileType(file.handle.get()) != FILE_TYPE_DISK || notPlain(file.handle.get(), false) ||
                        !landedBelow(file.handle.get(), rest)))
        return {{}, ERROR_CANT_ACCESS_FILE};
    return file;
}

}  // namespace quillnest
