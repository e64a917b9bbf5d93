// The installation's work on a machine, without the wizard: registry items,
// the removals that never follow links (also when a folder is swapped for one
// between the check and the use), shortcuts and the configuration entry that
// are never written through a link, the access lists of what the
// installation creates, the checks of the folder chosen, and the whole
// procedure into a scratch folder with scratch desktop, Start-menu folders and
// a scratch registry key standing in for HKEY_LOCAL_MACHINE.
#include "app/Installation.h"
#include "app/FolderCheck.h"
#include "app/FolderTree.h"
#include "app/InstallAccess.h"
#include "app/PayloadArchive.h"
#include "app/ProfileEntry.h"
#include "app/Shortcut.h"
#include "base/Text.h"
#include "common/PathRules.h"
#include "common/Registry.h"
#include "resources/InstalledItems.h"
#include "resources/Payload.h"
#include "tests/support/FileTree.h"
#include "tests/support/Links.h"
#include "tests/support/Scratch.h"
#include "tests/support/TestSupport.h"

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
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
using qn::test::writeText;

std::wstring wide(const char* gbk) {
    return ex::toWide(gbk);
}

// Registry values, read as the installer writes them.
std::optional<std::wstring> readValue(HKEY root, const char* key, const char* value) {
    return readRegistryText(root, wide(key), wide(value));
}

struct ShortcutInfo {
    std::wstring target;
    std::wstring description;
};

// Whether a shortcut's read-back target is `target`. Windows parses an
// address given to SetPath as an address; Wine takes it for a file name
// relative to the current folder ("https://a.example/b" becomes
// "<current folder>\https:\a.example\b"), which is accepted here as Wine's
// reading of the same call.
bool targetsMatch(const std::wstring& read, const std::wstring& target) {
    if (read == target || target.find(L"://") == std::wstring::npos)
        return read == target;
    std::wstring asFile;
    for (wchar_t c : target) {
        const wchar_t mapped = c == L'/' ? L'\\' : c;
        if (!(mapped == L'\\' && !asFile.empty() && asFile.back() == L'\\'))
            asFile += mapped;
    }
    return read.ends_with(L"\\" + asFile);
}

std::optional<ShortcutInfo> readShortcut(const std::wstring& file) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<ShortcutInfo> info;
    IShellLinkW* link = nullptr;
    IPersistFile* persist = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
        wchar_t target[MAX_PATH * 2] = {};
        wchar_t description[INFOTIPSIZE] = {};
        ShortcutInfo read;
        link->GetPath(target, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
        link->GetDescription(description, INFOTIPSIZE);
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
    for (const wchar_t* path : {L"", L"C:", L"C:\\", L"c:\\", L"C:/", L"Z:\\", L"C:\\.", L"C:\\windows\\.."})
        EXPECT_TRUE(isProtectedFromRemoval(path)) << ex::toAnsi(path);
    for (const wchar_t* path : {L"C:\\windows\\temp\\x", L"C:\\users", L"Z:\\tmp"})
        EXPECT_FALSE(isProtectedFromRemoval(path)) << ex::toAnsi(path);
    EXPECT_FALSE(removeFolderTree(L""));
    EXPECT_FALSE(removeFolderTree(L"C:\\"));
    EXPECT_TRUE(exists(L"C:\\windows\\system32"));
}

TEST(FolderTree, RemovesNestedContentReadOnlyFilesIncluded) {
    ScratchFolder scratch(L"tree");
    const std::wstring group = scratch / L"Programs";
    CreateDirectoryW(group.c_str(), nullptr);
    CreateDirectoryW((group + L"\\墨舟").c_str(), nullptr);
    CreateDirectoryW((group + L"\\墨舟\\旧的").c_str(), nullptr);
    writeFile(group + L"\\墨舟\\旧的\\a.lnk", "old");
    writeFile(group + L"\\墨舟\\b.lnk", "old");
    SetFileAttributesW((group + L"\\墨舟\\b.lnk").c_str(), FILE_ATTRIBUTE_READONLY);
    writeFile(group + L"\\sibling.lnk", "stays");

    EXPECT_TRUE(removeFolderTree(group + L"\\墨舟\\"));
    EXPECT_FALSE(exists(group + L"\\墨舟"));
    EXPECT_TRUE(exists(group + L"\\sibling.lnk"));
    EXPECT_TRUE(removeFolderTree(group + L"\\墨舟")) << "a missing folder is already removed";
    writeFile(scratch / L"file", "x");
    EXPECT_FALSE(removeFolderTree(scratch / L"file")) << "not a folder";
    EXPECT_TRUE(exists(scratch / L"file"));
}

