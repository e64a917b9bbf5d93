// Ex_SkinButton: a push button whose face is a cell of the shared push-button
// skin, stretched over the whole button with nine-grid slicing, and which
// shows a bright spot running around its rounded border while it has the
// keyboard focus.
//
// The skin (engine().artwork.pushButtonSkin) holds 13 x 28 cells at x 0
// (normal), 14 (hover and focused) and 28 (pressed); it is decoded once per
// process, on the first skin button's creation. After creation the button's
// kind is 23.
//
// The glow: focus gained puts the spot at (6, 0) (surface coordinates) and
// starts a 100 ms timer whose id is the button's handle; every tick moves it 6
// pixels clockwise along the top, right, bottom and left edges. The timer is
// paused while a transition runs (its frames move the spot instead) and stops
// when the focus goes.
//
// Typical use:
//   static ex::Element<ex::Ex_SkinButton> next;
//   next.create(window, 300, 290, 70, 26, "下一步(&N)");
#pragma once

#include "ui/core/ButtonBase.h"

namespace ex {

// Directions of the glow's travel.
namespace glow {
inline constexpr int kRight = 1;  // along the top edge
inline constexpr int kDown = 2;   // along the right edge
inline constexpr int kLeft = 3;   // along the bottom edge
inline constexpr int kUp = 4;     // along the left edge
}  // namespace glow

// The skin cell drawn for a visual state (states outside 0..3 look normal);
// nullptr when the program supplied no push-button skin.
GpBitmap* skinButtonCell(ButtonState state);
// The same cell of the skin's version for `scale` (a window's dpi / 96).
ScaledBitmap skinButtonCell(ButtonState state, float scale);

class Ex_SkinButton : public Ex_ButtonBase {
public:
    int drawBackgroundHook(PaintContext& context, ButtonState state) override;
    int adjustContentHook(PaintContext& context, ButtonState state, ElementRect& caption, ElementRect& icon) override;
    int preEventHook(ElementHandle element, int code, intptr_t p1, intptr_t p2) override;

    // Moves the spot 6 pixels along its edge, turning clockwise at a corner.
    void glowStep();

    bool hasFocusGlow() const { return hasFocusGlow_ != 0; }
    int glowDirection() const { return glowDirection_; }
    PointF glowPosition() const { return glowPosition_; }

private:
    void startGlowTimer();
    void stopGlowTimer();

    int hasFocusGlow_ = 0;
    int glowDirection_ = glow::kRight;
    PointF glowPosition_{0, 0};
};

}  // namespace ex
