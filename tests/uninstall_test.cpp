// The uninstaller's work without its window: the payload list it carries,
// its path rules, the checks that decide whether a folder is an installation,
// and the removal itself, run against installations made by the installer's
// own procedure in scratch folders, with a scratch registry key standing in
// for HKEY_LOCAL_MACHINE. What the installer writes and what the uninstaller
// removes are checked against each other here.
#include "app/FolderCheck.h"
#include "app/Installation.h"
#include "app/PayloadArchive.h"
#include "base/Text.h"
#include "base/UniqueHandle.h"
#include "common/EntryNames.h"
#include "common/InstallFolder.h"
#include "common/MessagePump.h"
#include "common/PathRules.h"
#include "common/Registry.h"
#include "common/RunLog.h"
#include "resources/InstalledItems.h"
#include "resources/Payload.h"
#include "tests/support/FileTree.h"
#include "tests/support/Links.h"
#include "tests/support/Scratch.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipBuilder.h"
#include "uninst/Messages.h"
#include "uninst/PayloadEntries.h"
#include "uninst/Processes.h"
#include "uninst/Removal.h"
#include "uninst/SilentUninstall.h"

#include <gtest/gtest.h>
#include <sddl.h>
#include <shellapi.h>
#include <zip.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace quillnest;
using namespace quillnest::uninst;
namespace items = quillnest::items;
using ex::toWide;

using qn::test::exists;
using qn::test::listTree;
using qn::test::readFile;
using qn::test::ScratchFolder;
using qn::test::ScratchKey;
using qn::test::writeFile;
using qn::test::writeText;

// ---------------------------------------------------------------- the machine

// One installation made by the installer's own procedure, everything ticked
// unless asked otherwise, into scratch folders standing in for the drive, the
// desktop and the Start menu.
struct InstalledMachine {
    ScratchFolder drive{L"drive"};
    ScratchFolder desktop{L"desktop"};
    ScratchFolder startMenu{L"startmenu"};
    ScratchKey registry;
    std::wstring folder = drive / L"墨舟 Quillnest";

    explicit InstalledMachine(const quillnest::InstallOptions& options = {}) {
        CreateDirectoryW((startMenu / L"Programs").c_str(), nullptr);
        EXPECT_EQ(quillnest::createInstallFolder(folder), quillnest::FolderProblem::None);
        int position = 0;
        const quillnest::ProgressHooks quiet{[&] { return position; }, [&](int value) { position = value; }, [](int) {},
                                             [](int low, int) { return low; }};
        const quillnest::InstallTargets targets{registry.get(), desktop.path(), startMenu.path()};
        EXPECT_EQ(quillnest::installPayload(folder, quillnest::resources::payloadArchive(), options, targets, quiet),
                  quillnest::InstallOutcome::Installed);
    }

    RemovalTargets targets() const { return {registry.get(), desktop.path(), startMenu.path()}; }
    std::wstring group() const { return startMenu / L"Programs\\墨舟"; }
    std::wstring operator/(std::wstring_view name) const { return pathIn(folder, name); }
    bool uninstallKeyExists() const { return registryKeyExists(registry.get(), toWide(items::kUninstallKey)); }
    std::optional<std::wstring> runValue() const {
        return readRegistryText(registry.get(), toWide(items::kRunKey), toWide(items::kRunValue));
    }

    RemovalReport remove(std::vector<std::pair<int, int>>* steps = nullptr) const {
        const FolderCheck check = checkInstallFolder(folder, registry.get());
        EXPECT_EQ(check.verdict, FolderVerdict::Installation);
        return removeInstallation(check.folder, payloadEntries(), targets(),
                                  [&](int done, int total, const std::wstring&) {
                                      if (steps)
                                          steps->emplace_back(done, total);
                                  });
    }
};

// ---------------------------------------------------------------- the list

struct ArchiveEntry {
    std::string name;
    std::uint64_t size;
    std::uint32_t crc;
};

// The archive's entries in archive order, read with libzip as stored (names
// in GBK), not through the unpacker.
std::vector<ArchiveEntry> archiveEntries() {
    const auto archive = quillnest::resources::payloadArchive();
    std::vector<ArchiveEntry> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!zip) {
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat);
        entries.push_back({stat.name, stat.size, stat.crc});
    }
    zip_close(zip);
    zip_error_fini(&error);
    return entries;
}

// The list the uninstaller carries is the archive's, in its order, and every
// file but the installation's programs and the configuration file it edits
// carries the size and CRC-32 it is unpacked with.
TEST(PayloadEntries, AreTheArchivesEntriesInArchiveOrderWithTheirFingerprints) {
    const std::vector<ArchiveEntry> archive = archiveEntries();
    const auto carried = payloadEntries();
    ASSERT_FALSE(archive.empty());
    ASSERT_EQ(carried.size(), archive.size());
    const std::set<std::string> unfingerprinted = {"Quillnest.exe", "uninst.exe", "config.ini"};
    for (size_t i = 0; i < archive.size(); ++i) {
        const PayloadEntry& entry = carried[i];
        SCOPED_TRACE(archive[i].name);
        EXPECT_EQ(std::string(entry.name), archive[i].name);
        EXPECT_TRUE(entryPath(entry.name).has_value());
        const bool folder = archive[i].name.ends_with('/');
        EXPECT_EQ(entry.fingerprinted, !folder && !unfingerprinted.contains(archive[i].name));
        if (entry.fingerprinted) {
            EXPECT_EQ(entry.size, archive[i].size);
            EXPECT_EQ(entry.crc, archive[i].crc);
        }
    }
}

// ---------------------------------------------------------------- path rules

