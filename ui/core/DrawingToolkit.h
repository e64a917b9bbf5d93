// The drawing toolkit: the GDI+ routines every control uses to paint its own
// surface — rectangle arithmetic, rounded paths, fills and gradients, frames,
// lines, clipping, text measuring and drawing with a halo, the darkness test
// for auto-contrast text, nine-grid images, rounded clip rings and the radial
// focus highlight.
//
// Every routine takes its target graphics explicitly, draws in that graphics'
// world coordinates (for a control, its surface: 0, 0 is the element's top-left
// corner) and creates and deletes the GDI+ objects it needs before it returns;
// none keeps state. Routines that hand back a new GDI+ object return an owner.
// Colours are GDI+ ARGB values, normally built with ex::argbColor (opaque
// colours come out at alpha 254). GDI+ status codes are not examined: a missing
// image, font or format simply draws nothing.
//
// Texts reach GDI+ as UTF-16; the std::string_view overloads take the engine's
// GBK byte strings and convert them from code page 936 first.
#pragma once

#include "ui/core/Element.h"
#include "ui/core/Gdiplus.h"
#include "ui/core/GdiplusHandles.h"
#include "ui/core/Image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace ex {

// ---- Rectangles, paths, fills, lines ---------------------------------------

void adjustRect(ElementRect& rect, float dx = 0, float dy = 0, float dw = 0, float dh = 0);

// Four d x d corner arcs (corner radius d / 2); the right and bottom edges lie
// on x + width - 1 and y + height - 1, so a 1-pixel pen stays inside the rect.
PathPtr roundedRectPath(const ElementRect& rect, float d, Gdiplus::FillMode fillMode = Gdiplus::FillModeAlternate);

void fillRoundedRect(GpGraphics* graphics, const ElementRect& rect, float d, ARGB colour);
void drawRoundedRect(GpGraphics* graphics,
                     const ElementRect& rect,
                     float d,
                     ARGB colour,
                     Gdiplus::DashStyle dashStyle,
                     float penWidth = 1.0f);

// Fills (x, y, width - 1, height - 1) with a linear gradient over the whole
// rect; vertical puts colour1 at the top, horizontal at the left.
void fillGradient(GpGraphics* graphics,
                  const ElementRect& rect,
                  ARGB colour1,
                  ARGB colour2,
                  Gdiplus::LinearGradientMode mode = Gdiplus::LinearGradientModeVertical);

void drawLine(GpGraphics* graphics, ARGB colour, float x1, float y1, float x2, float y2, float penWidth = 1.0f);

// Frame styles. Any value other than these is itself the ARGB colour of a
// solid 1-pixel rectangle, which is why the style is an ARGB-sized number.
inline constexpr std::uint32_t kFrameNone = 0;
inline constexpr std::uint32_t kFrameSunken = 1;
inline constexpr std::uint32_t kFrameRaised = 2;
inline constexpr std::uint32_t kFrameSolid = 3;   // default colour RGB 0x646464, opaque
inline constexpr std::uint32_t kFrameDashed = 4;  // default colour black at alpha 120

void drawFrame(GpGraphics* graphics,
               const ElementRect& rect,
               std::uint32_t style,
               std::optional<ARGB> colour = std::nullopt,
               float penWidth = 1.0f);

// ---- Clipping ---------------------------------------------------------------
// Combine modes as in GDI+: 0 replace, 1 intersect, 4 exclude.

void clipToPath(GpGraphics* graphics, GpPath* path, Gdiplus::CombineMode mode);
void clipToRegion(GpGraphics* graphics, GpRegion* region, Gdiplus::CombineMode mode);
void clipToRect(GpGraphics* graphics, const ElementRect& rect, Gdiplus::CombineMode mode);

// The region of CreateRoundRectRgn(x, y, x + width, y + height, 5, 5), whole
// pixels by truncation.
RegionPtr roundRectRegion(const ElementRect& rect);

// ---- Text -------------------------------------------------------------------

inline constexpr int kTextEffectNone = 0;
inline constexpr int kTextEffectGlow = 3;     // soft halo, blurred by scaling down by 3 and back
inline constexpr int kTextEffectOutline = 4;  // crisp one-pixel halo

// Bounding box of the characters first .. first + length - 1 (UTF-16 units)
// laid out in `layout`. Sets that one measurable range on `format`. An empty
// rect when GDI+ cannot measure the range.
ElementRect measureText(GpGraphics* graphics,
                        std::wstring_view text,
                        GpFont* font,
                        GpStringFormat* format,
                        int first,
                        int length,
                        const ElementRect& layout);
