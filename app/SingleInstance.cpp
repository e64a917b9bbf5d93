#include "app/SingleInstance.h"

#include "ui/core/UniqueHandle.h"

#include <tlhelp32.h>

namespace quillnest {

std::vector<ProcessRecord> snapshotProcesses() {
    std::vector<ProcessRecord> records;
    const ex::KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return records;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
        records.push_back({entry.th32ProcessID, entry.szExeFile, entry.th32ModuleID, entry.th32ParentProcessID,
                           entry.pcPriClassBase, entry.cntThreads});
    }
    return records;
}

std::string ownExecutableName() {
    char path[MAX_PATH * 2] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    const std::string_view full(path, length);
    const size_t slash = full.rfind('\\');
    return std::string(slash == std::string_view::npos ? full : full.substr(slash + 1));
}

int countInstances(const std::vector<ProcessRecord>& processes, std::string_view name) {
    int count = 0;
    for (const ProcessRecord& process : processes) {
        if (process.processId != 0 && process.exeFile == name)
            ++count;
    }
    return count;
}

}  // namespace quillnest
