// Colours: the application and the controls speak Windows RGB values (red in the
// low byte) with an optional alpha; GDI+ wants ARGB (blue in the low byte).
#pragma once

#include "ui/core/Gdiplus.h"

#include <cstdint>
#include <optional>

namespace ex {

// An absent alpha, and alpha 255, become 254: colours meant to be opaque are
// drawn at 254 throughout the engine. Any other alpha is kept as given.
constexpr ARGB argbColor(COLORREF rgb, std::optional<int> alpha = std::nullopt) {
    const std::uint32_t a = (!alpha || *alpha == 255) ? 254u : static_cast<std::uint32_t>(*alpha) & 0xFFu;
    const std::uint32_t r = rgb & 0xFFu;
    const std::uint32_t g = (rgb >> 8) & 0xFFu;
    const std::uint32_t b = (rgb >> 16) & 0xFFu;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace ex
