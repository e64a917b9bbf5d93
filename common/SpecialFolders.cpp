#include "common/SpecialFolders.h"

#include "base/Text.h"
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

std::string specialFolderPrefix(int csidl) {
    const std::wstring folder = specialFolder(csidl);
    return folder.empty() ? std::string() : ex::toAnsi(folder) + '\\';
}

}  // namespace quillnest
