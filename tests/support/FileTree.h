// Removing the scratch folders that tests and benchmarks unpack into. Header
// only, so the benchmark program can use it without linking GoogleTest.
#pragma once

#include "ui/core/Win32.h"

#include <string>

namespace qn::test {

// Deletes `path` and everything below it. A link (junction or symbolic link)
// is removed itself, never followed: whatever it points at stays untouched.
inline void removeTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring child = path + L"\\" + name;
            const bool directory = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            const bool link = found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
            if (directory && !link) {
                removeTree(child);
            } else if (directory) {
                RemoveDirectoryW(child.c_str());
            } else {
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

}  // namespace qn::test