TEST(PathRules, CanonicalFormsAndRefusedPaths) {
    struct Case {
        const wchar_t* path;
        const wchar_t* canonical;  // empty: refused
    };
    const Case cases[] = {
        {L"C:\\Quillnest", L"C:\\Quillnest"},
        {L"C:\\Quillnest\\\\", L"C:\\Quillnest"},
        {L"C:/Quillnest/墨舟", L"C:\\Quillnest\\墨舟"},
        {L"C:\\windows\\..\\Quillnest\\.", L"C:\\Quillnest"},
        {L"C:\\", L"C:"},
        {L"\\\\server\\share\\Quillnest", L"\\\\server\\share\\Quillnest"},
        {L"", L""},
        {L"Quillnest", L""},
        {L"C:Quillnest", L""},
        {L"\\Quillnest", L""},
        {L"\\\\?\\C:\\Quillnest", L""},
        {L"\\\\.\\C:", L""},
        {L"C:\\Quill*", L""},
        {L"C:\\Quillnest:stream", L""},
        {L"C:\\\"Quillnest\"", L""},
        {L"C:\\Quill\tnest", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canonicalPath(c.path), c.canonical) << ex::toAnsi(c.path);
}

TEST(PathRules, RootsInsidenessAndCommandPrograms) {
    for (const wchar_t* root : {L"C:", L"D:", L"\\\\server\\share", L"\\\\server"})
        EXPECT_TRUE(isVolumeRoot(root)) << ex::toAnsi(root);
    for (const wchar_t* folder : {L"C:\\Quillnest", L"\\\\server\\share\\Quillnest"})
        EXPECT_FALSE(isVolumeRoot(folder)) << ex::toAnsi(folder);

    EXPECT_TRUE(isInside(L"D:\\Quillnest", L"d:\\QUILLNEST\\Book"));
    EXPECT_FALSE(isInside(L"D:\\Quillnest", L"D:\\Quillnest"));
    EXPECT_FALSE(isInside(L"D:\\Quillnest", L"D:\\Quillnest2\\Book"));
    EXPECT_FALSE(isInside(L"D:\\Quillnest", L"D:\\"));
    EXPECT_TRUE(samePath(L"D:\\墨舟\\Uninst.EXE", L"d:\\墨舟\\uninst.exe"));

    struct Command {
        const wchar_t* value;
        const wchar_t* program;
    };
    const Command commands[] = {
        {L"\"D:\\墨舟 Quillnest\\uninst.exe\"", L"D:\\墨舟 Quillnest\\uninst.exe"},
        {L"  \"D:\\Quillnest\\uninst.exe\" /S", L"D:\\Quillnest\\uninst.exe"},
        {L"D:\\My Apps\\uninst.exe ", L"D:\\My Apps\\uninst.exe"},
        {L"\"D:\\Quillnest\\uninst.exe", L"D:\\Quillnest\\uninst.exe"},
        {L"", L""},
    };
    for (const Command& c : commands)
        EXPECT_EQ(commandProgram(c.value), c.program) << ex::toAnsi(c.value);
}

// One rule for both programs (the unpacking's own refusals are in
// payload_test.cpp): a relative path, or nothing.
TEST(EntryNames, BecomeRelativePathsOrNothing) {
    struct Case {
        const char* entry;
        const wchar_t* relative;  // nullptr: refused
        bool folder;
    };
    const Case cases[] = {
        {"Quillnest.exe", L"Quillnest.exe", false},
        {"Picture/Browser/", L"Picture\\Browser", true},
        {"Book/示例作品/第一章 渡口.txt", L"Book\\示例作品\\第一章 渡口.txt", false},
        {"Book\\x", L"Book\\x", false},
        {"Backup\\自动备份\\", L"Backup\\自动备份", true},
        {"", nullptr, false},
        {"/", nullptr, false},
        {"/Quillnest.exe", nullptr, false},
        {"C:/Windows/x", nullptr, false},
        {"../x", nullptr, false},
        {"Book/../../x", nullptr, false},
        {"Book//x", nullptr, false},
        {"Book/./x", nullptr, false},
        {"Book/. ./x", nullptr, false},
        {"a:stream", nullptr, false},
        {"Book/CON", nullptr, false},
        {"Book/com1.txt", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::optional<quillnest::EntryPath> path = entryPath(c.entry);
        ASSERT_EQ(path.has_value(), c.relative != nullptr);
        if (path) {
            EXPECT_EQ(path->relative, c.relative);
            EXPECT_EQ(path->folder, c.folder);
        }
    }
}

TEST(ProgramArguments, QuotedArgumentsReadBackUnchanged) {
    for (const wchar_t* argument :
         {L"D:\\Quillnest", L"D:\\墨舟 安装", L"D:\\Quillnest\\", L"D:\\a\\\\", L"say \"hi\"", L"a\\\"b", L""}) {
        const std::wstring commandLine = L"copy.exe " + quoteArgument(argument);
        int count = 0;
        LPWSTR* list = CommandLineToArgvW(commandLine.c_str(), &count);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(count, 2) << ex::toAnsi(commandLine);
        EXPECT_EQ(std::wstring(list[1]), argument) << ex::toAnsi(commandLine);
        LocalFree(list);
        // The uninstaller reads its own line with the unattended switches'
        // reader, which must agree.
        EXPECT_EQ(splitCommandLine(commandLine), std::vector<std::wstring>{argument}) << ex::toAnsi(commandLine);
    }
}

TEST(ProgramArguments, AFolderOtherThanItsOwnMakesTheTemporaryCopy) {
    const std::wstring original = L"D:\\Quillnest\\uninst.exe";
    const std::wstring copy = L"C:\\Temp\\Quillnest-uninst-1.exe";
    struct Case {
        std::vector<std::wstring> arguments;
        std::wstring program;
        bool isCopy;
    };
    const Case cases[] = {
        {{}, original, false},
        {{L"D:\\Quillnest"}, copy, true},
        {{L"D:\\Quillnest\\"}, copy, true},
        {{L"D:\\Quillnest"}, original, false},
        {{L"d:\\QUILLNEST"}, original, false},
        {{L"/S"}, original, false},
        {{L"Quillnest"}, copy, false},
        {{L""}, copy, false},
        // The unattended copy: the folder, then switches the uninstaller
        // reads without a problem.
        {{L"D:\\Quillnest", L"/S"}, copy, true},
        {{L"D:\\Quillnest", L"/S", L"/LOG=C:\\u.log"}, copy, true},
        {{L"D:\\Quillnest", L"/S", L"/X"}, copy, false},
        {{L"D:\\Quillnest", L"/NODESKTOP"}, copy, false},
        {{L"D:\\Quillnest", L"D:\\Other"}, copy, false},
    };
    for (const Case& c : cases) {
        const StartMode mode = startMode(c.arguments, c.program);
        EXPECT_EQ(mode.copy, c.isCopy) << (c.arguments.empty() ? "" : ex::toAnsi(c.arguments[0]));
        if (c.isCopy) {
            EXPECT_EQ(mode.folder, c.arguments[0]);
        }
    }
    // What the copy and the original are asked to do without a window.
    EXPECT_TRUE(startMode({L"D:\\Quillnest", L"/S"}, copy).request.silent);
    EXPECT_FALSE(startMode({L"D:\\Quillnest"}, copy).request.silent);
    const StartMode unattended = startMode({L"/s", L"/LOG=C:\\u.log"}, original);
    EXPECT_TRUE(unattended.request.silent);
    EXPECT_EQ(unattended.request.logFile, L"C:\\u.log");
    EXPECT_EQ(startMode({L"/S", L"/D=D:\\x"}, original).request.problem, LineProblem::UnknownSwitch);
    EXPECT_EQ(startMode({L"D:\\Quillnest", L"/X"}, copy).request.problem, LineProblem::NotASwitch);
    EXPECT_EQ(startMode({L"D:\\Quillnest"}, original).request.problem, LineProblem::NotASwitch);
}

// ---------------------------------------------------------------- messages

TEST(Messages, TheEndNamesWhatStayedRelativeToTheFolder) {
    const std::wstring folder = L"D:\\墨舟";
    EXPECT_EQ(displayPath(L"D:\\墨舟\\data\\词库.db", folder), "data\\词库.db");
    EXPECT_EQ(displayPath(L"D:\\墨舟2\\x", folder), "D:\\墨舟2\\x");
    EXPECT_EQ(displayPath(folder, folder), "D:\\墨舟");

    RemovalReport done{.uninstallKeyRemoved = true, .folderRemoved = true};
    EXPECT_EQ(finishedText(done, folder), "墨舟 已从您的电脑中卸载。");
    done.folderRemoved = false;
    EXPECT_NE(finishedText(done, folder).find("D:\\墨舟"), std::string::npos) << "where the user's files are";

    RemovalReport partial;
    for (int i = 1; i <= 10; ++i)
        partial.notRemoved.push_back(folder + L"\\data\\" + std::to_wstring(i) + L".db");
    const std::string text = finishedText(partial, folder);
    for (int i = 1; i <= 10; ++i) {
        // Appended piece by piece: GCC 12's -Wrestrict misfires on a literal + temporary chain on i686.
        std::string name = "data\\";
        name += std::to_string(i);
        name += ".db";
        EXPECT_EQ(text.find(name) != std::string::npos, i <= static_cast<int>(kNamedItems)) << name;
    }
    EXPECT_NE(text.find("另有 7 项"), std::string::npos);
    EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 1) << "two lines, which the message box shows whole";
    EXPECT_NE(text.find("再次运行卸载程序"), std::string::npos) << "the entry stayed, so it can run again";
}

// ---------------------------------------------------------------- the folder check

// The least that makes a folder an installation: the application and the key.
struct MinimalInstallation {
    ScratchFolder drive{L"minimal"};
    ScratchKey registry;
    std::wstring folder = drive / L"Quillnest";

    MinimalInstallation() {
        CreateDirectoryW(folder.c_str(), nullptr);
        writeFile(pathIn(folder, L"Quillnest.exe"), "MZ");
        writeText(registry.get(), items::kUninstallKey, items::kUninstallString,
                  L"\"" + pathIn(folder, L"uninst.exe") + L"\"");
        writeText(registry.get(), items::kUninstallKey, items::kInstallLocation, folder);
    }
    FolderVerdict check(const std::wstring& candidate) const {
        return checkInstallFolder(candidate, registry.get()).verdict;
    }
};

TEST(InstallFolder, AnInstallationPassesUnderEverySpellingOfItsFolder) {
    MinimalInstallation installation;
    const std::wstring& folder = installation.folder;
    std::wstring upper = folder;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    std::wstring slashes = folder;
    std::replace(slashes.begin(), slashes.end(), L'\\', L'/');
    for (const std::wstring& spelling : {folder, folder + L"\\", upper, slashes, folder + L"\\..\\Quillnest"}) {
        const FolderCheck check = checkInstallFolder(spelling, installation.registry.get());
        EXPECT_EQ(check.verdict, FolderVerdict::Installation) << ex::toAnsi(spelling);
        EXPECT_TRUE(samePath(check.folder, canonicalPath(folder))) << ex::toAnsi(check.folder);
    }
    // Earlier installations wrote the command unquoted and no location.
    writeText(installation.registry.get(), items::kUninstallKey, items::kUninstallString,
              pathIn(folder, L"uninst.exe"));
    deleteRegistryValue(installation.registry.get(), toWide(items::kUninstallKey), toWide(items::kInstallLocation));
    EXPECT_EQ(installation.check(folder), FolderVerdict::Installation);
}

// The registration makes the installation, whatever became of its files: an
// application deleted or quarantined, or a folder the user made in its place,
// leaves the entry removable.
TEST(InstallFolder, AnInstallationIsKnownByItsRegistrationNotByItsApplication) {
    MinimalInstallation installation;
    const std::wstring application = pathIn(installation.folder, L"Quillnest.exe");
    ASSERT_TRUE(DeleteFileW(application.c_str()));
    EXPECT_EQ(installation.check(installation.folder), FolderVerdict::Installation);
    ASSERT_TRUE(CreateDirectoryW(application.c_str(), nullptr));
    EXPECT_EQ(installation.check(installation.folder), FolderVerdict::Installation);
}

TEST(InstallFolder, EachRuleRefusesOnItsOwn) {
    struct Case {
        const char* name;
        FolderVerdict verdict;
        // Breaks one rule of a fresh installation; answers the folder to check.
        std::function<std::wstring(MinimalInstallation&)> breakRule;
    };
    const std::wstring key = toWide(items::kUninstallKey);
    const Case cases[] = {
        {"empty path", FolderVerdict::NotAFolderPath, [](auto&) { return std::wstring(); }},
        {"relative path", FolderVerdict::NotAFolderPath, [](auto&) { return std::wstring(L"Quillnest"); }},
        {"drive root", FolderVerdict::NotAFolderPath, [](auto&) { return std::wstring(L"C:\\"); }},
        {"device path", FolderVerdict::NotAFolderPath, [](auto& i) { return L"\\\\?\\" + i.folder; }},
        {"missing folder", FolderVerdict::NotAFolder, [](auto& i) { return i.drive / L"Elsewhere"; }},
        {"a file", FolderVerdict::NotAFolder, [](auto& i) { return pathIn(i.folder, L"Quillnest.exe"); }},
        {"no key", FolderVerdict::NotRegistered,
         [&](auto& i) {
             deleteRegistryKey(i.registry.get(), key);
             return i.folder;
         }},
        {"key names another uninstaller", FolderVerdict::NotRegistered,
         [](auto& i) {
             writeText(i.registry.get(), items::kUninstallKey, items::kUninstallString,
                       L"\"" + (i.drive / L"Other\\uninst.exe") + L"\"");
             return i.folder;
         }},
        {"key names another location", FolderVerdict::NotRegistered,
         [](auto& i) {
             writeText(i.registry.get(), items::kUninstallKey, items::kInstallLocation, i.drive.path());
             return i.folder;
         }},
        {"key names the folder's parent", FolderVerdict::NotRegistered,
         [](auto& i) {
             writeText(i.registry.get(), items::kUninstallKey, items::kUninstallString,
                       L"\"" + (i.drive / L"uninst.exe") + L"\"");
             writeFile(i.drive / L"Quillnest.exe", "MZ");
             return i.drive.path();
         }},
    };
    for (const Case& c : cases) {
        MinimalInstallation installation;
        const std::wstring candidate = c.breakRule(installation);
        EXPECT_EQ(installation.check(candidate), c.verdict) << c.name;
    }

    // A link to the installation is not the installation.
    MinimalInstallation installation;
    const std::wstring link = installation.drive / L"Linked";
    ASSERT_TRUE(
        qn::test::makeSymbolicLink(ex::toAnsi(link), ex::toAnsi(installation.folder), qn::test::LinkTo::kFolder));
    writeText(installation.registry.get(), items::kUninstallKey, items::kUninstallString,
              L"\"" + pathIn(link, L"uninst.exe") + L"\"");
    writeText(installation.registry.get(), items::kUninstallKey, items::kInstallLocation, link);
    EXPECT_EQ(installation.check(link), FolderVerdict::NotAFolder);
}

// ---------------------------------------------------------------- removal

TEST(Removal, TakesWhatTheInstallationWroteAndKeepsWhatTheUserMade) {
    InstalledMachine machine;
    const HKEY root = machine.registry.get();
    // The user's own work, in the payload's folders and beside them.
    writeFile(machine / L"Book\\我的书稿.txt", "第一章");
    CreateDirectoryW((machine / L"Book\\新书").c_str(), nullptr);
    writeFile(machine / L"Backup\\自动备份\\备份1.txt", "bak");
    CreateDirectoryW((machine / L"笔记").c_str(), nullptr);
    writeFile(machine / L"笔记\\a.txt", "note");
    // Others' entries beside the product's.
    writeText(root, items::kRunKey, "Other", L"C:\\other.exe");
    writeText(root, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other", "DisplayName", L"Other");
    writeFile(machine.desktop / L"notes.txt", "desk");
    writeFile(machine.startMenu / L"Programs\\Other.lnk", "other");
    ASSERT_TRUE(machine.runValue());
    ASSERT_TRUE(exists(machine.desktop / L"墨舟.lnk"));
    ASSERT_EQ(listTree(machine.group()).size(), 4u);

    std::vector<std::pair<int, int>> steps;
    const RemovalReport report = machine.remove(&steps);

    EXPECT_TRUE(report.notRemoved.empty()) << ex::toAnsi(report.notRemoved.front());
    EXPECT_TRUE(report.uninstallKeyRemoved);
    EXPECT_FALSE(report.folderRemoved) << "the user's files are in it";
    EXPECT_EQ(
        listTree(machine.folder),
        (std::set<std::wstring>{L"Book\\", L"Book\\我的书稿.txt", L"Book\\新书\\", L"Backup\\", L"Backup\\自动备份\\",
                                L"Backup\\自动备份\\备份1.txt", L"笔记\\", L"笔记\\a.txt"}));
    EXPECT_EQ(readFile(machine / L"Book\\我的书稿.txt"), "第一章");
    EXPECT_EQ(listTree(machine.desktop.path()), (std::set<std::wstring>{L"notes.txt"}));
    EXPECT_EQ(listTree(machine.startMenu.path()), (std::set<std::wstring>{L"Programs\\", L"Programs\\Other.lnk"}));
    EXPECT_FALSE(machine.uninstallKeyExists());
    EXPECT_FALSE(machine.runValue());
    EXPECT_EQ(readRegistryText(root, toWide(items::kRunKey), L"Other"), L"C:\\other.exe");
    EXPECT_EQ(readRegistryText(root, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other", L"DisplayName"),
              L"Other");

    // Every step reported once, in order, up to the total.
    ASSERT_FALSE(steps.empty());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].first, static_cast<int>(i + 1));
        EXPECT_EQ(steps[i].second, steps.back().second);
    }
    EXPECT_EQ(steps.back().first, steps.back().second);
}

