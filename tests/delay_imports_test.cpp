// The engine's delay-loaded DLLs come from the system folder even where the
// program's own folder is searched first: a system without
// SetDefaultDllDirectories (Windows 7 without KB2533623), where a program
// cannot restrict the search. A copy of this program in a folder of its own,
// beside a planted "dwmapi.dll" (tests/e2e/probes/PlantedDll.cpp, which leaves
// a marker beside itself when loaded), binds the engine's imports with the
// search left as it is and Wine told to prefer a dwmapi.dll it finds, as
// Windows would.
#include "tests/support/Scratch.h"
#include "tests/support/TestSupport.h"
#include "ui/core/DelayImports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::wstring folderOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring moduleFile(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return std::wstring(path, length);
}

// In the copy: binds the imports as the engine does at its start, and answers
// 0 when GDI+ and dwmapi came from the system folder and the common controls
// from where the manifest's side-by-side dependency leads (the handle by
// bare name follows it).
const bool bindsFromTheSystemFolder = qn::test::registerChildMode("bind-delay-imports", [] {
    ex::bindDelayImports();
    ex::bindCommonControls();
    wchar_t system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    int wrong = 0;
    for (const wchar_t* dll : {L"dwmapi.dll", L"gdiplus.dll"}) {
        const HMODULE module = GetModuleHandleW(dll);
        const std::wstring file = module ? moduleFile(module) : L"(not loaded)";
        if (!module ||
            CompareStringOrdinal(folderOf(file).c_str(), -1, system, static_cast<int>(length), TRUE) != CSTR_EQUAL) {
            std::printf("%ls from %ls\n", dll, file.c_str());
            ++wrong;
        }
    }
    if (!GetModuleHandleW(L"comctl32.dll")) {
        std::printf("comctl32.dll is not the one the manifest asks for\n");
        ++wrong;
    }
    return wrong;
});

TEST(DelayImports, ComeFromTheSystemFolderWhateverLiesBesideTheProgram) {
    const std::wstring self = moduleFile(nullptr);
    const std::wstring planted = folderOf(self) + L"\\dwmapi.dll";
    ASSERT_TRUE(qn::test::exists(planted)) << "the planted dwmapi.dll is built beside the tests";
    qn::test::ScratchFolder downloads(L"downloads");
    const std::wstring copy = downloads / L"setup.exe";
    ASSERT_TRUE(CopyFileW(self.c_str(), copy.c_str(), TRUE));
    ASSERT_TRUE(CopyFileW(planted.c_str(), (downloads / L"dwmapi.dll").c_str(), TRUE));

    // Wine reads its DLL preferences from the new process's environment.
    wchar_t overrides[1024] = {};
    GetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides, 1024);
    const std::wstring previous = overrides;
    SetEnvironmentVariableW(L"WINEDLLOVERRIDES", (previous + L";dwmapi=n,b").c_str());
    std::wstring commandLine = L"\"" + copy + L"\" --child=bind-delay-imports";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        downloads.path().c_str(), &startup, &process);
    SetEnvironmentVariableW(L"WINEDLLOVERRIDES", previous.empty() ? nullptr : previous.c_str());
    ASSERT_TRUE(started);
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = ~0u;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 0u) << "a DLL did not come from the system folder";
    EXPECT_FALSE(qn::test::exists(downloads / L"dwmapi.dll.loaded")) << "the planted dwmapi.dll was loaded";
}

}  // namespace
