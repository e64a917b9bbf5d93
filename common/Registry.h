// Registry access for the installer and the uninstaller, under a root key the
// caller passes (HKEY_LOCAL_MACHINE in the product, a scratch key in tests).
// Both programs open keys in the registry view of their own architecture (no
// WOW64 flags), so a 32-bit uninstaller finds what the 32-bit installer wrote.
//
// Two spellings of one implementation: keys and values named apart in UTF-16,
// and, as the installer composes them, GBK item paths whose last component is
// the value name ("SOFTWARE\...\Uninstall\Quillnest\DisplayName").
#pragma once

#include "base/Win32.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// A text value (REG_SZ or REG_EXPAND_SZ, unexpanded); nothing when the key or
// the value is missing or holds something else.
std::optional<std::wstring> readRegistryText(HKEY root, std::wstring_view key, std::wstring_view value);

// Writes a REG_SZ or REG_DWORD value; the key is opened for writing
// (KEY_WRITE) and created when missing. False when the value has no name or
// the write fails.
bool writeRegistryText(HKEY root, std::wstring_view key, std::wstring_view value, std::wstring_view text);
bool writeRegistryDword(HKEY root, std::wstring_view key, std::wstring_view value, std::uint32_t data);

// The texts of a REG_MULTI_SZ value, in order; an empty list when the key or
// the value does not exist. Nothing when either is there but the list cannot
// be read (access denied, a value of another type, a failed read): a list
// that promises to keep something must never be taken for an empty one.
std::optional<std::vector<std::wstring>> readRegistryList(HKEY root, std::wstring_view key, std::wstring_view value);

bool registryValueExists(HKEY root, std::wstring_view key, std::wstring_view value);
bool registryKeyExists(HKEY root, std::wstring_view key);

// Deletes one value. True when it is gone, also when it was never there.
bool deleteRegistryValue(HKEY root, std::wstring_view key, std::wstring_view value);

// Deletes a key with its values and subkeys. True when it is gone, also when
// it was never there. An empty key path is refused: that would clear the root.
bool deleteRegistryKey(HKEY root, std::wstring_view key);

// The same through GBK item paths.
bool writeRegistryText(HKEY root, std::string_view itemPath, std::string_view text);
bool writeRegistryDword(HKEY root, std::string_view itemPath, std::uint32_t value);
// A REG_MULTI_SZ value holding `texts` in order.
bool writeRegistryList(HKEY root, std::string_view itemPath, const std::vector<std::string>& texts);
std::optional<std::string> readRegistryText(HKEY root, std::string_view itemPath);
bool registryValueExists(HKEY root, std::string_view itemPath);
bool registryKeyExists(HKEY root, std::string_view keyPath);

// Deletes the value the item path names; when there is no such value, deletes
// the whole path as a key, its values and subkeys with it. False when neither
// was there or the deletion failed. An empty path is never deleted.
bool deleteRegistryItem(HKEY root, std::string_view itemPath);

}  // namespace quillnest