TEST(Removal, WithNothingOfTheUsersTheInstallationFolderGoesToo) {
    InstalledMachine machine({.desktopShortcut = false, .startMenuGroup = false, .startWithWindows = false});
    const RemovalReport report = machine.remove();
    EXPECT_TRUE(report.notRemoved.empty());
    EXPECT_TRUE(report.folderRemoved);
    EXPECT_FALSE(exists(machine.folder));
    EXPECT_TRUE(exists(machine.drive.path()));
    EXPECT_FALSE(machine.uninstallKeyExists());
    EXPECT_TRUE(exists(machine.startMenu / L"Programs")) << "the system's folder stays";
}

// A payload file that no longer holds what was installed is the user's now:
// the sample chapter they wrote on (same size, so only the content tells) and
// the database the application filled stay, and the closing message names
// them; the untouched files beside them go.
TEST(Removal, ChangedPayloadFilesStayAndTheMessageNamesThem) {
    InstalledMachine machine;
    const std::wstring chapter = machine / L"Book\\示例作品\\第一章 渡口.txt";
    const std::wstring words = machine / L"data\\词库.db";
    const std::string written(readFile(chapter).size(), 'x');
    writeFile(chapter, written);
    const std::string grown = readFile(words) + "新词";
    writeFile(words, grown);

    const RemovalReport report = machine.remove();

    EXPECT_TRUE(report.notRemoved.empty());
    EXPECT_TRUE(report.uninstallKeyRemoved);
    EXPECT_FALSE(report.folderRemoved);
    EXPECT_EQ(listTree(machine.folder),
              (std::set<std::wstring>{L"Book\\", L"Book\\示例作品\\", L"Book\\示例作品\\第一章 渡口.txt", L"data\\",
                                      L"data\\词库.db"}));
    EXPECT_EQ(readFile(chapter), written);
    EXPECT_EQ(readFile(words), grown);
    const std::string message = finishedText(report, machine.folder);
    EXPECT_NE(message.find("已修改，保留"), std::string::npos) << message;
    EXPECT_NE(message.find("Book\\示例作品\\第一章 渡口.txt"), std::string::npos) << message;
    EXPECT_NE(message.find("data\\词库.db"), std::string::npos) << message;
}

