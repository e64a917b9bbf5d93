// The installation's work on a machine, without the wizard: registry items,
// the folder removal that never follows links, shortcuts, and the whole
// procedure into a scratch folder with scratch desktop, Start-menu folders and
// a scratch registry key standing in for HKEY_LOCAL_MACHINE.
#include "app/Installation.h"
#include "app/FolderCheck.h"
#include "app/FolderTree.h"
#include "app/InstallPaths.h"
#include "app/PayloadArchive.h"
#include "app/ProfileEntry.h"
#include "app/Shortcut.h"
#include "base/Text.h"
#include "common/Registry.h"
#include "resources/InstalledItems.h"
#include "resources/Payload.h"
#include "tests/support/FileTree.h"
#include "tests/support/Links.h"
#include "tests/support/Scratch.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace quillnest;

using qn::test::exists;
using qn::test::listTree;
using qn::test::readDword;
using qn::test::readFile;
using qn::test::ScratchFolder;
using qn::test::ScratchKey;
using qn::test::treeSizes;
using qn::test::valueNames;
using qn::test::writeFile;

struct ShortcutInfo {
    std::string target;
    std::string description;
};

// Whether a shortcut's read-back target is `target`. Windows parses an
// address given to SetPath as an address; Wine takes it for a file name
// relative to the current folder ("https://a.example/b" becomes
// "<current folder>\https:\a.example\b"), which is accepted here as Wine's
// reading of the same call.
bool targetsMatch(const std::string& read, const std::string& target) {
    if (read == target || target.find("://") == std::string::npos)
        return read == target;
    std::string asFile;
    for (char c : target) {
        const char mapped = c == '/' ? '\\' : c;
        if (!(mapped == '\\' && !asFile.empty() && asFile.back() == '\\'))
            asFile += mapped;
    }
    return read.ends_with("\\" + asFile);
}

std::optional<ShortcutInfo> readShortcut(const std::string& file) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<ShortcutInfo> info;
    IShellLinkA* link = nullptr;
    IPersistFile* persist = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(ex::toWide(file).c_str(), STGM_READ))) {
        char target[MAX_PATH * 2] = {};
        char description[INFOTIPSIZE] = {};
        ShortcutInfo read;
        link->GetPath(target, sizeof(target), nullptr, SLGP_RAWPATH);
        link->GetDescription(description, sizeof(description));
        read.target = target;
        read.description = description;
        info = read;
    }
    if (persist)
        persist->Release();
    if (link)
        link->Release();
    CoUninitialize();
    return info;
}

// ---------------------------------------------------------------- registry

TEST(RegistryItems, WriteCreatesTheKeyAndDeleteTakesTheValueBeforeTheKey) {
    ScratchKey root;
    EXPECT_TRUE(writeRegistryText(root.get(), "A\\B\\名称", "墨舟"));
    EXPECT_TRUE(writeRegistryDword(root.get(), "A\\B\\Size", 9573));
    EXPECT_EQ(readRegistryText(root.get(), "A\\B\\名称"), "墨舟");
    EXPECT_EQ(readDword(root.get(), "A\\B", "Size"), 9573u);
    EXPECT_EQ(readRegistryText(root.get(), "A\\B\\Size"), std::nullopt) << "not a text";
    EXPECT_FALSE(writeRegistryText(root.get(), "A\\B\\", "no value name"));

    // A value of that name goes, and only it.
    EXPECT_TRUE(deleteRegistryItem(root.get(), "A\\B\\名称"));
    EXPECT_FALSE(registryValueExists(root.get(), "A\\B\\名称"));
    EXPECT_TRUE(registryValueExists(root.get(), "A\\B\\Size"));
    // No such value: the path goes as a key, with its values and subkeys.
    EXPECT_TRUE(writeRegistryText(root.get(), "A\\B\\C\\Deep", "x"));
    EXPECT_TRUE(deleteRegistryItem(root.get(), "A\\B"));
    EXPECT_FALSE(registryKeyExists(root.get(), "A\\B"));
    EXPECT_TRUE(registryKeyExists(root.get(), "A"));
    EXPECT_FALSE(deleteRegistryItem(root.get(), "A\\Missing"));
    EXPECT_FALSE(deleteRegistryItem(root.get(), "")) << "an empty path would clear the root";
    EXPECT_TRUE(registryKeyExists(root.get(), "A"));
}

