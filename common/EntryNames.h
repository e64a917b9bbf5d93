// The one rule for the payload's entry names, which the installer unpacks by
// and the uninstaller removes by: whatever a name makes the installer write,
// the uninstaller finds again under the same name.
//
// A name is GBK with "/" (or "\") separators; a name ending in a separator is
// a folder. It is refused when it is empty, absolute, carries a drive or
// stream (":"), has a component that is empty or only dots and spaces (which
// Windows reads as the folder itself or its parent), names a device (CON,
// NUL, COM1...) or holds characters Windows cannot store.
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