// The files an installation into a folder of the user's found under its
// names: listed in the Uninstall key, and left there, unchanged or not.
TEST(Removal, FilesTheInstallationKeptStay) {
    InstalledMachine machine({.desktopShortcut = false, .startMenuGroup = false, .startWithWindows = false});
    const std::wstring kept = std::wstring(L"data\\词库.db") + L'\0' + L"墨舟.lnk" + L'\0' + L'\0';
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(machine.registry.get(), toWide(items::kUninstallKey).c_str(), 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    RegSetValueExW(key, toWide(items::kKeptFiles).c_str(), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kept.data()),
                   static_cast<DWORD>(kept.size() * sizeof(wchar_t)));
    RegCloseKey(key);
    const RemovalReport report = machine.remove();
    EXPECT_TRUE(report.notRemoved.empty());
    EXPECT_EQ(listTree(machine.folder), (std::set<std::wstring>{L"data\\", L"data\\词库.db", L"墨舟.lnk"}));
    EXPECT_FALSE(machine.uninstallKeyExists());
}

// A list of kept files that cannot be read may name any file of the folder:
// all of them stay, the removal says so and is not complete, and the key
// stays for another run once the list is mended.
TEST(Removal, AKeptListThatCannotBeReadKeepsEveryFileOfTheFolder) {
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
    };
    const Case cases[] = {
        {"a text", REG_SZ, {'d', 0, 0, 0}},
        {"a number", REG_DWORD, {1, 0, 0, 0}},
        {"a list of an odd length", REG_MULTI_SZ, {'d', 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstalledMachine machine({.desktopShortcut = false, .startMenuGroup = false, .startWithWindows = false});
        const auto filesIn = [](const std::set<std::wstring>& tree) {
            std::set<std::wstring> files;
            std::copy_if(tree.begin(), tree.end(), std::inserter(files, files.end()),
                         [](const std::wstring& entry) { return !entry.ends_with(L'\\'); });
            return files;
        };
        const std::set<std::wstring> installed = filesIn(listTree(machine.folder));
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(machine.registry.get(), toWide(items::kUninstallKey).c_str(), 0, KEY_SET_VALUE, &key),
                  ERROR_SUCCESS);
        RegSetValueExW(key, toWide(items::kKeptFiles).c_str(), 0, c.type, c.data.data(),
                       static_cast<DWORD>(c.data.size()));
        RegCloseKey(key);

        const RemovalReport report = machine.remove();
        EXPECT_TRUE(report.keptListUnreadable);
        EXPECT_FALSE(report.complete());
        EXPECT_EQ(filesIn(listTree(machine.folder)), installed);
        EXPECT_TRUE(machine.uninstallKeyExists());
        EXPECT_NE(finishedText(report, machine.folder).find("文件清单无法读取"), std::string::npos);
    }
}

