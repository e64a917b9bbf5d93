#include "uninst/Processes.h"

#include "base/Text.h"
#include "common/PathRules.h"
#include "resources/InstalledItems.h"

#include <ntsecapi.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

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

struct LocalFreer {
    void operator()(void* memory) const noexcept { LocalFree(memory); }
};

// A name nobody can guess ahead: "Quillnest-uninst-" and 16 hexadecimal
// digits from the system's random source; empty when it gives none.
std::wstring randomName() {
    std::array<std::uint8_t, 8> bytes{};
    if (!RtlGenRandom(bytes.data(), static_cast<ULONG>(bytes.size())))
        return {};
    std::wstring name = L"Quillnest-uninst-";
    for (std::uint8_t byte : bytes) {
        name += L"0123456789ABCDEF"[byte >> 4];
        name += L"0123456789ABCDEF"[byte & 0xF];
    }
    return name;
}

// A new folder in `parent` under a random name that only the administrators
// and SYSTEM can reach, with a high integrity label: its access list is its
// own (protected, nothing inherited from the temporary folder, which other
// programs of the machine may write to) and is given at creation, so there is
// no moment in which anyone else could place a file in it. Empty when it
// cannot be made.
std::wstring makePrivateFolder(const std::wstring& parent) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kTemporaryFolderSecurity, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return {};
    const std::unique_ptr<void, LocalFreer> owned(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    // A name already taken (by chance, or by someone who placed a folder
    // there) is never used: CreateDirectory fails on it and another is drawn.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::wstring name = randomName();
        if (name.empty())
            return {};
        const std::wstring folder = pathIn(parent, name);
        if (CreateDirectoryW(folder.c_str(), &attributes))
            return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

// The whole of a file, read through `file`; nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> contentOf(HANDLE file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart > (1 << 30))
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
        return std::nullopt;
    return bytes;
}

// Writes `bytes` into the new file `path` and answers it open for reading,
// held with neither write nor delete sharing, once what it holds is checked
// to be those bytes: from then on nobody can change or replace it, and the
// copy started from it is the program that was written. Empty on failure.
ex::KernelHandle writeHeldCopy(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    {
        // Nobody else may open it while it is written.
        const ex::KernelHandle file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (!file || !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written != bytes.size())
            return {};
    }
    ex::KernelHandle held(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    // Between the two opens only the administrators could have reached it;
    // whatever they might have done shows here.
    if (!held || contentOf(held.get()) != bytes)
        return {};
    return held;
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

std::optional<ProcessHandle> startTemporaryCopy(const std::wstring& folder, const std::vector<std::wstring>& switches) {
    const std::wstring temporary = temporaryFolder();
    const std::wstring self = ownProgramPath();
    if (temporary.empty() || self.empty())
        return std::nullopt;
    const ex::KernelHandle source(CreateFileW(self.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
    const std::optional<std::vector<std::uint8_t>> program =
        source ? contentOf(source.get()) : std::optional<std::vector<std::uint8_t>>();
    if (!program)
        return std::nullopt;
    const std::wstring privateFolder = makePrivateFolder(temporary);
    if (privateFolder.empty())
        return std::nullopt;
    const std::wstring copy = pathIn(privateFolder, privateFolder.substr(privateFolder.rfind(L'\\') + 1) + L".exe");
    ex::KernelHandle held = writeHeldCopy(copy, *program);
    if (!held) {
        DeleteFileW(copy.c_str());
        RemoveDirectoryW(privateFolder.c_str());
        return std::nullopt;
    }
    std::wstring commandLine = quoteArgument(copy) + L" " + quoteArgument(folder);
    for (const std::wstring& argument : switches)
        commandLine += L" " + quoteArgument(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    const bool ok = CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   privateFolder.c_str(), &startup, &started);
    held.reset();  // the process runs from its own image now
    if (!ok) {
        DeleteFileW(copy.c_str());
        RemoveDirectoryW(privateFolder.c_str());
        return std::nullopt;
    }
    ex::KernelHandle thread(started.hThread);
    return ProcessHandle(started.hProcess);
}

ProcessHandle originalUninstaller(const std::wstring& folder, DWORD access) {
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
    ProcessHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | access, FALSE, parent));
    // The parent may have ended and its number been given to another
    // process: only the uninstaller of this folder is waited for.
    if (!process || !samePath(imagePath(process.get()), pathIn(folder, ex::toWide(items::kUninstaller))))
        return {};
    return process;
}

StartMode startMode(const std::vector<std::wstring>& arguments, const std::wstring& ownProgram) {
    const SwitchParser parser(SwitchParser::Extra::None);
    if (arguments.empty() || arguments[0].starts_with(L'/'))
        return {false, {}, parser.parse(arguments)};
    const std::wstring folder = canonicalPath(arguments[0]);
    const std::vector<std::wstring> switches(arguments.begin() + 1, arguments.end());
    const SilentRequest request = parser.parse(switches);
    if (folder.empty() || samePath(folder, canonicalPath(parentFolder(ownProgram))) ||
        request.problem != LineProblem::None)
        return {false, {}, parser.parse(arguments)};
    return {true, arguments[0], request};
}

bool deleteAtRestart(const std::wstring& path) {
    return MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

bool deleteCopyAtRestart(const std::wstring& copy) {
    if (!deleteAtRestart(copy))
        return false;
    // The folder goes after the file (the system deletes in the order asked),
    // and only when it is one of the temporary copies' own folders.
    const std::wstring folder = parentFolder(copy);
    const std::wstring name = folder.substr(folder.find_last_of(L"\\/") + 1);
    if (!name.starts_with(L"Quillnest-uninst-") || !samePath(name + L".exe", copy.substr(folder.size() + 1)))
        return true;
    return deleteAtRestart(folder);
}

}  // namespace quillnest::uninst
