// GDI+ fonts from a family name, size and style, with the engine's default
// font as the fallback family.
//
// Sizes are in pixels (UnitPixel); style is the GDI+ font style (0 regular,
// 1 bold, 2 italic, 4 underline, 8 strikeout, combinable). Family names are
// GBK texts, like every text of the engine.
#pragma once

#include "ui/core/GdiplusHandles.h"

#include <string>
#include <string_view>

namespace ex {

// A font of the named family, or, when that family does not exist on this
// system, of the default font's family (same size and style). Empty when
// neither exists. Each family, size and style is made once and kept for the
// process; the answer is the caller's own copy of it.
FontPtr createFont(std::string_view familyName, float size, int style);

// The font's family name as GBK text; empty for a 0 font.
std::string fontFamilyName(GpFont* font);
// The font's size in pixels and its style; 0 for a 0 font.
float fontSizeOf(GpFont* font);
int fontStyleOf(GpFont* font);

}  // namespace ex
