// Image routines of the drawing toolkit: area clones, nine-grid drawing and the
// radial highlight.
#include "ui/core/Color.h"
#include "ui/core/DrawingToolkit.h"

#include <array>
#include <cmath>

namespace ex {
namespace {

// Splits `length` destination pixels into near margin, middle and far margin.
// Margins keep their natural size while they fit; otherwise they share the
// length in proportion and the middle is empty.
struct Span {
    int nearMargin;
    int middle;
    int farMargin;
};

Span splitSpan(int length, int nearMargin, int farMargin) {
    if (length < 0)
        length = 0;
    if (nearMargin + farMargin <= length)
        return {nearMargin, length - nearMargin - farMargin, farMargin};
    const int total = nearMargin + farMargin;
    const int nearPart = total > 0 ? static_cast<int>(static_cast<long long>(length) * nearMargin / total) : 0;
    return {nearPart, 0, length - nearPart};
}

// Attributes that draw an image at `alpha` (0-255) of its opacity.
ImageAttributesPtr opacityAttributes(int alpha) {
    GpImageAttributes* rawAttributes = nullptr;
    GdipCreateImageAttributes(&rawAttributes);
    ImageAttributesPtr attributes(rawAttributes);
    Gdiplus::ColorMatrix matrix{};
    matrix.m[0][0] = 1;
    matrix.m[1][1] = 1;
    matrix.m[2][2] = 1;
    matrix.m[3][3] = static_cast<REAL>(alpha) / 255;
    matrix.m[4][4] = 1;
    GdipSetImageAttributesColorMatrix(attributes.get(), Gdiplus::ColorAdjustTypeBitmap, TRUE, &matrix, nullptr,
                                      Gdiplus::ColorMatrixFlagsDefault);
    return attributes;
}

}  // namespace

BitmapPtr cloneImageArea(GpImage* image, const ElementRect& rect) {
    if (!image)
        return nullptr;
    Gdiplus::PixelFormat format = PixelFormat32bppARGB;
    GdipGetImagePixelFormat(image, &format);
    GpBitmap* clone = nullptr;
    GdipCloneBitmapArea(rect.x, rect.y, rect.width, rect.height, format, static_cast<GpBitmap*>(image), &clone);
    return BitmapPtr(clone);
}

BitmapPtr cutSpriteCell(const ScaledBitmap& version, const SpriteGrid& grid, std::size_t index) {
    const float d = version.density;
    const auto pixel = [d](float layout) { return std::floor(layout * d + 0.5f); };
    const auto x = static_cast<float>(index) * static_cast<float>(grid.pitch);
    return cloneImageArea(version.image, {pixel(x), 0, pixel(x + static_cast<float>(grid.width)) - pixel(x),
                                          pixel(static_cast<float>(grid.height))});
}

void drawNineGrid(GpGraphics* graphics,
                  GpImage* image,
                  const ElementRect& destination,
                  const NineGridCentre& centre,
                  int alpha) {
    drawNineGrid(graphics, ScaledBitmap{image, 1.0f}, destination, centre, alpha);
}

void drawNineGrid(GpGraphics* graphics,
                  const ScaledBitmap& image,
                  const ElementRect& destination,
                  const NineGridCentre& centre,
                  int alpha) {
    if (!image)
        return;
    // Source slices: [0, left) [left, left + centre) [.., w) in each
    // direction, in the version's pixels; margins, as drawn, in layout pixels.
    const float d = image.density;
    const float w = static_cast<float>(imageWidth(image.image));
    const float h = static_cast<float>(imageHeight(image.image));
    const float srcX[3] = {0, centre.x * d, (centre.x + centre.width) * d};
    const float srcW[3] = {centre.x * d, centre.width * d, w - (centre.x + centre.width) * d};
    const float srcY[3] = {0, centre.y * d, (centre.y + centre.height) * d};
    const float srcH[3] = {centre.y * d, centre.height * d, h - (centre.y + centre.height) * d};
    const auto layoutMargin = [d](float pixels) { return static_cast<int>(std::lround(pixels / d)); };

    const int destX = static_cast<int>(destination.x);
    const int destY = static_cast<int>(destination.y);
    const Span columns = splitSpan(static_cast<int>(destination.width), layoutMargin(srcW[0]), layoutMargin(srcW[2]));
    const Span rows = splitSpan(static_cast<int>(destination.height), layoutMargin(srcH[0]), layoutMargin(srcH[2]));
    const int dstX[3] = {destX, destX + columns.nearMargin, destX + columns.nearMargin + columns.middle};
    const int dstW[3] = {columns.nearMargin, columns.middle, columns.farMargin};
    const int dstY[3] = {destY, destY + rows.nearMargin, destY + rows.nearMargin + rows.middle};
    const int dstH[3] = {rows.nearMargin, rows.middle, rows.farMargin};

    const ImageAttributesPtr attributes = opacityAttributes(alpha);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // GDI+ refuses empty rectangles; a slice that is empty on either
            // side has nothing to draw.
            if (srcW[column] <= 0 || srcH[row] <= 0 || dstW[column] <= 0 || dstH[row] <= 0)
                continue;
            GdipDrawImageRectRect(graphics, image.image, static_cast<REAL>(dstX[column]), static_cast<REAL>(dstY[row]),
                                  static_cast<REAL>(dstW[column]), static_cast<REAL>(dstH[row]), srcX[column],
                                  srcY[row], srcW[column], srcH[row], Gdiplus::UnitPixel, attributes.get(), nullptr,
                                  nullptr);
        }
    }
}

void drawRadialHighlight(GpGraphics* graphics, float centreX, float centreY) {
    const float left = centreX - 18;
    const float top = centreY - 18;
    GpPath* rawPath = nullptr;
    GdipCreatePath(Gdiplus::FillModeAlternate, &rawPath);
    PathPtr path(rawPath);
    if (!path)
        return;
    GdipAddPathEllipse(path.get(), left, top, 36, 36);
    GpPathGradient* rawBrush = nullptr;
    GdipCreatePathGradientFromPath(path.get(), &rawBrush);
    BrushPtr brush = asBrush(rawBrush);
    if (!brush)
        return;
    GdipSetPathGradientCenterColor(rawBrush, argbColor(0xFFFFFF, 255));
    const ARGB surround = argbColor(0xFFFFFF, 50);
    INT count = 1;
    GdipSetPathGradientSurroundColorsWithCount(rawBrush, &surround, &count);
    GdipFillRectangle(graphics, brush.get(), left, top, 36, 36);
}

}  // namespace ex
