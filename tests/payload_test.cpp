// The payload archive and its unpacking: the archive has the form and content
// the installer relies on, unpacks into an empty folder byte for byte, its
// programs run, and no crafted name can write outside the target folder.
//
// The archive is read here with a small parser of its own and zlib, not with
// libzip, so the test does not check the unpacker against itself.
#include "resources/Payload.h"
#include "app/PayloadArchive.h"
#include "base/Text.h"
#include "base/UniqueHandle.h"
#include "common/EntryNames.h"
#include "tests/support/FileTree.h"
#include "tests/support/Scratch.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

struct Entry {
    std::string name;  // GBK
    std::uint16_t versionNeeded;
    std::uint16_t flags;
    std::uint16_t method;
    std::uint32_t crc;
    std::uint32_t packedSize;
    std::uint32_t size;
    std::span<const std::uint8_t> data;  // the stored or deflated bytes
    bool folder() const { return !name.empty() && name.back() == '/'; }
};

// Central directory, cross-checked against each local header.
std::vector<Entry> readArchive(std::span<const std::uint8_t> zip) {
    std::vector<Entry> entries;
    if (zip.size() < 22)
        return entries;
    const std::uint8_t* end = zip.data() + zip.size() - 22;  // no archive comment
    EXPECT_EQ(le32(end), 0x06054B50u);
    const std::uint16_t count = le16(end + 10);
    EXPECT_EQ(le16(end + 8), count);
    const std::uint8_t* p = zip.data() + le32(end + 16);
    for (std::uint16_t i = 0; i < count; ++i) {
        EXPECT_EQ(le32(p), 0x02014B50u);
        Entry e;
        e.versionNeeded = le16(p + 6);
        e.flags = le16(p + 8);
        e.method = le16(p + 10);
        e.crc = le32(p + 16);
        e.packedSize = le32(p + 20);
        e.size = le32(p + 24);
        const std::uint16_t nameLength = le16(p + 28);
        const std::uint16_t extra = le16(p + 30);
        const std::uint16_t comment = le16(p + 32);
        e.name.assign(reinterpret_cast<const char*>(p + 46), nameLength);
        const std::uint8_t* local = zip.data() + le32(p + 42);
        EXPECT_EQ(le32(local), 0x04034B50u) << e.name;
        EXPECT_EQ(le16(local + 6), e.flags) << e.name;
        EXPECT_EQ(le32(local + 14), e.crc) << e.name;
        EXPECT_EQ(le32(local + 18), e.packedSize) << e.name;
        EXPECT_EQ(le32(local + 22), e.size) << e.name;
        e.data = {local + 30 + le16(local + 26) + le16(local + 28), e.packedSize};
        entries.push_back(std::move(e));
        p += 46 + nameLength + extra + comment;
    }
    return entries;
}

Bytes contentOf(const Entry& e) {
    if (e.method == 0)
        return Bytes(e.data.begin(), e.data.end());
    Bytes out(e.size);
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = const_cast<Bytef*>(e.data.data());
    z.avail_in = static_cast<uInt>(e.data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    EXPECT_EQ(status, Z_STREAM_END) << e.name;
    return out;
}

std::wstring wide(const std::string& gbk) {
    return ex::toWide(gbk);
}

using qn::test::listTree;
using qn::test::removeTree;
using qn::test::ScratchFolder;
using qn::test::storedArchive;
using qn::test::zipArchive;

bool writeFile(const std::wstring& path, std::span<const std::uint8_t> bytes) {
    const ex::KernelHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

Bytes readFile(const std::wstring& path) {
    Bytes bytes;
    const ex::KernelHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return bytes;
    bytes.resize(GetFileSize(file.get(), nullptr));
    DWORD read = 0;
    if (!bytes.empty())
        ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    return bytes;
}

bool validGbk(const std::string& name) {
    return MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), nullptr, 0) > 0;
}