// ---------------------------------------------------------------- folders

TEST(FolderTree, VolumeRootsAndEmptyPathsAreNeverRemoved) {
    for (const char* path : {"", "C:", "C:\\", "c:\\", "C:/", "Z:\\", "C:\\.", "C:\\windows\\.."})
        EXPECT_TRUE(isProtectedFromRemoval(path)) << "'" << path << "'";
    for (const char* path : {"C:\\windows\\temp\\x", "C:\\users", "Z:\\tmp"})
        EXPECT_FALSE(isProtectedFromRemoval(path)) << path;
    EXPECT_FALSE(removeFolderTree(""));
    EXPECT_FALSE(removeFolderTree("C:\\"));
    EXPECT_TRUE(exists("C:\\windows\\system32"));
}

TEST(FolderTree, RemovesNestedContentReadOnlyFilesIncluded) {
    ScratchFolder scratch(L"tree");
    const std::string group = scratch / "Programs";
    CreateDirectoryA(group.c_str(), nullptr);
    CreateDirectoryA((group + "\\墨舟").c_str(), nullptr);
    CreateDirectoryA((group + "\\墨舟\\旧的").c_str(), nullptr);
    writeFile(group + "\\墨舟\\旧的\\a.lnk", "old");
    writeFile(group + "\\墨舟\\b.lnk", "old");
    SetFileAttributesA((group + "\\墨舟\\b.lnk").c_str(), FILE_ATTRIBUTE_READONLY);
    writeFile(group + "\\sibling.lnk", "stays");

    EXPECT_TRUE(removeFolderTree(group + "\\墨舟\\"));
    EXPECT_FALSE(exists(group + "\\墨舟"));
    EXPECT_TRUE(exists(group + "\\sibling.lnk"));
    EXPECT_TRUE(removeFolderTree(group + "\\墨舟")) << "a missing folder is already removed";
    writeFile(scratch / "file", "x");
    EXPECT_FALSE(removeFolderTree(scratch / "file")) << "not a folder";
    EXPECT_TRUE(exists(scratch / "file"));
}

TEST(FolderTree, RemovesLinksWithoutFollowingThem) {
    ScratchFolder scratch(L"links");
    const std::string target = scratch / "用户的书稿";
    CreateDirectoryA(target.c_str(), nullptr);
    writeFile(target + "\\第一章.txt", "mine");
    const std::string group = scratch / "墨舟";
    CreateDirectoryA(group.c_str(), nullptr);
    ASSERT_TRUE(qn::test::makeSymbolicLink(group + "\\书稿", target, qn::test::LinkTo::kFolder));
    writeFile(group + "\\墨舟.lnk", "old");

    // Windows removes a junction or a directory link itself. Wine cannot
    // remove a link to a folder that has content (RemoveDirectory answers
    // "not empty" for the link), so there the link, and with it the group
    // folder, stays; whatever the link points at stays in both.
    removeFolderTree(group);
    EXPECT_FALSE(exists(group + "\\墨舟.lnk"));
    EXPECT_EQ(readFile(target + "\\第一章.txt"), "mine") << "the link's target is untouched";

    // The group folder itself a link: its target stays whole.
    const std::string linkedGroup = scratch / "linked";
    ASSERT_TRUE(qn::test::makeSymbolicLink(linkedGroup, target, qn::test::LinkTo::kFolder));
    removeFolderTree(linkedGroup);
    EXPECT_EQ(readFile(target + "\\第一章.txt"), "mine");
}

