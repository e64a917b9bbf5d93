// The one path-rule module (common/PathRules.h) as both programs meet it:
// every name and every path of the tables below is run through the
// installer's folder check, the entry rule the unpacking and the uninstaller
// share, and the uninstaller's canonical form, which must all judge it alike.
// The installer refuses every folder the uninstaller would refuse.
#include "app/FolderCheck.h"
#include "base/Text.h"
#include "common/EntryNames.h"
#include "common/PathRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace quillnest;

constexpr std::size_t kLongestEntry = 40;

// What the uninstaller makes of a folder path: refused when it has no
// canonical form or is the root of a volume.
bool uninstallerRefuses(const std::wstring& path) {
    const std::wstring canonical = canonicalPath(path);
    return canonical.empty() || isVolumeRoot(canonical);
}

TEST(PathRules, EveryNameIsJudgedAlikeByTheInstallerAndTheUninstaller) {
    struct Case {
        const wchar_t* name;
        NameProblem problem;
    };
    const Case cases[] = {
        {L"Quillnest", NameProblem::None},
        {L"墨舟 Quillnest", NameProblem::None},
        {L" leading space", NameProblem::None},
        {L".hidden", NameProblem::None},
        {L"..name", NameProblem::None},
        {L"file..txt", NameProblem::None},
        {L"console", NameProblem::None},
        {L"COM10", NameProblem::None},
        {L"LPTX", NameProblem::None},
        {L"NULL", NameProblem::None},
        {L"CONIN", NameProblem::None},
        {L".", NameProblem::DotName},
        {L"..", NameProblem::DotName},
        // Windows drops trailing dots and spaces where it creates a name, and
        // keeps them where the name is on the way to another.
        {L"Quillnest.", NameProblem::TrailingDotOrSpace},
        {L"Quillnest ", NameProblem::TrailingDotOrSpace},
        {L"...", NameProblem::TrailingDotOrSpace},
        {L". .", NameProblem::TrailingDotOrSpace},
        {L".. ", NameProblem::TrailingDotOrSpace},
        {L"a*b", NameProblem::ForbiddenCharacter},
        {L"a?b", NameProblem::ForbiddenCharacter},
        {L"a\"b", NameProblem::ForbiddenCharacter},
        {L"a<b", NameProblem::ForbiddenCharacter},
        {L"a>b", NameProblem::ForbiddenCharacter},
        {L"a|b", NameProblem::ForbiddenCharacter},
        {L"stream:name", NameProblem::ForbiddenCharacter},
        {L"tab\there", NameProblem::ForbiddenCharacter},
        {L"CON", NameProblem::DeviceName},
        {L"con", NameProblem::DeviceName},
        {L"nul.txt", NameProblem::DeviceName},
        {L"CON .txt", NameProblem::DeviceName},
        {L"PRN", NameProblem::DeviceName},
        {L"Aux.tar.gz", NameProblem::DeviceName},
        {L"COM1", NameProblem::DeviceName},
        {L"com9.log", NameProblem::DeviceName},
        {L"COM0", NameProblem::DeviceName},
        {L"LPT1", NameProblem::DeviceName},
        {L"LPT\u00B9", NameProblem::DeviceName},
        {L"COM\u00B3.txt", NameProblem::DeviceName},
        {L"CONIN$", NameProblem::DeviceName},
        {L"conout$.txt", NameProblem::DeviceName},
    };
    for (const Case& c : cases) {
        const std::wstring name = c.name;
        SCOPED_TRACE(ex::toAnsi(name));
        EXPECT_EQ(nameProblem(name), c.problem);
        const bool refused = c.problem != NameProblem::None;

        // The installer: as the folder chosen, and as a folder on the way.
        EXPECT_EQ(checkFolderPath(L"D:\\Apps\\" + name, kLongestEntry) != FolderProblem::None, refused);
        EXPECT_EQ(checkFolderPath(L"D:\\" + name + L"\\Quillnest", kLongestEntry) != FolderProblem::None, refused);

        // The entry rule, as a file and as a folder, where GBK holds the name.
        const std::string gbk = ex::toAnsi(name);
        if (ex::toWide(gbk) == name) {
            EXPECT_EQ(entryPath("Book/" + gbk).has_value(), !refused);
            EXPECT_EQ(entryPath(gbk + "/x.txt").has_value(), !refused);
        }

        // The uninstaller resolves "." and ".." and refuses the rest.
        EXPECT_EQ(canonicalPath(L"C:\\Apps\\" + name + L"\\Quillnest").empty(),
                  refused && c.problem != NameProblem::DotName);
    }
}

