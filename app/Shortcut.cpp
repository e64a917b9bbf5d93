#include "app/Shortcut.h"

#include "app/ComScope.h"
#include "resources/InstalledItems.h"
#include "ui/core/Text.h"
#include "ui/core/Win32.h"

#include <shlobj.h>

#include <algorithm>
#include <cctype>

namespace quillnest {
namespace {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (pointer_)
            pointer_->Release();
    }
    T** out() { return &pointer_; }
    void** outVoid() { return reinterpret_cast<void**>(&pointer_); }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

private:
    T* pointer_ = nullptr;
};

}  // namespace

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
    ComScope com;
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.outVoid())))
        return false;
    if (FAILED(link->SetPath(ex::toWide(target).c_str())) || FAILED(link->SetShowCmd(SW_SHOW)))
        return false;
    if (!description.empty() && FAILED(link->SetDescription(ex::toWide(description).c_str())))
        return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.outVoid())))
        return false;
    return SUCCEEDED(file->Save(ex::toWide(shortcutFileName(path)).c_str(), TRUE));
}

}  // namespace quillnest
