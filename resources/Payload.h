// The payload archive the installer carries: the installed application as a
// ZIP file, built at build time and linked into the program's constant data.
// It lives in a library of its own, so that only programs that install it
// carry its megabytes.
#pragma once

#include <cstdint>
#include <span>

namespace quillnest::resources {

// The ZIP archive the installer writes into the installation folder and unpacks.
std::span<const std::uint8_t> payloadArchive();

}  // namespace quillnest::resources
