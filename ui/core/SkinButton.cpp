#include "ui/core/SkinButton.h"

#include "ui/core/Contrast.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/Engine.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ex {
namespace {

constexpr UINT kGlowPeriodMs = 100;
constexpr float kGlowStep = 6;
constexpr int kCellWidth = 13;
constexpr int kCellHeight = 28;
constexpr NineGridCentre kCellCentre{5, 5, 3, 15};

// The three cells of each version of the skin, cut once from the version
// decoded once, when a button first draws at its scale; they live as long as
// the process, like the engine's other shared images.
using SkinCells = SpriteCells<3>::Version;

const SkinCells& skinCells(float scale) {
    static SpriteCells<3> skin(ScaledImage(engine().artwork.pushButtonSkin),
                               {.pitch = kCellWidth + 1, .width = kCellWidth, .height = kCellHeight});
    return skin.at(scale);
}

size_t cellOf(ButtonState state) {
    switch (state) {
        case ButtonState::kHover:
        case ButtonState::kFocused:
            return 1;
        case ButtonState::kPressed:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

GpBitmap* skinButtonCell(ButtonState state) {
    return skinCells(1.0f).cells[cellOf(state)].get();
}

ScaledBitmap skinButtonCell(ButtonState state, float scale) {
    const SkinCells& cells = skinCells(scale);
    return {cells.cells[cellOf(state)].get(), cells.density};
}

void Ex_SkinButton::startGlowTimer() {
    if (fields.window)
        SetTimer(fields.window, elementTimerId(this), kGlowPeriodMs, nullptr);
}

void Ex_SkinButton::stopGlowTimer() {
    if (fields.window)
        KillTimer(fields.window, elementTimerId(this));
}

int Ex_SkinButton::preEventHook(ElementHandle element, int code, intptr_t, intptr_t) {
    switch (code) {
        case event::kCreated:
            skinCells(displayScale().factor());
            fields.kind = kind::kSkinButton;
            glowDirection_ = glow::kRight;
            return kNotHandled;
        case event::kTimer:
            if (hasFocusGlow_) {
                glowStep();
            } else {
                stopGlowTimer();
            }
            redraw();
            return kNotHandled;
        case event::kFocusGained:
            hasFocusGlow_ = 1;
            startGlowTimer();
            glowDirection_ = glow::kRight;
            glowPosition_ = {6, 0};
            return 0;  // the glow shows focus; the focused face is not drawn
        case event::kFocusLost:
            hasFocusGlow_ = 0;
            stopGlowTimer();
            redraw();
            return 0;
        case event::kTransitionFrame:
            // The timer is paused; each frame of the transition moves the spot.
            if (hasFocusGlow_ && fields.surfaceGraphics) {
                GdipGraphicsClear(fields.surfaceGraphics.get(), 0);
                glowStep();
                draw(element, std::nullopt, Commit::kDrawOver);
            }
            return kNotHandled;
        case event::kTransitionStarted:
            if (hasFocusGlow_)
                stopGlowTimer();
            return kNotHandled;
        case event::kTransitionFinished:
            if (hasFocusGlow_)
                startGlowTimer();
            return kNotHandled;
        default:
            return kNotHandled;
    }
}

int Ex_SkinButton::drawBackgroundHook(PaintContext& context, ButtonState state) {
    GpGraphics* graphics = context.graphics;
    const ElementRect area{0, 0, fields.rect.width, fields.rect.height};
    if (highContrast()) {
        // The running light becomes a plain focus cue.
        paintContrastBackground(context, hasFocusGlow_);
        return 1;
    }
    drawNineGrid(graphics, skinButtonCell(state, displayScale().factor()), area, kCellCentre);
    if (hasFocusGlow_) {
        // A one-pixel ring just inside the skin's rounded border.
        ElementRect r = area;
        adjustRect(r, 1, 0, -1, -3);
        RegionPtr outer = roundRectRegion(r);
        adjustRect(r, 1, 1, -2, -2);
        RegionPtr inner = roundRectRegion(r);
        if (outer && inner) {
            clipToRegion(graphics, outer.get(), Gdiplus::CombineModeReplace);
            clipToRegion(graphics, inner.get(), Gdiplus::CombineModeExclude);
            drawRadialHighlight(graphics, glowPosition_.X, glowPosition_.Y);
            GdipResetClip(graphics);
        }
    }
    return 1;
}

// The skin's border is thicker at the bottom than the flat face's; content
// sits a little higher (and, with the icon at the left edge, further in).
int Ex_SkinButton::adjustContentHook(PaintContext&, ButtonState, ElementRect& caption, ElementRect& icon) {
    switch (layoutMode()) {
        case buttonLayout::kIconLeftOfCaption:
        case buttonLayout::kIconAtLeftEdge: {
            const float dx = layoutMode() == buttonLayout::kIconLeftOfCaption ? -2.0f : 4.0f;
            adjustRect(icon, dx, -2);
            adjustRect(caption, dx, -2);
            break;
        }
        case buttonLayout::kIconAboveCaption:
        case buttonLayout::kIconAtTop: {
            const float dy = layoutMode() == buttonLayout::kIconAboveCaption ? -4.0f : 2.0f;
            adjustRect(icon, 0, dy);
            adjustRect(caption, -1, dy + 2);
            break;
        }
        default:
            break;
    }
    return 1;  // the glow marks the focus: no dashed rectangle
}

void Ex_SkinButton::glowStep() {
    const bool horizontal = glowDirection_ == glow::kRight || glowDirection_ == glow::kLeft;
    const float limit = horizontal ? fields.rect.width - 2 : fields.rect.height - 4;
    PointF& p = glowPosition_;
    switch (glowDirection_) {
        case glow::kRight:
            p.X += kGlowStep;
            if (p.X >= limit) {
                p.X = limit;
                glowDirection_ = glow::kDown;
            }
            break;
        case glow::kDown:
            p.Y += kGlowStep;
            if (p.Y >= limit) {
                p.Y = limit;
                glowDirection_ = glow::kLeft;
            }
            break;
        case glow::kLeft:
            p.X -= kGlowStep;
            if (p.X <= 0) {
                p.X = 0;
                glowDirection_ = glow::kUp;
            }
            break;
        case glow::kUp:
            p.Y -= kGlowStep;
            if (p.Y <= 0) {
                p.Y = 0;
                glowDirection_ = glow::kRight;
            }
            break;
        default:
            glowDirection_ = glow::kRight;
            break;
    }
}

}  // namespace ex