TEST(PayloadArchive, HasTheFormTheInstallerReliesOn) {
    const auto zip = quillnest::resources::payloadArchive();
    const std::vector<Entry> entries = readArchive(zip);
    ASSERT_EQ(entries.size(), 206u);
    int folders = 0;
    std::uint64_t unpacked = 0;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.flags & 0x0001, 0) << "encrypted";
        EXPECT_EQ(e.flags & 0x0008, 0) << "data descriptor";
        EXPECT_EQ(e.flags & 0x0800, 0) << "names are GBK, not UTF-8";
        EXPECT_LE(e.versionNeeded, 20) << "ZIP64 or newer features";
        EXPECT_TRUE(validGbk(e.name));
        EXPECT_EQ(e.name.find('\\'), std::string::npos);
        EXPECT_TRUE(quillnest::entryPath(e.name).has_value());
        if (e.folder()) {
            ++folders;
            EXPECT_EQ(e.method, 0);
            EXPECT_EQ(e.size, 0u);
            EXPECT_EQ(e.packedSize, 0u);
        } else {
            EXPECT_EQ(e.method, 8);
            EXPECT_EQ(crc32(0, contentOf(e).data(), e.size), e.crc);
            unpacked += e.size;
        }
    }
    EXPECT_EQ(folders, 14);
    // About 9.8 MB unpacked and 4.3 MB packed, like the application it stands
    // for; the uninstaller inside is the real program, which adds about 0.9 MB
    // (0.6 MB packed).
    EXPECT_GT(unpacked, 9'300'000u);
    EXPECT_LT(unpacked, 11'500'000u);
    EXPECT_GT(zip.size(), 3'900'000u);
    EXPECT_LT(zip.size(), 5'400'000u);
}

TEST(PayloadArchive, HoldsTheApplicationsFiles) {
    const std::vector<Entry> entries = readArchive(quillnest::resources::payloadArchive());
    std::map<std::string, const Entry*> byName;
    std::set<std::string> topLevel;
    for (const Entry& e : entries) {
        byName[e.name] = &e;
        const auto slash = e.name.find('/');
        topLevel.insert(slash == std::string::npos ? e.name : e.name.substr(0, slash + 1));
    }
    EXPECT_EQ(topLevel, (std::set<std::string>{"Quillnest.exe", "uninst.exe", "config.ini", "Theme.ini", "Plugin/",
                                               "Picture/", "Sound/", "data/", "Book/", "Backup/"}));
    auto under = [&](const std::string& prefix) {
        std::vector<std::string> names;
        for (const Entry& e : entries)
            if (e.name.size() > prefix.size() && e.name.starts_with(prefix))
                names.push_back(e.name);
        return names;
    };
    EXPECT_EQ(under("Picture/").size(), 174u);
    for (const char* sub :
         {"Picture/Browser/", "Picture/MenuPicture/", "Picture/Plugin-Icon/", "Picture/ToolbarButton/"})
        EXPECT_TRUE(byName.count(sub)) << sub;
    for (const char* name : {"Plugin/plugin.dll", "Plugin/plugin.ini", "Plugin/随机取名/中文姓名/"})
        EXPECT_TRUE(byName.count(name)) << name;
    EXPECT_FALSE(under("Plugin/随机取名/中文姓名/").empty());
    for (const std::string& name : under("Plugin/随机取名/中文姓名/"))
        EXPECT_TRUE(name.ends_with(".swd")) << name;
    EXPECT_FALSE(under("Sound/").empty());
    for (const std::string& name : under("Sound/"))
        EXPECT_TRUE(name.ends_with(".wav")) << name;
    EXPECT_FALSE(under("data/").empty());
    int bookTexts = 0;
    for (const std::string& name : under("Book/"))
        bookTexts += name.ends_with(".txt");
    EXPECT_EQ(bookTexts, 1);
    const std::vector<std::string> backup = under("Backup/");
    ASSERT_EQ(backup.size(), 1u);
    EXPECT_TRUE(byName.at(backup[0])->folder());

    // The configuration file the installer later adds the start-up entry to.
    ASSERT_TRUE(byName.count("config.ini"));
    const Bytes config = contentOf(*byName.at("config.ini"));
    const std::string text(config.begin(), config.end());
    EXPECT_NE(text.find("\r\n[基本配置]\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\n", text.find_first_not_of('\r')), text.find("\r\n") + 1) << "CR LF line breaks";

    // Real programs for the architecture of this build.
#ifdef _WIN64
    constexpr WORD machine = IMAGE_FILE_MACHINE_AMD64;
#else
    constexpr WORD machine = IMAGE_FILE_MACHINE_I386;
#endif
    for (const char* name : {"Quillnest.exe", "uninst.exe", "Plugin/plugin.dll"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(byName.count(name));
        const Bytes program = contentOf(*byName.at(name));
        ASSERT_GT(program.size(), 0x200u);
        EXPECT_EQ(program[0], 'M');
        EXPECT_EQ(program[1], 'Z');
        const std::uint8_t* pe = program.data() + le32(program.data() + 0x3C);
        EXPECT_EQ(le32(pe), 0x00004550u);
        EXPECT_EQ(le16(pe + 4), machine);
        const bool dll = (le16(pe + 22) & IMAGE_FILE_DLL) != 0;
        EXPECT_EQ(dll, std::string(name).ends_with(".dll"));
    }
}

TEST(UnpackArchive, RecreatesEveryEntryWithIdenticalBytes) {
    ScratchFolder sandbox(L"payload");
    const std::wstring archive = sandbox.path() + L"\\压缩文件.zip";
    ASSERT_TRUE(writeFile(archive, quillnest::resources::payloadArchive()));
    const std::wstring target = sandbox.path() + L"\\墨舟 测试";
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));

    ASSERT_EQ(quillnest::unpackArchive(archive, target), 1);

    std::set<std::wstring> expected;
    for (const Entry& e : readArchive(quillnest::resources::payloadArchive())) {
        SCOPED_TRACE(e.name);
        std::wstring relative = wide(e.name);
        std::replace(relative.begin(), relative.end(), L'/', L'\\');
        expected.insert(relative);
        const DWORD attributes = GetFileAttributesW((target + L"\\" + relative).c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, e.folder());
        if (!e.folder()) {
            EXPECT_TRUE(readFile(target + L"\\" + relative) == contentOf(e));
        }
    }
    // Exactly the 206 entries, nothing more (the empty backup folder included).
    EXPECT_EQ(listTree(target), expected);
    EXPECT_EQ(expected.size(), 206u);
}

