// The one rule for the payload's entry names, which the installer unpacks by
// and the uninstaller removes by: whatever a name makes the installer write,
// the uninstaller finds again under the same name.
//
// A name is GBK with "/" (or "\") separators; a name ending in a separator is
// a folder. It is refused when it is empty or absolute, or when any of its
// names is one no file or folder of ours may have (nameProblem(),
// common/PathRules.h: empty, "." or "..", a trailing dot or space, a device
// name, a drive's or stream's ":" or another forbidden character).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

struct EntryPath {
    std::wstring relative;  // "\" separators, no trailing one
    bool folder = false;
};

// The entry's place below the installation folder, or nothing when the name
// is refused.
std::optional<EntryPath> entryPath(std::string_view entryName);

}  // namespace quillnest
