#include "app/FolderTree.h"

#include "app/NewFile.h"
#include "common/OpenAsItself.h"
#include "common/PathRules.h"

#include <optional>
#include <vector>

namespace quillnest {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool isAbsent(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Deletes the item behind `item`, clearing a read-only attribute first (it
// would refuse the deletion) and putting it back when the deletion fails.
bool deleteThrough(const FolderAnchor::OpenedItem& item) {
    const HANDLE handle = item.handle.get();
    FILE_BASIC_INFO basic{};
    const bool readOnly = item.attributes & FILE_ATTRIBUTE_READONLY;
    if (readOnly) {
        if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof(basic)))
            return false;
        FILE_BASIC_INFO writable = basic;
        writable.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
        if (writable.FileAttributes == 0)
            writable.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(handle, FileBasicInfo, &writable, sizeof(writable)))
            return false;
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition)))
        return true;
    const DWORD error = GetLastError();
    if (readOnly)
        SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic));
    SetLastError(error);
    return false;
}

// The names in the folder behind `folder`, listed through that handle.
// False when the listing fails.
bool listFolder(HANDLE folder, std::vector<std::wstring>& names) {
    alignas(LONGLONG) std::uint8_t buffer[16 * 1024];
    FILE_INFO_BY_HANDLE_CLASS request = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(folder, request, buffer, sizeof(buffer))) {
        request = FileIdBothDirectoryInfo;
        for (std::size_t offset = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + offset);
            const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..")
                names.push_back(name);
            if (entry->NextEntryOffset == 0)
                break;
            offset += entry->NextEntryOffset;
        }
    }
    return GetLastError() == ERROR_NO_MORE_FILES;
}

}  // namespace

bool isProtectedFromRemoval(const std::wstring& path) {
    if (path.empty())
        return true;
    std::wstring full = fullPathName(path);
    while (!full.empty() && isSeparator(full.back()))
        full.pop_back();
    if (full.empty())
        return true;
    std::vector<wchar_t> volume(full.size() + 2, L'\0');
    if (!GetVolumePathNameW(full.c_str(), volume.data(), static_cast<DWORD>(volume.size())))
        return true;
    std::wstring root(volume.data());
    while (!root.empty() && isSeparator(root.back()))
        root.pop_back();
    // Also "C:" itself, which GetFullPathName leaves as it is on some systems.
    return samePath(full, root) || (full.size() == 2 && full[1] == L':');
}

FolderAnchor::FolderAnchor(std::wstring folder, Reach reach) : path_(withoutTrailingSeparators(folder)) {
    if (path_.empty())
        return;
    const DWORD asItself = reach == Reach::AsItself ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    // Only a folder that must be itself is ever removed through its anchor.
    const DWORD deletion = reach == Reach::AsItself ? DELETE : 0;
    ex::KernelHandle handle(CreateFileW(path_.c_str(),
                                        deletion | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | asItself, nullptr));
    const std::optional<DWORD> attributes = handle ? attributesOf(handle.get()) : std::nullopt;
    if (!attributes || !(*attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    // Where the system follows a link in spite of FILE_FLAG_OPEN_REPARSE_POINT
    // (Wine), the handle reached the link's target, not the folder's place.
    if (reach == Reach::AsItself &&
        ((*attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !reachedExactly(handle.get(), path_)))
        return;
    reached_ = reachedPath(handle.get());
    if (!reached_.empty())
        handle_ = std::move(handle);
}

std::wstring FolderAnchor::fullPath(std::wstring_view relative) const {
    if (relative.empty())
        return path_;
    return isSeparator(path_.back()) ? path_ + std::wstring(relative) : pathIn(path_, relative);
}

FolderAnchor::Opening FolderAnchor::open(std::wstring_view relative,
                                         const BeforeOpen& beforeOpen,
                                         OpenedItem& item) const {
    if (!isOpen())
        return Opening::Failed;
    if (beforeOpen)
        beforeOpen(fullPath(relative));
    if (relative.empty()) {
        // The anchor itself: through the handle that has held it all along.
        item.attributes = FILE_ATTRIBUTE_DIRECTORY;
        return DuplicateHandle(GetCurrentProcess(), handle_.get(), GetCurrentProcess(), item.handle.put(), 0, FALSE,
                               DUPLICATE_SAME_ACCESS)
                   ? Opening::Opened
                   : Opening::Failed;
    }
    // Below the anchor's own handle, not by its path: whatever has taken the
    // anchor's name since is not where the item is looked for.
    OpenResult opened = openBelow(
        handle_.get(), relative,
        {DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, kShareAll, false});
    if (!opened.handle)
        return isAbsent(opened.error) ? Opening::Absent : Opening::Failed;
    item.handle = std::move(opened.handle);
    const std::optional<DWORD> attributes = attributesOf(item.handle.get());
    if (!attributes || !samePath(reachedPath(item.handle.get()), pathIn(reached_, relative)))
        return Opening::Failed;
    item.attributes = *attributes;
    return Opening::Opened;
}

Removal FolderAnchor::removeItem(std::wstring_view relative, ItemKind kind, const BeforeOpen& beforeOpen) const {
    OpenedItem item;
    switch (open(relative, beforeOpen, item)) {
        case Opening::Absent:
            return Removal::Absent;
        case Opening::Failed:
            return Removal::Failed;
        case Opening::Opened:
            break;
    }
    // A link goes whatever it points at; anything else only when it is the
    // kind of thing asked for.
    if (!item.isLink() && item.isFolder() != (kind == ItemKind::Folder))
        return Removal::Kept;
    if (deleteThrough(item))
        return Removal::Removed;
    return GetLastError() == ERROR_DIR_NOT_EMPTY && !item.isLink() ? Removal::Kept : Removal::Failed;
}

bool FolderAnchor::removeTree(std::wstring_view relative, const BeforeOpen& beforeOpen) const {
    OpenedItem item;
    if (const Opening opened = open(relative, beforeOpen, item); opened != Opening::Opened)
        return opened == Opening::Absent;
    bool complete = true;
    if (item.isFolder() && !item.isLink()) {
        std::vector<std::wstring> names;
        complete = listFolder(item.handle.get(), names);
        for (const std::wstring& name : names)
            complete = removeTree(relative.empty() ? name : pathIn(relative, name), beforeOpen) && complete;
    }
    return deleteThrough(item) && complete;
}

bool removeFolderTree(const std::wstring& path, const BeforeOpen& beforeOpen) {
    if (isProtectedFromRemoval(path))
        return false;
    const std::wstring folder = withoutTrailingSeparators(path);
    const std::wstring parent = containingFolder(folder);
    if (parent.empty())
        return false;
    // A plain file of that name is not the folder meant, and stays.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return FolderAnchor(parent, FolderAnchor::Reach::ThroughLinks)
        .removeTree(folder.substr(parent.size() + 1), beforeOpen);
}

}  // namespace quillnest
