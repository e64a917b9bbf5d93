#include "ui/text/ProgressBar.h"

#include "base/Text.h"
#include "ui/core/Accessible.h"
#include "ui/core/Color.h"
#include "ui/core/Contrast.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/EventCodes.h"
#include "ui/core/SurfaceBlend.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ex {
namespace {

// The rounded shape of the bar: a GDI round-rect region one pixel larger than
// the rectangle, because CreateRoundRectRgn stops short of its right and
// bottom coordinates; a plain rectangle when not rounded.
RegionPtr barShape(const ElementRect& r, bool rounded) {
    GpRegion* raw = nullptr;
    if (!rounded) {
        const RectF rect(r.x, r.y, r.width, r.height);
        GdipCreateRegionRect(&rect, &raw);
        return RegionPtr(raw);
    }
    const int left = static_cast<int>(r.x);
    const int top = static_cast<int>(r.y);
    GdiObject<HRGN> gdiRegion(
        CreateRoundRectRgn(left, top, static_cast<int>(r.x + r.width + 1), static_cast<int>(r.y + r.height + 1), 3, 3));
    if (gdiRegion)
        GdipCreateRegionHrgn(gdiRegion.get(), &raw);
    return RegionPtr(raw);
}

void clipToBarShape(GpGraphics* graphics, const ElementRect& r, bool rounded) {
    if (!rounded) {
        clipToRect(graphics, r, Gdiplus::CombineModeReplace);
        return;
    }
    RegionPtr region = barShape(r, rounded);
    if (region)
        clipToRegion(graphics, region.get(), Gdiplus::CombineModeReplace);
}

// A transparent 32 bpp ARGB bitmap with the graphics state of an element
// surface (its pixels, and layout units at its scale), so that what is drawn
// on it matches what the surface would show.
struct PictureCanvas {
    BitmapPtr bitmap;
    GraphicsPtr graphics;
    PictureCanvas(int width, int height, const DisplayScale& scale) {
        GpBitmap* rawBitmap = nullptr;
        GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &rawBitmap);
        bitmap.reset(rawBitmap);
        GpGraphics* rawGraphics = nullptr;
        if (bitmap)
            GdipGetImageGraphicsContext(bitmap.get(), &rawGraphics);
        graphics.reset(rawGraphics);
        if (graphics) {
            GdipSetSmoothingMode(rawGraphics, Gdiplus::SmoothingModeAntiAlias);
            GdipSetTextRenderingHint(rawGraphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
            if (!scale.isIdentity())
                GdipScaleWorldTransform(rawGraphics, scale.factor(), scale.factor(), Gdiplus::MatrixOrderPrepend);
        }
    }
};

// The surface pixels of a layout rectangle of the surface.
RECT pixelsOf(const ElementRect& r, const DisplayScale& scale) {
    if (!scale.isIdentity())
        return scale.pixelRect(r);
    return {static_cast<LONG>(r.x), static_cast<LONG>(r.y), static_cast<LONG>(r.x + r.width),
            static_cast<LONG>(r.y + r.height)};
}

void scaleRegion(GpRegion* region, float factor) {
    Gdiplus::GpMatrix* raw = nullptr;
    GdipCreateMatrix2(factor, 0, 0, factor, 0, 0, &raw);
    const MatrixPtr matrix(raw);
    if (matrix)
        GdipTransformRegion(region, matrix.get());
}

}  // namespace

int progressFillLength(int value, int minimum, int maximum, int innerLength) {
    if (maximum == minimum)
        return 0;
    // In double throughout: value - minimum and maximum - minimum overflow an
    // int for ranges wider than half of it.
    const double exact =
        (static_cast<double>(value) - minimum) * innerLength / (static_cast<double>(maximum) - minimum);
    return static_cast<int>(std::lround(exact));
}

