// The second-instance guard: a best-effort check over a process snapshot, not a
// lock (two copies started at the same moment can both pass).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

struct ProcessRecord {
    unsigned long processId = 0;
    std::string exeFile;  // file name only, GBK bytes as the system reports them
    unsigned long moduleId = 0;
    unsigned long parentProcessId = 0;
    long basePriority = 0;
    unsigned long threadCount = 0;
};

// All processes, in the order the system lists them; empty when no snapshot
// can be taken.
std::vector<ProcessRecord> snapshotProcesses();

// The part of this program's module path after the last backslash.
std::string ownExecutableName();

// How many processes run under `name`, compared byte for byte (case matters).
// The system idle process is never counted. Windows lists it first, but Wine
// has none and its first entry can be a real program, so it is recognised by
// its process id 0, not by its position.
int countInstances(const std::vector<ProcessRecord>& processes, std::string_view name);

}  // namespace quillnest