TEST(PathRules, TheInstallerRefusesEveryFolderTheUninstallerWouldRefuse) {
    const std::wstring longName(MAX_PATH - 20, L'x');
    struct Case {
        std::wstring path;
        FolderProblem problem;  // the installer's
    };
    const Case cases[] = {
        {L"D:\\Quillnest", FolderProblem::None},
        {L"D:\\Quillnest\\", FolderProblem::None},
        {L"d:/My Apps/墨舟", FolderProblem::None},
        {L"\\\\server\\share\\Quillnest", FolderProblem::None},
        {L"D:\\" + std::wstring(200, L'x'), FolderProblem::None},
        // Not from a drive or a share.
        {L"", FolderProblem::NotAbsolute},
        {L"Quillnest", FolderProblem::NotAbsolute},
        {L"D:Quillnest", FolderProblem::NotAbsolute},
        {L"D:", FolderProblem::NotAbsolute},
        {L"\\Quillnest", FolderProblem::NotAbsolute},
        {L"\\\\server", FolderProblem::NotAbsolute},
        {L"\\\\\\share\\Quillnest", FolderProblem::NotAbsolute},
        // Roots.
        {L"D:\\", FolderProblem::DriveRoot},
        {L"D:\\\\", FolderProblem::DriveRoot},
        {L"\\\\server\\share", FolderProblem::DriveRoot},
        // "D:\x\.." is the root of D:, "C:\X\.." that of C:.
        {L"D:\\x\\..", FolderProblem::AmbiguousName},
        {L"C:\\X\\..", FolderProblem::AmbiguousName},
        {L"D:\\x\\..\\..\\Quillnest", FolderProblem::AmbiguousName},
        {L"D:\\Quillnest\\.", FolderProblem::AmbiguousName},
        {L"D:\\.\\Quillnest", FolderProblem::AmbiguousName},
        {L"D:\\Quillnest.", FolderProblem::AmbiguousName},
        {L"D:\\Quillnest ", FolderProblem::AmbiguousName},
        {L"D:\\Quillnest. \\", FolderProblem::AmbiguousName},
        {L"\\\\server\\..\\Quillnest", FolderProblem::AmbiguousName},
        {L"\\\\..\\share\\Quillnest", FolderProblem::AmbiguousName},
        {L"\\\\ser*ver\\share\\Quillnest", FolderProblem::InvalidName},
        {L"D:\\a*b", FolderProblem::InvalidName},
        {L"D:\\Quillnest:stream", FolderProblem::InvalidName},
        {L"D:\\Apps\\CON", FolderProblem::InvalidName},
        {L"D:\\Apps\\CONOUT$", FolderProblem::InvalidName},
        // Device and object namespace prefixes, in every spelling.
        {L"\\\\?\\D:\\Quillnest", FolderProblem::InvalidName},
        {L"\\\\.\\D:\\Quillnest", FolderProblem::InvalidName},
        {L"//?/D:/Quillnest", FolderProblem::InvalidName},
        {L"//./D:/Quillnest", FolderProblem::InvalidName},
        {L"\\/?\\D:\\Quillnest", FolderProblem::InvalidName},
        {L"/\\.\\D:\\Quillnest", FolderProblem::InvalidName},
        {L"\\??\\D:\\Quillnest", FolderProblem::InvalidName},
        {L"/?\?/D:/Quillnest", FolderProblem::InvalidName},
        {L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\Quillnest", FolderProblem::InvalidName},
        {L"\\\\.\\globalroot\\Device\\HarddiskVolume1\\Quillnest", FolderProblem::InvalidName},
        {L"//?/GlobalRoot/Device/HarddiskVolume1/Quillnest", FolderProblem::InvalidName},
        {L"\\\\?\\UNC\\server\\share\\Quillnest", FolderProblem::InvalidName},
        {L"\\\\.\\pipe\\Quillnest", FolderProblem::InvalidName},
        {L"\\\\.", FolderProblem::InvalidName},
        {L"D:\\" + longName, FolderProblem::TooLong},
        // The folder fits alone, but the payload's longest name would not.
        {L"D:\\" + std::wstring(MAX_PATH - 3 - kLongestEntry, L'x'), FolderProblem::TooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ex::toAnsi(c.path));
        const FolderProblem problem = checkFolderPath(c.path, kLongestEntry);
        EXPECT_EQ(problem, c.problem);
        if (uninstallerRefuses(c.path)) {
            EXPECT_NE(problem, FolderProblem::None) << "the uninstaller refuses it";
        }
    }
}

TEST(PathRules, SplittingKeepsTheRootAsTypedAndDropsEmptyNames) {
    const PathParts drive = splitPath(L"d:/Apps//墨舟\\");
    EXPECT_EQ(drive.root, PathRoot::Drive);
    EXPECT_EQ(drive.rootText, L"d:");
    ASSERT_EQ(drive.names.size(), 2u);
    EXPECT_EQ(drive.names[0], L"Apps");
    EXPECT_EQ(drive.names[1], L"墨舟");
    const PathParts share = splitPath(L"\\\\server/share\\x");
    EXPECT_EQ(share.root, PathRoot::Share);
    EXPECT_EQ(share.rootText, L"\\\\server/share");
    ASSERT_EQ(share.names.size(), 1u);
    EXPECT_EQ(splitPath(L"\\\\?\\C:\\x").root, PathRoot::Device);
    EXPECT_EQ(splitNames(L"a//b/"), (std::vector<std::wstring_view>{L"a", L"", L"b", L""}));
    EXPECT_EQ(withoutTrailingSeparators(L"D:\\\\"), L"D:\\");
    EXPECT_EQ(withoutTrailingSeparators(L"D:\\Quillnest//"), L"D:\\Quillnest");
}

}  // namespace
