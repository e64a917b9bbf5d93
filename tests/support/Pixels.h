// Pixels as the tests read them back: the channels of a 0xAARRGGBB value (a
// GDI+ ARGB colour or a back-buffer pixel), the pixels of a GDI+ bitmap, and
// an element's own surface, flushed first so that whatever its graphics drew
// is there.
#pragma once

#include "ui/core/Element.h"
#include "ui/core/Image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace qn::test {

// The byte of `pixel` at `shift` (24 alpha, 16 red, 8 green, 0 blue).
inline int channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}
inline int alphaOf(std::uint32_t pixel) {
    return channel(pixel, 24);
}
inline int redOf(std::uint32_t pixel) {
    return channel(pixel, 16);
}
inline int greenOf(std::uint32_t pixel) {
    return channel(pixel, 8);
}
inline int blueOf(std::uint32_t pixel) {
    return channel(pixel, 0);
}
inline std::uint32_t rgbOf(std::uint32_t pixel) {
    return pixel & 0xFFFFFF;
}

// Whether no channel of the two differs by more than `tolerance`: colours
// read back may differ by rounding in the last bit or two.
inline bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16, 24}) {
        if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance)
            return false;
    }
    return true;
}

inline ARGB bitmapPixel(GpBitmap* bitmap, int x, int y) {
    ARGB pixel = 0;
    GdipBitmapGetPixel(bitmap, x, y, &pixel);
    return pixel;
}

// The pixels of a rectangle of the bitmap, row by row, clipped to the bitmap.
inline std::vector<ARGB> bitmapPixels(GpBitmap* bitmap, int x, int y, int width, int height) {
    const int right = std::min(x + width, static_cast<int>(ex::imageWidth(bitmap)));
    const int bottom = std::min(y + height, static_cast<int>(ex::imageHeight(bitmap)));
    std::vector<ARGB> pixels;
    for (int row = y; row < bottom; ++row)
        for (int column = x; column < right; ++column)
            pixels.push_back(bitmapPixel(bitmap, column, row));
    return pixels;
}

inline ARGB surfacePixel(const ex::Ex_Element& element, int x, int y) {
    GdipFlush(element.fields.surfaceGraphics.get(), Gdiplus::FlushIntentionSync);
    return bitmapPixel(element.fields.surface.get(), x, y);
}

// Every pixel of the element's surface, row by row.
inline std::vector<ARGB> surfacePixels(const ex::Ex_Element& element) {
    GdipFlush(element.fields.surfaceGraphics.get(), Gdiplus::FlushIntentionSync);
    return bitmapPixels(element.fields.surface.get(), 0, 0, static_cast<int>(element.fields.rect.width),
                        static_cast<int>(element.fields.rect.height));
}

// How many of the pixels have an alpha above `alpha`.
inline int pixelsAbove(const std::vector<ARGB>& pixels, int alpha) {
    int count = 0;
    for (ARGB pixel : pixels)
        count += alphaOf(pixel) > alpha;
    return count;
}

}  // namespace qn::test
