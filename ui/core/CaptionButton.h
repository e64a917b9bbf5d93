// Ex_CaptionButton: the close, maximise/restore and minimise buttons of a
// window's caption (kind 1, never focused). Each draws one cell of the shared
// caption sprite sheet (engine().captionSprite) stretched over its surface and,
// when clicked, posts the matching command to its window. The window host
// creates and places them.
//
// Drawing states: normal, hover, pressed; focused and inactive look normal.
// Hover changes cross-fade through the element transition (60 ms a frame).
#pragma once

#include "ui/core/Element.h"
#include "ui/core/EventCodes.h"

#include <optional>

namespace ex {

// A cell of the sprite sheet, in its pixels.
struct SpriteCell {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Which glyph the maximise button shows: restore while its window is zoomed.
enum class MaximizeGlyph { kMaximize, kRestore };

// The cell for a button type and drawing state; nullopt for a type or state
// that has no cell (nothing is drawn).
std::optional<SpriteCell> captionSpriteCell(int buttonType, ButtonState state, MaximizeGlyph glyph);

// Whether draw() paints a state that is drawn already.
enum class Repaint { kIfChanged, kAlways };

class Ex_CaptionButton : public Ex_Element {
public:
    ElementHandle create(ElementParent parent,
                         int x,
                         int y,
                         int width,
                         int height,
                         int type,
                         std::optional<int> visible = std::nullopt);

    int eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) override;
    // A push button named for what it does to the window.
    void describeAccessible(AccessibleDescription& description) override;
    void drawContrastGlyph(GpGraphics* graphics, ButtonState state, MaximizeGlyph glyph);
    // Redraws in `state`; `frames` above 0 cross-fade from the previous picture.
    virtual void draw(ElementHandle element, ButtonState state, Repaint repaint, int frames);

    int buttonType = 0;
    ButtonState drawnState = ButtonState::kNormal;

private:
    void click();
};

}  // namespace ex