void Ex_ProgressBar::applyOptions(const ProgressBarOptions& options) {
    value = options.value.value_or(0);
    minimum = options.minimum.value_or(0);
    maximum = options.maximum.value_or(100);
    vertical = options.vertical.value_or(0);
    option = options.option.value_or(0);
    barColour = options.barColour.value_or(argbColor(RGB(0, 136, 255), 230));
    barColour2 = options.barColour2.value_or(argbColor(RGB(0, 224, 128), 230));
    borderColour = options.borderColour.value_or(argbColor(RGB(0, 0, 0), 80));
    backColour = options.backColour.value_or(argbColor(RGB(255, 255, 255), 210));
}

// Absent `rounded` follows the frame style of the window the bar goes into.
void Ex_ProgressBar::takeRounded(const ProgressBarOptions& options, Ex_HostRecord* host) {
    if (options.rounded) {
        rounded = *options.rounded;
    } else if (const std::optional<HostSkin> skin = host ? host->skin() : std::nullopt) {
        rounded = skin->frameStyle;
    } else {
        rounded = 0;
    }
}

ElementHandle Ex_ProgressBar::create(ElementParent parent,
                                     int x,
                                     int y,
                                     int width,
                                     int height,
                                     const ProgressBarOptions& options) {
    applyOptions(options);
    takeRounded(options, parent.host());
    return Ex_Element::create(parent, rectFromInts(x, y, width, height), kind::kProgressBar,
                              {.visible = options.visible.value_or(1), .focusable = 0});
}

void Ex_ProgressBar::setBarColours(std::optional<ARGB> colour, std::optional<ARGB> colour2) {
    if (colour)
        barColour = *colour;
    if (colour2)
        barColour2 = *colour2;
    redraw();
}

ARGB Ex_ProgressBar::backgroundColour(std::optional<ARGB> value) {
    if (value) {
        backColour = *value;
        redraw();
    }
    return backColour;
}

int Ex_ProgressBar::valueOf(std::optional<int> newValue) {
    if (newValue) {
        const bool changed = *newValue != value;
        value = *newValue;
        redraw();
        if (changed)
            announce(EVENT_OBJECT_VALUECHANGE, this);
    }
    return value;
}

int Ex_ProgressBar::eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) {
    const int pre = preEvent(element, code, p1, p2);
    if (pre != kNotHandled)
        return pre;
    // A new surface shows nothing drawn yet, even at the old one's address.
    if (code == event::kCreated || code == event::kResized) {
        drawnOn_ = nullptr;
        drawnLength_.reset();
    }
    if (code == event::kRedraw)
        paint(element);
    return kNotHandled;
}

int Ex_ProgressBar::preEvent(ElementHandle, int, intptr_t, intptr_t) {
    return kNotHandled;
}
int Ex_ProgressBar::drawBackgroundHook(PaintContext&, const ElementRect&) {
    return 0;
}
int Ex_ProgressBar::drawBarHook(PaintContext&, const ElementRect&) {
    return 0;
}
void Ex_ProgressBar::paintHook(PaintContext&, const ElementRect&, int) {}

void Ex_ProgressBar::paint(ElementHandle element) {
    const ElementRect area{0, 0, fields.rect.width, fields.rect.height};
    const int length = progressFillLength(value, minimum, maximum, innerLength(area));
    // A surface's first picture is drawn directly: a bar that never moves
    // (a hidden page's, one that is only ever full) needs no pictures.
    GpBitmap* surface = fields.surface.get();
    const bool firstOnSurface = drawnOn_ != surface;
    drawnOn_ = surface;
    if (!firstOnSurface && paintFromPictures(element, area, length))
        return;
    drawnLength_.reset();
    PaintContext context;
    if (!beginDraw(element, context, area, Commit::kClearAndShow))
        return;
    drawBar(context, area);
    endDraw(element, context);
}

void Ex_ProgressBar::forgetPictures() {
    pictures_.reset();
    drawnLength_.reset();
}

int Ex_ProgressBar::innerLength(const ElementRect& area) const {
    return static_cast<int>(vertical ? area.height - 4 : area.width - 4);
}

