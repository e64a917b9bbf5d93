// Ex_Label: the text element (kind 3, not focusable). One or more lines of text
// in a GDI+ font with a colour, horizontal and vertical alignment, optional
// word wrap, an optional gradient background, an optional border, an optional
// glow or outline round the glyphs, and an optional automatic black-or-white
// colour chosen from the window's skin underneath. Text changes can be
// animated as element transitions.
//
// Coordinates: the text box is the element inset by 2 pixels on every side,
// in surface coordinates (0, 0 = the element's top-left corner). Colours are
// GDI+ ARGB values (build them with ex::argbColor). The shown text is kept as
// UTF-16; text()/textW() below are the label's own and hide the element's
// tool-tip text, which setToolTipText sets.
//
// Fonts: a label given no font arguments borrows the engine's default font and
// never deletes it; any other font is the label's own.
//
// Hooks for derived classes (Ex_LinkLabel): eventHook runs before the label's
// own event handling, afterCreate once the element exists, beforeDrawText just
// before the glyphs are drawn.
#pragma once

#include "ui/core/Contrast.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/Element.h"
#include "ui/core/Paint.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace ex {

// Background gradient mode meaning "no background".
inline constexpr int kNoGradient = -1;

// Vertical placement of an unwrapped line in the text box.
namespace valign {
inline constexpr int kTop = 0;
inline constexpr int kCentre = 1;
inline constexpr int kBottom = 2;
}  // namespace valign

// The text is drawn this far inside the element on every side.
inline constexpr float kLabelTextInset = 2;

// String-format flags of a label: one unwrapped line, or wrapped lines.
inline constexpr int kLabelNoWrapFlags = Gdiplus::StringFormatFlagsNoWrap;
inline constexpr int kLabelWrapFlags = Gdiplus::StringFormatFlagsNoFontFallback |
                                       Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                                       Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsLineLimit;

struct LabelOptions {
    std::optional<ARGB> textColour;            // black at alpha 210
    std::optional<int> gradientMode;           // 0; kNoGradient for none
    std::optional<ARGB> backgroundColour1;     // 0 = transparent
    std::optional<ARGB> backgroundColour2;     // 0 = transparent
    std::optional<int> wordWrap;               // 0
    std::optional<int> autoContrast;           // 0
    std::optional<std::string> fontName;       // the default font's family
    std::optional<float> fontSize;             // 12 (pixels)
    std::optional<int> fontStyle;              // 0 (GDI+ FontStyle bits)
    std::optional<int> alignment;              // 0 near (GDI+ StringAlignment)
    std::optional<int> lineAlignment;          // 0 near
    std::optional<int> textEffect;             // kTextEffectNone
    std::optional<ARGB> effectColour;          // 0 = automatic
    std::optional<std::uint32_t> borderStyle;  // kFrameNone
    std::optional<int> visible;                // 1
};

// How a text change is shown: an element transition of that kind.
struct TextTransition {
    int kind = transition::kCrossFade;
    int frames = 5;
    int period = 60;  // ms
};

class Ex_Label : public Ex_Element {
public:
    ElementHandle create(ElementParent parent,
                         int x,
                         int y,
                         int width,
                         int height,
                         const std::string& text,
                         const LabelOptions& options = {});

    // Updates measuredWidth and measuredHeight from the current text and font.
    void measureText();

    // The shown text, GBK. Setting it redraws; without a transition an
    // unchanged text is ignored, with one even the same text is animated.
    std::string text(std::optional<std::string> value = std::nullopt,
                     std::optional<TextTransition> transition = std::nullopt);
    std::wstring textW(std::optional<std::wstring> value = std::nullopt,
                       std::optional<TextTransition> transition = std::nullopt);

