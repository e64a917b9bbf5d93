#include "app/Shortcut.h"

#include "base/ComPtr.h"
#include "base/Text.h"
#include "base/Win32.h"
#include "resources/InstalledItems.h"

#include <shlobj.h>

#include <algorithm>
#include <cctype>

namespace quillnest {
std::string shortcutFileName(std::string_view path) {
    const size_t slash = path.find_last_of("\\/");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string lower(name);
    // ASCII letters only: the other bytes of a GBK name stay as they are.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    std::string file(path);
    if (!lower.ends_with(items::kShortcutExtension))
        file += items::kShortcutExtension;
    return file;
}

bool createShortcut(std::string_view path, std::string_view target, std::string_view description) {
    ex::ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.putVoid())))
        return false;
    if (FAILED(link->SetPath(ex::toWide(target).c_str())) || FAILED(link->SetShowCmd(SW_SHOW)))
        return false;
    if (!description.empty() && FAILED(link->SetDescription(ex::toWide(description).c_str())))
        return false;
    ex::ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.putVoid())))
        return false;
    return SUCCEEDED(file->Save(ex::toWide(shortcutFileName(path)).c_str(), TRUE));
}

}  // namespace quillnest
