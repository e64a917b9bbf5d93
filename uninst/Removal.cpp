#include "uninst/Removal.h"

#include "base/Text.h"
#include "base/UniqueHandle.h"
#include "common/EntryNames.h"
#include "common/InstallFolder.h"
#include "common/OpenAsItself.h"
#include "common/PathRules.h"
#include "common/Registry.h"
#include "common/SpecialFolders.h"
#include "resources/InstalledItems.h"
#include "uninst/Crc32.h"

#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace quillnest::uninst {
namespace {

std::wstring wide(const char* gbk) {
    return ex::toWide(gbk);
}

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A folder the removal works in (the installation folder, the desktop, the
// Start menu's Programs folder), held open for the whole removal; everything
// below it is opened relative to this handle.
class Anchor {
public:
    // Nothing to work in: every item below it is absent.
    Anchor() = default;

    // The installation folder `checked` (canonical), opened as itself: not
    // held when it is a link or junction, or when the folder it reaches is
    // not the one checked. It is held without delete sharing, so nobody can
    // move it away or put something else in its place while the removal runs.
    // The handle may delete the folder at the end, unless another program
    // holds the folder open in a way that forbids that (its current folder).
    static Anchor installation(const std::wstring& checked) {
        Anchor anchor;
        anchor.path_ = checked;
        constexpr DWORD kAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
        constexpr DWORD kFlags =
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
        const auto open = [&](DWORD access) {
            return ex::KernelHandle(CreateFileW(checked.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_EXISTING, kFlags, nullptr));
        };
        anchor.handle_ = open(kAccess | DELETE);
        anchor.deletable_ = static_cast<bool>(anchor.handle_);
        if (!anchor.handle_)
            anchor.handle_ = open(kAccess);
        const DWORD attributes = anchor.handle_ ? attributesOf(anchor.handle_.get()).value_or(INVALID_FILE_ATTRIBUTES)
                                                : INVALID_FILE_ATTRIBUTES;
        anchor.reached_ = anchor.handle_ ? reachedPath(anchor.handle_.get()) : std::wstring();
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !samePath(anchor.reached_, checked)) {
            anchor.handle_.reset();
            anchor.reached_.clear();
        }
        return anchor;
    }

    // A folder of the user's profile, which the system's own layout may reach
    // through a link; nothing below it is followed.
    static Anchor profileFolder(std::wstring path) {
        Anchor anchor;
        anchor.path_ = std::move(path);
        if (anchor.path_.empty())
            return anchor;
        anchor.handle_.reset(CreateFileW(
            anchor.path_.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (anchor.handle_)
            anchor.reached_ = reachedPath(anchor.handle_.get());
        if (anchor.reached_.empty())
            anchor.handle_.reset();
        return anchor;
    }

    bool held() const { return static_cast<bool>(handle_); }
    HANDLE handle() const { return handle_.get(); }
    bool deletable() const { return deletable_; }
    const std::wstring& path() const { return path_; }        // as given
    const std::wstring& reached() const { return reached_; }  // where the handle is

private:
    std::wstring path_;
    std::wstring reached_;
    ex::KernelHandle handle_;
    bool deletable_ = false;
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
    if (anchor.path().empty())
        return {};
    return relative.empty() ? anchor.path() : pathIn(anchor.path(), relative);
}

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

// Marks what `handle` holds for deletion, a read-only file as well (the
// installation's, even when made read-only since); the system deletes it as
// the last handle closes.
Outcome deleteThrough(HANDLE handle, DWORD attributes, bool link) {
    const bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    FILE_BASIC_INFO basic{};
    if (readOnly) {
        if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof(basic)))
            return Outcome::Failed;
        FILE_BASIC_INFO writable = basic;
        writable.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
        if (writable.FileAttributes == 0)
            writable.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(handle, FileBasicInfo, &writable, sizeof(writable)))
            return Outcome::Failed;
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition)))
        return Outcome::Removed;
    const DWORD error = GetLastError();
    if (readOnly)
        SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic));
    if (error == ERROR_DIR_NOT_EMPTY && !link)
        return Outcome::Kept;
    return Outcome::Failed;
}

// `relative` below the anchor, opened as itself (FILE_OPEN_REPARSE_POINT: a
// link as the link, not what it points at) relative to the anchor's handle,
// and only when that handle reached exactly anchor + relative. On Windows a
// link opened this way is the link, and deleting it removes the link alone.
// Wine 8 has no such open: a Unix symbolic link (which it reports as a link
// only for folders) is always followed, and deleting through it deletes the
// target. There the reached path is the target's, the check fails, and the
// link stays, reported as not removed.
struct Item {
    ex::KernelHandle handle;
    DWORD attributes = 0;
    Outcome outcome = Outcome::Removed;  // anything else: not opened, for this reason
};