TEST(FolderTree, RemovesLinksWithoutFollowingThem) {
    ScratchFolder scratch(L"links");
    const std::wstring target = scratch / L"用户的书稿";
    CreateDirectoryW(target.c_str(), nullptr);
    writeFile(target + L"\\第一章.txt", "mine");
    const std::wstring group = scratch / L"墨舟";
    CreateDirectoryW(group.c_str(), nullptr);
    ASSERT_TRUE(
        qn::test::makeSymbolicLink(ex::toAnsi(group + L"\\书稿"), ex::toAnsi(target), qn::test::LinkTo::kFolder));
    writeFile(group + L"\\墨舟.lnk", "old");

    // Windows removes a junction or a directory link itself. Wine opens a link
    // only as what it points at, so there the link, and with it the group
    // folder, stays; whatever the link points at stays in both.
    removeFolderTree(group);
    EXPECT_FALSE(exists(group + L"\\墨舟.lnk"));
    EXPECT_EQ(readFile(target + L"\\第一章.txt"), "mine") << "the link's target is untouched";

    // The group folder itself a link: its target stays whole.
    const std::wstring linkedGroup = scratch / L"linked";
    ASSERT_TRUE(qn::test::makeSymbolicLink(ex::toAnsi(linkedGroup), ex::toAnsi(target), qn::test::LinkTo::kFolder));
    removeFolderTree(linkedGroup);
    EXPECT_EQ(readFile(target + L"\\第一章.txt"), "mine");
}

// The race a program of the user's can run against the elevated installer:
// a folder the removal found real is renamed away and a link to the user's
// own folder put in its place before the removal opens it. The hook between
// the listing and the open swaps it deterministically.
TEST(FolderTree, AFolderSwappedForALinkAfterItWasFoundLeadsNowhere) {
    ScratchFolder scratch(L"swap");
    const std::wstring outside = scratch / L"他处";
    CreateDirectoryW(outside.c_str(), nullptr);
    writeFile(outside + L"\\第一章.txt", "not the installer's");
    writeFile(outside + L"\\a.lnk", "not the installer's either");
    const std::wstring group = scratch / L"墨舟";
    const std::wstring old = group + L"\\旧的";
    CreateDirectoryW(group.c_str(), nullptr);
    CreateDirectoryW(old.c_str(), nullptr);
    writeFile(old + L"\\a.lnk", "old");
    const auto swap = [&](const std::wstring& path) {
        if (path != old || exists(scratch / L"moved"))
            return;
        ASSERT_TRUE(MoveFileW(old.c_str(), (scratch / L"moved").c_str()));
        ASSERT_TRUE(qn::test::makeSymbolicLink(ex::toAnsi(old), ex::toAnsi(outside), qn::test::LinkTo::kFolder));
    };

    removeFolderTree(group, swap);
    ASSERT_TRUE(exists(scratch / L"moved")) << "the swap happened";
    EXPECT_EQ(listTree(outside), (std::set<std::wstring>{L"第一章.txt", L"a.lnk"}));
    EXPECT_EQ(readFile(outside + L"\\第一章.txt"), "not the installer's");

    // One item the same way: a payload file below a folder swapped for a link.
    const std::wstring installation = scratch / L"Quillnest";
    CreateDirectoryW(installation.c_str(), nullptr);
    CreateDirectoryW((installation + L"\\Book").c_str(), nullptr);
    writeFile(installation + L"\\Book\\第一章.txt", "the payload's");
    const FolderAnchor anchor(installation, FolderAnchor::Reach::AsItself);
    ASSERT_TRUE(anchor.isOpen());
    const Removal removal = anchor.removeItem(L"Book\\第一章.txt", ItemKind::File, [&](const std::wstring&) {
        ASSERT_TRUE(MoveFileW((installation + L"\\Book").c_str(), (scratch / L"Book moved").c_str()));
        ASSERT_TRUE(qn::test::makeSymbolicLink(ex::toAnsi(installation + L"\\Book"), ex::toAnsi(outside),
                                               qn::test::LinkTo::kFolder));
    });
    EXPECT_EQ(removal, Removal::Failed);
    EXPECT_EQ(readFile(outside + L"\\第一章.txt"), "not the installer's");
}

TEST(FolderTree, AnAnchorRemovesOnlyTheKindAskedForAndFoldersOnlyWhenEmpty) {
    ScratchFolder scratch(L"anchor");
    CreateDirectoryW((scratch / L"data").c_str(), nullptr);
    writeFile(scratch / L"data\\mine.db", "mine");
    writeFile(scratch / L"file.txt", "x");
    const FolderAnchor anchor(scratch.path(), FolderAnchor::Reach::AsItself);
    ASSERT_TRUE(anchor.isOpen());
    EXPECT_EQ(anchor.removeItem(L"data", ItemKind::File), Removal::Kept) << "a folder where a file was meant";
    EXPECT_EQ(anchor.removeItem(L"file.txt", ItemKind::Folder), Removal::Kept) << "a file where a folder was meant";
    EXPECT_EQ(anchor.removeItem(L"data", ItemKind::Folder), Removal::Kept) << "it holds a file of the user's";
    EXPECT_EQ(anchor.removeItem(L"missing.txt", ItemKind::File), Removal::Absent);
    EXPECT_EQ(anchor.removeItem(L"file.txt", ItemKind::File), Removal::Removed);
    EXPECT_EQ(readFile(scratch / L"data\\mine.db"), "mine");

    // An anchor that must be itself is not a link (nor, where the system
    // follows the link, what it leads to), and removes nothing; one that may
    // be reached through a link works in its target.
    const std::wstring link = scratch / L"link";
    ASSERT_TRUE(qn::test::makeSymbolicLink(ex::toAnsi(link), ex::toAnsi(scratch / L"data"), qn::test::LinkTo::kFolder));
    const FolderAnchor asItself(link, FolderAnchor::Reach::AsItself);
    EXPECT_FALSE(asItself.isOpen());
    EXPECT_EQ(asItself.removeItem(L"mine.db", ItemKind::File), Removal::Failed);
    EXPECT_EQ(readFile(scratch / L"data\\mine.db"), "mine");
    EXPECT_TRUE(FolderAnchor(link, FolderAnchor::Reach::ThroughLinks).isOpen());
}

