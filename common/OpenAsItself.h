// Files and folders the elevated programs act on, opened as themselves and
// through handles: a link or junction met where a file is expected is opened
// as the link, never followed, and a path below a folder is resolved relative
// to a handle of that folder, so that nobody can change what it leads to
// between a check and the use. Every open asks for impersonation at the
// identification level only (SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION):
// should a path reach a named pipe after all, its server learns who opened it
// but cannot act with that token.
//
// Paths are UTF-16. A reached path is the one the system reports for a handle
// (every link on the way resolved), in the canonical spelling of
// common/PathRules.h: "D:\Quillnest\Book", "\\server\share\x".
#pragma once

#include "base/UniqueHandle.h"
#include "base/Win32.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

// What an open below a folder asks for (the native create options).
struct OpenRequest {
    ACCESS_MASK access = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    ULONG share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    bool create = false;  // create the file when it is not there (never a folder)
};

// An open that did not happen: the Win32 error of why.
struct OpenResult {
    ex::KernelHandle handle;
    DWORD error = ERROR_SUCCESS;
};

// `relative` (components separated by "\", no "." or "..") below the folder
// held by `folder`, its last component opened as itself. Folders on the way
// are resolved by the system and may be links: whoever needs to know compares
// reachedPath() with what was meant.
OpenResult openBelow(HANDLE folder, std::wstring_view relative, const OpenRequest& request);

// The path the system reached through `handle`, or empty when it cannot tell.
std::wstring reachedPath(HANDLE handle);

// The attributes of what `handle` holds (FILE_ATTRIBUTE_*); nothing when
// they cannot be read.
std::optional<DWORD> attributesOf(HANDLE handle);

// A file to write at `path` (absolute or relative to the current folder),
// opened or created, reached through no link at all: the volume's root is
// opened, then every folder on the way as itself below the one before, each
// refused when it is a link or junction or lands anywhere but below the one
// before, and last the file itself, refused the same way and when it is
// anything but a plain file on a disk (a folder, a pipe, a device). A device
// or raw path ("\\.\pipe\...", "\\?\...") is refused from the start.
// Nothing, with the reason in `error`, otherwise.
OpenResult openPlainFileForWriting(const std::wstring& path, ACCESS_MASK access, ULONG share);

}  // namespace quillnest