// The folder was checked, and then the removal may wait long (for the
// application to end). Should the folder be a link by the time it begins, to
// another program's folder with files of the payload's names, nothing is
// removed, there or anywhere.
TEST(Removal, AFolderReplacedByALinkAfterItsCheckLosesNothing) {
    InstalledMachine machine;
    ScratchFolder other(L"other");
    ASSERT_EQ(quillnest::unpackArchiveBytes(quillnest::resources::payloadArchive(), other.path()), 1);
    const std::set<std::wstring> theirs = listTree(other.path());
    const FolderCheck check = checkInstallFolder(machine.folder, machine.registry.get());
    ASSERT_EQ(check.verdict, FolderVerdict::Installation);

    ASSERT_TRUE(MoveFileW(machine.folder.c_str(), (machine.drive / L"moved").c_str()));
    ASSERT_TRUE(
        qn::test::makeSymbolicLink(ex::toAnsi(machine.folder), ex::toAnsi(other.path()), qn::test::LinkTo::kFolder));
    const RemovalReport report = removeInstallation(check.folder, payloadEntries(), machine.targets());

    EXPECT_TRUE(report.folderChanged);
    EXPECT_FALSE(report.complete());
    EXPECT_EQ(listTree(other.path()), theirs);
    EXPECT_TRUE(exists(machine.desktop / L"墨舟.lnk"));
    EXPECT_TRUE(machine.runValue());
    EXPECT_TRUE(machine.uninstallKeyExists());
}

