#include "uninst/Removal.h"

#include "base/Text.h"
#include "base/UniqueHandle.h"
#include "common/EntryNames.h"
#include "common/InstallFolder.h"
#include "common/PathRules.h"
#include "common/Registry.h"
#include "common/SpecialFolders.h"
#include "resources/InstalledItems.h"
#include "uninst/Crc32.h"

#include <shlobj.h>

#include <algorithm>
#include <vector>

namespace quillnest::uninst {
namespace {

std::wstring wide(const char* gbk) {
    return ex::toWide(gbk);
}

// The path the system reached through a handle, every link on the way
// resolved ("\\?\D:\Quillnest\..."); empty when it cannot be told.
std::wstring finalPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
    return {};
}

// A folder the removal works in (the installation folder, the desktop, the
// Start menu's Programs folder), by where it really is. The folder itself may
// be reached through a link (the system's own layout may put one there);
// nothing below it may.
struct Anchor {
    std::wstring path;   // as given
    std::wstring final;  // as reached; empty when the folder cannot be opened

    explicit Anchor(std::wstring folder) : path(std::move(folder)) {
        if (path.empty())
            return;
        ex::KernelHandle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (handle)
            final = finalPath(handle.get());
    }
};

enum class Kind { File, Folder };

enum class Outcome {
    Removed,
    Absent,
    Kept,     // not the installation's: another kind of thing, or a folder still holding the user's files
    Changed,  // a payload file that no longer holds what was installed: the user's now
    Failed,   // in use, access denied, or a link that cannot be removed as one
};

bool isAbsent(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// What the user reads for an item: empty where there is no anchor folder
// (nothing was looked for), the anchor itself for an empty relative path.
std::wstring fullPath(const Anchor& anchor, const std::wstring& relative) {
    if (anchor.path.empty())
        return {};
    return relative.empty() ? anchor.path : pathIn(anchor.path, relative);
}

// Removes `relative` below the anchor, and only that.
//
// The item is opened as itself (FILE_FLAG_OPEN_REPARSE_POINT: a link as the
// link, not what it points at), and deleted through that same handle, so that
// what was checked is what goes. The check: the handle must have reached
// exactly anchor + relative. On Windows a link opened this way is the link,
// and deleting it removes the link alone. Wine 8 has no such open: a Unix
// symbolic link (which it reports as a link only for folders) is always
// followed, and deleting through it deletes the target. There the reached
// path is the target's, the check fails, and the link stays, reported as not
// removed.
// Whether the file behind `file` still holds what the installation wrote. A
// file that cannot be read through counts as changed: keeping it is the safe
// mistake.
bool holdsWhatWasInstalled(HANDLE file, const PayloadEntry& entry) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart != static_cast<LONGLONG>(entry.size))
        return false;
    constexpr DWORD kChunk = 1 << 16;
    std::vector<std::uint8_t> buffer(kChunk);
    Crc32 crc;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, buffer.data(), kChunk, &read, nullptr))
            return false;
        if (read == 0)
            return crc.value() == entry.crc;
        crc.add(buffer.data(), read);
    }
}

// `fingerprint` is the payload entry whose size and CRC a file must still
// have to go; null where none is kept (folders, shortcuts, the installation's
// own programs).
Outcome removeItem(const Anchor& anchor, const std::wstring& relative, Kind kind, const PayloadEntry* fingerprint) {
    if (anchor.final.empty())
        return Outcome::Absent;
    const std::wstring path = relative.empty() ? anchor.path : pathIn(anchor.path, relative);
    const DWORD reading = fingerprint ? FILE_READ_DATA : 0;
    ex::KernelHandle handle(CreateFileW(path.c_str(),
                                        DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE | reading,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle)
        return isAbsent(GetLastError()) ? Outcome::Absent : Outcome::Failed;
    const std::wstring expected = relative.empty() ? anchor.final : pathIn(anchor.final, relative);
    if (!samePath(finalPath(handle.get()), expected))
        return Outcome::Failed;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &tag, sizeof(tag)))
        return Outcome::Failed;
    const bool link = tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    const bool folder = tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    // A link goes whatever it points at; anything else only when it is the
    // kind of thing the installation put there.
    if (!link && folder != (kind == Kind::Folder))
        return Outcome::Kept;
    if (!link && fingerprint && !holdsWhatWasInstalled(handle.get(), *fingerprint))
        return Outcome::Changed;
    const bool readOnly = tag.FileAttributes & FILE_ATTRIBUTE_READONLY;
    FILE_BASIC_INFO basic{};
    if (readOnly) {
        // The installation's file, even when made read-only since; a
        // read-only file refuses deletion.
        if (!GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &basic, sizeof(basic)))
            return Outcome::Failed;
        FILE_BASIC_INFO writable = basic;
        writable.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
        if (writable.FileAttributes == 0)
            writable.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(handle.get(), FileBasicInfo, &writable, sizeof(writable)))
            return Outcome::Failed;
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition, sizeof(disposition)))
        return Outcome::Removed;
    const DWORD error = GetLastError();
    if (readOnly)
        SetFileInformationByHandle(handle.get(), FileBasicInfo, &basic, sizeof(basic));
    if (error == ERROR_DIR_NOT_EMPTY && !link)
        return Outcome::Kept;
    return Outcome::Failed;
}

