// The few registry operations the uninstaller needs, under a root key the
// caller passes (HKEY_LOCAL_MACHINE in the product, a scratch key in tests).
// Keys and values are named in UTF-16. The uninstaller opens keys in the same
// registry view as the installer of its architecture (no WOW64 flags), so a
// 32-bit uninstaller finds what the 32-bit installer wrote.
#pragma once

#include "ui/core/Win32.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillnest::uninst {

// A text value (REG_SZ or REG_EXPAND_SZ, unexpanded); nothing when the key or
// the value is missing or holds something else.
std::optional<std::wstring> readRegistryText(HKEY root, std::wstring_view key, std::wstring_view value);

bool registryKeyExists(HKEY root, std::wstring_view key);

// Deletes one value. True when it is gone, also when it was never there.
bool deleteRegistryValue(HKEY root, std::wstring_view key, std::wstring_view value);

// Deletes a key with its values and subkeys. True when it is gone, also when
// it was never there. An empty key path is refused: that would clear the root.
bool deleteRegistryKey(HKEY root, std::wstring_view key);

}  // namespace quillnest::uninst
