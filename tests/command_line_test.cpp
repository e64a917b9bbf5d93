// The unattended switches as the two programs read them from their command
// lines: how a line splits, and which lines are runs, which are refused and
// why.
#include "base/Text.h"
#include "base/UniqueHandle.h"
#include "common/CommandLine.h"
#include "common/RunLog.h"
#include "tests/support/Links.h"
#include "tests/support/Scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quillnest;
using Args = std::vector<std::wstring>;

TEST(CommandLineSplit, ProgramNameDroppedQuotesGroupAndFolderTakesTheRest) {
    struct Case {
        const wchar_t* line;
        Args arguments;
    };
    const Case cases[] = {
        {L"Quillnest-Setup.exe", {}},
        {L"\"C:\\My Downloads\\Quillnest-Setup.exe\"", {}},
        {L"\"C:\\My Downloads\\Quillnest-Setup.exe\" /S", {L"/S"}},
        {L"setup.exe   /S\t/NODESKTOP  ", {L"/S", L"/NODESKTOP"}},
        {L"setup.exe /S \"/LOG=C:\\my logs\\setup.log\"", {L"/S", L"/LOG=C:\\my logs\\setup.log"}},
        {L"setup.exe /S /LOG=\"C:\\my logs\\setup.log\" /NOAUTORUN",
         {L"/S", L"/LOG=C:\\my logs\\setup.log", L"/NOAUTORUN"}},
        // The folder is the rest of the line, inner spaces and all.
        {L"setup.exe /S /D=D:\\Silent Dir", {L"/S", L"/D=D:\\Silent Dir"}},
        {L"setup.exe /S /D=D:\\Silent  Dir  /NODESKTOP  ", {L"/S", L"/D=D:\\Silent  Dir  /NODESKTOP"}},
        {L"setup.exe /S /d=D:\\书稿 软件\\墨舟", {L"/S", L"/d=D:\\书稿 软件\\墨舟"}},
        {L"setup.exe /S /D=\"D:\\Quoted\"", {L"/S", L"/D=\"D:\\Quoted\""}},
        // "/D=" only counts where an argument starts.
        {L"setup.exe /S x/D=D:\\a b", {L"/S", L"x/D=D:\\a", L"b"}},
        {L"setup.exe \"/D=D:\\a b\" /S", {L"/D=D:\\a b", L"/S"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.arguments) << ex::toAnsi(c.line);
}

struct LineCase {
    Args arguments;
    SwitchParser::Extra extra;
    bool silent;
    LineProblem problem;
    const wchar_t* offending;
};

constexpr auto kInstaller = SwitchParser::Extra::InstallerSwitches;
constexpr auto kUninstaller = SwitchParser::Extra::None;

TEST(SwitchParser, GoodAndBadLinesOfBothPrograms) {
    const LineCase cases[] = {
        {{}, kInstaller, false, LineProblem::None, L""},
        {{L"/S"}, kInstaller, true, LineProblem::None, L""},
        {{L"/s"}, kUninstaller, true, LineProblem::None, L""},
        {{L"/NODESKTOP", L"/S", L"/nostartmenu", L"/NoAutoRun", L"/LOG=x.log", L"/D=D:\\a b"},
         kInstaller,
         true,
         LineProblem::None,
         L""},
        {{L"/S", L"/LOG=C:\\u.log"}, kUninstaller, true, LineProblem::None, L""},
        // Refused lines, each with the argument at fault.
        {{L"/S", L"/X"}, kInstaller, false, LineProblem::UnknownSwitch, L"/X"},
        {{L"/S", L"/SILENT"}, kInstaller, false, LineProblem::UnknownSwitch, L"/SILENT"},
        {{L"/S", L"/LOG"}, kInstaller, false, LineProblem::UnknownSwitch, L"/LOG"},
        {{L"/S", L"/NODESKTOP"}, kUninstaller, false, LineProblem::UnknownSwitch, L"/NODESKTOP"},
        {{L"/S", L"/D=D:\\x"}, kUninstaller, false, LineProblem::UnknownSwitch, L"/D=D:\\x"},
        {{L"/S", L"D:\\Quillnest"}, kInstaller, false, LineProblem::NotASwitch, L"D:\\Quillnest"},
        {{L"-S"}, kInstaller, false, LineProblem::NotASwitch, L"-S"},
        {{L"/S", L"/s"}, kInstaller, false, LineProblem::Repeated, L"/s"},
        {{L"/S", L"/LOG=a", L"/LOG=b"}, kInstaller, false, LineProblem::Repeated, L"/LOG=b"},
        {{L"/S", L"/LOG="}, kInstaller, false, LineProblem::EmptyValue, L"/LOG="},
        {{L"/S", L"/D="}, kInstaller, false, LineProblem::EmptyValue, L"/D="},
        {{L"/NODESKTOP"}, kInstaller, false, LineProblem::NotSilent, L""},
        {{L"/D=D:\\Quillnest"}, kInstaller, false, LineProblem::NotSilent, L""},
        // The first problem is the one told.
        {{L"/Y", L"/S", L"/Z"}, kInstaller, false, LineProblem::UnknownSwitch, L"/Y"},
    };
    for (const LineCase& c : cases) {
        const SilentRequest request = SwitchParser(c.extra).parse(c.arguments);
        const std::string line = c.arguments.empty() ? "(none)" : ex::toAnsi(c.arguments.back());
        EXPECT_EQ(request.silent, c.silent) << line;
        EXPECT_EQ(request.problem, c.problem) << line;
        EXPECT_EQ(request.offending, c.offending) << line;
    }
}

TEST(SwitchParser, ValuesAndOptionsReachTheRequest) {
    const SilentRequest all =
        SwitchParser(kInstaller)
            .parse(splitCommandLine(L"setup.exe /S /NOSTARTMENU \"/LOG=C:\\a b\\日志.log\" /D=D:\\Silent Dir"));
    EXPECT_TRUE(all.silent);
    EXPECT_FALSE(all.noDesktop);
    EXPECT_TRUE(all.noStartMenu);
    EXPECT_FALSE(all.noAutorun);
    EXPECT_EQ(all.logFile, L"C:\\a b\\日志.log");
    EXPECT_EQ(all.folder, L"D:\\Silent Dir");

    // A refused line still names its log, wherever the log switch stands,
    // so that the refusal can be written there.
    for (const wchar_t* line : {L"setup.exe /S /BAD /LOG=C:\\l.log", L"setup.exe /LOG=C:\\l.log /S /S",
                                L"setup.exe /LOG=C:\\l.log /NODESKTOP"}) {
        const SilentRequest refused = SwitchParser(kInstaller).parse(splitCommandLine(line));
        EXPECT_NE(refused.problem, LineProblem::None) << ex::toAnsi(line);
        EXPECT_EQ(refused.logFile, L"C:\\l.log") << ex::toAnsi(line);
    }
}

TEST(SwitchParser, EveryProblemIsDescribedWithItsArgument) {
    const LineCase cases[] = {
        {{L"/S", L"/X"}, kInstaller, false, LineProblem::UnknownSwitch, L"unknown switch: \"/X\""},
        {{L"/S", L"x"}, kInstaller, false, LineProblem::NotASwitch, L"not a switch: \"x\""},
        {{L"/S", L"/S"}, kInstaller, false, LineProblem::Repeated, L"switch given twice: \"/S\""},
        {{L"/S", L"/LOG="}, kInstaller, false, LineProblem::EmptyValue, L"switch without its value: \"/LOG=\""},
        {{L"/NOAUTORUN"}, kInstaller, false, LineProblem::NotSilent, L"switches need /S"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(describeProblem(SwitchParser(c.extra).parse(c.arguments)), c.offending);
}

TEST(RunLog, LinesAreUtf8WithResultAndTime) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"运行记录-" + std::to_wstring(GetCurrentProcessId()) + L".log";
    {
        RunLog log;
        ASSERT_TRUE(log.open(path, RunLog::Mode::kReplace));
        log.ok(L"folder created: D:\\墨舟");
        log.failed(L"archive written");
    }
    {
        RunLog log;
        ASSERT_TRUE(log.open(path, RunLog::Mode::kAppend));
        log.text(L"the copy goes on");
    }
    std::string bytes(4096, '\0');
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    DeleteFileW(path.c_str());
    bytes.resize(read);

    const std::string lines[] = {
        " ms  ok      folder created: D:\\\xE5\xA2\xA8\xE8\x88\x9F  (",
        " ms  FAILED  archive written  (",
        "\r\nthe copy goes on\r\n",
    };
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = bytes.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in " << bytes;
        at = found + line.size();
    }
    EXPECT_EQ(at, bytes.size());
    // Each step line starts with the time since the start, right-aligned in
    // eight columns.
    for (std::size_t line = 0; line < 2; ++line) {
        const std::size_t start = line == 0 ? 0 : bytes.find("\r\n") + 2;
        const std::string column = bytes.substr(start, 8);
        const std::size_t firstDigit = column.find_first_not_of(' ');
        ASSERT_NE(firstDigit, std::string::npos) << bytes;
        EXPECT_EQ(column.find_first_not_of("0123456789", firstDigit), std::string::npos) << column;
        EXPECT_EQ(bytes.substr(start + 8, 5), " ms  ") << bytes;
    }

    RunLog nowhere;
    EXPECT_FALSE(nowhere.open(L"Z:\\no such folder\\x\\y.log", RunLog::Mode::kReplace));
}

// The programs write their record with an administrator's rights, often into
// a folder every user may write to: what another user placed under the
// record's name (a link to a file of the system's, a link to another folder,
// a pipe of theirs) is never written to or emptied.
TEST(RunLog, ARecordNeverFollowsALinkOrReachesAPipe) {
    qn::test::ScratchFolder shared(L"shared");
    qn::test::ScratchFolder system(L"system");
    const std::wstring precious = system / L"precious.dat";
    qn::test::writeFile(precious, "the system's");
    ASSERT_TRUE(
        qn::test::makeSymbolicLink(ex::toAnsi(shared / L"setup.log"), ex::toAnsi(precious), qn::test::LinkTo::kFile));
    ASSERT_TRUE(
        qn::test::makeSymbolicLink(ex::toAnsi(shared / L"logs"), ex::toAnsi(system.path()), qn::test::LinkTo::kFolder));
    const std::wstring pipeName = L"\\\\.\\pipe\\qn-record-" + std::to_wstring(GetCurrentProcessId());
    const ex::KernelHandle pipe(CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1,
                                                 4096, 4096, 0, nullptr));
    ASSERT_TRUE(pipe);
    for (const RunLog::Mode mode : {RunLog::Mode::kReplace, RunLog::Mode::kAppend}) {
        for (const std::wstring& path : {shared / L"setup.log", shared / L"logs\\precious.dat",
                                         shared / L"logs\\new.log", pipeName, shared.path()}) {
            SCOPED_TRACE(ex::toAnsi(path));
            RunLog log;
            EXPECT_FALSE(log.open(path, mode));
            log.ok(L"written");
        }
    }
    EXPECT_EQ(qn::test::readFile(precious), "the system's");
    EXPECT_FALSE(qn::test::exists(system / L"new.log"));
    // Never reached, the pipe still waits for its first client.
    EXPECT_FALSE(ConnectNamedPipe(pipe.get(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_LISTENING));
}

}  // namespace
