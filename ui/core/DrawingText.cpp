// Text measuring, text drawing with a halo, and the darkness tests of the
// drawing toolkit.
#include "base/Text.h"
#include "ui/core/Color.h"
#include "ui/core/DisplayScale.h"
#include "ui/core/DrawingToolkit.h"

#include <array>
#include <cmath>
#include <string>

namespace ex {
namespace {

BitmapPtr makeArgbBitmap(int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    return BitmapPtr(bitmap);
}

GraphicsPtr graphicsOf(GpBitmap* bitmap) {
    GpGraphics* graphics = nullptr;
    if (bitmap)
        GdipGetImageGraphicsContext(bitmap, &graphics);
    return GraphicsPtr(graphics);
}

// The halo: the text drawn five times in `colour` as a one-pixel cross around
// its place, scaled down by `scale` and back up onto the target. Scaling by 1
// leaves a crisp outline; by 3 the interpolation blurs it into a glow.
void drawHalo(GpGraphics* target,
              int x,
              int y,
              int width,
              int height,
              const std::wstring& text,
              GpFont* font,
              GpStringFormat* format,
              ARGB colour,
              int scale) {
    const int haloWidth = width + 7;
    const int haloHeight = height + 7;
    // On a target drawn at a scale, the halo is drawn at that scale too: its
    // pixels are the target's, not enlarged.
    const float k = graphicsScale(target);
    const bool atScale = std::abs(k - 1.0f) > 1e-3f;
    const auto pixels = [&](int layout) { return atScale ? static_cast<int>(std::ceil(layout * k)) : layout; };
    BitmapPtr cross = makeArgbBitmap(pixels(haloWidth), pixels(haloHeight));
    GraphicsPtr crossGraphics = graphicsOf(cross.get());
    GpSolidFill* rawBrush = nullptr;
    GdipCreateSolidFill(colour, &rawBrush);
    BrushPtr brush = asBrush(rawBrush);
    if (!crossGraphics || !brush)
        return;
    GdipSetSmoothingMode(crossGraphics.get(), Gdiplus::SmoothingModeAntiAlias);
    GdipSetTextRenderingHint(crossGraphics.get(), Gdiplus::TextRenderingHintAntiAliasGridFit);
    if (atScale)
        GdipScaleWorldTransform(crossGraphics.get(), k, k, Gdiplus::MatrixOrderPrepend);
    static constexpr std::array<POINT, 5> kOffsets{{{5, 4}, {3, 4}, {4, 3}, {4, 5}, {4, 4}}};
    for (const POINT& offset : kOffsets) {
        const RectF layout(static_cast<REAL>(offset.x), static_cast<REAL>(offset.y), static_cast<REAL>(width),
                           static_cast<REAL>(height));
        GdipDrawString(crossGraphics.get(), text.c_str(), -1, font, &layout, format, brush.get());
    }

    const int smallWidth = pixels(haloWidth) / scale;
    const int smallHeight = pixels(haloHeight) / scale;
    BitmapPtr scaled = makeArgbBitmap(smallWidth, smallHeight);
    GraphicsPtr scaledGraphics = graphicsOf(scaled.get());
    if (!scaledGraphics)
        return;
    GdipSetSmoothingMode(scaledGraphics.get(), Gdiplus::SmoothingModeAntiAlias);
    GdipSetCompositingQuality(scaledGraphics.get(), Gdiplus::CompositingQualityGammaCorrected);
    GdipSetInterpolationMode(scaledGraphics.get(), Gdiplus::InterpolationModeHighQualityBilinear);
    GdipDrawImageRectI(scaledGraphics.get(), cross.get(), 0, 0, smallWidth, smallHeight);
    GdipDrawImageRectI(target, scaled.get(), x - 4, y - 4, haloWidth, haloHeight);
}

}  // namespace

ElementRect measureText(GpGraphics* graphics,
                        std::wstring_view text,
                        GpFont* font,
                        GpStringFormat* format,
                        int first,
                        int length,
                        const ElementRect& layout) {
    const std::wstring terminated(text);
    const Gdiplus::CharacterRange range(first, length);
    GdipSetStringFormatMeasurableCharacterRanges(format, 1, &range);
    GpRegion* raw = nullptr;
    GdipCreateRegion(&raw);
    RegionPtr region(raw);
    if (!region)
        return {};
    const RectF layoutRect(layout.x, layout.y, layout.width, layout.height);
    // A fresh region is infinite; when the range cannot be measured (it lies
    // beyond the text, say) GDI+ leaves it so, and its bounds would be absurd.
    GpRegion* regions[1] = {region.get()};
    if (GdipMeasureCharacterRanges(graphics, terminated.c_str(), -1, font, layoutRect, format, 1, regions) !=
        Gdiplus::Ok)
        return {};
    RectF bounds;
    GdipGetRegionBounds(region.get(), graphics, &bounds);
    return {bounds.X, bounds.Y, bounds.Width, bounds.Height};
}

ElementRect measureText(GpGraphics* graphics,
                        std::string_view text,
                        GpFont* font,
                        GpStringFormat* format,
                        int first,
                        int length,
                        const ElementRect& layout) {
    return measureText(graphics, std::wstring_view(toWide(text)), font, format, first, length, layout);
}

void drawText(GpGraphics* graphics,
              const ElementRect& rect,
              std::wstring_view text,
              GpFont* font,
              ARGB colour,
              GpStringFormat* format,
              int effect,
              ARGB effectColour) {
    if (effectColour == 0)
        effectColour = isDarkColour(colour) ? argbColor(0xFFFFFF, 85) : argbColor(0x000000, 75);
    const int x = static_cast<int>(rect.x);
    const int y = static_cast<int>(rect.y);
    const int width = static_cast<int>(rect.width);
    const int height = static_cast<int>(rect.height);
    const std::wstring terminated(text);
    if (effect == kTextEffectGlow)
        drawHalo(graphics, x, y, width, height, terminated, font, format, effectColour, 3);
    if (effect == kTextEffectOutline)
        drawHalo(graphics, x, y, width, height, terminated, font, format, effectColour, 1);

    GpSolidFill* rawBrush = nullptr;
    GdipCreateSolidFill(colour, &rawBrush);
    BrushPtr brush = asBrush(rawBrush);
    if (!brush)
        return;
    const RectF layout(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height));
    GdipDrawString(graphics, terminated.c_str(), -1, font, &layout, format, brush.get());
}

