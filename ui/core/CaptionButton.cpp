#include "ui/core/CaptionButton.h"

#include "ui/core/Accessible.h"
#include "ui/core/Contrast.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/Engine.h"
#include "ui/core/EventCodes.h"
#include "ui/core/Paint.h"

#include <cmath>

namespace ex {
namespace {

constexpr int kTransitionPeriodMs = 60;
// Cross-fade frames of the hover look coming and going.
constexpr int kEnterFrames = 3;
constexpr int kLeaveFrames = 4;

}  // namespace

std::optional<SpriteCell> captionSpriteCell(int buttonType, ButtonState state, MaximizeGlyph glyph) {
    int column = 0;
    switch (state) {
        case ButtonState::kNormal:
        case ButtonState::kFocused:
        case ButtonState::kInactive:
            column = 0;
            break;
        case ButtonState::kHover:
            column = 1;
            break;
        case ButtonState::kPressed:
            column = 2;
            break;
        default:
            return std::nullopt;
    }
    if (buttonType == caption::kClose)
        return SpriteCell{40 * column, 2, 39, 19};
    int first = 0;
    switch (buttonType) {
        case caption::kMaximize:
            first = glyph == MaximizeGlyph::kRestore ? 207 : 120;
            break;
        case caption::kMinimize:
            first = 294;
            break;
        case 32:
            first = 381;
            break;
        case 64:
            first = 468;
            break;
        case 128:
            first = 555;
            break;
        case 256:
            first = 642;
            break;
        default:
            return std::nullopt;
    }
    return SpriteCell{first + 29 * column, 2, 28, 19};
}

ElementHandle Ex_CaptionButton::create(ElementParent parent,
                                       int x,
                                       int y,
                                       int width,
                                       int height,
                                       int type,
                                       std::optional<int> visible) {
    buttonType = type;
    const ElementRect rect = rectFromInts(x, y, width, height);
    return Ex_Element::create(parent, rect, kind::kCaptionButton,
                              {.visible = visible.value_or(1),
                               .focusable = 0,
                               .transitionPeriod = kTransitionPeriodMs,
                               .transitionFrames = 0,
                               .transitionKind = 0});
}

void Ex_CaptionButton::draw(ElementHandle element, ButtonState state, Repaint repaint, int frames) {
    if (state == drawnState && repaint == Repaint::kIfChanged)
        return;
    fields.transitionFrames = frames;
    PaintContext context;
    if (!beginDraw(element, context, std::nullopt, Commit::kClearAndShow))
        return;
    const ScaledBitmap sprite = engine().captionSprites.at(displayScale().factor());
    const MaximizeGlyph glyph = IsZoomed(fields.window) ? MaximizeGlyph::kRestore : MaximizeGlyph::kMaximize;
    const auto cell = captionSpriteCell(buttonType, state, glyph);
    if (highContrast()) {
        drawContrastGlyph(context.graphics, state, glyph);
    } else if (sprite && cell) {
        drawImagePart(context.graphics, sprite, RectF(0, 0, fields.rect.width, fields.rect.height),
                      RectF(static_cast<REAL>(cell->x), static_cast<REAL>(cell->y), static_cast<REAL>(cell->width),
                            static_cast<REAL>(cell->height)));
    }
    endDraw(element, context);
    drawnState = state;
}

// High contrast: the glyph in lines of the text's colour, over the highlight
// while hovered or pressed, instead of the sprite's picture.
void Ex_CaptionButton::drawContrastGlyph(GpGraphics* graphics, ButtonState state, MaximizeGlyph glyph) {
    const bool lit = state == ButtonState::kHover || state == ButtonState::kPressed;
    if (lit) {
        GpSolidFill* raw = nullptr;
        GdipCreateSolidFill(systemColour(SystemColour::kHighlight), &raw);
        if (const BrushPtr fill = asBrush(raw))
            GdipFillRectangle(graphics, fill.get(), 0, 0, fields.rect.width, fields.rect.height);
    }
    const ARGB ink = systemColour(lit ? SystemColour::kHighlightText : SystemColour::kWindowText);
    constexpr float kSide = 8;
    const float x = std::floor((fields.rect.width - kSide) / 2);
    const float y = std::floor((fields.rect.height - kSide) / 2);
    switch (buttonType) {
        case caption::kClose:
            drawLine(graphics, ink, x, y, x + kSide, y + kSide, 1.5f);
            drawLine(graphics, ink, x, y + kSide, x + kSide, y, 1.5f);
            break;
        case caption::kMinimize:
            drawLine(graphics, ink, x, y + kSide - 1, x + kSide, y + kSide - 1, 2);
            break;
        case caption::kMaximize:
            if (glyph == MaximizeGlyph::kRestore) {
                drawFrame(graphics, {x + 2, y, kSide - 2, kSide - 2}, ink);
                drawFrame(graphics, {x, y + 2, kSide - 2, kSide - 2}, ink);
            } else {
                drawFrame(graphics, {x, y, kSide + 1, kSide + 1}, ink);
            }
            break;
        default:
            break;
    }
}

void Ex_CaptionButton::click() {
    if (fields.disabled)
        return;
    HWND window = fields.window;
    switch (buttonType) {
        case caption::kClose:
            PostMessageW(window, WM_CLOSE, 0, 0);
            break;
        case caption::kMaximize:
            PostMessageW(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, 0);
            break;
        case caption::kMinimize:
            if (!IsIconic(window))
                PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            break;
        default:
            break;
    }
}

int Ex_CaptionButton::eventProc(ElementHandle element, int code, intptr_t, intptr_t) {
    switch (code) {
        case event::kDestroyed:
            buttonType = 0;
            drawnState = ButtonState::kNormal;
            break;
        case event::kRedraw:
            draw(element, ButtonState::kNormal, Repaint::kAlways, 0);
            break;
        case event::kLeftDown:
            draw(element, ButtonState::kPressed, Repaint::kIfChanged, 0);
            break;
        case event::kLeftUp:
            draw(element, ButtonState::kHover, Repaint::kIfChanged, 0);
            break;
        case event::kMouseEntered:
            draw(element, ButtonState::kHover, Repaint::kIfChanged, kEnterFrames);
            break;
        case event::kMouseLeft:
            draw(element, ButtonState::kNormal, Repaint::kIfChanged, kLeaveFrames);
            break;
        case event::kClicked:
            click();
            break;
        case event::kMayBePressed:
            return 0;
        case event::kMoved:
            if (buttonType == caption::kMaximize)
                draw(element, ButtonState::kNormal, Repaint::kAlways, 0);
            break;
        default:
            break;
    }
    return kNotHandled;
}

void Ex_CaptionButton::describeAccessible(AccessibleDescription& description) {
    Ex_Element::describeAccessible(description);
    description.role = ROLE_SYSTEM_PUSHBUTTON;
    description.defaultAction = action::kPress;
    switch (buttonType) {
        case caption::kClose:
            description.name = L"关闭";
            break;
        case caption::kMaximize:
            description.name = IsZoomed(fields.window) ? L"还原" : L"最大化";
            break;
        case caption::kMinimize:
            description.name = L"最小化";
            break;
        default:
            break;
    }
}

}  // namespace ex
