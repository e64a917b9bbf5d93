// A file the installer creates and fills, as itself.
//
// The file is created only where no name exists yet (CREATE_NEW: whatever
// is there, a link a program of the user's placed included, is never written
// through), with the access list its place calls for, and only when the
// handle reached exactly the folder's place and the name meant (a folder on
// the way swapped for a junction leads nowhere). Until it is kept, the file is
// deleted again through its own handle, so a write that fails leaves nothing.
#pragma once

#include "base/UniqueHandle.h"

#include <cstdint>
#include <span>
#include <string>

namespace quillnest {

class NewFile {
public:
    // `access` may be null: the file then gets what its folder hands down
    // (the user's own folders, such as the desktop).
    NewFile(const std::wstring& path, const SECURITY_ATTRIBUTES* access);
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    // Deletes the file unless it was kept.
    ~NewFile();

    bool isOpen() const { return static_cast<bool>(handle_); }

    // Appends every byte; false when the file is not open or a write failed.
    bool write(std::span<const std::uint8_t> bytes);

    // Keeps the file under its name once its bytes reached the disk. False,
    // and the file is gone, when they did not.
    bool keep();

    // Keeps the file under `target`, a name in the same folder, replacing
    // what is there (renamed through the handle, so that at every moment
    // `target` is either the old file whole or this one whole).
    bool keepAs(const std::wstring& target);

private:
    bool flushed();

    std::wstring path_;
    ex::KernelHandle handle_;
    bool kept_ = false;
};

// Creates `path` holding `bytes`, as NewFile does. False when it could not be
// created or written; nothing is left then.
bool writeNewFile(const std::wstring& path, std::span<const std::uint8_t> bytes, const SECURITY_ATTRIBUTES* access);

// The folder above `path` as a path that opens it: "D:\" for "D:\x", whose
// parentFolder() "D:" would name the current folder on D:. Empty when `path`
// has no folder part.
std::wstring containingFolder(const std::wstring& path);

// Whether `handle`, opened for `path`, reached exactly that place: where the
// folder above `path` really is (which may be reached through links, as the
// system's own folders can be; common/OpenAsItself.h: reachedPath), and the
// name.
bool reachedExactly(HANDLE handle, const std::wstring& path);

}  // namespace quillnest