// ---------------------------------------------------------------- shortcuts

TEST(Shortcuts, SavedWithLnkTargetDescriptionAndShowCommand) {
    ScratchFolder scratch(L"links");
    const std::string dotted = scratch / "j.doe";
    CreateDirectoryA(dotted.c_str(), nullptr);
    ASSERT_TRUE(createShortcut(dotted + "\\墨舟", "D:\\Quillnest\\Quillnest.exe", "澄岚 - WWW"));
    ASSERT_TRUE(createShortcut(scratch / "新浪微博", items::kMicroblogUrl, ""));

    const auto app = readShortcut(dotted + "\\墨舟.lnk");
    ASSERT_TRUE(app) << "saved as 墨舟.lnk although the folder name has a dot";
    EXPECT_EQ(app->target, "D:\\Quillnest\\Quillnest.exe");
    EXPECT_EQ(app->description, "澄岚 - WWW");
    // Readers normalise every show command but three to SW_SHOWNORMAL, so
    // the stored field (offset 60 of the link header) is read directly.
    const std::string bytes = readFile(dotted + "\\墨舟.lnk");
    ASSERT_GE(bytes.size(), 64u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[60]), SW_SHOW);
    EXPECT_FALSE(exists(dotted + "\\墨舟"));
    const auto web = readShortcut(scratch / "新浪微博.lnk");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->description, "");
    EXPECT_FALSE(createShortcut(scratch / "missing\\墨舟", "C:\\x.exe", "")) << "no folder to save into";
}

// ---------------------------------------------------------------- the whole procedure

struct Machine {
    ScratchFolder drive{L"drive"};
    ScratchFolder desktop{L"desktop"};
    ScratchFolder startMenu{L"startmenu"};
    ScratchKey registry;
    std::string folder = drive / "Quillnest";

    Machine() { CreateDirectoryA((startMenu.gbk() + "\\Programs").c_str(), nullptr); }
    InstallTargets targets() const { return {registry.get(), desktop.gbk() + "\\", startMenu.gbk() + "\\"}; }
    std::string group() const { return startMenu.gbk() + "\\Programs\\墨舟"; }
};

struct Bar {
    int position = 0;
    int pauses = 0;
    ProgressHooks hooks() {
        return {[this] { return position; }, [this](int value) { position = value; }, [this](int) { ++pauses; },
                &randomBetween};
    }
};

std::string configOfPayload() {
    ScratchFolder unpacked(L"config");
    EXPECT_EQ(unpackArchiveBytes(resources::payloadArchive(), unpacked.gbk()), 1);
    return readFile(unpacked / "config.ini");
}

