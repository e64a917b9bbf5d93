// Scratch places for tests that change the machine: folders under the
// temporary folder, and a registry key standing in for a registry root, each
// removed with everything in it when the test ends; and the file and registry
// helpers the tests fill and check them with.
//
// Paths are wide. The GBK (ANSI) overloads and accessors serve tests of the
// installer, whose API takes ANSI paths; they convert and call the wide ones.
#pragma once

#include "base/UniqueHandle.h"
#include "ui/core/Gdiplus.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qn::test {

// A folder under the temporary folder, named after `stem` and unique among the
// test programs running at the same time; removed with everything in it.
class ScratchFolder {
public:
    explicit ScratchFolder(const wchar_t* stem);
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const std::wstring& path() const { return path_; }
    std::wstring operator/(std::wstring_view name) const;
    // The folder in GBK, and a GBK name in it.
    std::string gbk() const;
    std::string operator/(std::string_view name) const;

private:
    std::wstring path_;
};

// A key under HKEY_CURRENT_USER\Software\QuillnestTests in place of a registry
// root (HKEY_LOCAL_MACHINE for the installer and the uninstaller), deleted
// with everything in it.
class ScratchKey {
public:
    ScratchKey();
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;
    ~ScratchKey();

    HKEY get() const { return key_.get(); }

private:
    std::wstring path_;
    ex::RegistryKey key_;
};

bool exists(const std::wstring& path);
bool exists(const std::string& path);

// Replaces the file with `content`; a file that cannot be created fails the
// test.
void writeFile(const std::wstring& path, std::string_view content);
void writeFile(const std::string& path, std::string_view content);

// The whole file; empty when it cannot be opened.
std::string readFile(const std::wstring& path);
std::string readFile(const std::string& path);

// The REG_DWORD `value` of root\key; nothing when it is missing or of another
// type.
std::optional<DWORD> readDword(HKEY root, const std::string& key, const char* value);

// Every value name of root\key, sorted.
std::vector<std::string> valueNames(HKEY root, const std::string& key);

// Sets the REG_SZ `value` of root\key, creating the key; a key that cannot be
// created fails the test.
void writeText(HKEY root, const char* key, const char* value, const std::wstring& text);

}  // namespace qn::test