Item openItem(const Anchor& anchor, const std::wstring& relative, ACCESS_MASK access, ULONG share) {
    if (!anchor.held())
        return {{}, 0, Outcome::Absent};
    OpenResult opened = openBelow(anchor.handle(), relative, {DELETE | FILE_READ_ATTRIBUTES | access, share, false});
    if (!opened.handle)
        return {{}, 0, isAbsent(opened.error) ? Outcome::Absent : Outcome::Failed};
    const std::optional<DWORD> attributes = attributesOf(opened.handle.get());
    if (!attributes || !samePath(reachedPath(opened.handle.get()), pathIn(anchor.reached(), relative)))
        return {{}, 0, Outcome::Failed};
    return {std::move(opened.handle), *attributes, Outcome::Removed};
}

// Removes `relative` below the anchor, and only that. `fingerprint` is the
// payload entry whose size and CRC a file must still have to go; null where
// none is kept (folders, shortcuts, the installation's own programs). A
// fingerprinted file is opened without write sharing: nobody can write to it
// between the check and the deletion, and one that another program has open
// for writing (the application saving into it) is in use, not deleted.
Outcome removeItem(const Anchor& anchor, const std::wstring& relative, Kind kind, const PayloadEntry* fingerprint) {
    const Item item = openItem(anchor, relative, FILE_WRITE_ATTRIBUTES | (fingerprint ? FILE_READ_DATA : 0),
                               fingerprint ? FILE_SHARE_READ | FILE_SHARE_DELETE : kShareAll);
    if (item.outcome != Outcome::Removed)
        return item.outcome;
    const bool link = item.attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    const bool folder = item.attributes & FILE_ATTRIBUTE_DIRECTORY;
    // A link goes whatever it points at; anything else only when it is the
    // kind of thing the installation put there.
    if (!link && folder != (kind == Kind::Folder))
        return Outcome::Kept;
    if (!link && fingerprint && !holdsWhatWasInstalled(item.handle.get(), *fingerprint))
        return Outcome::Changed;
    return deleteThrough(item.handle.get(), item.attributes, link);
}

