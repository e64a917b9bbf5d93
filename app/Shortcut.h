// Shell links (".lnk" files) through IShellLinkW and IPersistFile.
#pragma once

#include <string>
#include <string_view>

namespace quillnest {

// The file a shortcut path is saved as: the path with ".lnk" appended unless
// its file name already ends in ".lnk" (any case). Looking only at the file
// name matters: a "." in a folder name ("C:\Users\j.doe\Desktop\墨舟") must
// not leave the shortcut without its extension.
std::string shortcutFileName(std::string_view path);

// Creates or replaces a shortcut at `path` (GBK) pointing to `target` (a file
// or an address), shown with SW_SHOW, with `description` when it is not
// empty; no arguments, working folder or icon. Needs COM on the calling
// thread (the program's apartment, base/OleApartment.h).
bool createShortcut(std::string_view path, std::string_view target, std::string_view description);

}  // namespace quillnest