// ---------------------------------------------------------------- shortcuts

TEST(Shortcuts, SavedWithLnkTargetDescriptionAndShowCommand) {
    ScratchFolder scratch(L"links");
    const std::wstring dotted = scratch / L"j.doe";
    CreateDirectoryW(dotted.c_str(), nullptr);
    ASSERT_TRUE(createShortcut(dotted + L"\\墨舟", L"D:\\Quillnest\\Quillnest.exe", L"澄岚 - WWW"));
    ASSERT_TRUE(createShortcut(scratch / L"新浪微博", wide(items::kMicroblogUrl), L""));

    const auto app = readShortcut(dotted + L"\\墨舟.lnk");
    ASSERT_TRUE(app) << "saved as 墨舟.lnk although the folder name has a dot";
    EXPECT_EQ(app->target, L"D:\\Quillnest\\Quillnest.exe");
    EXPECT_EQ(app->description, L"澄岚 - WWW");
    // Readers normalise every show command but three to SW_SHOWNORMAL, so
    // the stored field (offset 60 of the link header) is read directly.
    const std::string bytes = readFile(dotted + L"\\墨舟.lnk");
    ASSERT_GE(bytes.size(), 64u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[60]), SW_SHOW);
    EXPECT_FALSE(exists(dotted + L"\\墨舟"));
    const auto web = readShortcut(scratch / L"新浪微博.lnk");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->description, L"");
    EXPECT_FALSE(createShortcut(scratch / L"missing\\墨舟", L"C:\\x.exe", L"")) << "no folder to save into";

    // An earlier shortcut is replaced.
    ASSERT_TRUE(createShortcut(dotted + L"\\墨舟", L"D:\\Other\\Quillnest.exe", L"新"));
    EXPECT_EQ(readShortcut(dotted + L"\\墨舟.lnk")->target, L"D:\\Other\\Quillnest.exe");
}

// The desktop is the user's: a link a program of theirs placed under the
// shortcut's name must not make the elevated installer write into its target.
TEST(Shortcuts, ALinkUnderTheShortcutsNameIsNeverWrittenThrough) {
    ScratchFolder desktop(L"desktop");
    ScratchFolder outside(L"outside");
    writeFile(outside / L"system.ini", "not the installer's");
    const std::wstring shortcut = desktop / L"墨舟.lnk";
    ASSERT_TRUE(
        qn::test::makeSymbolicLink(ex::toAnsi(shortcut), ex::toAnsi(outside / L"system.ini"), qn::test::LinkTo::kFile));
    const bool saved = createShortcut(desktop / L"墨舟", L"D:\\Quillnest\\Quillnest.exe", L"墨舟");
    EXPECT_EQ(readFile(outside / L"system.ini"), "not the installer's");
    // Windows removes the link as itself and saves the shortcut; Wine cannot
    // open the link as itself, and leaves it.
    if (!qn::test::runningUnderWine()) {
        EXPECT_TRUE(saved);
        EXPECT_TRUE(readShortcut(shortcut));
    }
}

// ---------------------------------------------------------------- access lists

