// The payload's entries as the uninstaller carries them: the names of every
// file and folder the installation unpacks, in archive order. The list is
// written at build time by resources/tools/make_payload.py from the same list
// that builds the archive, before this program exists, and compiled in here;
// the archive then packs this program.
#pragma once

#include <span>

namespace quillnest::uninst {

// GBK names with "/" separators; folder names end in "/".
std::span<const char* const> payloadEntries();

}  // namespace quillnest::uninst
