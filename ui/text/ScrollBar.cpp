#include "ui/text/ScrollBar.h"

#include "base/Text.h"
#include "ui/core/Accessible.h"
#include "ui/core/Color.h"
#include "ui/core/Contrast.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/EventCodes.h"
#include "ui/core/Property.h"

#include <algorithm>
#include <array>

namespace ex {
namespace {

constexpr double kEpsilon = 1e-7;

bool contains(const ElementRect& r, float x, float y) {
    return x >= r.x - kEpsilon && y >= r.y - kEpsilon && x < r.x + r.width - kEpsilon && y < r.y + r.height - kEpsilon;
}

// The bar's one colour at the given alpha: black, or the system's text colour
// under high contrast.
ARGB black(int alpha) {
    if (highContrast())
        return (systemColour(SystemColour::kWindowText) & 0x00FFFFFFu) | (static_cast<ARGB>(alpha & 0xFF) << 24);
    return argbColor(RGB(0, 0, 0), alpha);
}

void drawTriangle(GpGraphics* graphics, const std::array<PointF, 3>& points, ARGB fill, ARGB outline) {
    GpSolidFill* rawBrush = nullptr;
    GdipCreateSolidFill(fill, &rawBrush);
    BrushPtr brush = asBrush(rawBrush);
    if (brush)
        GdipFillPolygon(graphics, brush.get(), points.data(), 3, Gdiplus::FillModeAlternate);
    GpPen* rawPen = nullptr;
    GdipCreatePen1(outline, 1.0f, Gdiplus::UnitWorld, &rawPen);
    PenPtr pen(rawPen);
    if (pen)
        GdipDrawPolygon(graphics, pen.get(), points.data(), 3);
}

}  // namespace

int scrollThumbLength(int trackLength, int maximum) {
    if (maximum <= 0 || trackLength <= 0)
        return 0;
    const double length = static_cast<double>(trackLength) * trackLength / (static_cast<double>(trackLength) + maximum);
    // Never longer than the track, which a short bar makes shorter than 30.
    return std::min(std::max(static_cast<int>(length), scrollbar::kMinimumThumb), trackLength);
}

void Ex_ScrollBar::applyOptions(const ScrollBarOptions& options, int width, int height) {
    minimum = options.minimum.value_or(0);
    maximum = options.maximum.value_or(100);
    largeStep = options.largeStep.value_or(10);
    smallStep = options.smallStep.value_or(1);
    liveTracking = options.liveTracking.value_or(1);
    orientation = options.orientation.value_or(scrollbar::kHorizontal);
    hoverEffects = options.hoverEffects.value_or(1);
    pressedPart = ScrollPart::None;
    hoverPart = ScrollPart::None;
    dragOffset = 0;
    minimumOffset = -minimum;
    position = minimum;
    layoutParts(static_cast<float>(width), static_cast<float>(height));
}

ElementHandle Ex_ScrollBar::create(ElementParent parent,
                                   int x,
                                   int y,
                                   int width,
                                   int height,
                                   const ScrollBarOptions& options) {
    applyOptions(options, width, height);
    const ElementRect rect = rectFromInts(x, y, width, height);
    return Ex_Element::create(
        parent, rect, kind::kScrollBar,
        {.visible = options.visible.value_or(1), .focusable = 1, .transitionPeriod = scrollbar::kTransitionPeriodMs});
}

void Ex_ScrollBar::layoutParts(float width, float height) {
    // A bar shorter than its two arrows has an empty track, not a negative one.
    if (vertical()) {
        firstArrowRect = {0, 0, 10, 9};
        secondArrowRect = {0, height - 9, 10, 9};
        trackRect = {1, 10, 8, std::max(height - 20, 0.0f)};
    } else {
        firstArrowRect = {0, 0, 9, 10};
        secondArrowRect = {width - 9, 0, 9, 10};
        trackRect = {10, 1, std::max(width - 20, 0.0f), 8};
    }
    computeThumbLength();
}

void Ex_ScrollBar::computeThumbLength() {
    thumbLength = scrollThumbLength(static_cast<int>(trackLength()), maximum);
}

int Ex_ScrollBar::thumbStart() const {
    const float start = trackStart();
    if (maximum <= minimum)
        return static_cast<int>(start);
    const double travel = trackLength() - thumbLength;
    return static_cast<int>(start + static_cast<double>(position - minimum) * travel / (maximum - minimum));
}

int Ex_ScrollBar::positionAt(float pixel) const {
    const double start = trackStart();
    const double travel = static_cast<double>(trackLength()) - thumbLength;
    if (pixel <= start)
        return minimum;
    if (pixel >= start + travel - kEpsilon || maximum <= minimum)
        return maximum;
    const double perStep = travel / (maximum - minimum);
    return static_cast<int>((pixel - start) / perStep - minimumOffset);
}

void Ex_ScrollBar::notifyChanged() {
    if (thumbLength == 0 || !changeHandler)
        return;
    // A copy: the handler may replace itself or destroy the bar.
    const ScrollChangeHandler handler = changeHandler;
    handler(fields.parent, position);
}

int Ex_ScrollBar::positionOf(std::optional<int> value) {
    if (value) {
        const int limited = std::max(std::min(*value, maximum), minimum);
        if (limited != position) {
            position = limited;
            redraw();
        }
    }
    return position;
}

int Ex_ScrollBar::minimumOf(std::optional<int> value) {
    if (value) {
        minimum = *value;
        minimumOffset = -minimum;
        position = std::max(position, minimum);
        redraw();
    }
    return minimum;
}

int Ex_ScrollBar::maximumOf(std::optional<int> value) {
    if (value) {
        maximum = *value;
        // An empty range (maximum below minimum) leaves the position at the minimum.
        position = std::max(std::min(position, maximum), minimum);
        computeThumbLength();
        redraw();
    }
    return maximum;
}

int Ex_ScrollBar::largeStepOf(std::optional<int> value) {
    return storeProperty(largeStep, value);
}

int Ex_ScrollBar::smallStepOf(std::optional<int> value) {
    return storeProperty(smallStep, value);
}

int Ex_ScrollBar::liveTrackingOf(std::optional<int> value) {
    return storeProperty(liveTracking, value);
}

int Ex_ScrollBar::hoverEffectsOf(std::optional<int> value) {
    return storeProperty(hoverEffects, value);
}

ScrollPart Ex_ScrollBar::partAt(float x, float y) const {
    if (contains(firstArrowRect, x, y))
        return ScrollPart::FirstArrow;
    if (contains(secondArrowRect, x, y))
        return ScrollPart::SecondArrow;
    if (contains(thumbRect, x, y))
        return ScrollPart::Thumb;
    if (contains(trackRect, x, y))
        return ScrollPart::Track;
    return ScrollPart::None;
}

void Ex_ScrollBar::endPress() {
    const bool thumbHeld = pressedPart == ScrollPart::Thumb;
    pressedPart = ScrollPart::None;
    if (thumbHeld && liveTracking == 0)
        notifyChanged();
}

int Ex_ScrollBar::eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) {
    switch (code) {
        case event::kDestroyed:
            thumbLength = 0;
            position = 0;
            changeHandler = nullptr;
            maximum = 0;
            minimum = 0;
            pressedPart = ScrollPart::None;
            return kNotHandled;
        case event::kRedraw:
            paint(element, ScrollPaintMode::Away, p1, p2);
            return kNotHandled;
        case event::kTimer: {
            if (pressedPart == ScrollPart::FirstArrow) {
                position -= smallStep;
                if (position <= minimum) {
                    position = minimum;
                    KillTimer(fields.window, elementTimerId(this));
                }
            } else if (pressedPart == ScrollPart::SecondArrow) {
                position += smallStep;
                if (position >= maximum) {
                    position = maximum;
                    KillTimer(fields.window, elementTimerId(this));
                }
            } else {
                KillTimer(fields.window, elementTimerId(this));
                return kNotHandled;
            }
            paint(element, ScrollPaintMode::Moving, p1, p2);
            notifyChanged();
            return kNotHandled;
        }
        case event::kMouseMove:
            if (pressedPart == ScrollPart::FirstArrow || pressedPart == ScrollPart::SecondArrow)
                return kNotHandled;
            if (p1 == reinterpret_cast<intptr_t>(this) && pressedPart == ScrollPart::Thumb && !dragThumb(p2))
                return kNotHandled;
            paint(element, ScrollPaintMode::Moving, p1, p2);
            return kNotHandled;
        case event::kLeftDown:
            press(p2);
            paint(element, ScrollPaintMode::Pressed, p1, p2);
            return kNotHandled;
        case event::kLeftUp:
            endPress();
            return kNotHandled;
        case event::kFocusLost:
            // Deactivation takes the capture away without a release: without
            // this a held arrow would go on repeating to the end of the range.
            if (pressedPart != ScrollPart::None) {
                KillTimer(fields.window, elementTimerId(this));
                endPress();
            }
            return kNotHandled;
        case event::kMouseEntered:
        case event::kMouseLeft:
            if (fields.transitionPeriod != 0)
                fields.transitionFrames = scrollbar::kHoverFadeFrames;
            paint(element, code == event::kMouseEntered ? ScrollPaintMode::Moving : ScrollPaintMode::Away, p1, p2);
            return kNotHandled;
        case event::kResized:
            layoutParts(static_cast<float>(p1), static_cast<float>(p2));
            return kNotHandled;
        case event::kMayBePressed:
            return 1;
        case event::kTransitionFinished:
            fields.transitionFrames = 0;
            return kNotHandled;
        default:
            return kNotHandled;
    }
}

