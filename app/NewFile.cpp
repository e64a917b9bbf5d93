#include "app/NewFile.h"

#include "common/OpenAsItself.h"
#include "common/PathRules.h"

#include <algorithm>
#include <vector>

namespace quillnest {

std::wstring containingFolder(const std::wstring& path) {
    std::wstring folder = parentFolder(path);
    if (folder.size() == 2 && folder[1] == L':')
        folder += L'\\';
    return folder;
}

bool reachedExactly(HANDLE handle, const std::wstring& path) {
    const std::wstring folder = containingFolder(path);
    if (folder.empty())
        return false;
    const ex::KernelHandle above(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!above)
        return false;
    const std::wstring expected = reachedPath(above.get());
    const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    return !expected.empty() && samePath(reachedPath(handle), pathIn(expected, name));
}

NewFile::NewFile(const std::wstring& path, const SECURITY_ATTRIBUTES* access) : path_(path) {
    SECURITY_ATTRIBUTES attributes =
        access ? *access : SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    handle_.reset(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE | SYNCHRONIZE, 0, &attributes, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (handle_ && !reachedExactly(handle_.get(), path)) {
        // Created somewhere else than meant: gone again at once.
        const DWORD error = ERROR_ACCESS_DENIED;
        FILE_DISPOSITION_INFO disposition{TRUE};
        SetFileInformationByHandle(handle_.get(), FileDispositionInfo, &disposition, sizeof(disposition));
        handle_.reset();
        SetLastError(error);
    }
}

NewFile::~NewFile() {
    if (handle_ && !kept_) {
        FILE_DISPOSITION_INFO disposition{TRUE};
        SetFileInformationByHandle(handle_.get(), FileDispositionInfo, &disposition, sizeof(disposition));
    }
}

bool NewFile::write(std::span<const std::uint8_t> bytes) {
    if (!handle_)
        return false;
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        DWORD written = 0;
        if (!WriteFile(handle_.get(), bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes = bytes.subspan(written);
    }
    return true;
}

bool NewFile::flushed() {
    // A full disk can show only when the data is written out.
    return handle_ && FlushFileBuffers(handle_.get());
}

bool NewFile::keep() {
    if (!flushed())
        return false;
    kept_ = true;
    handle_.reset();
    return true;
}

bool NewFile::keepAs(const std::wstring& target) {
    if (!flushed())
        return false;
    std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + (target.size() + 1) * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), rename->FileName);
    if (!SetFileInformationByHandle(handle_.get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
        return false;
    kept_ = true;
    handle_.reset();
    return true;
}

bool writeNewFile(const std::wstring& path, std::span<const std::uint8_t> bytes, const SECURITY_ATTRIBUTES* access) {
    NewFile file(path, access);
    return file.write(bytes) && file.keep();
}

}  // namespace quillnest