TEST(ProfileEntry, SetsOneEntryAndKeepsEveryOtherByte) {
    struct Case {
        const char* what;
        std::string file;
        std::string expected;
    };
    const Case cases[] = {
        {"after the section's last line with content", "; note\r\n\r\n[基本配置]\r\n版本=1\r\n\r\n[界面]\r\n宽=2\r\n",
         "; note\r\n\r\n[基本配置]\r\n版本=1\r\n开机启动=真\r\n\r\n[界面]\r\n宽=2\r\n"},
        {"an existing key, spaces and LF kept around it", "[ 基本配置 ]\n 开机启动 = 假\n版本=1\n",
         "[ 基本配置 ]\n开机启动=真\n版本=1\n"},
        {"the last section, no line end", "[基本配置]\r\n版本=1", "[基本配置]\r\n版本=1\r\n开机启动=真\r\n"},
        {"a missing section at the end", "[界面]\r\n宽=2", "[界面]\r\n宽=2\r\n[基本配置]\r\n开机启动=真\r\n"},
        {"an empty file", "", "[基本配置]\r\n开机启动=真\r\n"},
        {"the key in another section is not it", "[界面]\r\n开机启动=假\r\n[基本配置]\r\n",
         "[界面]\r\n开机启动=假\r\n[基本配置]\r\n开机启动=真\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withProfileEntry(c.file, "基本配置", "开机启动", "真"), c.expected) << c.what;

    ScratchFolder folder(L"profile");
    const std::string missing = folder.gbk() + "\\新建.ini";
    ASSERT_TRUE(writeProfileEntry(missing, "基本配置", "开机启动", "真"));
    EXPECT_EQ(readFile(missing), "[基本配置]\r\n开机启动=真\r\n");
}

TEST(InstallPayload, EverythingTickedWritesEveryItem) {
    Machine machine;
    ASSERT_TRUE(createInstallFolder(machine.folder));
    EXPECT_FALSE(createInstallFolder(machine.folder)) << "the folder exists now";
    Bar bar;
    ASSERT_EQ(installPayload(machine.folder, resources::payloadArchive(), {}, machine.targets(), bar.hooks()),
              InstallOutcome::Installed);

    // Unpacked, archive gone; EstimatedSize is what the payload's files take:
    // the folder holds the installation's own shortcut and its configuration
    // entry besides, which may carry the total into the next kilobyte.
    const auto tree = treeSizes(machine.folder);
    std::uint64_t bytes = 0;
    for (const auto& [name, size] : tree)
        bytes += size;
    ASSERT_TRUE(tree.contains("墨舟.lnk"));
    bytes -= tree.at("墨舟.lnk");
    bytes -= tree.at("config.ini") - configOfPayload().size();
    EXPECT_FALSE(tree.contains("压缩文件.zip"));
    EXPECT_TRUE(tree.contains("Quillnest.exe"));
    EXPECT_TRUE(tree.contains("Backup\\自动备份\\")) << "empty folders too";

    // Shortcuts.
    const std::string app = machine.folder + "\\Quillnest.exe";
    const auto own = readShortcut(machine.folder + "\\墨舟.lnk");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->target, app);
    EXPECT_EQ(own->description, items::kPublisherDescription);
    const auto desk = readShortcut(machine.desktop / "墨舟.lnk");
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->target, app);
    struct GroupLink {
        const char* name;
        std::string target;
        const char* description;
    };
    const GroupLink links[] = {
        {"墨舟", app, "墨舟"},
        {"新浪微博", items::kMicroblogUrl, "新浪微博"},
        {"官方网站", items::kProductSiteUrl, items::kPublisherDescription},
        {"卸载程序", machine.folder + "\\uninst.exe", "卸载程序"},
    };
    for (const GroupLink& link : links) {
        const auto read = readShortcut(machine.group() + "\\" + link.name + ".lnk");
        ASSERT_TRUE(read) << link.name;
        EXPECT_EQ(read->description, link.description) << link.name;
        EXPECT_TRUE(targetsMatch(read->target, link.target)) << link.name << ": " << read->target;
    }
    EXPECT_EQ(listTree(machine.group()).size(), 4u);

    // Registry: the Uninstall key with quoted UninstallString, the quoted Run value.
    const HKEY root = machine.registry.get();
    const std::string key = items::kUninstallKey;
    const std::map<std::string, std::string> texts = {
        {"DisplayIcon", app},
        {"DisplayName", items::kProductName},
        {"DisplayVersion", items::kProductVersion},
        {"UninstallString", "\"" + machine.folder + "\\uninst.exe\""},
        {"Publisher", items::kPublisherName},
        {"URLInfoAbout", items::kPublisherSiteUrl},
        {"InstallLocation", machine.folder},
    };
    for (const auto& [name, value] : texts)
        EXPECT_EQ(readRegistryText(root, key + "\\" + name), value) << name;
    EXPECT_EQ(readDword(root, key, "EstimatedSize"), (bytes + 1023) / 1024);
    EXPECT_EQ(valueNames(root, key).size(), 8u);
    EXPECT_EQ(readRegistryText(root, std::string(items::kRunKey) + "\\墨舟"), "\"" + app + "\"");

    // The start-up entry joins the end of its existing section, in GBK; every
    // other byte stays as it was, blank lines included.
    const std::string payloadConfig = configOfPayload();
    const std::string lastOfSection = "启动时打开上次书籍=真\r\n";
    const size_t entryAt = payloadConfig.find(lastOfSection);
    ASSERT_NE(entryAt, std::string::npos);
    std::string expected = payloadConfig;
    expected.insert(entryAt + lastOfSection.size(), "开机启动=真\r\n");
    EXPECT_EQ(readFile(machine.folder + "\\config.ini"), expected);

    // Three archive steps of 5..25 and five item steps of 1..3.
    EXPECT_GE(bar.position, 20);
    EXPECT_LE(bar.position, 90);
    fillProgress(bar.hooks());
    EXPECT_EQ(bar.position, 100);
}