// Whether a folder between the anchor and the entry (the entry itself not
// included) is a link: what lies below it is somewhere else and not touched.
bool behindLink(const Anchor& anchor, const std::wstring& relative) {
    for (size_t slash = relative.find(L'\\'); slash != std::wstring::npos; slash = relative.find(L'\\', slash + 1)) {
        const DWORD attributes = GetFileAttributesW(pathIn(anchor.path, relative.substr(0, slash)).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return false;  // nothing there, nothing below it either
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return true;
    }
    return false;
}

size_t depth(const std::wstring& relative) {
    return static_cast<size_t>(std::count(relative.begin(), relative.end(), L'\\'));
}

std::wstring shortcutName(const char* name) {
    return wide(name) + wide(items::kShortcutExtension);
}

class Removal {
public:
    Removal(const std::wstring& folder, const RemovalTargets& targets, const RemovalProgress& progress, int total)
        : folder_(folder), targets_(targets), progress_(progress), total_(total) {}

    // One step each. An empty relative path is the anchor folder itself.
    Outcome item(const Anchor& anchor,
                 const std::wstring& relative,
                 Kind kind,
                 const PayloadEntry* fingerprint = nullptr) {
        const Outcome outcome =
            behindLink(anchor, relative) ? Outcome::Kept : removeItem(anchor, relative, kind, fingerprint);
        const std::wstring path = fullPath(anchor, relative);
        if (outcome == Outcome::Failed)
            report_.notRemoved.push_back(path);
        if (outcome == Outcome::Changed)
            report_.changed.push_back(path);
        advance(path);
        return outcome;
    }

    void setFolderRemoved(bool removed) { report_.folderRemoved = removed; }

    void runValue() {
        const std::wstring key = wide(items::kRunKey);
        const std::wstring name = wide(items::kRunValue);
        const auto command = readRegistryText(targets_.registryRoot, key, name);
        // By now the value may start another copy of the application; only
        // this installation's goes.
        const bool ours =
            command && samePath(canonicalPath(commandProgram(*command)), pathIn(folder_, wide(items::kMainExecutable)));
        if (ours && !deleteRegistryValue(targets_.registryRoot, key, name))
            report_.notRemoved.push_back(registryName(key, name));
        advance(registryName(key, name));
    }

    void uninstallKey() {
        const std::wstring key = wide(items::kUninstallKey);
        // The key is this installation's as long as it names this folder.
        if (uninstallKeyNames(targets_.registryRoot, folder_)) {
            report_.uninstallKeyRemoved = deleteRegistryKey(targets_.registryRoot, key);
            if (!report_.uninstallKeyRemoved)
                report_.notRemoved.push_back(registryName(key, {}));
        }
        advance(registryName(key, {}));
    }

    void skip(int steps) {
        for (int i = 0; i < steps; ++i)
            advance({});
    }

    bool complete() const { return report_.notRemoved.empty(); }
    const RemovalReport& report() const { return report_; }

private:
    static std::wstring registryName(const std::wstring& key, const std::wstring& value) {
        std::wstring name = L"HKEY_LOCAL_MACHINE\\" + key;
        if (!value.empty())
            name += L"\\" + value;
        return name;
    }

    void advance(const std::wstring& item) {
        ++done_;
        if (progress_)
            progress_(done_, total_, item);
    }

    const std::wstring& folder_;
    const RemovalTargets& targets_;
    const RemovalProgress& progress_;
    RemovalReport report_;
    int done_ = 0;
    int total_;
};

constexpr int kGroupSteps = 5;  // four shortcuts and the group folder
// Folder shortcut, leftover archive, desktop shortcut, the group, the Run
// value, uninstaller and application, the installation folder, the key.
constexpr int kFixedSteps = 3 + kGroupSteps + 1 + 2 + 1 + 1;

struct PayloadFile {
    std::wstring relative;
    const PayloadEntry* fingerprint;
};
struct PayloadItems {
    std::vector<PayloadFile> files;
    std::vector<std::wstring> folders;  // the deepest first
};

// The payload's files and folders as paths relative to the installation
// folder, without the files `leaveAlone` names.
PayloadItems payloadItems(std::span<const PayloadEntry> entries,
                          const std::function<bool(const std::wstring&)>& leaveAlone) {
    PayloadItems found;
    for (const PayloadEntry& entry : entries) {
        const std::optional<EntryPath> path = entryPath(entry.name);
        if (!path)
            continue;
        if (path->folder)
            found.folders.push_back(path->relative);
        else if (!leaveAlone(path->relative))
            found.files.push_back({path->relative, entry.fingerprinted ? &entry : nullptr});
    }
    std::stable_sort(found.folders.begin(), found.folders.end(),
                     [](const std::wstring& a, const std::wstring& b) { return depth(a) > depth(b); });
    return found;
}

// The group's four shortcuts and then the group, in the Start menu's
// Programs folder.
void removeStartMenuGroup(Removal& removal, const RemovalTargets& targets) {
    const std::wstring groupPath = wide(items::kStartMenuGroup);
    const std::wstring groupName = groupPath.substr(groupPath.rfind(L'\\') + 1);
    const Anchor programs(targets.startMenuFolder.empty()
                              ? std::wstring()
                              : pathIn(targets.startMenuFolder, groupPath.substr(0, groupPath.rfind(L'\\'))));
    for (const char* name :
         {items::kAppShortcut, items::kMicroblogShortcut, items::kProductSiteShortcut, items::kUninstallShortcut})
        removal.item(programs, pathIn(groupName, shortcutName(name)), Kind::File);
    removal.item(programs, groupName, Kind::Folder);
}

}  // namespace

