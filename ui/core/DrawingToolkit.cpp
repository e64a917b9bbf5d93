// Shapes, fills, frames, lines and clipping of the drawing toolkit.
#include "ui/core/DrawingToolkit.h"

#include "ui/core/Color.h"
#include "ui/core/Contrast.h"

namespace ex {
namespace {

PenPtr makePen(ARGB colour, float width) {
    GpPen* pen = nullptr;
    GdipCreatePen1(colour, width, Gdiplus::UnitWorld, &pen);
    return PenPtr(pen);
}

BrushPtr makeSolidBrush(ARGB colour) {
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(colour, &brush);
    return asBrush(brush);
}

void strokeLine(GpGraphics* graphics, GpPen* pen, float x1, float y1, float x2, float y2) {
    if (pen)
        GdipDrawLine(graphics, pen, x1, y1, x2, y2);
}

// The 1-pixel outline shape shared by the solid, dashed and colour styles.
void outlineRect(GpGraphics* graphics,
                 const ElementRect& rect,
                 ARGB colour,
                 float width,
                 Gdiplus::DashStyle dashStyle) {
    PenPtr pen = makePen(colour, width);
    if (!pen)
        return;
    GdipSetPenDashStyle(pen.get(), dashStyle);
    GdipDrawRectangle(graphics, pen.get(), rect.x, rect.y, rect.width - 1, rect.height - 1);
}

}  // namespace

void adjustRect(ElementRect& rect, float dx, float dy, float dw, float dh) {
    rect.x += dx;
    rect.y += dy;
    rect.width += dw;
    rect.height += dh;
}

PathPtr roundedRectPath(const ElementRect& rect, float d, Gdiplus::FillMode fillMode) {
    GpPath* raw = nullptr;
    GdipCreatePath(fillMode, &raw);
    PathPtr path(raw);
    if (!path)
        return path;
    const float right = rect.x + rect.width - d - 1;
    const float bottom = rect.y + rect.height - d - 1;
    GdipAddPathArc(path.get(), rect.x, rect.y, d, d, 180, 90);
    GdipAddPathArc(path.get(), right, rect.y, d, d, 270, 90);
    GdipAddPathArc(path.get(), right, bottom, d, d, 0, 90);
    GdipAddPathArc(path.get(), rect.x, bottom, d, d, 90, 90);
    GdipClosePathFigure(path.get());
    return path;
}

void fillRoundedRect(GpGraphics* graphics, const ElementRect& rect, float d, ARGB colour) {
    PathPtr path = roundedRectPath(rect, d, Gdiplus::FillModeAlternate);
    BrushPtr brush = makeSolidBrush(colour);
    if (path && brush)
        GdipFillPath(graphics, brush.get(), path.get());
}

void drawRoundedRect(GpGraphics* graphics,
                     const ElementRect& rect,
                     float d,
                     ARGB colour,
                     Gdiplus::DashStyle dashStyle,
                     float penWidth) {
    PathPtr path = roundedRectPath(rect, d, Gdiplus::FillModeAlternate);
    PenPtr pen = makePen(colour, penWidth);
    if (!path || !pen)
        return;
    GdipSetPenDashStyle(pen.get(), dashStyle);
    GdipDrawPath(graphics, pen.get(), path.get());
}

void fillGradient(GpGraphics* graphics,
                  const ElementRect& rect,
                  ARGB colour1,
                  ARGB colour2,
                  Gdiplus::LinearGradientMode mode) {
    const RectF bounds(rect.x, rect.y, rect.width, rect.height);
    GpLineGradient* raw = nullptr;
    // GDI+ refuses an empty rectangle here; there is then nothing to fill.
    GdipCreateLineBrushFromRect(&bounds, colour1, colour2, mode, Gdiplus::WrapModeTileFlipXY, &raw);
    BrushPtr brush = asBrush(raw);
    if (brush)
        GdipFillRectangle(graphics, brush.get(), rect.x, rect.y, rect.width - 1, rect.height - 1);
}

void drawLine(GpGraphics* graphics, ARGB colour, float x1, float y1, float x2, float y2, float penWidth) {
    PenPtr pen = makePen(colour, penWidth);
    strokeLine(graphics, pen.get(), x1, y1, x2, y2);
}

void drawFrame(GpGraphics* graphics,
               const ElementRect& rect,
               std::uint32_t style,
               std::optional<ARGB> colour,
               float penWidth) {
    const float x = rect.x;
    const float y = rect.y;
    const float right = x + rect.width - 1;
    const float bottom = y + rect.height - 1;
    constexpr ARGB kBlack = 0x000000;
    constexpr ARGB kWhite = 0xFFFFFF;
    switch (style) {
        case kFrameNone:
            return;
        case kFrameSunken: {
            PenPtr shadow = makePen(argbColor(kBlack, 160), penWidth);
            strokeLine(graphics, shadow.get(), x, y, right, y);
            strokeLine(graphics, shadow.get(), x, y, x, bottom);
            PenPtr light = makePen(argbColor(kWhite, 245), penWidth / 2);
            strokeLine(graphics, light.get(), x, bottom, right, bottom);
            strokeLine(graphics, light.get(), right, y, right, bottom);
            return;
        }
        case kFrameRaised: {
            PenPtr light = makePen(argbColor(kWhite, 245), penWidth / 2);
            strokeLine(graphics, light.get(), x, y, x + rect.width - 2, y);
            strokeLine(graphics, light.get(), x, y, x, y + rect.height - 2);
            PenPtr shadow = makePen(argbColor(kBlack, 168), penWidth);
            strokeLine(graphics, shadow.get(), x, bottom, right, bottom);
            strokeLine(graphics, shadow.get(), right, y, right, y + rect.height - 2);
            return;
        }
        case kFrameSolid:
            outlineRect(graphics, rect, colour.value_or(argbColor(0x646464)), penWidth, Gdiplus::DashStyleSolid);
            return;
        case kFrameDashed:
            // A focus cue: in the text's colour under high contrast.
            outlineRect(graphics, rect,
                        contrastColour(colour.value_or(argbColor(kBlack, 120)), SystemColour::kWindowText), penWidth,
                        Gdiplus::DashStyleDash);
            return;
        default:
            outlineRect(graphics, rect, style, penWidth, Gdiplus::DashStyleSolid);
            return;
    }
}

void clipToPath(GpGraphics* graphics, GpPath* path, Gdiplus::CombineMode mode) {
    GdipSetClipPath(graphics, path, mode);
}

void clipToRegion(GpGraphics* graphics, GpRegion* region, Gdiplus::CombineMode mode) {
    GdipSetClipRegion(graphics, region, mode);
}

void clipToRect(GpGraphics* graphics, const ElementRect& rect, Gdiplus::CombineMode mode) {
    GdipSetClipRect(graphics, rect.x, rect.y, rect.width, rect.height, mode);
}

RegionPtr roundRectRegion(const ElementRect& rect) {
    const int x = static_cast<int>(rect.x);
    const int y = static_cast<int>(rect.y);
    const int right = static_cast<int>(rect.x + rect.width);
    const int bottom = static_cast<int>(rect.y + rect.height);
    GdiObject<HRGN> gdiRegion(CreateRoundRectRgn(x, y, right, bottom, 5, 5));
    GpRegion* region = nullptr;
    // GDI+ copies the GDI region, so it can go as soon as this returns.
    if (gdiRegion)
        GdipCreateRegionHrgn(gdiRegion.get(), &region);
    return RegionPtr(region);
}

}  // namespace ex