TEST(InstallPayload, NothingTickedLeavesTheFolderShortcutAndTheUninstallKeyOnly) {
    Machine machine;
    ASSERT_TRUE(createInstallFolder(machine.folder));
    Bar bar;
    const InstallOptions none{.desktopShortcut = false, .startMenuGroup = false, .startWithWindows = false};
    ASSERT_EQ(installPayload(machine.folder, resources::payloadArchive(), none, machine.targets(), bar.hooks()),
              InstallOutcome::Installed);
    EXPECT_TRUE(readShortcut(machine.folder + "\\墨舟.lnk"));
    EXPECT_TRUE(listTree(machine.desktop.path()).empty());
    EXPECT_FALSE(exists(machine.group()));
    EXPECT_EQ(valueNames(machine.registry.get(), items::kUninstallKey).size(), 8u);
    EXPECT_FALSE(registryKeyExists(machine.registry.get(), items::kRunKey));
    EXPECT_EQ(readFile(machine.folder + "\\config.ini"), configOfPayload()) << "no value for an unticked box";
    // The item steps advance whether their box is ticked or not.
    EXPECT_GE(bar.position, 20);
}

TEST(InstallPayload, ASecondInstallationReplacesTheGroupTheUninstallKeyAndTheRunValue) {
    Machine machine;
    const HKEY root = machine.registry.get();
    const std::string key = items::kUninstallKey;
    // Left from an earlier installation elsewhere.
    CreateDirectoryA(machine.group().c_str(), nullptr);
    writeFile(machine.group() + "\\旧版说明.lnk", "stale");
    ScratchFolder outside(L"outside");
    writeFile(outside / "keep.txt", "mine");
    writeRegistryText(root, key + "\\DisplayName", "墨舟");
    writeRegistryText(root, key + "\\QuietUninstallString", "old");
    writeRegistryText(root, std::string(items::kRunKey) + "\\墨舟", "C:\\old\\Quillnest.exe");
    writeRegistryText(root, std::string(items::kRunKey) + "\\Other", "C:\\other.exe");

    ASSERT_TRUE(createInstallFolder(machine.folder));
    Bar bar;
    ASSERT_EQ(installPayload(machine.folder, resources::payloadArchive(), {}, machine.targets(), bar.hooks()),
              InstallOutcome::Installed);
    EXPECT_FALSE(exists(machine.group() + "\\旧版说明.lnk"));
    EXPECT_EQ(listTree(machine.group()).size(), 4u);
    EXPECT_FALSE(registryValueExists(root, key + "\\QuietUninstallString")) << "the key is rewritten from scratch";
    EXPECT_EQ(valueNames(root, key).size(), 8u);
    EXPECT_EQ(readRegistryText(root, std::string(items::kRunKey) + "\\墨舟"),
              "\"" + machine.folder + "\\Quillnest.exe\"");
    EXPECT_EQ(readRegistryText(root, std::string(items::kRunKey) + "\\Other"), "C:\\other.exe");
    EXPECT_EQ(readFile(outside / "keep.txt"), "mine");
}