// The folder the removal works in is held from its start to its end: nobody
// can move it away and put something else in its place meanwhile.
TEST(Removal, TheFolderCannotBeMovedAwayWhileTheRemovalRuns) {
    InstalledMachine machine;
    const std::wstring moved = machine.drive / L"moved";
    int moves = 0;
    const FolderCheck check = checkInstallFolder(machine.folder, machine.registry.get());
    const RemovalReport report =
        removeInstallation(check.folder, payloadEntries(), machine.targets(), [&](int, int, const std::wstring&) {
            if (MoveFileW(machine.folder.c_str(), moved.c_str())) {
                ++moves;
                MoveFileW(moved.c_str(), machine.folder.c_str());
            }
        });
    EXPECT_EQ(moves, 0);
    EXPECT_TRUE(report.complete());
    EXPECT_FALSE(exists(machine.folder));
}

// A payload file another program has open for writing (the application
// saving into it) may change after its check: it is in use, and stays.
TEST(Removal, AFileOpenForWritingIsNotTakenOnItsFingerprint) {
    InstalledMachine machine;
    const std::wstring words = machine / L"data\\词库.db";
    const std::string before = readFile(words);
    HANDLE writer = CreateFileW(words.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const RemovalReport report = machine.remove();
    CloseHandle(writer);
    EXPECT_EQ(report.notRemoved, std::vector<std::wstring>{words});
    EXPECT_EQ(readFile(words), before);
    EXPECT_TRUE(machine.uninstallKeyExists());
}

TEST(Removal, ALockedFileIsNamedAndTheEntryStaysUntilAnotherRunFinishes) {
    InstalledMachine machine;
    const std::wstring locked = machine / L"data\\词库.db";
    // Open without FILE_SHARE_DELETE, as a program that reads the file does.
    HANDLE lock = CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    const RemovalReport first = machine.remove();
    CloseHandle(lock);
    EXPECT_EQ(first.notRemoved, std::vector<std::wstring>{locked});
    EXPECT_FALSE(first.uninstallKeyRemoved);
    EXPECT_TRUE(machine.uninstallKeyExists());
    // Everything else of the payload went, the application with it, but the
    // uninstaller stays with the key, so that it can run again.
    EXPECT_EQ(listTree(machine.folder), (std::set<std::wstring>{L"uninst.exe", L"data\\", L"data\\词库.db"}));
    EXPECT_FALSE(exists(machine.desktop / L"墨舟.lnk"));
    EXPECT_FALSE(exists(machine.group()));
    EXPECT_FALSE(machine.runValue());
    EXPECT_EQ(checkInstallFolder(machine.folder, machine.registry.get()).verdict, FolderVerdict::Installation);

    const RemovalReport second = machine.remove();
    EXPECT_TRUE(second.notRemoved.empty());
    EXPECT_TRUE(second.uninstallKeyRemoved);
    EXPECT_FALSE(exists(machine.folder));
}

// The unattended original waits on the uninstaller's own file until this
// moment: it must come once, when nothing but the uninstaller is left (the
// application and the Uninstall key gone, so that their failure reaches the
// caller), and never for a removal that stops early.
TEST(Removal, TheHandOverComesWhenOnlyTheUninstallerIsLeft) {
    InstalledMachine machine;
    // What of the payload is there, by name: the folder itself is held by
    // the removal, and cannot be searched meanwhile.
    std::vector<std::set<std::wstring>> seen;
    bool keyAtHandOver = true;
    const auto remove = [&] {
        const FolderCheck check = checkInstallFolder(machine.folder, machine.registry.get());
        return removeInstallation(check.folder, payloadEntries(), machine.targets(), {}, [&] {
            std::set<std::wstring> there;
            for (const PayloadEntry& entry : payloadEntries()) {
                const std::wstring relative = entryPath(entry.name)->relative;
                if (exists(machine / relative))
                    there.insert(relative);
            }
            seen.push_back(there);
            keyAtHandOver = machine.uninstallKeyExists();
        });
    };
    const std::wstring locked = machine / L"Quillnest.exe";
    HANDLE lock = CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(remove().notRemoved, std::vector<std::wstring>{locked});
    CloseHandle(lock);
    EXPECT_TRUE(seen.empty()) << "handed over although the application stayed";

    EXPECT_TRUE(remove().notRemoved.empty());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::set<std::wstring>{L"uninst.exe"}));
    EXPECT_FALSE(keyAtHandOver) << "the key goes before the hand-over";
    EXPECT_FALSE(exists(machine.folder));
}

// Whatever stops the removal, what is left can be removed again: the
// uninstaller goes last, so an application that cannot be deleted keeps the
// uninstaller and the key; and one whose file cannot be taken keeps the key.
TEST(Removal, WhatIsLeftAfterAFailureCanAlwaysBeRemovedAgain) {
    for (const wchar_t* held : {L"Quillnest.exe", L"uninst.exe"}) {
        SCOPED_TRACE(ex::toAnsi(held));
        InstalledMachine machine;
        const std::wstring path = machine / held;
        HANDLE lock = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        const RemovalReport first = machine.remove();
        CloseHandle(lock);
        EXPECT_EQ(first.notRemoved, std::vector<std::wstring>{path});
        EXPECT_TRUE(exists(machine / L"uninst.exe"));
        EXPECT_TRUE(machine.uninstallKeyExists());
        EXPECT_EQ(checkInstallFolder(machine.folder, machine.registry.get()).verdict, FolderVerdict::Installation);

        const RemovalReport second = machine.remove();
        EXPECT_TRUE(second.complete());
        EXPECT_FALSE(exists(machine.folder));
        EXPECT_FALSE(machine.uninstallKeyExists());
    }
}

