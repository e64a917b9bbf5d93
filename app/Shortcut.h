// Shell links (".lnk" files) through IShellLinkW, saved as the installer's
// own new files (app/NewFile.h): the link is built in memory and written
// through a handle that created the file itself, so a link or junction a
// program of the user's placed at the shortcut's name or on the way to it (the
// desktop and the Start menu are the user's to change) is never written
// through.
#pragma once

#include "base/Win32.h"

#include <string>
#include <string_view>

namespace quillnest {

// The file a shortcut path is saved as: the path with ".lnk" appended unless
// its file name already ends in ".lnk" (any case). Looking only at the file
// name matters: a "." in a folder name ("C:\Users\j.doe\Desktop\墨舟") must
// not leave the shortcut without its extension.
std::wstring shortcutFileName(std::wstring_view path);

// Creates or replaces a shortcut at `path` pointing to `target` (a file or an
// address), shown with SW_SHOW, with `description` when it is not empty; no
// arguments, working folder or icon. A shortcut already there is removed as
// itself first (a link there as the link). `access` is the access list of the
// new file, or null for what its folder hands down. Needs COM on the calling
// thread (the program's apartment, base/OleApartment.h).
bool createShortcut(const std::wstring& path,
                    std::wstring_view target,
                    std::wstring_view description,
                    const SECURITY_ATTRIBUTES* access = nullptr);

}  // namespace quillnest
