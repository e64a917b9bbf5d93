// Removing a folder with everything in it, as the installation replaces its
// Start-menu group, without ever reaching outside that folder.
//
// Links are removed as links: a junction, a symbolic link or any other
// reparse point inside the tree (or the folder itself, when it is one) is
// deleted itself and never followed, so whatever it points at stays. An empty
// path and the root of a volume are refused outright.
#pragma once

#include <string>
#include <string_view>

namespace quillnest {

// True when `path` (GBK) must never be removed recursively: empty, or after
// resolving it against the current folder, the root of its volume ("C:\",
// "D:", "\\server\share\").
bool isProtectedFromRemoval(std::string_view path);

// Deletes the folder `path` (GBK) and its whole content; read-only files go
// too. False when the path is protected or something could not be removed;
// what could be removed is gone either way. A missing folder is success.
bool removeFolderTree(std::string_view path);

}  // namespace quillnest