ElementRect Ex_ProgressBar::fillRect(const ElementRect& area, int length) const {
    ElementRect inner = area;
    adjustRect(inner, 2, 2, -4, -4);
    if (vertical) {
        inner.height = static_cast<float>(length);
        inner.y = area.y + area.height - static_cast<float>(length) - 2;
    } else {
        inner.width = static_cast<float>(length);
    }
    return inner;
}

Ex_ProgressBar::ShownColours Ex_ProgressBar::shownColours() const {
    // High contrast: the fill in the highlight colour over the window's,
    // framed in the text's, without the shading.
    if (highContrast()) {
        const ARGB fill = systemColour(SystemColour::kHighlight);
        return {.bar = fill,
                .bar2 = fill,
                .border = systemColour(SystemColour::kWindowText),
                .back = systemColour(SystemColour::kWindow),
                .shaded = false};
    }
    return {.bar = barColour, .bar2 = barColour2, .border = borderColour, .back = backColour, .shaded = true};
}

Ex_ProgressBar::PictureKey Ex_ProgressBar::pictureKey(const ElementRect& area) const {
    const DisplayScale scale = displayScale();
    const ShownColours shown = shownColours();
    return {.dpi = scale.dpi(),
            .width = scale.surfacePixels(area.width),
            .height = scale.surfacePixels(area.height),
            .vertical = vertical,
            .rounded = rounded,
            .barColour = shown.bar,
            .barColour2 = shown.bar2,
            .borderColour = shown.border,
            .backColour = shown.back,
            .shaded = shown.shaded};
}

const Ex_ProgressBar::Pictures* Ex_ProgressBar::currentPictures(const ElementRect& area) {
    const PictureKey key = pictureKey(area);
    if (pictures_ && pictures_->key == key)
        return &*pictures_;
    forgetPictures();
    if (key.width <= 0 || key.height <= 0)
        return nullptr;
    const DisplayScale scale(key.dpi);
    PictureCanvas empty(key.width, key.height, scale);
    PictureCanvas full(key.width, key.height, scale);
    if (!empty.graphics || !full.graphics)
        return nullptr;
    PaintContext context;
    context.graphics = empty.graphics.get();
    drawBarOfLength(context, area, 0);
    context.graphics = full.graphics.get();
    drawBarOfLength(context, area, innerLength(area));
    GdipFlush(empty.graphics.get(), Gdiplus::FlushIntentionSync);
    GdipFlush(full.graphics.get(), Gdiplus::FlushIntentionSync);
    pictures_ = Pictures{.key = key, .empty = std::move(empty.bitmap), .full = std::move(full.bitmap)};
    return &*pictures_;
}

ElementRect Ex_ProgressBar::changedArea(const ElementRect& area, int length) const {
    if (!drawnLength_ || drawnOn_ != fields.surface.get())
        return area;
    // The rounded end reaches a pixel past the fill and its corners a
    // little into it; a margin on either side takes both in.
    constexpr int kMargin = 4;
    const int from = std::min(*drawnLength_, length) - kMargin;
    const int to = std::max(*drawnLength_, length) + kMargin;
    ElementRect changed = area;
    if (vertical) {
        const float bottom = area.y + area.height - 2;
        changed.y = std::max(bottom - static_cast<float>(to), area.y);
        changed.height = std::min(bottom - static_cast<float>(from), area.y + area.height) - changed.y;
    } else {
        changed.x = std::max(area.x + 2 + static_cast<float>(from), area.x);
        changed.width = std::min(area.x + 2 + static_cast<float>(to), area.x + area.width) - changed.x;
    }
    return changed;
}

