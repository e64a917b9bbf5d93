// One entry of an INI file the application reads as GBK, written as GBK bytes
// whatever the system code page is, with every other byte of the file kept.
// WritePrivateProfileStringA converts through the system's ANSI code page, so
// on a 1252 system it would store a different name; Wine's also rewrites the
// whole file, dropping its blank lines.
#pragma once

#include "base/Win32.h"

#include <string>
#include <string_view>

namespace quillnest {

// The file's bytes with `key=value` set in `[section]`: an existing key's line
// is replaced (its line ending kept); a new key follows the section's last
// line with content; a missing section is added at the end. Names compare
// after trimming spaces and tabs, ASCII letters without regard to case. New
// lines end in CR LF.
std::string withProfileEntry(std::string_view file,
                             std::string_view section,
                             std::string_view key,
                             std::string_view value);

// Sets the entry in the file at `path`, creating the file when it is missing,
// with `access` (app/InstallAccess.h). The file is read as itself (a link
// there is refused: its target would end up in a file of the folder) and
// replaced whole by a new file holding the result, so that a write that
// fails leaves the old file as it was, never shortened. False when it cannot
// be read or written.
bool writeProfileEntry(const std::wstring& path,
                       std::string_view section,
                       std::string_view key,
                       std::string_view value,
                       const SECURITY_ATTRIBUTES* access);

}  // namespace quillnest
