// The payload's entries as the uninstaller carries them: the names of every
// file and folder the installation unpacks, in archive order, each file with
// the size and CRC-32 it was unpacked with. The list is written at build time
// by resources/tools/make_payload.py from the same list that builds the
// archive, before this program exists, and compiled in here; the archive then
// packs this program.
#pragma once

#include <cstdint>
#include <span>

namespace quillnest::uninst {

struct PayloadEntry {
    const char* name;  // GBK, "/" separators; a folder's name ends in "/"
    // Whether size and crc are what the installation wrote. Folders, and the
    // files the installation itself replaces or edits (the two programs, of
    // which the uninstaller cannot carry its own checksum, and the
    // configuration file that the start-with-Windows option writes to), carry
    // none: they are the installation's whatever they hold.
    bool fingerprinted = false;
    std::uint32_t size = 0;
    std::uint32_t crc = 0;
};

std::span<const PayloadEntry> payloadEntries();

}  // namespace quillnest::uninst
