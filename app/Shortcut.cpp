#include "app/Shortcut.h"

#include "app/FolderTree.h"
#include "app/NewFile.h"
#include "base/ComPtr.h"
#include "base/Text.h"
#include "common/PathRules.h"
#include "resources/InstalledItems.h"

#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace quillnest {
namespace {

// The link's bytes, as IPersistFile::Save would write them.
std::optional<std::vector<std::uint8_t>> linkBytes(std::wstring_view target, std::wstring_view description) {
    ex::ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.putVoid())))
        return std::nullopt;
    if (FAILED(link->SetPath(std::wstring(target).c_str())) || FAILED(link->SetShowCmd(SW_SHOW)))
        return std::nullopt;
    if (!description.empty() && FAILED(link->SetDescription(std::wstring(description).c_str())))
        return std::nullopt;
    const ex::ComPtr<IPersistStream> persist = link.as<IPersistStream>();
    ex::ComPtr<IStream> stream;
    if (!persist || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) ||
        FAILED(persist->Save(stream.get(), TRUE)))
        return std::nullopt;
    STATSTG stat{};
    LARGE_INTEGER start{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    ULONG read = 0;
    if (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) || read != bytes.size())
        return std::nullopt;
    return bytes;
}

}  // namespace

std::wstring shortcutFileName(std::wstring_view path) {
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    const std::wstring extension = ex::toWide(items::kShortcutExtension);
    std::wstring file(path);
    if (name.size() < extension.size() || !samePath(name.substr(name.size() - extension.size()), extension))
        file += extension;
    return file;
}

bool createShortcut(const std::wstring& path,
                    std::wstring_view target,
                    std::wstring_view description,
                    const SECURITY_ATTRIBUTES* access) {
    const std::optional<std::vector<std::uint8_t>> bytes = linkBytes(target, description);
    if (!bytes)
        return false;
    const std::wstring file = shortcutFileName(path);
    const std::wstring folder = containingFolder(file);
    if (folder.empty())
        return false;
    const Removal earlier = FolderAnchor(folder, FolderAnchor::Reach::ThroughLinks)
                                .removeItem(file.substr(file.find_last_of(L"\\/") + 1), ItemKind::File);
    if (earlier != Removal::Removed && earlier != Removal::Absent)
        return false;
    return writeNewFile(file, *bytes, access);
}

}  // namespace quillnest