// With the application gone (deleted, quarantined), the rest of the
// installation is still removed, its registration included.
TEST(Removal, AnInstallationWithoutItsApplicationIsRemovedWhole) {
    InstalledMachine machine;
    ASSERT_TRUE(DeleteFileW((machine / L"Quillnest.exe").c_str()));
    const RemovalReport report = machine.remove();
    EXPECT_TRUE(report.complete());
    EXPECT_FALSE(exists(machine.folder));
    EXPECT_FALSE(exists(machine.desktop / L"墨舟.lnk"));
    EXPECT_FALSE(exists(machine.group()));
    EXPECT_FALSE(machine.runValue());
    EXPECT_FALSE(machine.uninstallKeyExists());
}

TEST(Removal, ThingsInThePayloadsPlacesThatAreNotThePayloadsStay) {
    InstalledMachine machine;
    const HKEY root = machine.registry.get();
    // The user turned a payload file into a folder of their own.
    DeleteFileW((machine / L"Theme.ini").c_str());
    CreateDirectoryW((machine / L"Theme.ini").c_str(), nullptr);
    writeFile(machine / L"Theme.ini\\mine.txt", "mine");
    // A read-only payload file is still the payload's.
    SetFileAttributesW((machine / L"config.ini").c_str(), FILE_ATTRIBUTE_READONLY);
    // The Run value now starts another copy of the application.
    writeText(root, items::kRunKey, items::kRunValue, L"\"C:\\Other\\Quillnest.exe\"");

    const RemovalReport report = machine.remove();
    EXPECT_TRUE(report.notRemoved.empty());
    EXPECT_TRUE(report.uninstallKeyRemoved);
    EXPECT_EQ(listTree(machine.folder), (std::set<std::wstring>{L"Theme.ini\\", L"Theme.ini\\mine.txt"}));
    EXPECT_EQ(machine.runValue(), L"\"C:\\Other\\Quillnest.exe\"");
}

// The unpacking and the removal read entry names by one rule: whatever the
// installer writes for a name, the uninstaller takes again for that name.
TEST(Removal, WhatTheUnpackingWritesForANameTheRemovalTakes) {
    struct Case {
        const char* entry;
        const wchar_t* written;  // what the unpacking makes of it
    };
    const Case cases[] = {
        {"Sound\\回车.wav", L"Sound\\回车.wav"},
        {"Picture\\Browser\\", L"Picture\\Browser"},
        {"a\\b/c.txt", L"a\\b\\c.txt"},
        {"淺水/淺.txt", L"淺水\\淺.txt"},
        {"..name/file..txt", L"..name\\file..txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ScratchFolder drive(L"onerule");
        ScratchKey registry;
        const std::wstring folder = drive / L"Quillnest";
        const bool isFolder = std::string_view(c.entry).ends_with('/') || std::string_view(c.entry).ends_with('\\');
        ASSERT_EQ(quillnest::unpackArchiveBytes(qn::test::storedArchive({{c.entry, isFolder ? "" : "x"}}), folder), 1);
        ASSERT_TRUE(exists(pathIn(folder, c.written)));
        const PayloadEntry entries[] = {{c.entry}};
        const RemovalReport report = removeInstallation(folder, entries, {registry.get(), {}, {}});
        EXPECT_TRUE(report.notRemoved.empty());
        EXPECT_FALSE(exists(pathIn(folder, c.written)));
    }
}

TEST(Removal, LinksAreNeverFollowed) {
    InstalledMachine machine;
    ScratchFolder outside(L"outside");
    // The user keeps the books elsewhere and linked "Book" there; "Theme.ini"
    // links to a file of theirs; the Start-menu group is a link to a folder of
    // theirs holding a file named like one of ours.
    writeFile(outside / L"第一章.txt", "mine");
    writeFile(outside / L"墨舟.lnk", "theirs");
    writeFile(outside / L"Theme.ini", "their theme");
    qn::test::removeTree(machine / L"Book");
    ASSERT_TRUE(qn::test::makeSymbolicLink(ex::toAnsi(machine / L"Book"), ex::toAnsi(outside.path()),
                                           qn::test::LinkTo::kFolder));
    DeleteFileW((machine / L"Theme.ini").c_str());
    ASSERT_TRUE(qn::test::makeSymbolicLink(ex::toAnsi(machine / L"Theme.ini"), ex::toAnsi(outside / L"Theme.ini"),
                                           qn::test::LinkTo::kFile));
    qn::test::removeTree(machine.group());
    ASSERT_TRUE(
        qn::test::makeSymbolicLink(ex::toAnsi(machine.group()), ex::toAnsi(outside.path()), qn::test::LinkTo::kFolder));

    const RemovalReport report = machine.remove();

    EXPECT_EQ(listTree(outside.path()), (std::set<std::wstring>{L"第一章.txt", L"墨舟.lnk", L"Theme.ini"}));
    EXPECT_EQ(readFile(outside / L"Theme.ini"), "their theme");
    const std::vector<std::wstring> links = {machine / L"Theme.ini", machine.group(), machine / L"Book"};
    if (qn::test::runningUnderWine()) {
        // Wine can open a link only as what it points at, so no link can be
        // removed as itself there: each stays, is named, and keeps the entry.
        std::vector<std::wstring> named = report.notRemoved;
        std::sort(named.begin(), named.end());
        std::vector<std::wstring> expected = links;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(named, expected);
        EXPECT_TRUE(machine.uninstallKeyExists());
    } else {
        EXPECT_TRUE(report.notRemoved.empty());
        for (const std::wstring& link : links)
            EXPECT_FALSE(exists(link)) << ex::toAnsi(link);
        EXPECT_FALSE(machine.uninstallKeyExists());
    }
}

// ---------------------------------------------------------------- processes

TEST(ApplicationRunning, OnlyTheApplicationOfThisFolderCounts) {
    ScratchFolder running(L"running");
    ScratchFolder idle(L"idle");
    ASSERT_EQ(quillnest::unpackArchiveBytes(quillnest::resources::payloadArchive(), running.path()), 1);
    ASSERT_EQ(quillnest::unpackArchiveBytes(quillnest::resources::payloadArchive(), idle.path()), 1);
    const std::wstring runningFolder = canonicalPath(running.path());
    const std::wstring idleFolder = canonicalPath(idle.path());
    EXPECT_FALSE(applicationRunning(runningFolder));

    const std::wstring program = running / L"Quillnest.exe";
    std::wstring commandLine = quoteArgument(program);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    WaitForInputIdle(process.hProcess, 20000);
    EXPECT_TRUE(applicationRunning(runningFolder));
    EXPECT_FALSE(applicationRunning(idleFolder)) << "the same name in another folder";
    // The test ends the program; the uninstaller never does.
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 20000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_FALSE(applicationRunning(runningFolder));
}

// The temporary copy runs with the original's rights: its folder admits
// SYSTEM and the administrators alone, inherits nothing from the temporary
// folder, and carries a high integrity label. Checked field by field on the
// descriptor the folder is created with: Wine keeps only the Unix permissions
// of what it is given.
TEST(TemporaryCopy, ItsFolderAdmitsSystemAndTheAdministratorsAlone) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(kTemporaryFolderSecurity, SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing inherited";

    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl);
    ASSERT_EQ(dacl->AceCount, 2u);
    std::set<WELL_KNOWN_SID_TYPE> admitted;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(ace->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        EXPECT_EQ(ace->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));
        for (WELL_KNOWN_SID_TYPE type : {WinLocalSystemSid, WinBuiltinAdministratorsSid}) {
            if (IsWellKnownSid(&ace->SidStart, type))
                admitted.insert(type);
        }
    }
    EXPECT_EQ(admitted, (std::set<WELL_KNOWN_SID_TYPE>{WinLocalSystemSid, WinBuiltinAdministratorsSid}));

    PACL sacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorSacl(descriptor, &present, &sacl, &defaulted));
    ASSERT_TRUE(present && sacl);
    ASSERT_EQ(sacl->AceCount, 1u);
    SYSTEM_MANDATORY_LABEL_ACE* label = nullptr;
    ASSERT_TRUE(GetAce(sacl, 0, reinterpret_cast<void**>(&label)));
    EXPECT_EQ(label->Header.AceType, SYSTEM_MANDATORY_LABEL_ACE_TYPE);
    EXPECT_EQ(label->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_EQ(label->Mask, static_cast<DWORD>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP));
    EXPECT_TRUE(IsWellKnownSid(&label->SidStart, WinHighLabelSid));
}