// The descriptors the installation creates its items with, field by field.
TEST(InstallAccess, EachPlaceGetsAProtectedListForAdministratorsSystemAndUsers) {
    const InstallAccess access;
    ASSERT_TRUE(access);
    const auto sid = [](WELL_KNOWN_SID_TYPE type) {
        std::vector<std::uint8_t> bytes(SECURITY_MAX_SID_SIZE);
        DWORD size = static_cast<DWORD>(bytes.size());
        EXPECT_TRUE(CreateWellKnownSid(type, nullptr, bytes.data(), &size));
        return bytes;
    };
    const std::vector<std::uint8_t> administrators = sid(WinBuiltinAdministratorsSid);
    const std::vector<std::uint8_t> system = sid(WinLocalSystemSid);
    const std::vector<std::uint8_t> users = sid(WinBuiltinUsersSid);
    constexpr DWORD kReadExecute = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
    constexpr DWORD kModify = kReadExecute | FILE_GENERIC_WRITE | DELETE;
    for (const Access level : {Access::AdministratorsOnly, Access::UsersModify}) {
        for (const ItemKind kind : {ItemKind::File, ItemKind::Folder}) {
            SCOPED_TRACE(ex::toAnsi(InstallAccess::sddl(level, kind)));
            const SECURITY_ATTRIBUTES attributes = access.attributes(level, kind);
            EXPECT_EQ(attributes.nLength, sizeof(SECURITY_ATTRIBUTES));
            EXPECT_FALSE(attributes.bInheritHandle);
            const PSECURITY_DESCRIPTOR descriptor = attributes.lpSecurityDescriptor;
            ASSERT_NE(descriptor, nullptr);
            SECURITY_DESCRIPTOR_CONTROL control = 0;
            DWORD revision = 0;
            ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
            EXPECT_TRUE(control & SE_DACL_PRESENT);
            EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing inherited from the folder above";
            PSID owner = nullptr;
            BOOL defaulted = FALSE;
            ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
            EXPECT_EQ(owner, nullptr) << "the creator's token names the owner";
            BOOL present = FALSE;
            PACL list = nullptr;
            ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted));
            ASSERT_TRUE(present && list);
            ASSERT_EQ(list->AceCount, 3);
            const struct {
                const std::vector<std::uint8_t>& sid;
                DWORD mask;
            } expected[] = {
                {administrators, FILE_ALL_ACCESS},
                {system, FILE_ALL_ACCESS},
                {users, level == Access::UsersModify ? kModify : kReadExecute},
            };
            const BYTE inheritance = kind == ItemKind::Folder ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0;
            for (DWORD i = 0; i < 3; ++i) {
                void* ace = nullptr;
                ASSERT_TRUE(GetAce(list, i, &ace));
                const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
                EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << i;
                EXPECT_EQ(allowed->Header.AceFlags, inheritance) << i;
                EXPECT_EQ(allowed->Mask, expected[i].mask) << i;
                EXPECT_TRUE(
                    EqualSid(const_cast<DWORD*>(&allowed->SidStart), const_cast<std::uint8_t*>(expected[i].sid.data())))
                    << i;
            }
        }
    }
}

// The table of what users may change is the payload's own layout: every
// entry it names is in the archive, and exactly the entries below them (in
// any letter case) are the users' to modify.
TEST(InstallAccess, UsersModifyTheApplicationsDataBooksBackupsAndConfigurationAlone) {
    const auto entries = archiveEntries(resources::payloadArchive());
    ASSERT_TRUE(entries);
    for (const std::wstring_view writable : kUserWritable) {
        EXPECT_TRUE(std::any_of(entries->begin(), entries->end(),
                                [&](const EntryPath& entry) { return entry.relative == writable; }))
            << ex::toAnsi(writable) << " is not in the payload";
    }
    for (const EntryPath& entry : *entries) {
        const std::wstring& name = entry.relative;
        const bool writable = name == L"config.ini" || name.starts_with(L"data") || name.starts_with(L"Book") ||
                              name.starts_with(L"Backup");
        EXPECT_EQ(accessFor(name) == Access::UsersModify, writable) << ex::toAnsi(name);
    }
    EXPECT_EQ(accessFor(L""), Access::AdministratorsOnly) << "the installation folder itself";
    EXPECT_EQ(accessFor(L"BOOK\\我的书.txt"), Access::UsersModify);
    EXPECT_EQ(accessFor(L"Booklet.txt"), Access::AdministratorsOnly);
    EXPECT_EQ(accessFor(L"config.ini.bak"), Access::AdministratorsOnly);
    EXPECT_EQ(accessFor(L"Plugin\\plugin.dll"), Access::AdministratorsOnly);
}

// ---------------------------------------------------------------- the whole procedure

struct Machine {
    ScratchFolder drive{L"drive"};
    ScratchFolder desktop{L"desktop"};
    ScratchFolder startMenu{L"startmenu"};
    ScratchKey registry;
    std::wstring folder = drive / L"Quillnest";

    Machine() { CreateDirectoryW((startMenu / L"Programs").c_str(), nullptr); }
    InstallTargets targets() const { return {registry.get(), desktop.path(), startMenu.path()}; }
    std::wstring group() const { return startMenu / L"Programs\\墨舟"; }
    std::wstring operator/(std::wstring_view name) const { return pathIn(folder, name); }
    bool create() const { return createInstallFolder(folder) == FolderProblem::None; }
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
    EXPECT_EQ(unpackArchiveBytes(resources::payloadArchive(), unpacked.path()), 1);
    return readFile(unpacked / L"config.ini");
}

// The access list of a file or folder in its text form, "CU" standing for
// the user this test runs as.
std::wstring accessListOf(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    wchar_t* text = nullptr;
    std::wstring sddl;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        sddl = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return sddl;
}