TEST(InstallPayload, AnArchiveThatCannotBeUnpackedStopsAndLeavesNothing) {
    Machine machine;
    ASSERT_TRUE(createInstallFolder(machine.folder));
    const auto payload = resources::payloadArchive();
    // The central directory is at the end: without it no entry can be read.
    const std::vector<std::uint8_t> truncated(payload.begin(), payload.begin() + payload.size() / 2);
    Bar bar;
    EXPECT_EQ(installPayload(machine.folder, truncated, {}, machine.targets(), bar.hooks()),
              InstallOutcome::ArchiveNotUnpacked);
    EXPECT_FALSE(exists(machine.folder)) << "the folder this run created is gone again";
    EXPECT_TRUE(listTree(machine.desktop.path()).empty());
    EXPECT_FALSE(exists(machine.group()));
    EXPECT_TRUE(valueNames(machine.registry.get(), items::kUninstallKey).empty());
    EXPECT_FALSE(registryKeyExists(machine.registry.get(), items::kRunKey));
    EXPECT_LE(bar.position, 25) << "only the write advanced";
}

TEST(InstallPayload, AnArchiveThatCannotBeWrittenStopsAndLeavesNothing) {
    Machine machine;
    // The folder is not there, so the archive file cannot be created in it.
    Bar bar;
    EXPECT_EQ(installPayload(machine.folder, resources::payloadArchive(), {}, machine.targets(), bar.hooks()),
              InstallOutcome::ArchiveNotWritten);
    EXPECT_FALSE(exists(machine.folder));
    EXPECT_TRUE(listTree(machine.desktop.path()).empty());
    EXPECT_FALSE(registryKeyExists(machine.registry.get(), items::kUninstallKey));
    EXPECT_EQ(bar.position, 0);
}

TEST(InstallPayload, TheFolderIsCreatedOneLevelOnly) {
    ScratchFolder scratch(L"levels");
    EXPECT_FALSE(createInstallFolder(scratch / "missing\\Quillnest"));
    EXPECT_FALSE(exists(scratch / "missing"));
    EXPECT_FALSE(createInstallFolder(scratch.gbk())) << "exists";
}

// ---------------------------------------------------------------- the folder chosen

TEST(FolderCheck, PathsThatCannotTakeAnInstallationAreRefusedByTheirForm) {
    const std::string longName(MAX_PATH - 20, 'x');
    const struct {
        std::string path;
        FolderProblem problem;
    } cases[] = {
        {"D:\\Quillnest", FolderProblem::None},
        {"D:\\My Apps\\墨舟", FolderProblem::None},
        {"\\\\server\\share\\Quillnest", FolderProblem::None},
        {"", FolderProblem::NotAbsolute},
        {"Quillnest", FolderProblem::NotAbsolute},
        {"D:Quillnest", FolderProblem::NotAbsolute},
        {"\\Quillnest", FolderProblem::NotAbsolute},
        {"\\\\server", FolderProblem::NotAbsolute},
        {"\\\\server\\share", FolderProblem::DriveRoot},
        {"D:\\", FolderProblem::DriveRoot},
        {"D:\\\\", FolderProblem::DriveRoot},
        {"D:\\a*b", FolderProblem::InvalidName},
        {"D:\\a|b", FolderProblem::InvalidName},
        {"D:\\Quillnest:stream", FolderProblem::InvalidName},
        {"D:\\Apps\\CON", FolderProblem::InvalidName},
        {"D:\\nul.txt", FolderProblem::InvalidName},
        {"\\\\?\\D:\\Quillnest", FolderProblem::InvalidName},
        {"\\\\.\\D:\\Quillnest", FolderProblem::InvalidName},
        {"D:\\" + longName, FolderProblem::TooLong},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkFolderPath(c.path, 40), c.problem) << c.path;
    // The folder fits alone, but the payload's longest name would not.
    EXPECT_EQ(checkFolderPath("D:\\" + std::string(200, 'x'), 10), FolderProblem::None);
    EXPECT_EQ(checkFolderPath("D:\\" + std::string(200, 'x'), 60), FolderProblem::TooLong);
}

