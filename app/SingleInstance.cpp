#include "app/SingleInstance.h"

#include "base/Text.h"
#include "base/UniqueHandle.h"

#include <tlhelp32.h>

namespace quillnest {

std::vector<ProcessRecord> snapshotProcesses() {
    std::vector<ProcessRecord> records;
    const ex::KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return records;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        records.push_back({entry.th32ProcessID, ex::toAnsi(entry.szExeFile), entry.th32ModuleID,
                           entry.th32ParentProcessID, entry.pcPriClassBase, entry.cntThreads});
    }
    return records;
}

std::string ownExecutableName() {
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    const std::string full = ex::toAnsi({path, length});
    const size_t slash = full.rfind('\\');
    return slash == std::string::npos ? full : full.substr(slash + 1);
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
