#include "tests/support/Links.h"

#include "base/Text.h"
#include "tests/support/TestSupport.h"
#include "ui/core/Gdiplus.h"

namespace qn::test {
namespace {

using UnixName = char*(CDECL*)(LPCWSTR);

UnixName wineUnixName() {
    return reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
}

// The Unix names come back as UTF-8, in memory of the process heap.
std::wstring fromUtf8(char* name) {
    if (!name)
        return {};
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.data(), static_cast<int>(wide.size()));
    HeapFree(GetProcessHeap(), 0, name);
    if (!wide.empty())
        wide.pop_back();
    return wide;
}

}  // namespace

bool runningUnderWine() {
    return wineUnixName() != nullptr;
}

bool makeSymbolicLink(const std::string& link, const std::string& target, LinkTo kind) {
    const bool toFolder = kind == LinkTo::kFolder;
    const UnixName unixName = wineUnixName();
    if (!unixName) {
        return CreateSymbolicLinkA(link.c_str(), target.c_str(), toFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) &&
               GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    std::wstring command = L"Z:\\bin\\ln -s \"" + fromUtf8(unixName(ex::toWide(target).c_str())) + L"\" \"" +
                           fromUtf8(unixName(ex::toWide(link).c_str())) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // A Unix process has no handle that can be waited for: watch for the link.
    return pumpUntil([&] {
        const DWORD attributes = GetFileAttributesA(link.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (!toFolder || (attributes & FILE_ATTRIBUTE_REPARSE_POINT));
    });
}

}  // namespace qn::test