// ---------------------------------------------------------------- the unattended hand-over

// The copy opens the record at once and without write sharing: the original
// lets it go before the copy starts, and takes it up again when none did.
TEST(SilentHandOver, TheRecordIsLetGoBeforeTheCopyStarts) {
    ScratchFolder logs(L"logs");
    const std::wstring file = logs / L"removal.log";
    quillnest::RunLog original;
    ASSERT_TRUE(original.open(file, quillnest::RunLog::Mode::kReplace));
    original.ok(L"the original");
    bool copyOpened = false;
    const std::optional<ex::KernelHandle> started =
        startWithLogLetGo(original, file, [&]() -> std::optional<ex::KernelHandle> {
            quillnest::RunLog copy;
            copyOpened = copy.open(file, quillnest::RunLog::Mode::kAppend);
            copy.ok(L"the copy");
            return std::nullopt;  // then it could not be started after all
        });
    EXPECT_FALSE(started);
    EXPECT_TRUE(copyOpened) << "the copy found the record still held";
    original.failed(L"the original again");
    original.close();
    const std::string record = readFile(file);
    const size_t first = record.find("the original");
    const size_t copy = record.find("the copy");
    const size_t again = record.find("the original again");
    EXPECT_TRUE(first < copy && copy < again && again != std::string::npos) << record;
}

const bool endsWithZero = qn::test::registerChildMode("ends-with-zero", [] { return 0; });

// A copy that ends without ending the original first never reported a
// result: its exit code (0 from a kill, say) is not passed on.
TEST(SilentHandOver, ACopyThatEndsWithoutAResultIsNotTakenForOne) {
    ScratchFolder logs(L"logs");
    const std::wstring file = logs / L"removal.log";
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = quoteArgument(self) + L" --child=ends-with-zero";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(
        CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    const ex::KernelHandle thread(process.hThread);
    const ex::KernelHandle copy(process.hProcess);
    quillnest::RunLog log;
    EXPECT_EQ(awaitCopyResult(copy.get(), log, file), SilentUninstallCode::NoResult);
    log.close();
    const std::string record = readFile(file);
    EXPECT_NE(record.find("(its exit code 0) without reporting a result"), std::string::npos) << record;
    EXPECT_NE(record.find("exit code 6"), std::string::npos) << record;
}

TEST(MessagePump, AQuitMetWhilePumpingOrWaitingStaysQueuedForTheLoopsFurtherOut) {
    // The message boxes and the window loop that come afterwards end on it.
    const ex::KernelHandle never(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(never);
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "waiting" : "pumping");
        PostQuitMessage(7);
        if (waiting) {
            quillnest::waitPumping(never.get(), 2000);
        } else {
            quillnest::pumpPendingMessages();
        }
        MSG quit;
        ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT was lost";
        EXPECT_EQ(quit.wParam, 7u);
    }
}

}  // namespace
