#include "app/PayloadArchive.h"

#include "ui/core/Text.h"
#include "ui/core/Win32.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cwctype>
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

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (valid()) CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

private:
    HANDLE handle_;
};

bool isSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Names Windows maps to devices in every folder, whatever their extension.
bool isDeviceName(std::wstring_view component) {
    std::wstring stem(component.substr(0, component.find(L'.')));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(), [](wchar_t c) { return std::towupper(c); });
    static constexpr std::array<std::wstring_view, 4> kFixed = {L"CON", L"PRN", L"AUX", L"NUL"};
    if (std::find(kFixed.begin(), kFixed.end(), stem) != kFixed.end()) return true;
    return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) && stem[3] >= L'1' &&
           stem[3] <= L'9';
}

bool isAcceptableComponent(std::wstring_view component) {
    // Windows drops trailing dots and spaces, so ". ." or ".. " would mean the
    // folder itself or its parent: a component must keep something else.
    const auto kept = component.find_last_not_of(L". ");
    if (kept == std::wstring_view::npos) return false;
    for (wchar_t c : component) {
        if (c < 0x20 || std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos) return false;
    }
    return !isDeviceName(component);
}

bool isReparsePoint(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Creates root + relative folder by folder. Folders that already exist are
// accepted unless they are links, which could lead anywhere.
bool createFolders(const std::wstring& root, std::wstring_view relative) {
    std::wstring path = root;
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find(L'\\', start);
        if (end == std::wstring_view::npos) end = relative.size();
        path += L'\\';
        path.append(relative.substr(start, end - start));
        if (!CreateDirectoryW(path.c_str(), nullptr)) {
            if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
            const DWORD attributes = GetFileAttributesW(path.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
                (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

// Creates the destination itself, with any missing parents.
bool createRoot(std::wstring root) {
    while (root.size() > 1 && isSeparator(root.back())) root.pop_back();
    const DWORD attributes = GetFileAttributesW(root.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const auto parentEnd = root.find_last_of(L"\\/");
    if (parentEnd != std::wstring::npos && parentEnd > 0 && root[parentEnd - 1] != L':' &&
        !createRoot(root.substr(0, parentEnd))) {
        return false;
    }
    return CreateDirectoryW(root.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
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
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

std::optional<std::wstring> safeRelativePath(std::string_view entryName) {
    const std::wstring name = ex::toWide(entryName);
    if (name.empty() || isSeparator(name.front())) return std::nullopt;
    std::wstring relative;
    std::size_t start = 0;
    while (start < name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        const std::wstring_view component(name.data() + start, end - start);
        if (!isAcceptableComponent(component)) return std::nullopt;
        relative.append(component);
        if (end < name.size()) relative += L'\\';
        start = end + 1;
    }
    return relative;
}

int unpackArchive(std::string_view archivePath, std::string_view destination) {
    if (archivePath.empty() || destination.empty()) return kUnpackFailed;
    // The whole archive is read at once: it is a few megabytes, and libzip's
    // own file source would take the path as UTF-8 rather than GBK.
    FileHandle file(CreateFileW(ex::toWide(archivePath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size{};
    if (!file.valid() || !GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return kUnpackFailed;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size())) {
        return kUnpackFailed;
    }
    return unpackArchiveBytes(bytes, destination);
}

int unpackArchiveBytes(std::span<const std::uint8_t> archive, std::string_view destination) {
    if (destination.empty() || archive.empty()) return kUnpackFailed;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    if (!source) return kUnpackFailed;
    ArchivePtr zip(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(source);
        return kUnpackFailed;
    }

    // Every name is judged before anything is written, so a refused archive
    // leaves no trace at all.
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    std::vector<PlannedEntry> plan;
    plan.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        // Raw: the names are GBK, not the CP437 libzip would otherwise assume.
        const char* name = zip_get_name(zip.get(), i, ZIP_FL_ENC_RAW);
        zip_stat_t stat;
        if (!name || zip_stat_index(zip.get(), i, ZIP_FL_ENC_RAW, &stat) != 0) return kUnpackFailed;
        std::optional<std::wstring> relative = safeRelativePath(name);
        if (!relative) return kUnpackFailed;
        const bool folder = isSeparator(relative->back());
        if (folder) relative->pop_back();
        plan.push_back({i, std::move(*relative), folder, (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0});
    }

    const std::wstring root = ex::toWide(destination);
    if (!createRoot(root)) return kUnpackFailed;

    std::vector<std::uint8_t> buffer;
    for (const PlannedEntry& entry : plan) {
        const auto parentEnd = entry.relative.find_last_of(L'\\');
        const std::wstring_view folder =
            entry.folder ? std::wstring_view(entry.relative)
                         : std::wstring_view(entry.relative).substr(0, parentEnd == std::wstring::npos ? 0 : parentEnd);
        if (!createFolders(root, folder)) return kUnpackFailed;
        if (entry.folder) continue;

        const std::wstring path = root + L'\\' + entry.relative;
        if (isReparsePoint(path)) return kUnpackFailed;
        if (entry.size > 0x7FFFFFFF) return kUnpackFailed;
        buffer.resize(static_cast<std::size_t>(entry.size));
        EntryPtr data(zip_fopen_index(zip.get(), entry.index, 0));
        if (!data) return kUnpackFailed;
        std::size_t filled = 0;
        while (filled < buffer.size()) {
            const zip_int64_t got = zip_fread(data.get(), buffer.data() + filled, buffer.size() - filled);
            if (got <= 0) return kUnpackFailed;
            filled += static_cast<std::size_t>(got);
        }
        // Reading past the declared size finishes the entry, which is when
        // libzip compares the CRC; a damaged entry fails here.
        std::uint8_t probe = 0;
        if (zip_fread(data.get(), &probe, 1) != 0) return kUnpackFailed;

        FileHandle file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid() || !writeWhole(file.get(), buffer.data(), buffer.size())) return kUnpackFailed;
    }
    return kUnpackSucceeded;
}

}  // namespace quillnest
