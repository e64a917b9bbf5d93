#include "ui/text/ProgressBar.h"

#include "base/Text.h"
#include "ui/core/Accessible.h"
#include "ui/core/Color.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/EventCodes.h"

#include <cmath>

namespace ex {
namespace {

// The rounded clip of the bar: a GDI round-rect region one pixel larger than
// the rectangle, because CreateRoundRectRgn stops short of its right and
// bottom coordinates.
void clipToBarShape(GpGraphics* graphics, const ElementRect& r, bool rounded) {
    if (!rounded) {
        clipToRect(graphics, r, Gdiplus::CombineModeReplace);
        return;
    }
    const int left = static_cast<int>(r.x);
    const int top = static_cast<int>(r.y);
    GdiObject<HRGN> gdiRegion(
        CreateRoundRectRgn(left, top, static_cast<int>(r.x + r.width + 1), static_cast<int>(r.y + r.height + 1), 3, 3));
    GpRegion* raw = nullptr;
    if (gdiRegion)
        GdipCreateRegionHrgn(gdiRegion.get(), &raw);
    RegionPtr region(raw);
    if (region)
        clipToRegion(graphics, region.get(), Gdiplus::CombineModeReplace);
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
    PaintContext context;
    const ElementRect area{0, 0, fields.rect.width, fields.rect.height};
    if (!beginDraw(element, context, area, Commit::kClearAndShow))
        return;
    drawBar(context, area);
    endDraw(element, context);
}

void Ex_ProgressBar::drawBar(PaintContext& context, const ElementRect& area) {
    GpGraphics* graphics = context.graphics;
    paintHook(context, area, 1);
    ElementRect inner = area;
    adjustRect(inner, 2, 2, -4, -4);
    const auto mode = vertical ? Gdiplus::LinearGradientModeHorizontal : Gdiplus::LinearGradientModeVertical;
    const ARGB shadeTop = argbColor(RGB(0, 0, 0), 0);

    const bool ownBackground = drawBackgroundHook(context, area) != 0;
    if (!ownBackground) {
        if (backColour != 0) {
            if (rounded) {
                fillRoundedRect(graphics, area, 6, backColour);
            } else {
                GpSolidFill* raw = nullptr;
                GdipCreateSolidFill(backColour, &raw);
                BrushPtr brush = asBrush(raw);
                if (brush)
                    GdipFillRectangle(graphics, brush.get(), area.x, area.y, area.width - 1, area.height - 1);
            }
        }
        clipToBarShape(graphics, inner, rounded != 0);
        fillGradient(graphics, area, shadeTop, argbColor(RGB(0, 0, 0), 51), mode);
        GdipResetClip(graphics);
    }

    const int length =
        progressFillLength(value, minimum, maximum, static_cast<int>(vertical ? inner.height : inner.width));
    fillLength = length;
    if (vertical) {
        inner.height = static_cast<float>(length);
        inner.y = area.y + area.height - static_cast<float>(length) - 2;
    } else {
        inner.width = static_cast<float>(length);
    }

    if (drawBarHook(context, inner) == 0) {
        clipToBarShape(graphics, inner, rounded != 0);
        if (vertical) {
            fillGradient(graphics, area, barColour2, barColour, mode);
        } else {
            fillGradient(graphics, area, barColour, barColour2, mode);
        }
        fillGradient(graphics, area, shadeTop, argbColor(RGB(0, 0, 0), 81), mode);
        GdipResetClip(graphics);
    }

    if (!ownBackground) {
        if (rounded) {
            drawRoundedRect(graphics, area, 6, borderColour, Gdiplus::DashStyleSolid);
        } else {
            drawFrame(graphics, area, borderColour);
        }
    }
}

long Ex_ProgressBar::accessibleRole() {
    return ROLE_SYSTEM_PROGRESSBAR;
}

std::optional<std::wstring> Ex_ProgressBar::accessibleValue() {
    // An empty range reads as nothing done, as it draws.
    const long long range = static_cast<long long>(maximum) - minimum;
    const long long percent = range == 0 ? 0 : (static_cast<long long>(value) - minimum) * 100 / range;
    return decimalText(percent) + L"%";
}

long Ex_ProgressBar::accessibleStates() {
    return STATE_SYSTEM_READONLY;
}

}  // namespace ex