bool Ex_ProgressBar::paintFromPictures(ElementHandle element, const ElementRect& area, int length) {
    const Pictures* pictures = currentPictures(area);
    GpBitmap* surface = fields.surface.get();
    if (!pictures || !surface)
        return false;
    // The pictures and the surface are in pixels; the bar's geometry is
    // layout pixels, mapped at the window's scale.
    const DisplayScale scale = displayScale();
    const ElementRect changed = changedArea(area, length);
    const RECT part = pixelsOf(changed, scale);
    std::vector<RECT> filled;
    if (length > 0) {
        if (RegionPtr shape = barShape(fillRect(area, length), rounded != 0)) {
            // At another scale the fill is clipped to the shape as the
            // surface's world transform maps it: the pixels are those of the
            // shape so mapped, as GDI+ clips them.
            if (!scale.isIdentity())
                scaleRegion(shape.get(), scale.factor());
            for (const RECT& r : regionRectangles(shape.get())) {
                RECT inside{};
                if (IntersectRect(&inside, &r, &part))
                    filled.push_back(inside);
            }
        }
    }
    PaintContext context;
    if (!beginDraw(element, context, changed, Commit::kClearAndShow))
        return true;
    const bool copied = copyBitmapPixels(surface, pictures->empty.get(), std::span(&part, 1)) &&
                        copyBitmapPixels(surface, pictures->full.get(), filled);
    if (!copied)
        drawBar(context, area);
    fillLength = length;
    drawnLength_ = length;
    drawnOn_ = surface;
    endDraw(element, context);
    return true;
}

void Ex_ProgressBar::drawBar(PaintContext& context, const ElementRect& area) {
    const int length = progressFillLength(value, minimum, maximum, innerLength(area));
    fillLength = length;
    drawBarOfLength(context, area, length);
}

void Ex_ProgressBar::drawBarOfLength(PaintContext& context, const ElementRect& area, int length) {
    GpGraphics* graphics = context.graphics;
    paintHook(context, area, 1);
    ElementRect inner = area;
    adjustRect(inner, 2, 2, -4, -4);
    const auto mode = vertical ? Gdiplus::LinearGradientModeHorizontal : Gdiplus::LinearGradientModeVertical;
    const ARGB shadeTop = argbColor(RGB(0, 0, 0), 0);
    const ShownColours shown = shownColours();

    const bool ownBackground = drawBackgroundHook(context, area) != 0;
    if (!ownBackground) {
        if (shown.back != 0) {
            if (rounded) {
                fillRoundedRect(graphics, area, 6, shown.back);
            } else {
                GpSolidFill* raw = nullptr;
                GdipCreateSolidFill(shown.back, &raw);
                BrushPtr brush = asBrush(raw);
                if (brush)
                    GdipFillRectangle(graphics, brush.get(), area.x, area.y, area.width - 1, area.height - 1);
            }
        }
        if (shown.shaded) {
            clipToBarShape(graphics, inner, rounded != 0);
            fillGradient(graphics, area, shadeTop, argbColor(RGB(0, 0, 0), 51), mode);
            GdipResetClip(graphics);
        }
    }

    inner = fillRect(area, length);
    if (drawBarHook(context, inner) == 0) {
        clipToBarShape(graphics, inner, rounded != 0);
        if (vertical) {
            fillGradient(graphics, area, shown.bar2, shown.bar, mode);
        } else {
            fillGradient(graphics, area, shown.bar, shown.bar2, mode);
        }
        if (shown.shaded)
            fillGradient(graphics, area, shadeTop, argbColor(RGB(0, 0, 0), 81), mode);
        GdipResetClip(graphics);
    }

    if (!ownBackground) {
        if (rounded) {
            drawRoundedRect(graphics, area, 6, shown.border, Gdiplus::DashStyleSolid);
        } else {
            drawFrame(graphics, area, shown.border);
        }
    }
}

void Ex_ProgressBar::describeAccessible(AccessibleDescription& description) {
    Ex_Element::describeAccessible(description);
    description.role = ROLE_SYSTEM_PROGRESSBAR;
    description.states = STATE_SYSTEM_READONLY;
    // An empty range reads as nothing done, as it draws.
    const long long range = static_cast<long long>(maximum) - minimum;
    const long long percent = range == 0 ? 0 : (static_cast<long long>(value) - minimum) * 100 / range;
    description.value = decimalText(percent) + L"%";
}

}  // namespace ex