ElementRect measureText(GpGraphics* graphics,
                        std::string_view text,
                        GpFont* font,
                        GpStringFormat* format,
                        int first,
                        int length,
                        const ElementRect& layout);

// Draws the text in `rect` (truncated to whole pixels) with an optional halo
// behind it. An effect colour of 0 picks one from the text colour: white at
// alpha 85 behind dark text, black at alpha 75 behind light text.
void drawText(GpGraphics* graphics,
              const ElementRect& rect,
              std::wstring_view text,
              GpFont* font,
              ARGB colour,
              GpStringFormat* format,
              int effect = kTextEffectNone,
              ARGB effectColour = 0);
void drawText(GpGraphics* graphics,
              const ElementRect& rect,
              std::string_view text,
              GpFont* font,
              ARGB colour,
              GpStringFormat* format,
              int effect = kTextEffectNone,
              ARGB effectColour = 0);

// ---- Darkness ---------------------------------------------------------------

// Dark when 0.299 R + 0.587 G + 0.114 B < 192 (with a tolerance of 1e-7, so
// that a grey of exactly 192 is light despite rounding).
bool isDarkColour(int red, int green, int blue);
bool isDarkColour(ARGB colour);  // alpha is ignored

// Samples nine points of `backgroundImage` at 0.2, 0.5 and 0.8 of the rect's
// width and height (window coordinates, truncated) and answers true when more
// than four are dark. Points outside the image count as not dark. Without an
// image, the darkness of `backgroundColour` (a Windows RGB value) decides.
bool isBackgroundDark(GpImage* backgroundImage, COLORREF backgroundColour, const ElementRect& rect);

// ---- Images -----------------------------------------------------------------

// A copy of that area of the image in the image's own pixel format; null when
// the image is not a bitmap or the area lies outside it.
BitmapPtr cloneImageArea(GpImage* image, const ElementRect& rect);

// Where a sprite's cells lie in its 96-dpi picture: cells of width x height
// pixels side by side, `pitch` apart from the left edge.
struct SpriteGrid {
    int pitch;
    int width;
    int height;
};

// Cell `index` of `version`: it starts and ends on the pixels nearest to
// where its 96-dpi cell does, scaled.
BitmapPtr cutSpriteCell(const ScaledBitmap& version, const SpriteGrid& grid, std::size_t index);

// A sprite's `Count` cells, each version's cut once for the process when
// something first draws at its scale.
template <std::size_t Count>
class SpriteCells {
public:
    struct Version {
        float density = 1.0f;
        std::array<BitmapPtr, Count> cells;
    };

    SpriteCells(ScaledImage sprite, SpriteGrid grid) : sprite_(std::move(sprite)), grid_(grid) {}

    const ScaledImage& sprite() const { return sprite_; }
    const Version& at(float scale) {
        const ScaledBitmap version = sprite_.at(scale);
        Slot& slot = versions_[densityIndex(version.density)];
        if (!slot.cut) {
            slot.cut = true;
            slot.version.density = version.density;
            for (std::size_t i = 0; i < Count && version; ++i)
                slot.version.cells[i] = cutSpriteCell(version, grid_, i);
        }
        return slot.version;
    }

private:
    struct Slot {
        bool cut = false;
        Version version;
    };
    ScaledImage sprite_;
    SpriteGrid grid_;
    std::array<Slot, kImageDensities.size()> versions_;
};

// The centre slice of a nine-grid image, in the image's pixels.
struct NineGridCentre {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Corners at natural size, edges stretched along their edge, centre stretched
// both ways, all at `alpha` (0..255). When the destination is narrower (or
// lower) than the two margins together, both margins shrink in proportion and
// the centre column (or row) vanishes.
void drawNineGrid(GpGraphics* graphics,
                  GpImage* image,
                  const ElementRect& destination,
                  const NineGridCentre& centre,
                  int alpha = 255);
// The same for a version of a picture, the centre in pixels of its 96-dpi
// image: corners and edges keep their 96-dpi size in layout units.
void drawNineGrid(GpGraphics* graphics,
                  const ScaledBitmap& image,
                  const ElementRect& destination,
                  const NineGridCentre& centre,
                  int alpha = 255);

// A white radial highlight 36 pixels across, opaque at the centre and fading
// to alpha 50 at its rim.
void drawRadialHighlight(GpGraphics* graphics, float centreX, float centreY);

}  // namespace ex