// Starts a program and closes its window (of that class and title) the way a
// user would.
DWORD runAndClose(const std::wstring& program, const wchar_t* windowClass, const std::wstring& title) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return 0xFFFFFFFF;
    }
    HWND window = nullptr;
    qn::test::pumpUntil(
        [&] {
            window = FindWindowW(windowClass, title.c_str());
            return window != nullptr;
        },
        20000);
    EXPECT_NE(window, nullptr) << "no window titled with the program's role";
    if (window)
        PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD code = 0xFFFFFFFF;
    if (WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    } else {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST(UnpackArchive, UnpackedProgramsRunAndThePluginLoads) {
    ScratchFolder sandbox(L"payload");
    ASSERT_EQ(quillnest::unpackArchiveBytes(quillnest::resources::payloadArchive(), sandbox.path()), 1);
    EXPECT_EQ(runAndClose(sandbox.path() + L"\\Quillnest.exe", L"QuillnestStandIn", L"墨舟"), 0u);
    // A sandbox is no installation: the uninstaller's window says so and
    // the program ends with 0 when it is closed.
    EXPECT_EQ(runAndClose(sandbox.path() + L"\\uninst.exe", L"Ex_DirectUI", L"墨舟 卸载程序"), 0u);

    HMODULE plugin = LoadLibraryW((sandbox.path() + L"\\Plugin\\plugin.dll").c_str());
    ASSERT_NE(plugin, nullptr);
    using VersionFn = int(WINAPI*)();
    auto version =
        reinterpret_cast<VersionFn>(reinterpret_cast<void*>(GetProcAddress(plugin, "QuillnestPluginVersion")));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 0x01030C03);
    FreeLibrary(plugin);
}

