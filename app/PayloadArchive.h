// Unpacking the payload archive into the installation folder.
//
// Every entry is recreated under the destination folder with its relative path
// (directory entries, empty ones included, become folders). No entry can reach
// outside the destination: before anything is written every name is checked
// by the rule the uninstaller shares (common/EntryNames.h), and an archive
// holding a single refused name is refused as a whole. Existing links
// (reparse points) inside the destination are never followed. Every folder
// and file the unpacking creates gets the access list its place in the
// installation calls for (app/InstallAccess.h), whatever the destination
// would hand down.
#pragma once

#include "common/EntryNames.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

inline constexpr int kUnpackSucceeded = 1;
inline constexpr int kUnpackFailed = -1;

// What happens to a file already where an entry goes: replaced, or kept
// (the entry is then passed over), for a folder that holds the user's files.
enum class ExistingFiles { Replace, Keep };

// Unpacks the ZIP archive file at archivePath into destination; the
// destination is created when missing, with any missing folders above it.
// Answers 1 on success, -1 when a path is empty, the archive cannot be read,
// a name is refused or a file or folder cannot be written.
int unpackArchive(const std::wstring& archivePath,
                  const std::wstring& destination,
                  ExistingFiles existing = ExistingFiles::Replace);

// The same for an archive already in memory.
int unpackArchiveBytes(std::span<const std::uint8_t> archive,
                       const std::wstring& destination,
                       ExistingFiles existing = ExistingFiles::Replace);

// The archive's entries in their order, as the unpacking places them;
// nothing when the archive cannot be read or holds a refused name.
std::optional<std::vector<EntryPath>> archiveEntries(std::span<const std::uint8_t> archive);

// The bytes of the entry `name` (as the archive spells it, "/" separators);
// nothing when the archive cannot be read or holds no such file.
std::optional<std::vector<std::uint8_t>> entryBytes(std::span<const std::uint8_t> archive, std::string_view name);

// The sum of the unpacked sizes of every entry, from the archive's central
// directory; nothing when the archive cannot be read.
std::optional<std::uint64_t> unpackedSize(std::span<const std::uint8_t> archive);

}  // namespace quillnest
