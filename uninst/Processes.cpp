#include "uninst/Processes.h"

#include "common/PathRules.h"
#include "resources/InstalledItems.h"
#include "ui/core/Text.h"

#include <shellapi.h>
#include <tlhelp32.h>

namespace quillnest::uninst {
namespace {

class Snapshot {
public:
    // Calls visit(entry) for every process until it answers true.
    template <typename Visit>
    void forEach(Visit visit) const {
        if (!handle_)
            return;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(handle_.get(), &entry); more; more = Process32NextW(handle_.get(), &entry)) {
            if (visit(entry))
                return;
        }
    }

private:
    ex::KernelHandle handle_{CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)};
};

// The canonical path of a process's image; empty when it cannot be read.
std::wstring imagePath(HANDLE process) {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process, 0, path.data(), &size)) {
            path.resize(size);
            return canonicalPath(path);
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return {};
        path.resize(path.size() * 4);
    }
    return {};
}

std::wstring temporaryFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    if (length == 0 || length > MAX_PATH)
        return {};
    std::wstring folder(path, length);
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

}  // namespace

bool applicationRunning(const std::wstring& folder) {
    const std::wstring name = ex::toWide(items::kMainExecutable);
    const std::wstring application = pathIn(folder, name);
    bool running = false;
    Snapshot().forEach([&](const PROCESSENTRY32W& entry) {
        if (!samePath(entry.szExeFile, name))
            return false;
        ProcessHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        const std::wstring image = process ? imagePath(process.get()) : std::wstring();
        running = image.empty() || samePath(image, application);
        return running;
    });
    return running;
}

std::wstring ownProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::vector<std::wstring> programArguments() {
    std::vector<std::wstring> arguments;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.emplace_back(list[i]);
    LocalFree(list);
    return arguments;
}

std::wstring quoteArgument(std::wstring_view argument) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::optional<ProcessHandle> startTemporaryCopy(const std::wstring& folder) {
    const std::wstring temporary = temporaryFolder();
    const std::wstring self = ownProgramPath();
    if (temporary.empty() || self.empty())
        return std::nullopt;
    // A fresh name each time; an existing file (someone else's) is never
    // overwritten.
    std::wstring copy;
    const unsigned stamp = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (unsigned attempt = 0; attempt < 16 && copy.empty(); ++attempt) {
        wchar_t name[64];
        wsprintfW(name, L"Quillnest-uninst-%08X.exe", stamp + attempt);
        const std::wstring candidate = pathIn(temporary, name);
        if (CopyFileW(self.c_str(), candidate.c_str(), TRUE))
            copy = candidate;
    }
    if (copy.empty())
        return std::nullopt;
    std::wstring commandLine = quoteArgument(copy) + L" " + quoteArgument(folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, temporary.c_str(),
                        &startup, &started)) {
        DeleteFileW(copy.c_str());
        return std::nullopt;
    }
    ex::KernelHandle thread(started.hThread);
    return ProcessHandle(started.hProcess);
}

ProcessHandle originalUninstaller(const std::wstring& folder) {
    DWORD parent = 0;
    const DWORD self = GetCurrentProcessId();
    Snapshot().forEach([&](const PROCESSENTRY32W& entry) {
        if (entry.th32ProcessID != self)
            return false;
        parent = entry.th32ParentProcessID;
        return true;
    });
    if (parent == 0)
        return {};
    ProcessHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent));
    // The parent may have ended and its number been given to another
    // process: only the uninstaller of this folder is waited for.
    if (!process || !samePath(imagePath(process.get()), pathIn(folder, ex::toWide(items::kUninstaller))))
        return {};
    return process;
}

StartMode startMode(const std::vector<std::wstring>& arguments, const std::wstring& ownProgram) {
    if (arguments.size() != 1)
        return {};
    const std::wstring folder = canonicalPath(arguments[0]);
    if (folder.empty() || samePath(folder, canonicalPath(parentFolder(ownProgram))))
        return {};
    return {true, arguments[0]};
}

bool deleteAtRestart(const std::wstring& path) {
    return MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

}  // namespace quillnest::uninst
