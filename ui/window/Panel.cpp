/*
 * Sets up the two container elements and paints the group box. Creation stores the look of a group
 * box first and then hands over to the base class, whose events drive the rest through eventProc.
 * Creation and resize events measure the caption, and redraw events paint from that measurement.
 * The measured captionWidth and captionHeight are the shared state: they place the caption, cut
 * the gap in the line and set the height of the frame's top edge, so they must be current before a
 * draw. The panel has no look of its own and leaves its events unhandled.
 */
#include "ui/window/Panel.h"

#include "base/Text.h"
#include "ui/core/Accessible.h"
#include "ui/core/Color.h"
#include "ui/core/Contrast.h"
#include "ui/core/Engine.h"
#include "ui/core/Font.h"
#include "ui/core/Paint.h"
#include "ui/core/Property.h"
#include "ui/core/StringFormat.h"

#include <cmath>
#include <utility>

namespace ex {
namespace {

// Serves as the left offset, as the right margin and, taken twice, as the width the measuring
// layout gives up, so the placements and the measurement have to change together.
constexpr float kCaptionIndent = 8;
// The fill path and the outline both use this radius, which keeps the fill inside the line at the
// corners.
constexpr float kRoundedCorner = 6;

// An absent `rounded` follows the frame style of the window the box goes into.
int roundedFor(const std::optional<int>& given, Ex_HostRecord* host) {
    // Presence counts, not value: a given 0 makes a square box even in a window whose frame style
    // is rounded. Without a host or a skin the result is 0 as well.
    if (given)
        return *given;
    const std::optional<HostSkin> skin = host ? host->skin() : std::nullopt;
    return skin ? skin->frameStyle : 0;
}

}  // namespace

// ---- Ex_Panel ----------------------------------------------------------------

ElementHandle Ex_Panel::create(ElementParent parent, int x, int y, int width, int height, std::optional<int> visible) {
    return Ex_Element::create(parent, rectFromInts(x, y, width, height), kind::kPanel,
                              {.visible = visible.value_or(1), .focusable = 0});
}

int Ex_Panel::eventProc(ElementHandle, int, intptr_t, intptr_t) {
    // Claims no event at all, including the ones a panel could act on.
    return kNotHandled;
}

// ---- Ex_GroupBox -------------------------------------------------------------

ElementHandle Ex_GroupBox::create(ElementParent parent,
                                  int x,
                                  int y,
                                  int width,
                                  int height,
                                  const std::string& caption,
                                  const GroupBoxOptions& options) {
    // A second create on an element that already exists changes nothing, not even the options, and
    // answers the existing element.
    if (fields.self == this)
        return this;
    // font_ may still point at this font; both branches below assign it anew before it is used.
    ownedFont_.reset();
    // One font argument is enough to make the box own a font, with the missing ones filled in: a
    // size of 16 alone gives the default family at 16 with style 0.
    if (!options.fontName && !options.fontSize && !options.fontStyle) {
        font_ = engine().defaultFont;
    } else {
        ownedFont_ = createFont(options.fontName.value_or(fontFamilyName(engine().defaultFont)),
                                options.fontSize.value_or(12.0f), options.fontStyle.value_or(0));
        font_ = ownedFont_.get();
    }
    caption_ = toWide(caption);
    alignment_ = options.alignment;
    textColour_ = options.textColour.value_or(argbColor(RGB(0, 0, 0), 210));
    textEffect_ = options.textEffect;
    effectColour_ = options.effectColour;
    fillColour_ = options.fillColour;
    frameColour_ = options.frameColour.value_or(argbColor(RGB(0, 0, 0), 80));
    rounded_ = roundedFor(options.rounded, parent.host());
    Ex_StringFormat holder;
    // The caller owns the format made here, so format_ takes the handle over and keeps it beyond
    // the local holder. NoWrap keeps the caption on one line, matching the one-line layout in
    // measureCaption.
    holder.createFormat(Gdiplus::StringFormatFlagsNoWrap, 0, FormatOwner::kCaller);
    format_.reset(holder.handle());
    // Comes last because the creation event measures with font_, caption_ and format_, which have
    // to be in place by then.
    return Ex_Element::create(parent, rectFromInts(x, y, width, height), kind::kGroupBox,
                              {.visible = options.visible.value_or(1), .focusable = 0});
}

void Ex_GroupBox::measureCaption() {
    GpGraphics* graphics = fields.surfaceGraphics.get();
    // Without a surface or a font the size is 0 rather than left over from an earlier measurement;
    // font_ is null after destruction.
    if (!graphics || !font_) {
        captionWidth = captionHeight = 0;
        return;
    }
    REAL lineHeight = 0;
    GdipGetFontHeight(font_, graphics, &lineHeight);
    const ElementRect& r = fields.rect;
    // One line high and indented on both sides: a box 200 wide leaves the caption 184. Since the
    // room depends on the box's width, a resize has to measure again.
    const RectF layout(r.x + kCaptionIndent, r.y, r.width - 2 * kCaptionIndent, lineHeight);
    RectF box;
    GdipMeasureString(graphics, caption_.c_str(), -1, font_, &layout, format_.get(), &box, nullptr, nullptr);
    captionWidth = static_cast<int>(std::lround(box.Width));
    captionHeight = static_cast<int>(std::lround(box.Height));
}

void Ex_GroupBox::storeCaption(std::wstring value) {
    // Stops here for an equal text, so that setting the same caption again causes neither a
    // repaint nor a name-change announcement.
    if (value == caption_)
        return;
    caption_ = std::move(value);
    // Has to precede the redraw, which takes the gap and the frame's top from the new size. The
    // announcement follows last, when describeAccessible already answers the new name.
    measureCaption();
    redraw();
    announce(EVENT_OBJECT_NAMECHANGE, this);
}

std::string Ex_GroupBox::caption(std::optional<std::string> value) {
    if (value)
        storeCaption(toWide(*value));
    // Reads the stored text after any change, so a setting call answers the new caption converted
    // back from UTF-16.
    return toAnsi(caption_);
}

std::wstring Ex_GroupBox::captionW(std::optional<std::wstring> value) {
    if (value)
        storeCaption(std::move(*value));
    return caption_;
}

ARGB Ex_GroupBox::textColour(std::optional<ARGB> value) {
    return redrawProperty(*this, textColour_, value);
}

ARGB Ex_GroupBox::fillColour(std::optional<ARGB> value) {
    return redrawProperty(*this, fillColour_, value);
}

int Ex_GroupBox::alignment(std::optional<int> value) {
    // Needs no new measurement: the caption's size does not depend on its placement, and
    // captionRect reads alignment_ at each draw.
    return redrawProperty(*this, alignment_, value);
}

ARGB Ex_GroupBox::frameColour(std::optional<ARGB> value) {
    return redrawProperty(*this, frameColour_, value);
}

// Works from the last measurement. With a box 200 wide and a caption of 60, x is 8 at the left,
// (200 - 14 - 60) / 2 + 8 = 71 in the centre and 200 - 8 - 60 = 132 at the right. An unknown
// alignment falls back to the left.
ElementRect Ex_GroupBox::captionRect() const {
    const float width = fields.rect.width;
    const auto captionW = static_cast<float>(captionWidth);
    float x = kCaptionIndent;
    if (alignment_ == groupalign::kCentre)
        x = (width - 14 - captionW) / 2 + kCaptionIndent;
    else if (alignment_ == groupalign::kRight)
        x = width - kCaptionIndent - captionW;
    return {x, 2, captionW - 1, static_cast<float>(captionHeight)};
}

void Ex_GroupBox::draw() {
    PaintContext context;
    if (!beginDraw(this, context, std::nullopt, Commit::kClearAndShow))
        return;
    GpGraphics* graphics = context.graphics;
    const float width = fields.rect.width;
    const float height = fields.rect.height;
    // An integer division, so the line stays on whole pixels: a caption 15 high gives 7, and in a
    // box 100 high the frame starts at y = 8 and is 91 high, ending at 99.
    const float half = static_cast<float>(captionHeight / 2);
    const ElementRect frame{1, half + 1, width - 2, height - half - 2};
    ElementRect captionBox = captionRect();
    if (graphics) {
        // Null means square corners for the fill and the line alike, whether rounding is off or no
        // path could be made.
        PathPtr path = rounded_ ? roundedRectPath(frame, kRoundedCorner) : nullptr;
        // High contrast: no fill over the plain background, the line and the
        // caption in the text's colour.
        const bool contrast = highContrast();
        // Filled before the clip is set, so the fill also reaches behind the lower half of the
        // caption.
        if (fillColour_ != 0 && !contrast) {
            GpSolidFill* raw = nullptr;
            GdipCreateSolidFill(fillColour_, &raw);
            BrushPtr brush = asBrush(raw);
            if (brush && path)
                GdipFillPath(graphics, brush.get(), path.get());
            else if (brush)
                GdipFillRectangle(graphics, brush.get(), frame.x, frame.y, frame.width, frame.height);
        }
        // The line is interrupted where the caption stands on it.
        clipToRect(graphics, frame, Gdiplus::CombineModeReplace);
        // Works on the region set just before: first the frame alone, then the frame minus the
        // caption. The other order would lose the gap, because Replace discards the earlier clip.
        clipToRect(graphics, captionBox, Gdiplus::CombineModeExclude);
        // A frame colour with alpha 0 stays as it is, so a frame made invisible does not appear in
        // high contrast.
        const ARGB line =
            contrast && (frameColour_ >> 24) != 0 ? systemColour(SystemColour::kWindowText) : frameColour_;
        if (path) {
            drawRoundedRect(graphics, frame, kRoundedCorner, line, Gdiplus::DashStyleSolid);
        } else {
            drawFrame(graphics, frame, line);
        }
        GdipFlush(graphics, Gdiplus::FlushIntentionSync);
        // The caption's own area is excluded from the clip, so the text would not show if the clip
        // were still set.
        GdipResetClip(graphics);
        // Widened only after the gap is cut: a caption measured at 60 gets a gap of 59 but 64 for
        // its text, which leaves slack against trimming.
        captionBox.width += 5;
        drawText(graphics, captionBox, std::wstring_view(caption_), font_,
                 contrastColour(textColour_, SystemColour::kWindowText), format_.get(), textEffect_, effectColour_);
    }
    // Runs even when there were no graphics to paint with, because it closes the beginDraw that
    // succeeded.
    endDraw(this, context);
}

int Ex_GroupBox::eventProc(ElementHandle, int code, intptr_t, intptr_t) {
    switch (code) {
        case event::kCreated:
        case event::kResized:
            measureCaption();
            break;
        case event::kDestroyed:
            ownedFont_.reset();
            // Cleared in both cases: an owned font has just been deleted, and a borrowed one is
            // merely forgotten.
            font_ = nullptr;
            format_.reset();
            break;
        case event::kRedraw:
            draw();
            break;
        default:
            break;
    }
    // Events acted on above are reported as not handled too.
    return kNotHandled;
}

void Ex_Panel::describeAccessible(AccessibleDescription& description) {
    Ex_Element::describeAccessible(description);
    // Set after the base class has filled the description, so that this role is the one that
    // stands.
    description.role = ROLE_SYSTEM_GROUPING;
}

void Ex_GroupBox::describeAccessible(AccessibleDescription& description) {
    Ex_Element::describeAccessible(description);
    description.role = ROLE_SYSTEM_GROUPING;
    description.name = caption_;
}

}  // namespace ex