RemovalTargets RemovalTargets::forCurrentUser() {
    return {HKEY_LOCAL_MACHINE, specialFolder(CSIDL_DESKTOPDIRECTORY), specialFolder(CSIDL_STARTMENU)};
}

RemovalReport removeInstallation(const std::wstring& folder,
                                 std::span<const PayloadEntry> entries,
                                 const RemovalTargets& targets,
                                 const RemovalProgress& progress,
                                 const std::function<void()>& beforeOwnFiles) {
    const std::wstring uninstaller = wide(items::kUninstaller);
    const std::wstring application = wide(items::kMainExecutable);
    // Kept for last: while either remains, the uninstaller can run again.
    const auto isAnchorFile = [&](const std::wstring& relative) {
        return samePath(relative, uninstaller) || samePath(relative, application);
    };
    // Files that were the user's before the installation and that it left
    // alone: never the payload's to remove.
    const std::vector<std::wstring> kept =
        readRegistryList(targets.registryRoot, wide(items::kUninstallKey), wide(items::kKeptFiles));
    const auto isKept = [&](const std::wstring& relative) {
        return std::any_of(kept.begin(), kept.end(),
                           [&](const std::wstring& name) { return samePath(name, relative); });
    };
    const auto [files, folders] =
        payloadItems(entries, [&](const std::wstring& relative) { return isAnchorFile(relative) || isKept(relative); });

    Removal removal(folder, targets, progress, static_cast<int>(files.size() + folders.size()) + kFixedSteps);
    const Anchor installation(folder);
    for (const PayloadFile& file : files)
        removal.item(installation, file.relative, Kind::File, file.fingerprint);
    for (const std::wstring& relative : {shortcutName(items::kAppShortcut), wide(items::kArchiveFile)}) {
        // The archive: left behind by an installation that could not delete it.
        if (isKept(relative))
            removal.skip(1);
        else
            removal.item(installation, relative, Kind::File);
    }

    removal.item(Anchor(targets.desktopFolder), shortcutName(items::kAppShortcut), Kind::File);
    removeStartMenuGroup(removal, targets);
    removal.runValue();

    for (const std::wstring& relative : folders)
        removal.item(installation, relative, Kind::Folder);

    if (!removal.complete()) {
        removal.skip(4);
        return removal.report();
    }
    if (beforeOwnFiles)
        beforeOwnFiles();
    removal.item(installation, uninstaller, Kind::File);
    if (removal.complete())
        removal.item(installation, application, Kind::File);
    else
        removal.skip(1);
    if (!removal.complete()) {
        removal.skip(2);
        return removal.report();
    }
    // An installation folder that another program holds open is named, but
    // nothing of the product is left in it to run again, so the entry goes.
    removal.setFolderRemoved(removal.item(installation, {}, Kind::Folder) == Outcome::Removed);
    removal.uninstallKey();
    return removal.report();
}

}  // namespace quillnest::uninst
