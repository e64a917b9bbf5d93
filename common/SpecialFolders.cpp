#include "common/SpecialFolders.h"

#include "base/Win32.h"

#include <shlobj.h>

namespace quillnest {

std::wstring specialFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE))
        return {};
    std::wstring folder(path);
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

}  // namespace quillnest
