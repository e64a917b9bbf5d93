#include "tests/support/Scratch.h"

#include "base/Text.h"
#include "tests/support/FileTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qn::test {
namespace {

// The process id keeps test programs that run at the same time apart, the
// count keeps apart the places one program makes within one tick.
std::wstring scratchName(const wchar_t* stem) {
    static int counter = 0;
    return std::wstring(stem) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount()) +
           L"-" + std::to_wstring(++counter);
}

}  // namespace

ScratchFolder::ScratchFolder(const wchar_t* stem) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + scratchName(stem);
    CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    removeTree(path_);
}

std::wstring ScratchFolder::operator/(std::wstring_view name) const {
    return path_ + L"\\" + std::wstring(name);
}

std::string ScratchFolder::gbk() const {
    return ex::toAnsi(path_);
}

std::string ScratchFolder::operator/(std::string_view name) const {
    return gbk() + "\\" + std::string(name);
}

ScratchKey::ScratchKey() : path_(L"Software\\QuillnestTests\\" + scratchName(L"root")) {
    RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.put(), nullptr);
}

ScratchKey::~ScratchKey() {
    // Closed first, so that no handle of ours holds the key while it goes.
    key_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool exists(const std::string& path) {
    return exists(ex::toWide(path));
}

void writeFile(const std::wstring& path, std::string_view content) {
    const ex::KernelHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE) << ex::toAnsi(path);
    DWORD written = 0;
    WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
}

void writeFile(const std::string& path, std::string_view content) {
    writeFile(ex::toWide(path), content);
}

std::string readFile(const std::wstring& path) {
    std::string content;
    const ex::KernelHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return content;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
        content.append(buffer, read);
    return content;
}

std::string readFile(const std::string& path) {
    return readFile(ex::toWide(path));
}

std::optional<DWORD> readDword(HKEY root, const std::string& key, const char* value) {
    ex::RegistryKey opened;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, opened.put()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD data = 0;
    DWORD size = sizeof(data);
    DWORD type = 0;
    const LONG status = RegQueryValueExA(opened.get(), value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    if (status != ERROR_SUCCESS || type != REG_DWORD)
        return std::nullopt;
    return data;
}

std::vector<std::string> valueNames(HKEY root, const std::string& key) {
    std::vector<std::string> names;
    ex::RegistryKey opened;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, opened.put()) != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD length = sizeof(name);
        if (RegEnumValueA(opened.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void writeText(HKEY root, const char* key, const char* value, const std::wstring& text) {
    ex::RegistryKey opened;
    ASSERT_EQ(RegCreateKeyExW(root, ex::toWide(key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, opened.put(), nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(opened.get(), ex::toWide(value).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace qn::test
