// Listing and removing the scratch folders that tests and benchmarks unpack
// into. Header only, so the benchmark program can use it without linking
// GoogleTest. A link (junction or symbolic link) is listed and removed as
// itself, never followed: whatever it points at stays untouched.
#pragma once

#include "base/Text.h"
#include "base/UniqueHandle.h"
#include "ui/core/Gdiplus.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace qn::test {

inline bool isLink(const WIN32_FIND_DATAW& found) {
    return found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
}

inline bool isFolder(const WIN32_FIND_DATAW& found) {
    return found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
}

// Deletes `path` and everything below it.
inline void removeTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    // The search is closed before the folder itself is removed, so that no
    // handle of ours holds the folder open then.
    if (const ex::FileSearch search(FindFirstFileW((path + L"\\*").c_str(), &found)); search) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring child = path + L"\\" + name;
            if (isFolder(found) && !isLink(found)) {
                removeTree(child);
            } else if (isFolder(found)) {
                RemoveDirectoryW(child.c_str());
            } else {
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(search.get(), &found));
    }
    RemoveDirectoryW(path.c_str());
}

// Every file and folder below `folder`, relative to it, with its size (0 for
// a folder). Folders end in "\"; a link to a folder does not.
inline std::map<std::wstring, std::uint64_t> treeSizes(const std::wstring& folder, const std::wstring& prefix = {}) {
    std::map<std::wstring, std::uint64_t> entries;
    WIN32_FIND_DATAW found;
    const ex::FileSearch search(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search)
        return entries;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (isFolder(found) && !isLink(found)) {
            entries[prefix + name + L"\\"] = 0;
            entries.merge(treeSizes(folder + L"\\" + name, prefix + name + L"\\"));
        } else {
            entries[prefix + name] = (std::uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        }
    } while (FindNextFileW(search.get(), &found));
    return entries;
}

// The names of a treeSizes listing.
template <typename Name>
std::set<Name> namesOf(const std::map<Name, std::uint64_t>& entries) {
    std::set<Name> names;
    for (const auto& [name, size] : entries)
        names.insert(name);
    return names;
}

inline std::set<std::wstring> listTree(const std::wstring& folder) {
    return namesOf(treeSizes(folder));
}

// The same for a GBK folder, with GBK names, for tests of the installer's
// ANSI API.
inline std::map<std::string, std::uint64_t> treeSizes(const std::string& folder) {
    std::map<std::string, std::uint64_t> entries;
    for (const auto& [name, size] : treeSizes(ex::toWide(folder)))
        entries[ex::toAnsi(name)] = size;
    return entries;
}

inline std::set<std::string> listTree(const std::string& folder) {
    return namesOf(treeSizes(folder));
}

}  // namespace qn::test
