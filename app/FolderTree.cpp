#include "app/FolderTree.h"

#include "base/Text.h"
#include "base/UniqueHandle.h"
#include "base/Win32.h"

#include <vector>

namespace quillnest {
namespace {

std::wstring fullPath(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return {};
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    full.resize(length < needed ? length : 0);
    return full;
}

void stripTrailingSeparators(std::wstring& path) {
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
}

bool deleteEntry(const std::wstring& path, DWORD attributes) {
    // A read-only attribute would make both calls fail.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return RemoveDirectoryW(path.c_str()) != 0;
    return DeleteFileW(path.c_str()) != 0;
}

// `folder` is a real folder, not a link.
bool removeContent(const std::wstring& folder) {
    bool complete = true;
    WIN32_FIND_DATAW found;
    const ex::FileSearch search(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring child = folder + L"\\" + name;
        const DWORD attributes = found.dwFileAttributes;
        const bool isLink = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !isLink)
            complete = removeContent(child) && complete;
        complete = deleteEntry(child, attributes) && complete;
    } while (FindNextFileW(search.get(), &found));
    return complete;
}

}  // namespace

bool isProtectedFromRemoval(std::string_view path) {
    if (path.empty())
        return true;
    std::wstring full = fullPath(ex::toWide(path));
    stripTrailingSeparators(full);
    if (full.empty())
        return true;
    std::vector<wchar_t> volume(full.size() + 2, L'\0');
    if (!GetVolumePathNameW(full.c_str(), volume.data(), static_cast<DWORD>(volume.size())))
        return true;
    std::wstring root(volume.data());
    stripTrailingSeparators(root);
    // Also "C:" itself, which GetFullPathName leaves as it is on some systems.
    return CompareStringOrdinal(full.c_str(), -1, root.c_str(), -1, TRUE) == CSTR_EQUAL ||
           (full.size() == 2 && full[1] == L':');
}

bool removeFolderTree(std::string_view path) {
    if (isProtectedFromRemoval(path))
        return false;
    std::wstring folder = ex::toWide(path);
    stripTrailingSeparators(folder);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // The group folder itself may be a link: remove the link, keep its target.
    bool complete = true;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        complete = removeContent(folder);
    return deleteEntry(folder, attributes) && complete;
}

}  // namespace quillnest
