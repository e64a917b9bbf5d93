// Ex_Picture: the element that shows an image (kind 4, focusable). A still
// image, a multi-frame image whose frames advance on the element's own timer
// (event 275) at the delays stored in the image, or a Windows icon converted
// with its alpha channel. The window host shows the caption icon with one.
//
// Images arrive as encoded bytes (PNG, GIF, BMP); the picture keeps a copy of
// them. A multi-frame image is kept decoded together with the stream GDI+
// reads its frames from (ex::KeptImage); a still image is held in the copied,
// premultiplied form, which paints fastest. A still image may come with
// larger versions of itself (ex::ImageSet): the picture draws the one made
// for its window's scale, decoded when first needed, in place of the 96-dpi
// one; sizes and slices stay those of the 96-dpi image.
//
// Frames are numbered from 1; currentFrame is the frame the next draw shows,
// 0 when there is nothing to show. Delays are in hundredths of a second. Scale
// modes place the image on the surface (0, 0 = the element's top-left corner):
// 0 natural size at the top-left, 1 stretched, 2 natural size centred
// (rounded), 3 nine-slice with sliceRect (mode 0 when it is empty).
#pragma once

#include "ui/core/DrawingToolkit.h"
#include "ui/core/Element.h"
#include "ui/core/Image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ex {

namespace scale {
inline constexpr int kNatural = 0;
inline constexpr int kStretch = 1;
inline constexpr int kCentre = 2;
inline constexpr int kNineSlice = 3;
}  // namespace scale

// "No image-change transition is running."
inline constexpr int kNoChangeTransition = -1;

struct PictureOptions {
    int playing = 0;
    ARGB fillColour = 0;           // filled under the image; 0 = none
    int fixZeroDelays = 0;         // 1: a frame delay of 0 counts as 10
    std::optional<int> scaleMode;  // scale::kStretch
    RECT sliceRect{};              // of the source image; stretched in nine-slice drawing
    std::uint32_t borderStyle = kFrameNone;
    std::optional<int> visible;  // 1
};

// How `image` shows a new image: as an element transition of that kind
// (kNoChangeTransition for none), and whether to redraw at all.
struct ImageChange {
    int transition = kNoChangeTransition;
    int frames = 5;
    int period = 60;  // ms
    bool redraw = true;
};

class Ex_Picture : public Ex_Element {
public:
    ElementHandle createFromImage(ElementParent parent,
                                  int x,
                                  int y,
                                  int width,
                                  int height,
                                  const ImageSet& bytes,
                                  const PictureOptions& options = {});
    // Uses fillColour, scaleMode, borderStyle and visible of the options. The
    // icon stays the caller's.
    ElementHandle createFromIcon(ElementParent parent,
                                 int x,
                                 int y,
                                 int width,
                                 int height,
                                 HICON icon,
                                 const PictureOptions& options = {});

    // Setting restarts at frame 1 and redraws.
    int playing(std::optional<int> value = std::nullopt);
    // Setting replaces the image; answers a copy of the current 96-dpi bytes.
    std::vector<std::uint8_t> image(std::optional<ImageSet> bytes = std::nullopt, const ImageChange& change = {});
    ARGB fillColour(std::optional<ARGB> value = std::nullopt);

    // Draws the current frame and schedules the next one.
    virtual void draw();
    int eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) override;
    // A graphic, named by its tool-tip unless the program names it.
    void describeAccessible(AccessibleDescription& description) override;

    // The decoded image (a frame-selectable image or a bitmap), or null.
    GpImage* picture() const;

    std::uint32_t borderStyle = kFrameNone;
    int currentFrame = 0;
    int frameCount = 0;
    std::vector<int> frameDelays;  // hundredths of a second
    int scaleMode = scale::kStretch;
    int fixZeroDelays = 0;
    RECT sliceRect{};
    int changeTransition = kNoChangeTransition;
    // The period of the frame timer as last asked of SetTimer; 0 while no
    // frame timer runs.
    UINT frameTimerPeriod = 0;

private:
    // Both creations: Source is the image's bytes or an icon.
    template <typename Source>
    ElementHandle
    createIn(ElementParent parent, int x, int y, int width, int height, Source source, const PictureOptions& options);
    void take(const ImageSet& bytes, const PictureOptions& options);
    void take(HICON icon, const PictureOptions& options);
    void applyOptions(const PictureOptions& options);
    void readImage(const ImageSet& bytes);
    void releaseImage();
    void stopFrameTimer();
    void startFrameTimer(UINT period);
    void paintImage(GpGraphics* graphics, const ScaledBitmap& image, float width, float height);

    std::vector<std::uint8_t> imageBytes_;
    // The larger versions' bytes, copied like the 96-dpi ones.
    std::array<std::vector<std::uint8_t>, kImageDensities.size() - 1> largerBytes_;
    KeptImage kept_;      // multi-frame images
    ScaledImage bitmap_;  // still images and icons
    int playing_ = 0;
    ARGB fillColour_ = 0;
};

// An icon as a 32 bpp ARGB bitmap: the colour bitmap's own alpha when it has
// any, else GDI+'s conversion (mask transparency). Null when the icon cannot
// be read.
BitmapPtr bitmapFromIcon(HICON icon);

}  // namespace ex
