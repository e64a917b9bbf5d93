// Ex_CheckBox: a two-state control, a check glyph followed by its caption; a
// click anywhere on it (glyph or text), Enter, Space or its access key toggles
// `checked`.
//
// It is a push button (Ex_ButtonBase: caption, font, colours, visual states,
// access key) whose hooks draw no face, put the glyph in the box (4, 4, 20,
// height - 8) at the left, start the caption at x 24 and frame the caption
// while the box has the focus. Its kind is 10 once created.
//
// The glyph comes from one sprite shared by every check box of the process
// (engine().artwork.checkBoxSprite, stored without its PNG signature): four
// 17 x 17 cells at x 0 (unchecked), 17 (unchecked, hot or pressed), 34
// (checked) and 51 (checked, hot or pressed), decoded on the first check box's
// creation and kept for the process.
//
// The class toggles `checked` before the application's click handler runs,
// so a handler reads the new value:
//   static ex::Element<ex::Ex_CheckBox> agree;
//   agree.create(window, 30, 280, 200, 24, "我已阅读并同意(&A)");
//   agree.setHandler(ex::event::kClicked, [](const ex::HandlerArgs&) { next.disabled(agree.checked() ? 0 : 1); });
#pragma once

#include "ui/core/ButtonBase.h"

namespace ex {

// Left edge of the sprite cell for a checked state and a visual state: hover
// and pressed use the hot cells; focused looks normal.
int checkBoxCellX(bool checked, ButtonState state);

// The shared glyph sprite, decoded on first use; nullptr when the program
// supplied none or it does not decode.
GpBitmap* checkBoxSprite();

class Ex_CheckBox : public Ex_ButtonBase {
public:
    // 0 or 1 (any non-zero value sets 1). Setting a different value redraws;
    // the same value does nothing.
    int checked(std::optional<int> value = std::nullopt);

    int drawBackgroundHook(PaintContext& context, ButtonState state) override;
    int adjustContentHook(PaintContext& context, ButtonState state, ElementRect& caption, ElementRect& icon) override;
    int preEventHook(ElementHandle element, int code, intptr_t p1, intptr_t p2) override;
    void describeAccessible(AccessibleDescription& description) override;

protected:
    SystemColour captionContrastRole() const override { return SystemColour::kWindowText; }

private:
    void drawContrastGlyph(GpGraphics* graphics, const ElementRect& glyph);

    int checked_ = 0;
};

}  // namespace ex