TEST(FolderCheck, CreatingSaysWhyNot) {
    ScratchFolder scratch(L"create");
    writeFile(scratch / "file", "mine");
    std::string missingDrive;
    for (char letter = 'Z'; letter > 'D' && missingDrive.empty(); --letter) {
        const std::string root = std::string(1, letter) + ":\\";
        if (GetDriveTypeA(root.c_str()) == DRIVE_NO_ROOT_DIR)
            missingDrive = root + "Quillnest";
    }
    ASSERT_FALSE(missingDrive.empty());
    EXPECT_EQ(createFolder(scratch / "missing\\Quillnest"), FolderProblem::ParentMissing);
    EXPECT_EQ(createFolder(missingDrive), FolderProblem::DriveMissing);
    EXPECT_EQ(createFolder(scratch / "file"), FolderProblem::NotAFolder);
    EXPECT_EQ(createFolder(scratch / "Quillnest"), FolderProblem::None);
    EXPECT_FALSE(exists(scratch / "missing"));
}

TEST(FolderCheck, AnInstallationIsFoundByItsApplicationOrByTheUninstallKey) {
    Machine machine;
    const HKEY root = machine.registry.get();
    const std::string other = machine.drive / "Other";
    EXPECT_EQ(examineFolder(machine.folder, root), FolderContent::Missing);
    CreateDirectoryA(machine.folder.c_str(), nullptr);
    writeFile(machine.folder + "\\notes.txt", "mine");
    EXPECT_EQ(examineFolder(machine.folder, root), FolderContent::OtherFiles);
    EXPECT_FALSE(otherInstallation(machine.folder, root));

    // The key names this folder (in another spelling): an installation.
    writeRegistryText(root, std::string(items::kUninstallKey) + "\\UninstallString",
                      "\"" + machine.drive / "QUILLNEST\\" + "uninst.exe\"");
    EXPECT_EQ(examineFolder(machine.folder, root), FolderContent::Installation);

    // The key names another folder: that one counts only while it holds the
    // application.
    writeRegistryText(root, std::string(items::kUninstallKey) + "\\InstallLocation", other);
    EXPECT_EQ(examineFolder(machine.folder, root), FolderContent::OtherFiles);
    EXPECT_FALSE(otherInstallation(machine.folder, root)) << "nothing is installed there";
    CreateDirectoryA(other.c_str(), nullptr);
    writeFile(other + "\\Quillnest.exe", "program");
    EXPECT_EQ(otherInstallation(machine.folder, root), other);
    EXPECT_FALSE(otherInstallation(other + "\\", root)) << "the same folder";

    writeFile(machine.folder + "\\Quillnest.exe", "program");
    EXPECT_EQ(examineFolder(machine.folder, root), FolderContent::Installation);
    EXPECT_EQ(examineFolder(machine.folder + "\\notes.txt", root), FolderContent::NotAFolder);
}

TEST(InstallPayload, TheUninstallKeyNamesTheFolderBeforeTheArchiveIsWritten) {
    Machine machine;
    ASSERT_TRUE(createInstallFolder(machine.folder));
    const HKEY root = machine.registry.get();
    const std::string key = items::kUninstallKey;
    // An earlier installation's key, elsewhere, goes with its values.
    writeRegistryText(root, key + "\\DisplayName", "墨舟");
    writeRegistryText(root, key + "\\QuietUninstallString", "old");
    std::optional<std::vector<std::string>> firstSeen;
    Bar bar;
    ProgressHooks hooks = bar.hooks();
    hooks.setPosition = [&](int value) {
        if (!firstSeen) {
            firstSeen = valueNames(root, key);
            std::sort(firstSeen->begin(), firstSeen->end());
            EXPECT_TRUE(exists(machine.folder + "\\" + items::kArchiveFile)) << "the first step is the archive";
            EXPECT_EQ(readRegistryText(root, key + "\\InstallLocation"), machine.folder);
            EXPECT_EQ(readRegistryText(root, key + "\\UninstallString"), "\"" + machine.folder + "\\uninst.exe\"");
        }
        bar.position = value;
    };
    ASSERT_EQ(installPayload(machine.folder, resources::payloadArchive(), {}, machine.targets(), hooks),
              InstallOutcome::Installed);
    ASSERT_TRUE(firstSeen);
    EXPECT_EQ(*firstSeen, (std::vector<std::string>{"DisplayName", "InstallLocation", "UninstallString"}));
    EXPECT_EQ(valueNames(root, key).size(), 8u);
}

