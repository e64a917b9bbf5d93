// Registry items as the installation writes them: a full item path whose last
// component is the value name ("SOFTWARE\...\Uninstall\Quillnest\DisplayName"),
// under a root key the caller passes (HKEY_LOCAL_MACHINE in the product, a
// scratch key in tests). Paths and texts are GBK.
#pragma once

#include "ui/core/Win32.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

// Writes a REG_SZ value; the key is opened for writing (KEY_WRITE) and
// created when missing. False when the path names no value or the write fails.
bool writeRegistryText(HKEY root, std::string_view itemPath, std::string_view text);
bool writeRegistryDword(HKEY root, std::string_view itemPath, std::uint32_t value);

// The value as text (REG_SZ or REG_EXPAND_SZ, unexpanded); nothing when the
// value is missing or holds something else.
std::optional<std::string> readRegistryText(HKEY root, std::string_view itemPath);
bool registryValueExists(HKEY root, std::string_view itemPath);
bool registryKeyExists(HKEY root, std::string_view keyPath);

// Deletes the value the item path names; when there is no such value, deletes
// the whole path as a key, its values and subkeys with it. An empty path is
// never deleted (that would clear the root itself).
bool deleteRegistryItem(HKEY root, std::string_view itemPath);

}  // namespace quillnest