void Ex_ScrollBar::drawArrows(GpGraphics* graphics, ScrollPart part) {
    const float w = fields.rect.width;
    const float h = fields.rect.height;
    std::array<PointF, 3> first;
    std::array<PointF, 3> second;
    if (vertical()) {
        first = {PointF(4.5f, 2), PointF(1, 5), PointF(8, 5)};
        second = {PointF(4.5f, h - 3), PointF(1, h - 6), PointF(8, h - 6)};
    } else {
        first = {PointF(2, 4.5f), PointF(5, 1), PointF(5, 8)};
        second = {PointF(w - 3, 4.5f), PointF(w - 6, 1), PointF(w - 6, 8)};
    }
    const auto drawOne = [&](ScrollPart which, const ElementRect& rect, const std::array<PointF, 3>& points) {
        if (part == which && thumbLength > 0) {
            drawRoundedRect(graphics, rect, 4, black(160), Gdiplus::DashStyleSolid);
            drawTriangle(graphics, points, black(160), black(140));
        } else {
            drawTriangle(graphics, points, black(100), black(60));
        }
    };
    drawOne(ScrollPart::FirstArrow, firstArrowRect, first);
    drawOne(ScrollPart::SecondArrow, secondArrowRect, second);
}

PointF Ex_ScrollBar::pointerAt(intptr_t pointer) const {
    return {static_cast<float>(static_cast<short>(LOWORD(pointer))) - fields.rect.x,
            static_cast<float>(static_cast<short>(HIWORD(pointer))) - fields.rect.y};
}

