// Removing what the installation put somewhere, or replaces (the Start-menu
// group, the folder a failed installation made, the files it unpacked into a
// kept folder), without ever reaching outside the folder it works in.
//
// A removal works below an anchor, a folder opened once and held for as long
// as the removal runs. Every item below it is opened as itself
// (FILE_FLAG_OPEN_REPARSE_POINT: a link as the link, not what it points at),
// checked, and deleted through that same handle, and only when the handle
// reached exactly the path meant: the anchor's final path and the item's
// relative path. Items are opened below the anchor's handle, not by its path
// (common/OpenAsItself.h), and a folder is listed through its own handle, so
// what is removed from it is what the checked folder holds. A link (junction,
// symbolic link, any reparse point) is deleted as the link and nothing behind
// it is touched; where the system cannot open a link as itself (Wine 8 follows
// it), the handle reaches the link's target, the check fails, and the link
// stays. So a folder swapped for a junction between a listing and the
// removal, by a program of the user's that may write there, leads nowhere.
#pragma once

#include "app/InstallAccess.h"
#include "base/UniqueHandle.h"

#include <functional>
#include <string>
#include <string_view>

namespace quillnest {

// True when `path` must never be removed recursively: empty, or after
// resolving it against the current folder, the root of its volume ("C:\",
// "D:", "\\server\share\").
bool isProtectedFromRemoval(const std::wstring& path);

// Called with an item's full path after the item was found (in its folder's
// listing, or named by the caller) and before it is opened: the moment a swap
// would have to happen in. For tests.
using BeforeOpen = std::function<void(const std::wstring& path)>;

// What became of one item.
enum class Removal {
    Removed,
    Absent,
    Kept,    // another kind of thing than asked for, or a folder not empty
    Failed,  // in use, access denied, or not at the path meant (a link Wine followed)
};

class FolderAnchor {
public:
    enum class Reach {
        AsItself,      // the folder must not be a link (the installation folder)
        ThroughLinks,  // it may be reached through one: the system's own layout may put one there
    };
    // Opens `folder`; a folder that cannot be opened anchors nothing, and
    // every removal below it answers Failed.
    FolderAnchor(std::wstring folder, Reach reach);

    bool isOpen() const { return static_cast<bool>(handle_); }
    const std::wstring& path() const { return path_; }

    // The file or empty folder `relative` ("\" separators; "" is the anchor
    // itself). A read-only file goes too.
    Removal removeItem(std::wstring_view relative, ItemKind kind, const BeforeOpen& beforeOpen = {}) const;

    // `relative` and, when it is a real folder, everything in it, deepest
    // first; a link is removed as the link. A missing item is success. False
    // when anything could not be removed; what could is gone either way.
    bool removeTree(std::wstring_view relative, const BeforeOpen& beforeOpen = {}) const;

    // An item opened as itself, with what it turned out to be.
    struct OpenedItem {
        ex::KernelHandle handle;
        DWORD attributes = 0;
        bool isLink() const { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }
        bool isFolder() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
    };

private:
    std::wstring fullPath(std::wstring_view relative) const;
    enum class Opening { Opened, Absent, Failed };
    // Opens `relative` as itself and checks that the handle reached exactly
    // that place.
    Opening open(std::wstring_view relative, const BeforeOpen& beforeOpen, OpenedItem& item) const;

    std::wstring path_;
    std::wstring reached_;  // where the folder really is (common/OpenAsItself.h: reachedPath)
    // Held while the anchor lives: whatever takes the folder's place by name
    // meanwhile is not where its final path leads.
    ex::KernelHandle handle_;
};

// Deletes the folder `path` and its whole content, below its parent as the
// anchor (reached through links); the folder itself, when it is a link, is
// removed as the link. False when the path is protected or something could
// not be removed. A missing folder is success.
bool removeFolderTree(const std::wstring& path, const BeforeOpen& beforeOpen = {});

}  // namespace quillnest
