// Ex_ScrollBar: a thin (10-pixel) scroll bar element, kind 19. It maps an
// integer position between `minimum` and `maximum` onto a thumb that slides in
// a track between two small arrow buttons, lets the user drag the thumb or hold
// an arrow, and reports position changes to its change handler.
//
// Geometry, in element coordinates along the bar (x for a horizontal bar, y for
// a vertical one): the first arrow covers 0..9, the track runs from 10 to
// length - 10, the second arrow covers the last 9 pixels. The thumb is
// `thumbLength` pixels long (at least 30 where the track has room; 0 when
// there is nothing to scroll)
// and starts at thumbStart(); positionAt() is its inverse.
//
// Look: with `hoverEffects` 1 only a faint thumb shows while the pointer is
// away; entering or moving over the bar shows the arrows, the track and a
// darker thumb. With 0 the full bar always shows.
//
// States (pressedPart):
//
//   state        | event                      | next         | effect
//   -------------+----------------------------+--------------+--------------------------------------------
//   idle (0)     | left press on an arrow     | arrow (1, 2) | 100 ms repeat timer starts
//   idle (0)     | left press on the thumb    | thumb (3)    | dragOffset := grab point - thumb start
//   idle (0)     | left press on the track    | track (4)    | nothing moves
//   arrow        | timer tick                 | arrow        | position -/+ smallStep, report; stop at the ends
//   thumb        | mouse move                 | thumb        | position follows; live tracking reports each change
//   any          | left release               | idle         | deferred tracking reports a thumb drag once
//   any          | focus lost (deactivation)  | idle         | the same as a release, so no repeat runs on
#pragma once

#include "ui/core/Element.h"
#include "ui/core/Paint.h"

#include <functional>
#include <optional>

namespace ex {

// Called after the position changed: with the bar's parent element (nullptr
// for a top-level bar) and the new position. A text box uses this to scroll.
using ScrollChangeHandler = std::function<void(ElementHandle parent, int position)>;

namespace scrollbar {
inline constexpr int kHorizontal = 1;
inline constexpr int kVertical = 2;
inline constexpr int kThickness = 10;
inline constexpr int kMinimumThumb = 30;
inline constexpr int kRepeatMs = 100;
inline constexpr int kTransitionPeriodMs = 60;
inline constexpr int kHoverFadeFrames = 5;
}  // namespace scrollbar

// Parts of the bar, as `pressedPart` and `hoverPart` hold them.
enum class ScrollPart { None = 0, FirstArrow = 1, SecondArrow = 2, Thumb = 3, Track = 4 };

// paint() modes.
enum class ScrollPaintMode { Away = 0, Moving = 1, Pressed = 2 };

struct ScrollBarOptions {
    std::optional<int> position;      // accepted, but a new bar always starts at its minimum
    std::optional<int> minimum;       // 0
    std::optional<int> maximum;       // 100
    std::optional<int> largeStep;     // 10
    std::optional<int> smallStep;     // 1
    std::optional<int> liveTracking;  // 1
    std::optional<int> orientation;   // scrollbar::kHorizontal
    std::optional<int> hoverEffects;  // 1
    std::optional<int> visible;       // 1
};

// The length of the thumb for a track of `trackLength` pixels and a range of
// `maximum`: trackLength² / (trackLength + maximum), truncated, at least 30
// but never longer than the track; 0 when maximum <= 0 (nothing to scroll) or
// the track is empty.
int scrollThumbLength(int trackLength, int maximum);

class Ex_ScrollBar : public Ex_Element {
public:
    ElementHandle create(ElementParent parent,
                         int x,
                         int y,
                         int width,
                         int height,
                         const ScrollBarOptions& options = {});

    int eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) override;
    // The value is the position.
    void describeAccessible(AccessibleDescription& description) override;

    // Draws the bar as its state is; changes nothing but the record of what
    // it drew (hoverPart). `p2` carries the pointer in window coordinates (low
    // word x, high word y), which picks the highlighted part; `p1` is the
    // event's first parameter.
    virtual void paint(ElementHandle element, ScrollPaintMode mode, intptr_t p1, intptr_t p2);
    // The position for a thumb that starts at `pixel` (element coordinates
    // along the bar): minimum at or before the track start, maximum at or past
    // the last place the thumb fits.
    int positionAt(float pixel) const;
    // Where the thumb starts, in element coordinates along the bar.
    int thumbStart() const;
    void computeThumbLength();
    void notifyChanged();
    // Recomputes the arrow, track and thumb rectangles for a bar of that size.
    void layoutParts(float width, float height);

    // Property operations: a given value is applied, the current one answered.
    // positionOf keeps the value inside minimum..maximum, redraws on a change
    // and reports nothing (its caller is the owner).
    int positionOf(std::optional<int> value = std::nullopt);
    int minimumOf(std::optional<int> value = std::nullopt);
    int maximumOf(std::optional<int> value = std::nullopt);
    int largeStepOf(std::optional<int> value = std::nullopt);
    int smallStepOf(std::optional<int> value = std::nullopt);
    int liveTrackingOf(std::optional<int> value = std::nullopt);
    int hoverEffectsOf(std::optional<int> value = std::nullopt);
    void setChangeHandler(ScrollChangeHandler handler) { changeHandler = std::move(handler); }

    int minimum = 0;
    int maximum = 100;
    int largeStep = 10;
    int smallStep = 1;
    int liveTracking = 1;
    int orientation = scrollbar::kHorizontal;
    ScrollPart pressedPart = ScrollPart::None;
    int hoverEffects = 1;
    int position = 0;
    int thumbLength = 0;
    int dragOffset = 0;
    int minimumOffset = 0;
    ElementRect trackRect;
    ElementRect thumbRect;
    ElementRect firstArrowRect;
    ElementRect secondArrowRect;
    ScrollChangeHandler changeHandler;
    ScrollPart hoverPart = ScrollPart::None;

private:
    // The pointer `pointer` (window coordinates, low word x, high word y) in
    // element coordinates.
    PointF pointerAt(intptr_t pointer) const;
    // thumbRect from the position and the track.
    void placeThumb();
    // A left press: takes the part under the pointer and starts the repeat timer.
    void press(intptr_t pointer);
    // The held thumb follows the pointer; false when the position stayed or
    // the change handler destroyed the bar (nothing to draw).
    bool dragThumb(intptr_t pointer);
    void applyOptions(const ScrollBarOptions& options, int width, int height);
    bool vertical() const { return orientation == scrollbar::kVertical; }
    float trackStart() const { return vertical() ? trackRect.y : trackRect.x; }
    float trackLength() const { return vertical() ? trackRect.height : trackRect.width; }
    ScrollPart partAt(float x, float y) const;
    void drawArrows(GpGraphics* graphics, ScrollPart part);
    // The press ended (release or lost focus): a deferred drag reports now.
    void endPress();

    // What the surface shows, so that pointer moves over the same part redraw
    // nothing while a moved thumb is always redrawn.
    int drawnPosition_ = 0;
    int drawnThumbLength_ = 0;
};

}  // namespace ex