void Ex_ScrollBar::placeThumb() {
    thumbRect = trackRect;
    if (vertical()) {
        thumbRect.y = static_cast<float>(thumbStart());
        thumbRect.height = static_cast<float>(thumbLength);
    } else {
        thumbRect.x = static_cast<float>(thumbStart());
        thumbRect.width = static_cast<float>(thumbLength);
    }
}

void Ex_ScrollBar::press(intptr_t pointer) {
    placeThumb();
    const PointF at = pointerAt(pointer);
    if (pressedPart == ScrollPart::None)
        pressedPart = partAt(at.X, at.Y);
    if (pressedPart == ScrollPart::Thumb)
        dragOffset = static_cast<int>((vertical() ? at.Y : at.X) - (vertical() ? thumbRect.y : thumbRect.x));
    // Every press starts it; a tick stops it unless an arrow is held.
    SetTimer(fields.window, elementTimerId(this), scrollbar::kRepeatMs, nullptr);
}

bool Ex_ScrollBar::dragThumb(intptr_t pointer) {
    const PointF at = pointerAt(pointer);
    const int next = positionAt((vertical() ? at.Y : at.X) - static_cast<float>(dragOffset));
    if (next == position)
        return false;
    position = next;
    if (liveTracking == 1)
        notifyChanged();
    // The handler may have destroyed the bar.
    return fields.self != nullptr;
}

void Ex_ScrollBar::paint(ElementHandle element, ScrollPaintMode mode, intptr_t, intptr_t p2) {
    const PointF pointer = pointerAt(p2);
    placeThumb();
    const bool full = mode != ScrollPaintMode::Away || hoverEffects == 0;
    ScrollPart part = ScrollPart::None;
    int thumbFill = 40;
    int thumbOutline = 30;
    PaintContext context;
    if (full) {
        // A plain redraw has no pointer position to go by.
        if (pressedPart != ScrollPart::None)
            part = pressedPart;
        else if (mode != ScrollPaintMode::Away)
            part = partAt(pointer.X, pointer.Y);
        if (mode == ScrollPaintMode::Moving && part == hoverPart && part != ScrollPart::None &&
            position == drawnPosition_ && thumbLength == drawnThumbLength_) {
            // Nothing the pointer could change is different from what is drawn.
            return;
        }
        if (!beginDraw(element, context, std::nullopt, Commit::kClearAndShow))
            return;
        drawArrows(context.graphics, part);
        fillRoundedRect(context.graphics, trackRect, 6, black(40));
        drawRoundedRect(context.graphics, trackRect, 6, black(30), Gdiplus::DashStyleSolid);
        thumbFill = 110;
        thumbOutline = 80;
    } else if (!beginDraw(element, context, std::nullopt, Commit::kClearAndShow)) {
        return;
    }

    if (thumbLength > 0) {
        fillRoundedRect(context.graphics, thumbRect, 6, black(thumbFill));
        drawRoundedRect(context.graphics, thumbRect, 6, black(thumbOutline), Gdiplus::DashStyleSolid);
    }
    if (thumbLength < 1)
        part = ScrollPart::None;
    hoverPart = part;
    drawnPosition_ = position;
    drawnThumbLength_ = thumbLength;
    endDraw(element, context);
}

void Ex_ScrollBar::describeAccessible(AccessibleDescription& description) {
    Ex_Element::describeAccessible(description);
    description.role = ROLE_SYSTEM_SCROLLBAR;
    description.value = decimalText(position);
}

}  // namespace ex
