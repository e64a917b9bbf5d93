#include "app/Registry.h"

#include "ui/core/UniqueHandle.h"

#include <vector>

namespace quillnest {
namespace {

struct ItemPath {
    std::string key;
    std::string value;
};

// "A\B\C" -> key "A\B", value "C". A path without a backslash names a value
// directly under the root.
ItemPath splitItem(std::string_view itemPath) {
    const size_t slash = itemPath.rfind('\\');
    if (slash == std::string_view::npos)
        return {"", std::string(itemPath)};
    return {std::string(itemPath.substr(0, slash)), std::string(itemPath.substr(slash + 1))};
}

bool writeValue(HKEY root, std::string_view itemPath, DWORD type, const void* data, DWORD size) {
    const ItemPath item = splitItem(itemPath);
    if (item.value.empty())
        return false;
    ex::RegistryKey key;
    if (RegCreateKeyExA(root, item.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(key.get(), item.value.c_str(), 0, type, static_cast<const BYTE*>(data), size) ==
           ERROR_SUCCESS;
}

}  // namespace

bool writeRegistryText(HKEY root, std::string_view itemPath, std::string_view text) {
    const std::string stored(text);
    return writeValue(root, itemPath, REG_SZ, stored.c_str(), static_cast<DWORD>(stored.size() + 1));
}

bool writeRegistryDword(HKEY root, std::string_view itemPath, std::uint32_t value) {
    const DWORD stored = value;
    return writeValue(root, itemPath, REG_DWORD, &stored, sizeof(stored));
}

std::optional<std::string> readRegistryText(HKEY root, std::string_view itemPath) {
    const ItemPath item = splitItem(itemPath);
    ex::RegistryKey key;
    if (RegOpenKeyExA(root, item.key.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), item.value.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::vector<char> data(size + 1, '\0');
    if (RegQueryValueExA(key.get(), item.value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // A stored text need not carry its terminating NUL.
    return std::string(data.data());
}

bool registryValueExists(HKEY root, std::string_view itemPath) {
    const ItemPath item = splitItem(itemPath);
    ex::RegistryKey key;
    if (RegOpenKeyExA(root, item.key.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return false;
    return RegQueryValueExA(key.get(), item.value.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool registryKeyExists(HKEY root, std::string_view keyPath) {
    ex::RegistryKey key;
    return RegOpenKeyExA(root, std::string(keyPath).c_str(), 0, KEY_QUERY_VALUE, key.put()) == ERROR_SUCCESS;
}

bool deleteRegistryItem(HKEY root, std::string_view itemPath) {
    if (itemPath.empty())
        return false;
    const ItemPath item = splitItem(itemPath);
    {
        ex::RegistryKey key;
        if (RegOpenKeyExA(root, item.key.c_str(), 0, KEY_SET_VALUE, key.put()) == ERROR_SUCCESS &&
            RegDeleteValueA(key.get(), item.value.c_str()) == ERROR_SUCCESS)
            return true;
    }
    // RegDeleteKey refuses a key that has subkeys; the item goes whole.
    return RegDeleteTreeA(root, std::string(itemPath).c_str()) == ERROR_SUCCESS;
}

}  // namespace quillnest