// What the installation created carries the list its place calls for, read
// back from the file system. Windows keeps the lists as given. Wine keeps
// only Unix permissions, from which it reports a list of the owner, SYSTEM
// and, where others may read, Everyone: there the check is that nothing the
// installation created lets others in, which is what a list of the folder's
// inheritance or no list at all would give.
TEST(InstallAccess, WhatTheInstallationCreatesCarriesItsListReadBack) {
    Machine machine;
    ASSERT_TRUE(machine.create());
    Bar bar;
    ASSERT_EQ(installPayload(machine.folder, resources::payloadArchive(), {}, machine.targets(), bar.hooks()),
              InstallOutcome::Installed);
    const struct {
        const wchar_t* relative;
        ItemKind kind;
    } items[] = {
        {L"", ItemKind::Folder},
        {L"Quillnest.exe", ItemKind::File},
        {L"uninst.exe", ItemKind::File},
        {L"Plugin", ItemKind::Folder},
        {L"Plugin\\plugin.dll", ItemKind::File},
        {L"墨舟.lnk", ItemKind::File},
        {L"config.ini", ItemKind::File},
        {L"data", ItemKind::Folder},
        {L"data\\词库.db", ItemKind::File},
        {L"Book\\示例作品", ItemKind::Folder},
        {L"Book\\示例作品\\第一章 渡口.txt", ItemKind::File},
        {L"Backup\\自动备份", ItemKind::Folder},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(ex::toAnsi(item.relative));
        const std::wstring path = *item.relative ? machine / item.relative : machine.folder;
        const std::wstring list = accessListOf(path);
        ASSERT_FALSE(list.empty());
        if (qn::test::runningUnderWine()) {
            EXPECT_EQ(list.find(L";;;WD)"), std::wstring::npos) << ex::toAnsi(list);
        } else {
            EXPECT_EQ(list, InstallAccess::sddl(accessFor(item.relative), item.kind));
        }
    }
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
    const std::wstring missing = folder / L"新建.ini";
    ASSERT_TRUE(writeProfileEntry(missing, "基本配置", "开机启动", "真", nullptr));
    EXPECT_EQ(readFile(missing), "[基本配置]\r\n开机启动=真\r\n");
    ASSERT_TRUE(writeProfileEntry(missing, "基本配置", "版本", "2", nullptr));
    EXPECT_EQ(readFile(missing), "[基本配置]\r\n开机启动=真\r\n版本=2\r\n");
    EXPECT_EQ(listTree(folder.path()), std::set<std::wstring>{L"新建.ini"}) << "no new file is left beside it";
}

// The file is replaced whole, never rewritten in place: when the new file
// cannot be made, the old one is as it was; and a link in its place is
// refused, so that what it points at never ends up in the folder, nor is
// written to.
TEST(ProfileEntry, AFileThatCannotBeReplacedOrIsALinkStaysAsItWas) {
    ScratchFolder folder(L"profile");
    const std::wstring config = folder / L"config.ini";
    writeFile(config, "[基本配置]\r\n版本=1\r\n");
    const std::wstring blocked = config + L"." + ex::decimalText(GetCurrentProcessId()) + L".new";
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    EXPECT_FALSE(writeProfileEntry(config, "基本配置", "开机启动", "真", nullptr));
    EXPECT_EQ(readFile(config), "[基本配置]\r\n版本=1\r\n");
    RemoveDirectoryW(blocked.c_str());

    ScratchFolder outside(L"outside");
    writeFile(outside / L"secret.ini", "[基本配置]\r\n密码=不给你看\r\n");
    const std::wstring linked = folder / L"linked.ini";
    ASSERT_TRUE(
        qn::test::makeSymbolicLink(ex::toAnsi(linked), ex::toAnsi(outside / L"secret.ini"), qn::test::LinkTo::kFile));
    EXPECT_FALSE(writeProfileEntry(linked, "基本配置", "开机启动", "真", nullptr));
    EXPECT_EQ(readFile(outside / L"secret.ini"), "[基本配置]\r\n密码=不给你看\r\n");
    EXPECT_EQ(readFile(linked).find("开机启动"), std::string::npos);
}

