// Drawing an element surface into a window's back buffer without GDI+: a
// source-over blend of the surface's 32 bpp ARGB pixels straight into the
// back buffer's premultiplied DIB, for the common case of a surface drawn at
// its own size on whole pixels. Composing a window is mostly this, and Wine's
// GDI+ does it one pixel at a time through its generic get/set-pixel calls,
// several times slower than the window can be presented.
//
// The blend gives exactly the pixels GDI+ gives for the same draw (including
// its rounding: a straight-alpha source over a premultiplied destination is
// done by un-premultiplying the destination through a 16-bit reciprocal,
// blending straight colours with truncation and premultiplying the result
// with rounding), so a window looks the same whichever way an element went.
// Anything else (opacity below 255, scaling, fractional positions, other
// pixel formats) stays with GDI+.
//
// Coordinates: device pixels of the back buffer, top-down (0, 0 = top-left),
// whatever the DIB's row order.
#pragma once

#include "ui/core/GdiplusHandles.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ex {

// One pixel: `source` (straight ARGB) over `destination` (premultiplied ARGB).
std::uint32_t blendOverPremultiplied(std::uint32_t destination, std::uint32_t source);

// The pixels a graphics' current clip lets through, as rectangles within
// `bounds` (device pixels; an unclipped graphics gives `bounds` itself).
std::vector<RECT> clipRectangles(GpGraphics* graphics, const RECT& bounds);

// The pixels `region` covers, as rectangles (device pixels, no transform).
std::vector<RECT> regionRectangles(GpRegion* region);

// Whether `graphics` has no clip at all. Cheap beside clipRectangles, whose
// region scans cost Wine's GDI+ about 70 microseconds even for one rectangle
// (0.2 microseconds for this).
bool isUnclipped(GpGraphics* graphics);

// Draws `source` 1:1 with its top-left corner at (x, y) into `target`, only
// inside `clip`. False, drawing nothing, when the source is not a 32 bpp
// ARGB bitmap whose pixels can be read; the caller then draws through GDI+.
bool blendBitmap(const DibSurface& target, GpBitmap* source, int x, int y, std::span<const RECT> clip);

// Copies the pixels inside `rects` (clipped to the bitmaps) from `source` to
// the same places of `target`, two 32 bpp ARGB bitmaps of the same size: a
// picture drawn once and kept goes back onto a surface without GDI+. False,
// touching nothing, when either is of another format or size.
bool copyBitmapPixels(GpBitmap* target, GpBitmap* source, std::span<const RECT> rects);

// Makes every pixel of `bitmap`, a 32 bpp ARGB bitmap drawn on by `graphics`,
// transparent (0), which is what GdipGraphicsClear(graphics, 0) gives while
// `graphics` has neither a clip nor a transform; Wine's GDI+ takes a tenth of
// a millisecond for that even on a small bitmap, and several times longer
// under a clip. With `part`, only those pixels. False, touching nothing, in
// any other case; the caller then clears through GDI+.
bool clearBitmap(GpBitmap* bitmap, GpGraphics* graphics, std::optional<RECT> part = std::nullopt);

}  // namespace ex