void drawText(GpGraphics* graphics,
              const ElementRect& rect,
              std::string_view text,
              GpFont* font,
              ARGB colour,
              GpStringFormat* format,
              int effect,
              ARGB effectColour) {
    drawText(graphics, rect, std::wstring_view(toWide(text)), font, colour, format, effect, effectColour);
}

bool isDarkColour(int red, int green, int blue) {
    const double luminance = 0.299 * red + 0.587 * green + 0.114 * blue;
    return 192.0 - luminance > 1e-7;
}

bool isDarkColour(ARGB colour) {
    return isDarkColour(static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                        static_cast<int>(colour & 0xFF));
}

bool isBackgroundDark(GpImage* backgroundImage, COLORREF backgroundColour, const ElementRect& rect) {
    if (!backgroundImage)
        return isDarkColour(GetRValue(backgroundColour), GetGValue(backgroundColour), GetBValue(backgroundColour));
    auto* bitmap = static_cast<GpBitmap*>(backgroundImage);
    static constexpr std::array<float, 3> kFractions{0.2f, 0.5f, 0.8f};
    int dark = 0;
    for (float fy : kFractions) {
        for (float fx : kFractions) {
            const int x = static_cast<int>(rect.x + rect.width * fx);
            const int y = static_cast<int>(rect.y + rect.height * fy);
            ARGB pixel = 0;
            // A point outside the image is refused and leaves `pixel` unread;
            // it says nothing about darkness, so it does not count.
            if (GdipBitmapGetPixel(bitmap, x, y, &pixel) == Gdiplus::Ok && isDarkColour(pixel))
                ++dark;
        }
    }
    return dark > 4;
}

}  // namespace ex