TEST(UnpackArchive, RefusesNamesThatLeaveTheTargetAndWritesNothing) {
    ScratchFolder sandbox(L"payload");
    const std::wstring target = sandbox / L"target";
    // The absolute names point into the sandbox, so a fault would show there.
    const std::string absolute = sandbox / "absolute.txt";
    const std::string forward = [&] {
        std::string s = absolute;
        std::replace(s.begin(), s.end(), '\\', '/');
        return s;
    }();
    const std::vector<std::string> names = {
        "../escape.txt",
        "..\\escape.txt",
        "inner/../../escape.txt",
        "inner\\..\\..\\escape.txt",
        ".. /escape.txt",  // Windows drops the trailing space: still the parent
        "inner/.../escape.txt",
        absolute,
        forward,
        forward.substr(2),                     // "/tmp/...": rooted, no drive
        "\\" + absolute.substr(3),             // "\\...": rooted on the current drive
        absolute.substr(0, 2) + "escape.txt",  // "C:escape.txt": relative to the drive
        "good.txt:hidden",
        "NUL",
        "inner/con.txt",
        "",
        "a//b.txt",
    };
    for (const std::string& bad : names) {
        SCOPED_TRACE(bad);
        const Bytes zip = storedArchive({{"first.txt", "written first"}, {"inner/", ""}, {bad, "escaped"}});
        ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
        EXPECT_EQ(quillnest::unpackArchiveBytes(zip, target), -1);
        // Not even the good entries before it: the archive is refused whole.
        EXPECT_EQ(listTree(sandbox.path()), std::set<std::wstring>{L"target\\"});
        removeTree(target);
    }
}

TEST(UnpackArchive, AcceptsOrdinaryNamesWhateverTheirBytes) {
    // "淺" is GBK 0x9C 0x5C: its second byte is a backslash, which a byte-wise
    // scan would take for a separator.
    const std::vector<std::pair<std::string, std::wstring>> cases = {
        {"Picture/Browser/纸纹01.png", L"Picture\\Browser\\纸纹01.png"},
        {"Backup/自动备份/", L"Backup\\自动备份\\"},
        {"淺水/淺.txt", L"淺水\\淺.txt"},
        {"Book/示例作品/第一章 渡口.txt", L"Book\\示例作品\\第一章 渡口.txt"},
        {"..name/file..txt", L"..name\\file..txt"},
        {".hidden", L".hidden"},
        {"console.txt", L"console.txt"},
    };
    for (const auto& [name, expected] : cases) {
        const auto path = quillnest::entryPath(name);
        ASSERT_TRUE(path.has_value()) << name;
        EXPECT_EQ(path->relative + (path->folder ? L"\\" : L""), expected) << name;
    }

    ScratchFolder sandbox(L"payload");
    const Bytes zip = storedArchive({{"淺水/淺.txt", "shallow"}, {"Backup/自动备份/", ""}});
    ASSERT_EQ(quillnest::unpackArchiveBytes(zip, sandbox / L"new folder"), 1) << "a missing target is created";
    EXPECT_EQ(listTree(sandbox.path() + L"\\new folder"),
              (std::set<std::wstring>{L"淺水\\", L"淺水\\淺.txt", L"Backup\\", L"Backup\\自动备份\\"}));
}

// The largest single block this program asked operator new for since the
// counter was last cleared; the unpacker's buffers come from it.
std::atomic<std::size_t> largestAllocation{0};

TEST(UnpackArchive, AnEntryClaimingMoreThanItHoldsFailsWithoutAskingForThatMuch) {
    // A few deflated bytes whose headers claim nearly 2 GB unpacked: an
    // unpacker that trusts the claim asks for a buffer a 32-bit process
    // cannot have, and fails with an exception instead of -1.
    ScratchFolder sandbox(L"payload");
    const std::wstring target = sandbox / L"target";
    const std::string content(5000, 'q');
    for (std::uint32_t claimed : {0x7FFFFFF0u, 0x10000000u, static_cast<std::uint32_t>(content.size() + 1)}) {
        SCOPED_TRACE(claimed);
        const Bytes zip =
            zipArchive({{.name = "small.txt", .content = "fine", .deflated = true},
                        {.name = "big.bin", .content = content, .deflated = true, .declaredSize = claimed}});
        largestAllocation = 0;
        EXPECT_EQ(quillnest::unpackArchiveBytes(zip, target), -1);
        EXPECT_LT(largestAllocation.load(), std::size_t{16} << 20);
        EXPECT_FALSE(listTree(target).contains(L"big.bin")) << "no half-written file is left";
        removeTree(target);
    }
    // The same archive with honest headers unpacks.
    const Bytes honest = zipArchive({{.name = "small.txt", .content = "fine", .deflated = true},
                                     {.name = "big.bin", .content = content, .deflated = true}});
    ASSERT_EQ(quillnest::unpackArchiveBytes(honest, target), 1);
    EXPECT_EQ(readFile(target + L"\\big.bin"), Bytes(content.begin(), content.end()));
}

