#include "common/Registry.h"

#include "base/Text.h"
#include "base/UniqueHandle.h"

#include <algorithm>
#include <vector>

namespace quillnest {
namespace {

LSTATUS openKey(HKEY root, std::wstring_view key, REGSAM access, ex::RegistryKey& opened) {
    return RegOpenKeyExW(root, std::wstring(key).c_str(), 0, access, opened.put());
}

bool missing(LSTATUS status) {
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
}

bool writeValue(HKEY root, std::wstring_view key, std::wstring_view value, DWORD type, const void* data, DWORD size) {
    if (value.empty())
        return false;
    ex::RegistryKey opened;
    if (RegCreateKeyExW(root, std::wstring(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        opened.put(), nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExW(opened.get(), std::wstring(value).c_str(), 0, type, static_cast<const BYTE*>(data), size) ==
           ERROR_SUCCESS;
}

struct ItemPath {
    std::wstring key;
    std::wstring value;
};

// "A\B\C" -> key "A\B", value "C". A path without a backslash names a value
// directly under the root. Split after conversion: a GBK character's second
// byte may be a backslash.
ItemPath splitItem(std::string_view itemPath) {
    const std::wstring path = ex::toWide(itemPath);
    const size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos)
        return {L"", path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

std::optional<std::wstring> readRegistryText(HKEY root, std::wstring_view key, std::wstring_view value) {
    ex::RegistryKey opened;
    if (openKey(root, key, KEY_QUERY_VALUE, opened) != ERROR_SUCCESS)
        return std::nullopt;
    const std::wstring name(value);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // Room for a terminating NUL the stored text may lack.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
    DWORD read = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
    if (RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &read) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    return std::wstring(data.data());
}

bool writeRegistryText(HKEY root, std::wstring_view key, std::wstring_view value, std::wstring_view text) {
    const std::wstring stored(text);
    return writeValue(root, key, value, REG_SZ, stored.c_str(),
                      static_cast<DWORD>((stored.size() + 1) * sizeof(wchar_t)));
}

bool writeRegistryDword(HKEY root, std::wstring_view key, std::wstring_view value, std::uint32_t data) {
    const DWORD stored = data;
    return writeValue(root, key, value, REG_DWORD, &stored, sizeof(stored));
}

std::optional<std::vector<std::wstring>> readRegistryList(HKEY root, std::wstring_view key, std::wstring_view value) {
    ex::RegistryKey opened;
    const LSTATUS status = openKey(root, key, KEY_QUERY_VALUE, opened);
    if (missing(status))
        return std::vector<std::wstring>{};
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    const std::wstring name(value);
    DWORD type = 0;
    DWORD size = 0;
    const LSTATUS queried = RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (missing(queried))
        return std::vector<std::wstring>{};
    if (queried != ERROR_SUCCESS || type != REG_MULTI_SZ)
        return std::nullopt;
    // Room for the two terminating NULs the stored list may lack.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
    DWORD read = static_cast<DWORD>((data.size() - 2) * sizeof(wchar_t));
    if (RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &read) !=
            ERROR_SUCCESS ||
        type != REG_MULTI_SZ)
        return std::nullopt;
    // Every text the value holds, up to its stored length: an empty text in
    // the middle does not end the list early.
    std::vector<std::wstring> texts;
    const std::wstring_view stored(data.data(), read / sizeof(wchar_t));
    for (size_t start = 0; start < stored.size();) {
        const size_t end = std::min(stored.find(L'\0', start), stored.size());
        if (end > start)
            texts.emplace_back(stored.substr(start, end - start));
        start = end + 1;
    }
    return texts;
}

bool registryValueExists(HKEY root, std::wstring_view key, std::wstring_view value) {
    ex::RegistryKey opened;
    if (openKey(root, key, KEY_QUERY_VALUE, opened) != ERROR_SUCCESS)
        return false;
    return RegQueryValueExW(opened.get(), std::wstring(value).c_str(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

bool registryKeyExists(HKEY root, std::wstring_view key) {
    ex::RegistryKey opened;
    return openKey(root, key, KEY_QUERY_VALUE, opened) == ERROR_SUCCESS;
}

bool deleteRegistryValue(HKEY root, std::wstring_view key, std::wstring_view value) {
    ex::RegistryKey opened;
    const LSTATUS status = openKey(root, key, KEY_SET_VALUE, opened);
    if (missing(status))
        return true;
    if (status != ERROR_SUCCESS)
        return false;
    const LSTATUS deleted = RegDeleteValueW(opened.get(), std::wstring(value).c_str());
    return deleted == ERROR_SUCCESS || missing(deleted);
}

bool deleteRegistryKey(HKEY root, std::wstring_view key) {
    if (key.empty())
        return false;
    const LSTATUS status = RegDeleteTreeW(root, std::wstring(key).c_str());
    return status == ERROR_SUCCESS || missing(status);
}

bool writeRegistryText(HKEY root, std::string_view itemPath, std::string_view text) {
    const ItemPath item = splitItem(itemPath);
    return writeRegistryText(root, item.key, item.value, ex::toWide(text));
}

bool writeRegistryDword(HKEY root, std::string_view itemPath, std::uint32_t value) {
    const ItemPath item = splitItem(itemPath);
    return writeRegistryDword(root, item.key, item.value, value);
}

bool writeRegistryList(HKEY root, std::string_view itemPath, const std::vector<std::string>& texts) {
    const ItemPath item = splitItem(itemPath);
    std::wstring stored;
    for (const std::string& text : texts) {
        stored += ex::toWide(text);
        stored += L'\0';
    }
    stored += L'\0';
    return writeValue(root, item.key, item.value, REG_MULTI_SZ, stored.data(),
                      static_cast<DWORD>(stored.size() * sizeof(wchar_t)));
}

std::optional<std::string> readRegistryText(HKEY root, std::string_view itemPath) {
    const ItemPath item = splitItem(itemPath);
    const std::optional<std::wstring> text = readRegistryText(root, item.key, item.value);
    if (!text)
        return std::nullopt;
    return ex::toAnsi(*text);
}

bool registryValueExists(HKEY root, std::string_view itemPath) {
    const ItemPath item = splitItem(itemPath);
    return registryValueExists(root, item.key, item.value);
}

bool registryKeyExists(HKEY root, std::string_view keyPath) {
    return registryKeyExists(root, std::wstring_view(ex::toWide(keyPath)));
}

bool deleteRegistryItem(HKEY root, std::string_view itemPath) {
    if (itemPath.empty())
        return false;
    const ItemPath item = splitItem(itemPath);
    {
        ex::RegistryKey key;
        if (openKey(root, item.key, KEY_SET_VALUE, key) == ERROR_SUCCESS &&
            RegDeleteValueW(key.get(), item.value.c_str()) == ERROR_SUCCESS)
            return true;
    }
    // RegDeleteKey refuses a key that has subkeys; the item goes whole.
    return RegDeleteTreeW(root, ex::toWide(itemPath).c_str()) == ERROR_SUCCESS;
}

}  // namespace quillnest
