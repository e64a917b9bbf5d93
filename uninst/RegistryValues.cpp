#include "uninst/RegistryValues.h"

#include "ui/core/UniqueHandle.h"

#include <vector>

namespace quillnest::uninst {
namespace {

LSTATUS openKey(HKEY root, std::wstring_view key, REGSAM access, ex::RegistryKey& opened) {
    return RegOpenKeyExW(root, std::wstring(key).c_str(), 0, access, opened.put());
}

bool missing(LSTATUS status) {
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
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

}  // namespace quillnest::uninst