TEST(InstallPayload, EverythingTickedWritesEveryItem) {
    Machine machine;
    ASSERT_TRUE(machine.create());
    EXPECT_EQ(createInstallFolder(machine.folder), FolderProblem::NotAFolder) << "the folder exists now";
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
    ASSERT_TRUE(tree.contains(L"墨舟.lnk"));
    bytes -= tree.at(L"墨舟.lnk");
    bytes -= tree.at(L"config.ini") - configOfPayload().size();
    EXPECT_FALSE(tree.contains(L"压缩文件.zip"));
    EXPECT_TRUE(tree.contains(L"Quillnest.exe"));
    EXPECT_TRUE(tree.contains(L"Backup\\自动备份\\")) << "empty folders too";

    // Shortcuts.
    const std::wstring app = machine / L"Quillnest.exe";
    const auto own = readShortcut(machine / L"墨舟.lnk");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->target, app);
    EXPECT_EQ(own->description, wide(items::kPublisherDescription));
    const auto desk = readShortcut(machine.desktop / L"墨舟.lnk");
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->target, app);
    struct GroupLink {
        const wchar_t* name;
        std::wstring target;
        std::wstring description;
    };
    const GroupLink links[] = {
        {L"墨舟", app, L"墨舟"},
        {L"新浪微博", wide(items::kMicroblogUrl), L"新浪微博"},
        {L"官方网站", wide(items::kProductSiteUrl), wide(items::kPublisherDescription)},
        {L"卸载程序", machine / L"uninst.exe", L"卸载程序"},
    };
    for (const GroupLink& link : links) {
        SCOPED_TRACE(ex::toAnsi(link.name));
        const auto read = readShortcut(machine.group() + L"\\" + link.name + L".lnk");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->description, link.description);
        EXPECT_TRUE(targetsMatch(read->target, link.target)) << ex::toAnsi(read->target);
    }
    EXPECT_EQ(listTree(machine.group()).size(), 4u);

    // Registry: the Uninstall key with quoted UninstallString, the quoted Run value.
    const HKEY root = machine.registry.get();
    const std::map<std::string, std::wstring> texts = {
        {"DisplayIcon", app},
        {"DisplayName", wide(items::kProductName)},
        {"DisplayVersion", wide(items::kProductVersion)},
        {"UninstallString", L"\"" + (machine / L"uninst.exe") + L"\""},
        {"Publisher", wide(items::kPublisherName)},
        {"URLInfoAbout", wide(items::kPublisherSiteUrl)},
        {"InstallLocation", machine.folder},
    };
    for (const auto& [name, value] : texts)
        EXPECT_EQ(readValue(root, items::kUninstallKey, name.c_str()), value) << name;
    EXPECT_EQ(readDword(root, items::kUninstallKey, "EstimatedSize"), (bytes + 1023) / 1024);
    EXPECT_EQ(valueNames(root, items::kUninstallKey).size(), 8u);
    EXPECT_EQ(readValue(root, items::kRunKey, items::kRunValue), L"\"" + app + L"\"");

    // The start-up entry joins the end of its existing section, in GBK; every
    // other byte stays as it was, blank lines included.
    const std::string payloadConfig = configOfPayload();
    const std::string lastOfSection = "启动时打开上次书籍=真\r\n";
    const size_t entryAt = payloadConfig.find(lastOfSection);
    ASSERT_NE(entryAt, std::string::npos);
    std::string expected = payloadConfig;
    expected.insert(entryAt + lastOfSection.size(), "开机启动=真\r\n");
    EXPECT_EQ(readFile(machine / L"config.ini"), expected);

    // Three archive steps of 5..25 and five item steps of 1..3.
    EXPECT_GE(bar.position, 20);
    EXPECT_LE(bar.position, 90);
    fillProgress(bar.hooks());
    EXPECT_EQ(bar.position, 100);
}

TEST(InstallPayload, NothingTickedLeavesTheFolderShortcutAndTheUninstallKeyOnly) {
    Machine machine;
    ASSERT_TRUE(machine.create());
    Bar bar;
    const InstallOptions none{.desktopShortcut = false, .startMenuGroup = false, .startWithWindows = false};
    ASSERT_EQ(installPayload(machine.folder, resources::payloadArchive(), none, machine.targets(), bar.hooks()),
              InstallOutcome::Installed);
    EXPECT_TRUE(readShortcut(machine / L"墨舟.lnk"));
    EXPECT_TRUE(listTree(machine.desktop.path()).empty());
    EXPECT_FALSE(exists(machine.group()));
    EXPECT_EQ(valueNames(machine.registry.get(), items::kUninstallKey).size(), 8u);
    EXPECT_FALSE(registryKeyExists(machine.registry.get(), items::kRunKey));
    EXPECT_EQ(readFile(machine / L"config.ini"), configOfPayload()) << "no value for an unticked box";
    // The item steps advance whether their box is ticked or not.
    EXPECT_GE(bar.position, 20);
}

TEST(InstallPayload, ASecondInstallationReplacesTheGroupTheUninstallKeyAndTheRunValue) {
    Machine machine;
    const HKEY root = machine.registry.get();
    const std::string key = items::kUninstallKey;
    // Left from an earlier installation elsewhere.
    CreateDirectoryW(machine.group().c_str(), nullptr);
    writeFile(machine.group() + L"\\旧版说明.lnk", "stale");
    ScratchFolder outside(L"outside");
    writeFile(outside / L"keep.txt", "mine");
    writeRegistryText(root, key + "\\DisplayName", "墨舟");
    writeRegistryText(root, key + "\\QuietUninstallString", "old");
    writeRegistryText(root, std::string(items::kRunKey) + "\\墨舟", "C:\\old\\Quillnest.exe");
    writeRegistryText(root, std::string(items::kRunKey) + "\\Other", "C:\\other.exe");

    ASSERT_TRUE(machine.create());
    Bar bar;
    ASSERT_EQ(installPayload(machine.folder, resources::payloadArchive(), {}, machine.targets(), bar.hooks()),
              InstallOutcome::Installed);
    EXPECT_FALSE(exists(machine.group() + L"\\旧版说明.lnk"));
    EXPECT_EQ(listTree(machine.group()).size(), 4u);
    EXPECT_FALSE(registryValueExists(root, key + "\\QuietUninstallString")) << "the key is rewritten from scratch";
    EXPECT_EQ(valueNames(root, key).size(), 8u);
    EXPECT_EQ(readValue(root, items::kRunKey, items::kRunValue), L"\"" + (machine / L"Quillnest.exe") + L"\"");
    EXPECT_EQ(readRegistryText(root, std::string(items::kRunKey) + "\\Other"), "C:\\other.exe");
    EXPECT_EQ(readFile(outside / L"keep.txt"), "mine");
}

