#include "ui/window/CheckBox.h"

#include "ui/core/Accessible.h"
#include "ui/core/Contrast.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/Engine.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ex {
namespace {

constexpr int kCell = 17;
constexpr float kGlyphLeft = 4;
constexpr float kGlyphWidth = 20;
constexpr float kCaptionLeft = kGlyphLeft + kGlyphWidth;

// The sprite and its four cells, decoded and cut once for the process; a
// larger version of them when a check box first draws at its scale.
using CheckBoxCells = SpriteCells<4>;

CheckBoxCells& artwork() {
    static CheckBoxCells shared(ScaledImage(engine().artwork.checkBoxSprite, ImageStart::kPngHeaderChunk),
                                {.pitch = kCell, .width = kCell, .height = kCell});
    return shared;
}

const CheckBoxCells::Version& cellsAt(float scale) {
    return artwork().at(scale);
}

}  // namespace

int checkBoxCellX(bool checked, ButtonState state) {
    const bool hot = state == ButtonState::kHover || state == ButtonState::kPressed;
    return (checked ? 2 * kCell : 0) + (hot ? kCell : 0);
}

GpBitmap* checkBoxSprite() {
    return static_cast<GpBitmap*>(artwork().sprite().get());
}

int Ex_CheckBox::checked(std::optional<int> value) {
    if (value) {
        const int next = *value != 0 ? 1 : 0;
        if (next != checked_) {
            checked_ = next;
            redraw();
            announce(EVENT_OBJECT_STATECHANGE, this);
        }
    }
    return checked_;
}

int Ex_CheckBox::preEventHook(ElementHandle, int code, intptr_t, intptr_t) {
    switch (code) {
        case event::kCreated:
            fields.kind = kind::kCheckBox;
            cellsAt(displayScale().factor());
            break;
        case event::kDestroyed:
            checked_ = 0;
            break;
        case event::kClicked:
            // Before the application's handler, which reads the new value.
            checked_ = (1 - checked_) & 1;
            redraw();
            announce(EVENT_OBJECT_STATECHANGE, this);
            break;
        default:
            break;
    }
    return kNotHandled;
}

int Ex_CheckBox::drawBackgroundHook(PaintContext&, ButtonState) {
    return 1;  // no button face
}

// High contrast: the cell's square framed in the text's colour and, ticked,
// a check mark in it, instead of the skin's picture.
void Ex_CheckBox::drawContrastGlyph(GpGraphics* graphics, const ElementRect& glyph) {
    const ARGB colour = systemColour(fields.disabled != 0 ? SystemColour::kGrayText : SystemColour::kWindowText);
    constexpr float kSide = 13;
    const ElementRect box{std::floor(glyph.x + (glyph.width - kSide) / 2),
                          std::floor(glyph.y + (glyph.height - kSide) / 2), kSide, kSide};
    drawFrame(graphics, box, colour);
    if (checked_) {
        drawLine(graphics, colour, box.x + 3, box.y + 6, box.x + 5, box.y + 9, 2);
        drawLine(graphics, colour, box.x + 5, box.y + 9, box.x + 10, box.y + 3, 2);
    }
}

int Ex_CheckBox::adjustContentHook(PaintContext& context, ButtonState state, ElementRect& caption, ElementRect&) {
    GpGraphics* graphics = context.graphics;
    const float width = fields.rect.width;
    const ElementRect glyph{kGlyphLeft, 4, kGlyphWidth, fields.rect.height - 8};
    caption.x = kCaptionLeft;
    // The base shifts pressed content down; a check box's caption stays put.
    if (state == ButtonState::kPressed)
        caption.y -= 1;

    RectF saved{};
    GdipGetVisibleClipBounds(graphics, &saved);
    clipToRect(graphics, glyph, Gdiplus::CombineModeReplace);
    if (highContrast()) {
        drawContrastGlyph(graphics, glyph);
    } else {
        const size_t cell = static_cast<size_t>(checkBoxCellX(checked_ != 0, state) / kCell);
        const CheckBoxCells::Version& cells = cellsAt(displayScale().factor());
        drawImageCentered(graphics, ScaledBitmap{cells.cells[cell].get(), cells.density}, glyph, ImageAnchor::kCentre);
    }
    GdipFlush(graphics, Gdiplus::FlushIntentionFlush);
    GdipSetClipRect(graphics, saved.X, saved.Y, saved.Width, saved.Height, Gdiplus::CombineModeReplace);

    if (hasFocus()) {
        ElementRect focus = caption;
        adjustRect(focus, -2, -2, 3, 3);
        if (focus.x + focus.width > width - 8)
            focus.width = width - 2 - focus.x;
        drawFrame(graphics, focus, kFrameDashed);
    }
    return 1;
}

void Ex_CheckBox::describeAccessible(AccessibleDescription& description) {
    Ex_ButtonBase::describeAccessible(description);
    description.role = ROLE_SYSTEM_CHECKBUTTON;
    if (checked_)
        description.states |= STATE_SYSTEM_CHECKED;
    description.defaultAction = checked_ ? action::kUncheck : action::kCheck;
}

}  // namespace ex
