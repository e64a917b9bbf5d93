// qn_e2e_helper.exe: what the end-to-end scripts cannot do from outside Wine.
//
//   qn_e2e_helper.exe hold FILE
//       Opens FILE as a program that reads it does, without FILE_SHARE_DELETE,
//       prints "held" and keeps it open until its standard input closes (or
//       the process is ended).
//   qn_e2e_helper.exe exit-code PREFIX [SECONDS]
//       Waits for a process whose file name starts with PREFIX (ignoring
//       case), then for its end, and prints its exit code. Prints "none" when
//       no such process appears within SECONDS (default 30).
//   qn_e2e_helper.exe origin PREFIX [SECONDS]
//       Waits for a process whose file name starts with PREFIX and prints
//       two lines: "parent=" and the file name of the process that started
//       it ("?" when that one has ended), and "directory=" and its current
//       folder, read from its process parameters.
//   qn_e2e_helper.exe dacl PATH
//       Prints the access list of PATH in SDDL form, with "CU" standing for
//       the user this runs as, and the folder's protection ("P" after "D:"
//       when it inherits nothing).
//   qn_e2e_helper.exe code-page
//       Prints the ANSI code page programs get here (Wine takes it from the
//       Unix locale it starts under).
//   qn_e2e_helper.exe system-dpi
//       Prints the dpi of the screen as programs see it here (Wine takes it
//       from the prefix's LogPixels as the process starts).
//
// Arguments are read from the wide command line: the narrow one arrives in
// the ANSI code page.
#include "ui/core/Gdiplus.h"

#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <cstdio>
#include <string>

namespace {

std::string toUtf8(const std::wstring& text) {
    std::string utf8(text.size() * 4 + 1, '\0');
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return utf8;
}

int hold(const std::wstring& file) {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        std::printf("not held %lu\n", GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char buffer[64];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    }
    CloseHandle(handle);
    return 0;
}

DWORD findProcess(const std::wstring& prefix) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    DWORD found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
        const std::wstring name = entry.szExeFile;
        if (name.size() >= prefix.size() &&
            CompareStringOrdinal(name.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                 static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL)
            found = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return found;
}

int exitCode(const std::wstring& prefix, int seconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000) {
        if (const DWORD id = findProcess(prefix)) {
            HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
            if (process) {
                WaitForSingleObject(process, INFINITE);
                DWORD code = 0;
                GetExitCodeProcess(process, &code);
                CloseHandle(process);
                std::printf("%lu\n", code);
                return 0;
            }
        }
        Sleep(20);
    }
    std::printf("none\n");
    return 1;
}

// The file name of process `id`, from a snapshot; "?" when it is not there.
std::wstring processName(DWORD id) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return L"?";
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    std::wstring name = L"?";
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == id)
            name = entry.szExeFile;
    }
    CloseHandle(snapshot);
    return name;
}

DWORD parentOf(DWORD id) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    DWORD parent = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == id)
            parent = entry.th32ParentProcessID;
    }
    CloseHandle(snapshot);
    return parent;
}

// The current folder of another process of this architecture: its process
// parameters' CurrentDirectory.DosPath, read from its memory.
std::wstring currentFolderOf(DWORD id) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
    if (!process)
        return L"?";
    std::wstring folder = L"?";
    PROCESS_BASIC_INFORMATION basic{};
    // Offsets of the process parameters in the PEB, and of the current
    // folder's UNICODE_STRING in them.
    constexpr std::size_t kParameters = sizeof(void*) == 8 ? 0x20 : 0x10;
    constexpr std::size_t kCurrentFolder = sizeof(void*) == 8 ? 0x38 : 0x24;
    char* parameters = nullptr;
    UNICODE_STRING path{};
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) == 0 &&
        ReadProcessMemory(process, reinterpret_cast<char*>(basic.PebBaseAddress) + kParameters, &parameters,
                          sizeof(parameters), nullptr) &&
        ReadProcessMemory(process, parameters + kCurrentFolder, &path, sizeof(path), nullptr)) {
        std::wstring text(path.Length / sizeof(wchar_t), L'\0');
        if (ReadProcessMemory(process, path.Buffer, text.data(), path.Length, nullptr))
            folder = text;
    }
    CloseHandle(process);
    return folder;
}

int origin(const std::wstring& prefix, int seconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000) {
        if (const DWORD id = findProcess(prefix)) {
            const std::string parent = toUtf8(processName(parentOf(id)));
            const std::string folder = toUtf8(currentFolderOf(id));
            std::printf("parent=%s\ndirectory=%s\n", parent.c_str(), folder.c_str());
            return 0;
        }
        Sleep(20);
    }
    std::printf("none\n");
    return 1;
}

// The SID of the user this process runs as, in SDDL form.
std::wstring currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    std::wstring text;
    LPWSTR sid = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
        text = sid;
        LocalFree(sid);
    }
    CloseHandle(token);
    return text;
}

int dacl(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
        std::printf("unreadable\n");
        return 1;
    }
    LPWSTR text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                              &text, nullptr)) {
        LocalFree(descriptor);
        std::printf("unreadable\n");
        return 1;
    }
    std::wstring sddl = text;
    LocalFree(text);
    LocalFree(descriptor);
    const std::wstring user = currentUserSid();
    for (size_t at = user.empty() ? std::wstring::npos : sddl.find(user); at != std::wstring::npos;
         at = sddl.find(user, at + 2))
        sddl.replace(at, user.size(), L"CU");
    std::printf("%ls\n", sddl.c_str());
    return 0;
}

}  // namespace

int main() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments && count == 2 && std::wstring(arguments[1]) == L"code-page") {
        LocalFree(arguments);
        std::printf("%u\n", GetACP());
        return 0;
    }
    if (arguments && count == 2 && std::wstring(arguments[1]) == L"system-dpi") {
        LocalFree(arguments);
        HDC screen = GetDC(nullptr);
        std::printf("%d\n", GetDeviceCaps(screen, LOGPIXELSY));
        ReleaseDC(nullptr, screen);
        return 0;
    }
    if (!arguments || count < 3)
        return 2;
    const std::wstring mode = arguments[1];
    const std::wstring target = arguments[2];
    const int seconds = count > 3 ? _wtoi(arguments[3]) : 30;
    LocalFree(arguments);
    if (mode == L"hold")
        return hold(target);
    if (mode == L"exit-code")
        return exitCode(target, seconds);
    if (mode == L"origin")
        return origin(target, seconds);
    if (mode == L"dacl")
        return dacl(target);
    return 2;
}