// Whether a folder between the anchor and the entry (the entry itself not
// included) is a link: what lies below it is somewhere else and not touched.
// Only a sorting of what is met: nothing is removed on its word, as every
// removal checks the path its own handle reached.
bool behindLink(const Anchor& anchor, const std::wstring& relative) {
    for (size_t slash = relative.find(L'\\'); slash != std::wstring::npos; slash = relative.find(L'\\', slash + 1)) {
        const DWORD attributes = GetFileAttributesW(pathIn(anchor.path(), relative.substr(0, slash)).c_str());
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

bool deleteAtRestart(const std::wstring& path) {
    return MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

// Whether the folder held by `folder` holds nothing but `name` (nothing at
// all for an empty name), read through that handle: a search by path would
// open the folder again, which its holder's own sharing may refuse.
bool holdsNothingBut(HANDLE folder, const std::wstring& name) {
    alignas(LONGLONG) std::uint8_t buffer[16384];
    for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
         GetFileInformationByHandleEx(folder, kind, buffer, sizeof(buffer)); kind = FileIdBothDirectoryInfo) {
        for (const std::uint8_t* at = buffer;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            const std::wstring_view entryName(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (entryName != L"." && entryName != L".." && (name.empty() || !samePath(entryName, name)))
                return false;
            if (entry->NextEntryOffset == 0)
                break;
            at += entry->NextEntryOffset;
        }
    }
    return GetLastError() == ERROR_NO_MORE_FILES;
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
        note(outcome, fullPath(anchor, relative));
        return outcome;
    }

    // The uninstaller's own file, opened and checked while the Uninstall key
    // still stands, and deleted through that handle after the hand-over; what
    // is still held then (an original that did not end in time, a scanner
    // reading it) is left for the next restart. A file the installation kept
    // for the user is not opened at all.
    class Uninstaller {
    public:
        Uninstaller(const Anchor& anchor, const std::wstring& name, bool keptForTheUser)
            : path_(fullPath(anchor, name)), reached_(pathIn(anchor.reached(), name)) {
            if (keptForTheUser) {
                item_.outcome = Outcome::Kept;
                return;
            }
            item_ = openItem(anchor, name, FILE_WRITE_ATTRIBUTES, kShareAll);
            if (item_.outcome == Outcome::Removed && (item_.attributes & FILE_ATTRIBUTE_DIRECTORY))
                item_.outcome = Outcome::Kept;  // a folder of the user's under its name
        }
        // It is there but cannot be taken: in use without delete sharing,
        // access denied, or not reached as itself.
        bool unavailable() const { return item_.outcome == Outcome::Failed; }
        Outcome remove() {
            if (item_.outcome != Outcome::Removed)
                return item_.outcome;
            const Outcome outcome = deleteThrough(item_.handle.get(), item_.attributes, false);
            item_.handle.reset();
            return outcome;
        }
        const std::wstring& path() const { return path_; }
        const std::wstring& reached() const { return reached_; }

    private:
        Item item_;
        std::wstring path_;
        std::wstring reached_;
    };

    // Whether the removal may go on to the key: false, with the uninstaller
    // named, when it could not be taken.
    bool uninstallerAvailable(const Uninstaller& file) {
        if (!file.unavailable())
            return true;
        note(Outcome::Failed, file.path());
        return false;
    }

    void uninstaller(Uninstaller& file) {
        Outcome outcome = file.remove();
        if (outcome == Outcome::Failed && deleteAtRestart(file.reached())) {
            report_.atRestart.push_back(file.path());
            outcome = Outcome::Kept;
        }
        note(outcome, file.path());
    }

    // The installation folder itself, through the handle held since the
    // start, when nothing is left in it. One that another program still holds
    // open goes at the next restart, and so does one that holds nothing but
    // the uninstaller waiting for that restart.
    void installationFolder(Anchor& anchor) {
        const std::wstring reached = anchor.reached();
        Outcome outcome = Outcome::Kept;
        if (!report_.atRestart.empty()) {
            if (holdsNothingBut(anchor.handle(), wide(items::kUninstaller)))
                outcome = Outcome::Failed;
        } else if (holdsNothingBut(anchor.handle(), {})) {
            outcome =
                anchor.deletable() ? deleteThrough(anchor.handle(), FILE_ATTRIBUTE_DIRECTORY, false) : Outcome::Failed;
        }
        anchor = Anchor();  // its last handle: a folder marked for deletion goes now
        if (outcome == Outcome::Failed && deleteAtRestart(reached)) {
            report_.atRestart.push_back(folder_);
            outcome = Outcome::Kept;
        }
        report_.folderRemoved = outcome == Outcome::Removed;
        note(outcome, folder_);
    }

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

    void keptListUnreadable() { report_.keptListUnreadable = true; }
    void folderChanged() { report_.folderChanged = true; }

    void skip(int steps) {
        for (int i = 0; i < steps; ++i)
            advance({});
    }
    // The rest of the steps, none of which is taken.
    void stop() { skip(total_ - done_); }

    bool complete() const { return report_.complete(); }
    const RemovalReport& report() const { return report_; }

private:
    static std::wstring registryName(const std::wstring& key, const std::wstring& value) {
        std::wstring name = L"HKEY_LOCAL_MACHINE\\" + key;
        if (!value.empty())
            name += L"\\" + value;
        return name;
    }

    void note(Outcome outcome, const std::wstring& path) {
        if (outcome == Outcome::Failed)
            report_.notRemoved.push_back(path);
        if (outcome == Outcome::Changed)
            report_.changed.push_back(path);
        advance(path);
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
// value, the key, the uninstaller, the installation folder.
constexpr int kFixedSteps = 3 + kGroupSteps + 1 + 1 + 1 + 1;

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
    const Anchor programs = Anchor::profileFolder(
        targets.startMenuFolder.empty() ? std::wstring()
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
                                 const std::function<void()>& beforeUninstaller) {
    const std::wstring uninstaller = wide(items::kUninstaller);
    // Files that were the user's before the installation and that it left
    // alone: never the payload's to remove. A list that cannot be read may
    // name any of them.
    const std::optional<std::vector<std::wstring>> kept =
        readRegistryList(targets.registryRoot, wide(items::kUninstallKey), wide(items::kKeptFiles));
    const auto isKept = [&](const std::wstring& relative) {
        return !kept || std::any_of(kept->begin(), kept->end(),
                                    [&](const std::wstring& name) { return samePath(name, relative); });
    };
    const auto [files, folders] = payloadItems(
        entries, [&](const std::wstring& relative) { return samePath(relative, uninstaller) || isKept(relative); });

    Removal removal(folder, targets, progress, static_cast<int>(files.size() + folders.size()) + kFixedSteps);
    if (!kept)
        removal.keptListUnreadable();
    Anchor installation = Anchor::installation(folder);
    if (!installation.held()) {
        removal.folderChanged();
        removal.stop();
        return removal.report();
    }
    for (const PayloadFile& file : files)
        removal.item(installation, file.relative, Kind::File, file.fingerprint);
    for (const std::wstring& relative : {shortcutName(items::kAppShortcut), wide(items::kArchiveFile)}) {
        // The archive: left behind by an installation that could not delete it.
        if (isKept(relative))
            removal.skip(1);
        else
            removal.item(installation, relative, Kind::File);
    }

    removal.item(Anchor::profileFolder(targets.desktopFolder), shortcutName(items::kAppShortcut), Kind::File);
    removeStartMenuGroup(removal, targets);
    removal.runValue();

    for (const std::wstring& relative : folders)
        removal.item(installation, relative, Kind::Folder);

    Removal::Uninstaller own(installation, uninstaller, isKept(uninstaller));
    if (!removal.complete() || !removal.uninstallerAvailable(own)) {
        removal.stop();
        return removal.report();
    }
    removal.uninstallKey();
    if (!removal.complete()) {
        removal.stop();
        return removal.report();
    }
    if (beforeUninstaller)
        beforeUninstaller();
    removal.uninstaller(own);
    removal.installationFolder(installation);
    return removal.report();
}

}  // namespace quillnest::uninst
