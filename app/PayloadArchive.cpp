#include "app/PayloadArchive.h"

#include "app/InstallAccess.h"
#include "base/UniqueHandle.h"
#include "common/EntryNames.h"
#include "common/PathRules.h"

#include <zip.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace quillnest {
namespace {

struct ArchiveDiscard {
    void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDiscard>;

struct EntryClose {
    void operator()(zip_file_t* file) const noexcept { zip_fclose(file); }
};
using EntryPtr = std::unique_ptr<zip_file_t, EntryClose>;

bool isReparsePoint(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Creates the folders of one unpacking under its root. Every call to the file
// system is a round trip (to the wine server, or a kernel transition), so
// folders already made are remembered. A folder that existed before is
// accepted unless it is a link, which could lead anywhere; files are checked
// for links only where such an older folder could hold them.
class FolderMaker {
public:
    FolderMaker(std::wstring root, const InstallAccess& access) : root_(std::move(root)), access_(access) {}

    // Creates root + relative, folder by folder ("" is the root itself).
    bool make(std::wstring_view relative) {
        std::size_t end = 0;
        while (end < relative.size()) {
            end = relative.find(L'\\', end + 1);
            if (end == std::wstring_view::npos)
                end = relative.size();
            const std::wstring prefix(relative.substr(0, end));
            if (made_.contains(prefix))
                continue;
            const std::wstring path = root_ + L'\\' + prefix;
            SECURITY_ATTRIBUTES access = access_.forItem(prefix, ItemKind::Folder);
            if (CreateDirectoryW(path.c_str(), &access)) {
                made_.emplace(prefix, true);
                continue;
            }
            if (GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
            const DWORD attributes = GetFileAttributesW(path.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
                (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                return false;
            }
            made_.emplace(prefix, false);
        }
        return true;
    }

    // Whether a file in this folder may already exist from before.
    bool mayHoldOldFiles(std::wstring_view relative) const {
        const auto found = made_.find(std::wstring(relative));
        return found == made_.end() || !found->second;
    }

private:
    std::wstring root_;
    const InstallAccess& access_;
    std::map<std::wstring, bool> made_;  // relative folder -> created by this unpacking
};

// Creates the destination itself, with any missing folders above it, as the
// installation folder is created.
bool createRoot(const std::wstring& root, const InstallAccess& access) {
    const DWORD attributes = GetFileAttributesW(root.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::wstring parent = parentFolder(root);
    if (!parent.empty() && parent.back() != L':' && !createRoot(parent, access))
        return false;
    SECURITY_ATTRIBUTES folder = access.forItem({}, ItemKind::Folder);
    return CreateDirectoryW(root.c_str(), &folder) || GetLastError() == ERROR_ALREADY_EXISTS;
}

struct PlannedEntry {
    zip_uint64_t index;
    std::wstring relative;  // with "\" separators, no trailing separator
    bool folder;
    zip_uint64_t size;
};

bool writeWhole(HANDLE file, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 0x40000000));
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// The archive in memory, read only; null when it is empty or no ZIP archive.
ArchivePtr openArchive(std::span<const std::uint8_t> archive) {
    if (archive.empty())
        return nullptr;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    ArchivePtr zip(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
    zip_error_fini(&error);
    // On success the archive owns the source; on failure it is still ours.
    if (source && !zip)
        zip_source_free(source);
    return zip;
}

// An archive file as a libzip source, read a window at a time. A mapped
// archive costs a page fault per 4 KB under Wine (unpacking the payload took
// 2 to 4 percent longer) and stays in the process's memory, all 4.6 MB of it,
// to the end of the unpacking; a window of our own does neither. libzip's own
// file source would take the path as UTF-8, not GBK, and ask for every 8 KB
// block with a read of its own.
class ArchiveFileSource {
public:
    ArchiveFileSource(HANDLE file, std::uint64_t size) : file_(file), size_(size) { zip_error_init(&error_); }
    ArchiveFileSource(const ArchiveFileSource&) = delete;
    ArchiveFileSource& operator=(const ArchiveFileSource&) = delete;
    ~ArchiveFileSource() { zip_error_fini(&error_); }

    // The file opened as an archive, read only; null when it is no ZIP
    // archive. The archive borrows this object, which must outlive it.
    ArchivePtr open() {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_function_create(&ArchiveFileSource::call, this, &error);
        ArchivePtr zip(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
        zip_error_fini(&error);
        if (source && !zip)
            zip_source_free(source);
        return zip;
    }

private:
    // The payload in about twenty reads; windows of 64 KB to 1 MB measured
    // alike, this one a little ahead.
    static constexpr std::size_t kWindow = 256 * 1024;

    static zip_int64_t call(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<ArchiveFileSource*>(self)->answer(data, length, command);
    }

    zip_int64_t answer(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
            case ZIP_SOURCE_OPEN:
                position_ = 0;
                return 0;
            case ZIP_SOURCE_READ:
                return read(static_cast<std::uint8_t*>(data), length);
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT: {
                zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
                if (!stat)
                    return -1;
                zip_stat_init(stat);
                stat->size = size_;
                stat->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&error_, data, length);
            case ZIP_SOURCE_SEEK: {
                const zip_int64_t position = zip_source_seek_compute_offset(position_, size_, data, length, &error_);
                if (position < 0)
                    return -1;
                position_ = static_cast<std::uint64_t>(position);
                return 0;
            }
            case ZIP_SOURCE_TELL:
                return static_cast<zip_int64_t>(position_);
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_SEEKABLE;
            default:
                zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    // Answers at most `length` bytes from the current position; libzip asks
    // again for the rest.
    zip_int64_t read(std::uint8_t* out, zip_uint64_t length) {
        length = std::min(length, size_ - position_);
        if (length == 0)
            return 0;
        if (position_ < windowStart_ || position_ >= windowStart_ + windowLength_) {
            // A request as large as the window goes straight to its caller.
            if (length >= kWindow)
                return advance(readAt(position_, out, static_cast<DWORD>(std::min<zip_uint64_t>(length, kMaxRead))));
            if (!window_)
                window_ = std::make_unique_for_overwrite<std::uint8_t[]>(kWindow);
            windowStart_ = position_;
            windowLength_ = readAt(position_, window_.get(), static_cast<DWORD>(kWindow));
            if (windowLength_ == 0)
                return -1;
        }
        const auto count = static_cast<std::size_t>(std::min(length, windowStart_ + windowLength_ - position_));
        std::copy_n(window_.get() + (position_ - windowStart_), count, out);
        return advance(count);
    }

    // Reads at `offset` without moving a file pointer; answers the bytes read,
    // 0 on failure or when the file ended before the size it had.
    std::size_t readAt(std::uint64_t offset, std::uint8_t* out, DWORD length) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!ReadFile(file_, out, length, &got, &at) || got == 0) {
            zip_error_set(&error_, ZIP_ER_READ, static_cast<int>(GetLastError()));
            return 0;
        }
        return got;
    }

    zip_int64_t advance(std::size_t count) {
        if (count == 0)
            return -1;
        position_ += count;
        return static_cast<zip_int64_t>(count);
    }

    static constexpr zip_uint64_t kMaxRead = 0x40000000;

    HANDLE file_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    std::unique_ptr<std::uint8_t[]> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
    zip_error_t error_;
};

// Copies an entry of `size` bytes to `file`, one buffer at a time. Reading
// past the declared size finishes the entry, which is when libzip compares
// the CRC: a damaged entry fails there.
bool copyEntry(zip_file_t* data, zip_uint64_t size, HANDLE file, std::uint8_t* buffer, std::size_t capacity) {
    zip_uint64_t left = size;
    while (left > 0) {
        const auto want = static_cast<zip_uint64_t>(std::min<zip_uint64_t>(left, capacity));
        const zip_int64_t got = zip_fread(data, buffer, want);
        if (got <= 0)
            return false;
        if (!writeWhole(file, buffer, static_cast<std::size_t>(got)))
            return false;
        left -= static_cast<zip_uint64_t>(got);
    }
    std::uint8_t probe = 0;
    return zip_fread(data, &probe, 1) == 0;
}

}  // namespace

namespace {

// Every entry with its place below the destination; nothing when a name is
// refused.
std::optional<std::vector<PlannedEntry>> planEntries(zip_t* zip) {
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    std::vector<PlannedEntry> plan;
    plan.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(std::max<zip_int64_t>(count, 0)); ++i) {
        // Raw: the names are GBK, not the CP437 libzip would otherwise assume.
        const char* name = zip_get_name(zip, i, ZIP_FL_ENC_RAW);
        zip_stat_t stat;
        if (!name || zip_stat_index(zip, i, ZIP_FL_ENC_RAW, &stat) != 0)
            return std::nullopt;
        std::optional<EntryPath> path = entryPath(name);
        if (!path)
            return std::nullopt;
        plan.push_back({i, std::move(path->relative), path->folder, (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0});
    }
    return plan;
}

// Unpacks an opened archive into destination, which is not empty.
int unpackOpened(zip_t* zip, const std::wstring& destination, ExistingFiles existing) {
    // Every name is judged before anything is written, so a refused archive
    // leaves no trace at all.
    const std::optional<std::vector<PlannedEntry>> planned = planEntries(zip);
    if (!planned)
        return kUnpackFailed;
    const std::vector<PlannedEntry>& plan = *planned;

    const InstallAccess access;
    const std::wstring root = withoutTrailingSeparators(destination);
    if (!access || !createRoot(root, access))
        return kUnpackFailed;

    // One buffer, reused for every file and filled in chunks: its size is
    // ours, not what an entry declares, so a crafted size cannot make the
    // unpacking ask for more memory than this. Chunks of 32 KB to 1 MB unpack
    // the payload equally fast (the extra writes cost nothing measurable); a
    // small one keeps the installation's peak memory down.
    constexpr std::size_t kChunk = 256 * 1024;
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
    FolderMaker folders(root, access);
    for (const PlannedEntry& entry : plan) {
        const auto parentEnd = entry.relative.find_last_of(L'\\');
        const std::wstring_view folder =
            entry.folder ? std::wstring_view(entry.relative)
                         : std::wstring_view(entry.relative).substr(0, parentEnd == std::wstring::npos ? 0 : parentEnd);
        if (!folders.make(folder))
            return kUnpackFailed;
        if (entry.folder)
            continue;

        const std::wstring path = root + L'\\' + entry.relative;
        const bool keep = existing == ExistingFiles::Keep;
        // A kept name stays whatever it is, a link included: nothing is
        // written through it.
        if (keep && folders.mayHoldOldFiles(folder) && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        if (folders.mayHoldOldFiles(folder) && isReparsePoint(path))
            return kUnpackFailed;
        EntryPtr data(zip_fopen_index(zip, entry.index, 0));
        if (!data)
            return kUnpackFailed;
        SECURITY_ATTRIBUTES attributes = access.forItem(entry.relative, ItemKind::File);
        ex::KernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes,
                                          keep ? CREATE_NEW : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && keep && (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS))
            continue;
        if (!file)
            return kUnpackFailed;
        if (!copyEntry(data.get(), entry.size, file.get(), buffer.get(), kChunk)) {
            // A damaged entry leaves no half-written file behind.
            file.reset();
            DeleteFileW(path.c_str());
            return kUnpackFailed;
        }
    }
    return kUnpackSucceeded;
}

}  // namespace

int unpackArchive(const std::wstring& archivePath, const std::wstring& destination, ExistingFiles existing) {
    if (archivePath.empty() || destination.empty())
        return kUnpackFailed;
    ex::KernelHandle file(CreateFileW(archivePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart == 0 || size.QuadPart > 0x7FFFFFFF) {
        return kUnpackFailed;
    }
    ArchiveFileSource source(file.get(), static_cast<std::uint64_t>(size.QuadPart));
    const ArchivePtr zip = source.open();
    if (!zip)
        return kUnpackFailed;
    return unpackOpened(zip.get(), destination, existing);
}

std::optional<std::vector<std::uint8_t>> entryBytes(std::span<const std::uint8_t> archive, std::string_view name) {
    const ArchivePtr zip = openArchive(archive);
    if (!zip)
        return std::nullopt;
    const std::string wanted(name);
    zip_stat_t stat;
    const zip_int64_t index = zip_name_locate(zip.get(), wanted.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0 || zip_stat_index(zip.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    EntryPtr data(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size));
    if (!data || zip_fread(data.get(), bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
        return std::nullopt;
    return bytes;
}

std::optional<std::uint64_t> unpackedSize(std::span<const std::uint8_t> archive) {
    const ArchivePtr zip = openArchive(archive);
    if (!zip)
        return std::nullopt;
    std::uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(std::max<zip_int64_t>(count, 0)); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip.get(), i, ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        total += stat.size;
    }
    return total;
}

std::optional<std::vector<EntryPath>> archiveEntries(std::span<const std::uint8_t> archive) {
    const ArchivePtr zip = openArchive(archive);
    if (!zip)
        return std::nullopt;
    const std::optional<std::vector<PlannedEntry>> plan = planEntries(zip.get());
    if (!plan)
        return std::nullopt;
    std::vector<EntryPath> entries;
    entries.reserve(plan->size());
    for (const PlannedEntry& entry : *plan)
        entries.push_back({entry.relative, entry.folder});
    return entries;
}

int unpackArchiveBytes(std::span<const std::uint8_t> archive, const std::wstring& destination, ExistingFiles existing) {
    if (destination.empty())
        return kUnpackFailed;
    const ArchivePtr zip = openArchive(archive);
    if (!zip)
        return kUnpackFailed;
    return unpackOpened(zip.get(), destination, existing);
}

}  // namespace quillnest
