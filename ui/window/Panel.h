// Ex_Panel and Ex_GroupBox: the two containers of the engine.
//
// A panel (kind 21) groups other elements and draws nothing itself; the base
// class gives it a 1 x 1 surface. Showing or hiding a panel shows or hides all
// its children, which is how a wizard page comes and goes.
//
// A group box (kind 16, not focusable) draws a one-pixel frame whose top edge
// runs through the middle of its caption; the caption stands on the line at
// the left, in the centre or at the right, and the line is interrupted behind
// it. Geometry in surface coordinates (0, 0 = the box's top-left corner), with
// W and H the box's size and h half the caption height:
//   frame    (1, h + 1, W - 2, H - h - 2), rounded with corner arcs of 6 or square
//   caption  (x, 2, captionWidth - 1, captionHeight) with x = 8 (left),
//            (W - 14 - captionWidth) / 2 + 8 (centre), W - 8 - captionWidth (right)
// Colours are GDI+ ARGB values. A box given no font arguments borrows the
// engine's default font and never deletes it.
#pragma once

#include "ui/core/DrawingToolkit.h"
#include "ui/core/Element.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ex {

class Ex_Panel : public Ex_Element {
public:
    // Hidden when `visible` is given as 0; shown otherwise.
    ElementHandle create(ElementParent parent,
                         int x,
                         int y,
                         int width,
                         int height,
                         std::optional<int> visible = std::nullopt);
    int eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) override;
    // A grouping, reported hidden with its children.
    void describeAccessible(AccessibleDescription& description) override;
};

// Caption placement of a group box.
namespace groupalign {
inline constexpr int kLeft = 0;
inline constexpr int kCentre = 1;
inline constexpr int kRight = 2;
}  // namespace groupalign

struct GroupBoxOptions {
    std::optional<ARGB> textColour;       // black at alpha 210
    std::optional<std::string> fontName;  // the default font's family
    std::optional<float> fontSize;        // 12 (pixels)
    std::optional<int> fontStyle;         // 0
    int textEffect = kTextEffectNone;
    ARGB effectColour = 0;  // 0 = automatic
    int alignment = groupalign::kLeft;
    ARGB fillColour = 0;              // 0 = no fill
    std::optional<ARGB> frameColour;  // black at alpha 80
    std::optional<int> rounded;       // the window host's frame style
    std::optional<int> visible;       // 1
};

class Ex_GroupBox : public Ex_Element {
public:
    ElementHandle create(ElementParent parent,
                         int x,
                         int y,
                         int width,
                         int height,
                         const std::string& caption,
                         const GroupBoxOptions& options = {});

    // Updates captionWidth and captionHeight.
    void measureCaption();
    // The caption as GBK or UTF-16; an unchanged caption is ignored,
    // otherwise it is re-measured and redrawn.
    std::string caption(std::optional<std::string> value = std::nullopt);
    std::wstring captionW(std::optional<std::wstring> value = std::nullopt);
    ARGB textColour(std::optional<ARGB> value = std::nullopt);
    ARGB fillColour(std::optional<ARGB> value = std::nullopt);
    int alignment(std::optional<int> value = std::nullopt);
    ARGB frameColour(std::optional<ARGB> value = std::nullopt);
    GpFont* font() const { return font_; }
    int rounded() const { return rounded_; }

    // The caption rectangle of the current size and alignment (surface coordinates).
    ElementRect captionRect() const;
    virtual void draw();
    int eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) override;
    // A grouping named by its caption.
    void describeAccessible(AccessibleDescription& description) override;

    int captionWidth = 0;
    int captionHeight = 0;

private:
    void storeCaption(std::wstring value);

    std::wstring caption_;
    int alignment_ = groupalign::kLeft;
    GpFont* font_ = nullptr;  // the default font or ownedFont_
    FontPtr ownedFont_;
    ARGB textColour_ = 0;
    StringFormatPtr format_;
    int textEffect_ = kTextEffectNone;
    ARGB effectColour_ = 0;
    ARGB fillColour_ = 0;
    ARGB frameColour_ = 0;
    int rounded_ = 0;
};

}  // namespace ex