    ARGB textColour(std::optional<ARGB> value = std::nullopt);
    ARGB effectColour(std::optional<ARGB> value = std::nullopt);
    ARGB backgroundColour1(std::optional<ARGB> value = std::nullopt);
    ARGB backgroundColour2(std::optional<ARGB> value = std::nullopt);
    int gradientMode(std::optional<int> value = std::nullopt);
    // Font changes keep what they do not name and re-measure.
    std::string fontName(std::optional<std::string> value = std::nullopt);
    int fontStyle(std::optional<int> value = std::nullopt);
    int fontSize(std::optional<float> value = std::nullopt);
    int trimming(std::optional<int> value = std::nullopt);
    int formatFlags(std::optional<int> value = std::nullopt);
    // Takes the font over; the previous one is released. A null font falls
    // back to the engine's default font.
    void setFont(FontPtr font);
    GpFont* font() const { return font_; }
    // Takes the format over; the previous one is deleted.
    void setStringFormat(StringFormatPtr format);
    GpStringFormat* stringFormat() const { return format_.get(); }
    int alignment(std::optional<int> value = std::nullopt);
    // Also switches the format between one unwrapped line and wrapped lines.
    int wordWrap(std::optional<int> value = std::nullopt);
    int verticalAlign(std::optional<int> value = std::nullopt);
    int textEffect(std::optional<int> value = std::nullopt);
    std::uint32_t borderStyle(std::optional<std::uint32_t> value = std::nullopt);
    int autoContrast(std::optional<int> value = std::nullopt);
    // Deletes the label's own font; the engine's default font is only let go.
    void releaseFont();

    // Redraws the surface; called for event 15.
    virtual void draw();
    virtual void beforeDrawText(PaintContext& context);
    virtual int eventHook(ElementHandle element, int code, intptr_t p1, intptr_t p2);
    virtual void afterCreate(ElementHandle element);
    int eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) override;
    // Static text named by the text it shows.
    void describeAccessible(AccessibleDescription& description) override;

    // The colour the glyphs are drawn in: textColour, or with autoContrast
    // white or black (at textColour's alpha) by the skin under the label; the
    // system's text colour under high contrast.
    ARGB effectiveTextColour();
    // Which system colour the text takes under high contrast.
    virtual SystemColour contrastRole() const { return SystemColour::kWindowText; }

    // The text's size by the metrics of 96 dpi, which lay it out.
    int measuredWidth = 0;
    int measuredHeight = 0;
    // The box the text is clipped to (surface coordinates): the label inset
    // by kLabelTextInset; at a scale other than 96 dpi one screen pixel more
    // on every side, as the font's glyphs at that size may land a pixel away
    // from the 96-dpi ones enlarged.
    ElementRect textClip() const;
    // The height of the box an unwrapped line is drawn in: the measured one,
    // or the line's own at the window's scale where that is taller.
    float lineBoxHeight() const { return std::max(static_cast<float>(measuredHeight), drawnHeight_); }
    int textTransitionPending = 0;
    int textTransitionPeriod = 60;
    int textTransitionFrames = 5;

protected:
    // Replaces the format with a new one of the given flags, whose alignments
    // are the old format's or both near.
    enum class Alignments { kNear, kKeep };
    void rebuildFormat(int flags, Alignments alignments);
    // Sets wrapping and vertical alignment and a fresh format of the matching
    // flags without redrawing, then re-measures: for derived classes setting
    // themselves up on event 1, before the first redraw.
    void resetLayout(int wrap, int vertical);

private:
    // The measured box of the text on `graphics` as it stands.
    RectF measuredBox(GpGraphics* graphics) const;
    // The line's height as drawn at the window's scale (layout units).
    float drawnHeight_ = 0;

    void prepare(const std::string& text, const LabelOptions& options);
    void rebuildFont(const std::string& family, float size, int style);
    bool storeText(std::wstring value, const std::optional<TextTransition>& transition);
    // A property of the string format: Set and Get are its GDI+ pair, Value
    // the type they carry.
    template <typename Value, typename Set, typename Get>
    int formatProperty(std::optional<int> value, Set set, Get get);

    GpFont* font_ = nullptr;  // the default font or ownedFont_
    FontPtr ownedFont_;
    StringFormatPtr format_;
    std::wstring text_;
    ARGB textColour_ = 0;
    int gradientMode_ = 0;
    ARGB backgroundColour1_ = 0;
    ARGB backgroundColour2_ = 0;
    int wordWrap_ = 0;
    int verticalAlign_ = valign::kCentre;
    int textEffect_ = kTextEffectNone;
    std::uint32_t borderStyle_ = kFrameNone;
    int autoContrast_ = 0;
    ARGB effectColour_ = 0;
};

}  // namespace ex