TEST(InstallPayload, AKeptFolderKeepsEveryFileOfTheUsersAndListsThoseUnderPayloadNames) {
    Machine machine;
    const HKEY root = machine.registry.get();
    const std::string sample = "Book\\示例作品\\第一章 渡口.txt";
    ASSERT_TRUE(createInstallFolder(machine.folder));
    ASSERT_TRUE(CreateDirectoryA((machine.folder + "\\Book").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((machine.folder + "\\Book\\示例作品").c_str(), nullptr));
    writeFile(machine.folder + "\\" + sample, "my chapter");
    writeFile(machine.folder + "\\墨舟.lnk", "my link");
    writeFile(machine.folder + "\\" + items::kArchiveFile, "my archive");
    writeFile(machine.folder + "\\notes.txt", "mine");

    const FolderStart start{true, takenNames(machine.folder, resources::payloadArchive())};
    EXPECT_EQ(start.kept, (std::vector<std::string>{sample, "墨舟.lnk", items::kArchiveFile}));
    Bar bar;
    ASSERT_EQ(installPayload(machine.folder, resources::payloadArchive(), {}, machine.targets(), bar.hooks(), start),
              InstallOutcome::Installed);
    EXPECT_EQ(readFile(machine.folder + "\\" + sample), "my chapter");
    EXPECT_EQ(readFile(machine.folder + "\\墨舟.lnk"), "my link");
    EXPECT_EQ(readFile(machine.folder + "\\" + items::kArchiveFile), "my archive");
    EXPECT_EQ(readFile(machine.folder + "\\notes.txt"), "mine");
    EXPECT_TRUE(exists(machine.folder + "\\Quillnest.exe"));
    EXPECT_TRUE(exists(machine.folder + "\\data\\词库.db"));
    EXPECT_EQ(valueNames(root, items::kUninstallKey).size(), 9u) << "the eight values and the kept files";
    EXPECT_GE(bar.position, 20);
}

TEST(InstallPayload, AFailureInAKeptFolderTakesOnlyWhatItWrote) {
    Machine machine;
    ASSERT_TRUE(createInstallFolder(machine.folder));
    writeFile(machine.folder + "\\config.ini", "my settings");
    writeFile(machine.folder + "\\notes.txt", "mine");
    const auto payload = resources::payloadArchive();
    const FolderStart start{true, takenNames(machine.folder, payload)};
    // A damaged entry late in the archive stops the unpacking half way.
    std::vector<std::uint8_t> damaged(payload.begin(), payload.end());
    damaged[damaged.size() * 3 / 4] ^= 0xFF;
    Bar bar;
    EXPECT_EQ(installPayload(machine.folder, damaged, {}, machine.targets(), bar.hooks(), start),
              InstallOutcome::ArchiveNotUnpacked);
    EXPECT_EQ(listTree(machine.folder), (std::set<std::string>{"config.ini", "notes.txt"}));
    EXPECT_EQ(readFile(machine.folder + "\\config.ini"), "my settings");
    EXPECT_FALSE(registryKeyExists(machine.registry.get(), items::kUninstallKey));
}

}  // namespace
