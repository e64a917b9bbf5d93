// Ex_ProgressBar: a passive element (kind 12, never focused) showing a value
// between a minimum and a maximum as a bar filled with a two-colour gradient
// under a soft shading, horizontally from the left or vertically from the
// bottom. It takes no input and redraws itself when its value or colours
// change.
//
// Geometry, in surface coordinates: the area A is the whole element; the bar
// runs in the inner rectangle I, A inset by 2 pixels on every side. Colours are
// GDI+ ARGB values (build them with ex::argbColor); `borderColour` is a frame
// value as drawFrame takes it (0 none, 1-4 the predefined styles, else a colour).
#pragma once

#include "ui/core/Element.h"
#include "ui/core/Paint.h"

#include <cstdint>
#include <optional>

namespace ex {

struct ProgressBarOptions {
    std::optional<int> value;                   // 0
    std::optional<int> minimum;                 // 0
    std::optional<int> maximum;                 // 100
    std::optional<int> vertical;                // 0
    std::optional<int> option;                  // stored, not used
    std::optional<ARGB> barColour;              // RGB (0, 136, 255) at alpha 230
    std::optional<ARGB> barColour2;             // RGB (0, 224, 128) at alpha 230
    std::optional<std::uint32_t> borderColour;  // black at alpha 80
    std::optional<ARGB> backColour;             // white at alpha 210; 0 = no background
    std::optional<int> rounded;                 // the window host's frame style
    std::optional<int> visible;                 // 1
};

// The length of the filled part for a value, rounded to the nearest pixel. An
// empty range (maximum equal to minimum) fills nothing rather than dividing
// by zero.
int progressFillLength(int value, int minimum, int maximum, int innerLength);

class Ex_ProgressBar : public Ex_Element {
public:
    ElementHandle create(ElementParent parent,
                         int x,
                         int y,
                         int width,
                         int height,
                         const ProgressBarOptions& options = {});

    void setBarColours(std::optional<ARGB> colour = std::nullopt, std::optional<ARGB> colour2 = std::nullopt);
    ARGB backgroundColour(std::optional<ARGB> value = std::nullopt);
    // Stores any value unchecked and redraws, even when it did not change.
    int valueOf(std::optional<int> value = std::nullopt);

    int eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) override;
    // The value in percent of the range.
    void describeAccessible(AccessibleDescription& description) override;
    virtual void paint(ElementHandle element);

    // Hooks for derived classes; the defaults leave the standard look alone.
    virtual int preEvent(ElementHandle element, int code, intptr_t p1, intptr_t p2);
    virtual int drawBackgroundHook(PaintContext& context,
                                   const ElementRect& area);                   // non-zero: skip background and border
    virtual int drawBarHook(PaintContext& context, const ElementRect& inner);  // non-zero: skip the bar
    virtual void paintHook(PaintContext& context, const ElementRect& area, int flag);

    // Draws the whole look into context.graphics over `area` (surface
    // coordinates) for the current value.
    void drawBar(PaintContext& context, const ElementRect& area);

    int value = 0;
    int minimum = 0;
    int maximum = 100;
    int vertical = 0;
    int option = 0;
    ARGB barColour = 0;
    ARGB barColour2 = 0;
    std::uint32_t borderColour = 0;
    int rounded = 0;
    ARGB backColour = 0;
    int fillLength = 0;

protected:
    // paint() draws the bar empty and full once, through drawBar and its
    // hooks, for the bar's size, colours, frame style and orientation, and
    // makes every value from those two pictures, changing only the pixels
    // between the old end of the fill and the new one: Wine's GDI+ takes
    // about a millisecond for the bar's clipped gradients. A derived class
    // whose hooks draw anything else calls this when that changes.
    void forgetPictures();

private:
    void applyOptions(const ProgressBarOptions& options);
    void takeRounded(const ProgressBarOptions& options, Ex_HostRecord* host);
    void drawBarOfLength(PaintContext& context, const ElementRect& area, int length);
    // The fill's rectangle for `length` pixels within the inner rectangle.
    ElementRect fillRect(const ElementRect& area, int length) const;
    int innerLength(const ElementRect& area) const;
    // What the two pictures are drawn for: equal keys draw the same pixels.
    struct PictureKey {
        // The surface's pixels at its window's dpi.
        int dpi = 0;
        int width = 0;
        int height = 0;
        int vertical = 0;
        int rounded = 0;
        ARGB barColour = 0;
        ARGB barColour2 = 0;
        std::uint32_t borderColour = 0;
        ARGB backColour = 0;
        bool shaded = true;
        bool operator==(const PictureKey&) const = default;
    };
    // The colours the bar is drawn in now: its own, or the system's under
    // high contrast (ui/core/Contrast.h), which also leaves out the shading.
    struct ShownColours {
        ARGB bar = 0;
        ARGB bar2 = 0;
        std::uint32_t border = 0;
        ARGB back = 0;
        bool shaded = true;
    };
    ShownColours shownColours() const;
    struct Pictures {
        PictureKey key;
        BitmapPtr empty;
        BitmapPtr full;
    };
    PictureKey pictureKey(const ElementRect& area) const;
    // The pictures for the bar as it is now; nullptr when they cannot be made.
    const Pictures* currentPictures(const ElementRect& area);
    // The part of the surface that differs between fills of the drawn
    // length and of `length`: all of it when nothing was drawn from these
    // pictures onto this surface.
    ElementRect changedArea(const ElementRect& area, int length) const;
    bool paintFromPictures(ElementHandle element, const ElementRect& area, int length);

    std::optional<Pictures> pictures_;
    // The surface last drawn on, and the fill length it shows when that was
    // drawn from the pictures (nothing when it was drawn otherwise).
    GpBitmap* drawnOn_ = nullptr;
    std::optional<int> drawnLength_;
};

}  // namespace ex