// The archive file is read a window at a time: an entry larger than the
// window, and the entries after it, come out whole, and a damaged entry far
// from the file's start still fails its CRC check.
TEST(UnpackArchive, ReadsEntriesBeyondTheFirstWindowOfTheFile) {
    ScratchFolder sandbox(L"payload");
    std::string large(600 * 1024, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 + i / 4096);
    const std::string last = "the last entry, far into the file";
    const Bytes honest = storedArchive({{"large.bin", large}, {"dir/", ""}, {"dir/last.txt", last}});
    Bytes damaged = honest;
    const auto found = std::search(damaged.begin(), damaged.end(), last.begin(), last.end());
    ASSERT_NE(found, damaged.end());
    *(found + 4) ^= 0x20;
    ASSERT_TRUE(writeFile(sandbox.path() + L"\\honest.zip", honest));
    ASSERT_TRUE(writeFile(sandbox.path() + L"\\damaged.zip", damaged));

    const std::wstring target = sandbox / L"target";
    ASSERT_EQ(quillnest::unpackArchive(sandbox / L"honest.zip", target), 1);
    EXPECT_EQ(readFile(target + L"\\large.bin"), Bytes(large.begin(), large.end()));
    EXPECT_EQ(readFile(target + L"\\dir\\last.txt"), Bytes(last.begin(), last.end()));
    removeTree(target);

    EXPECT_EQ(quillnest::unpackArchive(sandbox / L"damaged.zip", target), -1);
    EXPECT_FALSE(listTree(target).contains(L"dir\\last.txt")) << "no half-written file is left";
}

TEST(UnpackArchive, ReportsFailureForBadInput) {
    ScratchFolder sandbox(L"payload");
    const auto payload = quillnest::resources::payloadArchive();
    ASSERT_TRUE(writeFile(sandbox.path() + L"\\payload.zip", payload));
    ASSERT_TRUE(writeFile(sandbox.path() + L"\\half.zip", payload.first(payload.size() / 2)));
    const std::string text = "这不是压缩文件";
    ASSERT_TRUE(writeFile(sandbox.path() + L"\\text.zip",
                          std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    // A stored entry whose bytes no longer match its CRC.
    Bytes damaged = storedArchive({{"file.txt", "original content"}});
    damaged[30 + 8] ^= 0x20;
    ASSERT_TRUE(writeFile(sandbox.path() + L"\\damaged.zip", damaged));

    const std::wstring target = sandbox / L"target";
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"", target},
        {sandbox / L"payload.zip", L""},
        {sandbox / L"missing.zip", target},
        {sandbox / L"text.zip", target},
        {sandbox / L"half.zip", target},
        {sandbox / L"damaged.zip", target},
    };
    for (const auto& [archive, destination] : cases) {
        EXPECT_EQ(quillnest::unpackArchive(archive, destination), -1)
            << ex::toAnsi(archive) << " -> " << ex::toAnsi(destination);
    }
}

}  // namespace

// Every allocation of this program goes through here, so that a test can see
// the largest one an unpacking asked for. The blocks come from the process
// heap rather than malloc, which the compiler would pair with new and warn of.
void* operator new(std::size_t size) {
    std::size_t seen = largestAllocation.load();
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
    if (void* block = HeapAlloc(GetProcessHeap(), 0, size ? size : 1))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* block) noexcept {
    if (block)
        HeapFree(GetProcessHeap(), 0, block);
}
void operator delete[](void* block) noexcept {
    ::operator delete(block);
}
void operator delete(void* block, std::size_t) noexcept {
    ::operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    ::operator delete(block);
}