TEST(InstallPayload, AnArchiveThatCannotBeUnpackedStopsAndLeavesNothing) {
    Machine machine;
    ASSERT_TRUE(machine.create());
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

// ---------------------------------------------------------------- the folder chosen

TEST(FolderCheck, CreatingSaysWhyNot) {
    ScratchFolder scratch(L"create");
    writeFile(scratch / L"file", "mine");
    std::wstring missingDrive;
    for (wchar_t letter = L'Z'; letter > L'D' && missingDrive.empty(); --letter) {
        const std::wstring root = std::wstring(1, letter) + L":\\";
        if (GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR)
            missingDrive = root + L"Quillnest";
    }
    ASSERT_FALSE(missingDrive.empty());
    EXPECT_EQ(createInstallFolder(scratch / L"missing\\Quillnest"), FolderProblem::ParentMissing);
    EXPECT_EQ(createInstallFolder(missingDrive), FolderProblem::DriveMissing);
    EXPECT_EQ(createInstallFolder(scratch / L"file"), FolderProblem::NotAFolder);
    EXPECT_EQ(createInstallFolder(scratch / L"Quillnest"), FolderProblem::None);
    EXPECT_FALSE(exists(scratch / L"missing"));
}

// An installation is what the uninstaller can remove: a folder holding the
// application, or one the Uninstall key names while the uninstaller it names
// is there. One whose uninstaller is gone cannot be removed first, so it
// neither stops an installation elsewhere nor one into its own folder, which
// repairs it.
TEST(FolderCheck, AnInstallationIsOneItsUninstallerCanRemove) {
    const auto archive = resources::payloadArchive();
    struct Case {
        const char* what;
        bool application;          // Quillnest.exe in the registered folder
        bool uninstaller;          // uninst.exe there
        FolderContent registered;  // what the registered folder is to the installer
        bool blocksElsewhere;      // whether it stops an installation into another folder
    };
    const Case cases[] = {
        {"whole", true, true, FolderContent::Installation, true},
        {"the application deleted or quarantined", false, true, FolderContent::Installation, true},
        {"the uninstaller gone", true, false, FolderContent::Installation, false},
        {"both gone", false, false, FolderContent::OtherFiles, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine machine;
        const HKEY root = machine.registry.get();
        const std::wstring other = machine.drive / L"Other";
        ASSERT_TRUE(CreateDirectoryW(machine.folder.c_str(), nullptr));
        writeFile(machine / L"notes.txt", "mine");
        // The key in another spelling of the folder.
        writeText(root, items::kUninstallKey, items::kUninstallString,
                  L"\"" + (machine.drive / L"QUILLNEST\\uninst.exe") + L"\"");
        if (c.application)
            writeFile(machine / L"Quillnest.exe", "program");
        if (c.uninstaller)
            writeFile(machine / L"uninst.exe", "uninstaller");
        EXPECT_EQ(examineFolder(machine.folder, root, archive), c.registered);
        EXPECT_EQ(otherInstallation(other, root).has_value(), c.blocksElsewhere);
        if (c.blocksElsewhere) {
            EXPECT_TRUE(samePath(canonicalPath(*otherInstallation(other, root)), canonicalPath(machine.folder)));
        }
        EXPECT_FALSE(otherInstallation(machine.folder + L"\\", root)) << "the same folder";
    }

    Machine machine;
    const HKEY root = machine.registry.get();
    EXPECT_EQ(examineFolder(machine.folder, root, archive), FolderContent::Missing);
    ASSERT_TRUE(CreateDirectoryW(machine.folder.c_str(), nullptr));
    writeFile(machine / L"notes.txt", "mine");
    EXPECT_EQ(examineFolder(machine.folder, root, archive), FolderContent::OtherFiles);
    EXPECT_FALSE(otherInstallation(machine.folder, root)) << "no key";
    EXPECT_EQ(examineFolder(machine / L"notes.txt", root, archive), FolderContent::NotAFolder);
    writeFile(machine / L"Quillnest.exe", "program");
    EXPECT_EQ(examineFolder(machine.folder, root, archive), FolderContent::Installation)
        << "the application without a key";
}

// Another program's "uninst.exe" kept in the folder would become what the
// Uninstall key and the "卸载程序" shortcut start, elevated: the folder is
// refused. The one this installer carries is ours, and stays as it is.
TEST(FolderCheck, AFolderHoldingAnotherProgramsUninstallerIsRefused) {
    const auto archive = resources::payloadArchive();
    Machine machine;
    const HKEY root = machine.registry.get();
    ASSERT_TRUE(CreateDirectoryW(machine.folder.c_str(), nullptr));
    writeFile(machine / L"uninst.exe", "MZ another vendor's uninstaller");
    EXPECT_EQ(examineFolder(machine.folder, root, archive), FolderContent::OtherProgram);

    const auto ours = entryBytes(archive, items::kUninstaller);
    ASSERT_TRUE(ours);
    ASSERT_GT(ours->size(), 1000u);
    writeFile(machine / L"uninst.exe", std::string(ours->begin(), ours->end()));
    EXPECT_EQ(examineFolder(machine.folder, root, archive), FolderContent::OtherFiles);
    // One byte changed is not ours.
    std::string changed(ours->begin(), ours->end());
    changed[changed.size() / 2] ^= 1;
    writeFile(machine / L"uninst.exe", changed);
    EXPECT_EQ(examineFolder(machine.folder, root, archive), FolderContent::OtherProgram);
    // A folder of that name is not ours either.
    DeleteFileW((machine / L"uninst.exe").c_str());
    ASSERT_TRUE(CreateDirectoryW((machine / L"uninst.exe").c_str(), nullptr));
    EXPECT_EQ(examineFolder(machine.folder, root, archive), FolderContent::OtherProgram);
}

TEST(InstallPayload, TheUninstallKeyNamesTheFolderBeforeTheArchiveIsWritten) {
    Machine machine;
    ASSERT_TRUE(machine.create());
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
            EXPECT_TRUE(exists(machine / wide(items::kArchiveFile))) << "the first step is the archive";
            EXPECT_EQ(readValue(root, items::kUninstallKey, items::kInstallLocation), machine.folder);
            EXPECT_EQ(readValue(root, items::kUninstallKey, items::kUninstallString),
                      L"\"" + (machine / L"uninst.exe") + L"\"");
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
    const std::wstring sample = L"Book\\示例作品\\第一章 渡口.txt";
    ASSERT_TRUE(machine.create());
    ASSERT_TRUE(CreateDirectoryW((machine / L"Book").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((machine / L"Book\\示例作品").c_str(), nullptr));
    writeFile(machine / sample, "my chapter");
    writeFile(machine / L"墨舟.lnk", "my link");
    writeFile(machine / wide(items::kArchiveFile), "my archive");
    writeFile(machine / L"notes.txt", "mine");

    const FolderStart start{true, takenNames(machine.folder, resources::payloadArchive())};
    EXPECT_EQ(start.kept, (std::vector<std::wstring>{sample, L"墨舟.lnk", wide(items::kArchiveFile)}));
    Bar bar;
    ASSERT_EQ(installPayload(machine.folder, resources::payloadArchive(), {}, machine.targets(), bar.hooks(), start),
              InstallOutcome::Installed);
    EXPECT_EQ(readFile(machine / sample), "my chapter");
    EXPECT_EQ(readFile(machine / L"墨舟.lnk"), "my link");
    EXPECT_EQ(readFile(machine / wide(items::kArchiveFile)), "my archive");
    EXPECT_EQ(readFile(machine / L"notes.txt"), "mine");
    EXPECT_TRUE(exists(machine / L"Quillnest.exe"));
    EXPECT_TRUE(exists(machine / L"data\\词库.db"));
    EXPECT_EQ(valueNames(root, items::kUninstallKey).size(), 9u) << "the eight values and the kept files";
    EXPECT_EQ(readRegistryList(root, wide(items::kUninstallKey), wide(items::kKeptFiles)), start.kept);
    EXPECT_GE(bar.position, 20);
}

TEST(InstallPayload, AFailureInAKeptFolderTakesOnlyWhatItWrote) {
    Machine machine;
    ASSERT_TRUE(machine.create());
    writeFile(machine / L"config.ini", "my settings");
    writeFile(machine / L"notes.txt", "mine");
    const auto payload = resources::payloadArchive();
    const FolderStart start{true, takenNames(machine.folder, payload)};
    // A damaged entry late in the archive stops the unpacking half way.
    std::vector<std::uint8_t> damaged(payload.begin(), payload.end());
    damaged[damaged.size() * 3 / 4] ^= 0xFF;
    Bar bar;
    EXPECT_EQ(installPayload(machine.folder, damaged, {}, machine.targets(), bar.hooks(), start),
              InstallOutcome::ArchiveNotUnpacked);
    EXPECT_EQ(listTree(machine.folder), (std::set<std::wstring>{L"config.ini", L"notes.txt"}));
    EXPECT_EQ(readFile(machine / L"config.ini"), "my settings");
    EXPECT_FALSE(registryKeyExists(machine.registry.get(), items::kUninstallKey));
}

}  // namespace
