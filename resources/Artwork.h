// The product's embedded, read-only artwork and agreement text, linked into the
// program's constant data. The payload archive has a library of its own
// (resources/Payload.h).
//
// Every picture comes in three versions drawn from the same shapes by
// tools/make_artwork.py: its 96-dpi image and the same picture at 1.5 and 2
// times that size, for screens at 144 and 192 dpi (ex::ImageSet; read as its
// bytes, a set is the 96-dpi image). The sizes below are the 96-dpi ones.
//
// Nothing here touches the disk. Every accessor answers a view of bytes that
// live as long as the process; the bytes are placed by the assembler from the
// files under resources/ (images, committed) and from the build tree (the
// agreement text, produced at build time). The accessors live in two
// translation units, and referencing one links all the data of its unit: the
// images the engine draws (EngineArtwork.cpp, in quillnest_engine_artwork,
// which every program on the engine links) and the product's own pictures and
// text (Artwork.cpp, in quillnest_artwork).
#pragma once

#include "ui/core/Image.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quillnest::resources {

using Bytes = std::span<const std::uint8_t>;
using Images = ex::ImageSet;

// PNG files, 450 x 340: background of pages 1 and 3, and of pages 2 and 4 and
// the agreement viewer.
Images skinImageA();
Images skinImageB();
Images logo();            // 230 x 60
Images folderIcon();      // 32 x 32, drawn at 26 x 26
Images completionIcon();  // 96 x 96

// The engine's own artwork (ex::EngineArtwork, resources/EngineArtwork.h).
Images messageBoxIcons();       // 200 x 40: stop, exclamation, question, information, style 0x80
Images messageBoxBackground();  // 2 x 160
Images pushButtonSkin();        // 55 x 28: 13 x 28 cells at x 0, 14, 28
Images checkMark();             // 20 x 20

// These two are stored without the 8-byte PNG signature (they begin at the
// IHDR chunk); decode them with the prepend-signature option.
Images captionButtonSprite();  // 729 x 20
Images checkBoxSprite();       // 68 x 17: four 17 x 17 cells

// The user agreement as GBK text with CR LF line breaks. The view excludes the
// terminating NUL, which is stored right after it: data()[size()] == '\0'.
std::string_view agreementText();

}  // namespace quillnest::resources
