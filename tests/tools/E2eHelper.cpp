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
//
// Arguments are read from the wide command line: the narrow one arrives in
// the ANSI code page.
#include "ui/core/Win32.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <string>

namespace {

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

}  // namespace

int main() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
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
    return 2;
}
