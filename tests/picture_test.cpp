// Ex_Picture in real hosted windows: frames of an animated GIF stepped through
// the element's own timer messages with the periods it asks for, still images
// that never start a timer, the four scale modes, icons with and without an
// alpha channel, an image replaced through a transition, disabled pictures and
// bytes that do not decode.
#include "tests/support/EncodedImage.h"
#include "tests/support/HostedWindow.h"
#include "tests/support/Pixels.h"

#include "ui/core/Color.h"
#include "ui/window/Picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using qn::test::HostedWindow;
using qn::test::surfacePixel;

// Three 4 x 4 frames, red, green and blue, with the delays (hundredths of a
// second) written into their graphic control extensions.
std::vector<std::uint8_t> threeFrameGif(std::uint8_t delay1, std::uint8_t delay2, std::uint8_t delay3) {
    // Each delay fills a single byte and the byte after it is a literal zero, so 0 to 255
    // hundredths of a second can be asked for. Everything else in the table is fixed: the
    // arguments change no size, colour or frame count.
    return {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04,   0x00, 0x04, 0x00, 0x81, 0x00, 0x00,   0xFF, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,   0x21, 0xFF, 0x0B, 0x4E, 0x45, 0x54,   0x53, 0x43, 0x41, 0x50, 0x45,
        0x32, 0x2E, 0x30, 0x03, 0x01, 0x00, 0x00,   0x00, 0x21, 0xF9, 0x04, 0x00, delay1, 0x00, 0x00, 0x00, 0x2C, 0x00,
        0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00,   0x00, 0x08, 0x09, 0x00, 0x01, 0x08,   0x1C, 0x48, 0xB0, 0x20, 0x80,
        0x80, 0x00, 0x21, 0xF9, 0x04, 0x00, delay2, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,   0x00, 0x00, 0x04, 0x00, 0x04,
        0x00, 0x81, 0x00, 0xFF, 0x00, 0x00, 0x00,   0x00, 0x00, 0x00, 0x00, 0x00, 0x00,   0x00, 0x08, 0x09, 0x00, 0x01,
        0x08, 0x1C, 0x48, 0xB0, 0x20, 0x80, 0x80,   0x00, 0x21, 0xF9, 0x04, 0x00, delay3, 0x00, 0x00, 0x00, 0x2C, 0x00,
        0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00,   0x81, 0x00, 0x00, 0xFF, 0x00, 0x00,   0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x08, 0x09, 0x00, 0x01, 0x08,   0x1C, 0x48, 0xB0, 0x20, 0x80, 0x80,   0x00, 0x3B,
    };
}

// The top byte is the alpha, so comparing a pixel with one of these checks that it is fully opaque
// as well as that it has the right hue.
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kGreen = 0xFF00FF00;
constexpr ARGB kBlue = 0xFF0000FF;

// One tick of the picture's frame timer, as the window receives it.
void frameTick(HostedWindow& w, ex::Ex_Picture& picture) {
    // The test hands over the message itself, under the id that elementTimerId gives for this
    // picture. Frames therefore advance by a known number of ticks and not by elapsed time.
    w.send(WM_TIMER, ex::elementTimerId(&picture), 0);
}

TEST(Picture, AnimatedGifShowsEachFrameForItsOwnDelay) {
    struct Case {
        const char* what;
        int fix;
        std::vector<int> delays;
        // Periods are in milliseconds while delays are in hundredths of a second, hence the factor
        // of ten: a delay of 5 gives a period of 50.
        std::vector<UINT> periods;  // after frame 1, 2, 3 and 1 again
    };
    // Both cases read the same bytes with delays 0, 0 and 5. With the fix the two zeros become 10
    // and so 100 ms, while the 5 is left alone; without it the zeros stay and the period is 0
    // until frame 3 is shown.
    const Case cases[] = {
        {"zero delays fixed", 1, {10, 10, 5}, {100, 100, 50, 100}},
        {"zero delays kept", 0, {0, 0, 5}, {0, 0, 50, 0}},
    };
    const auto gif = threeFrameGif(0, 0, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostedWindow w({}, 100, 100);
        ex::Element<ex::Ex_Picture> picture;
        // An ASSERT, because the field checks below mean nothing for an element that was not
        // created.
        ASSERT_NE(picture.createFromImage(w.window, 10, 10, 8, 8, gif, {.playing = 1, .fixZeroDelays = c.fix}),
                  nullptr);
        EXPECT_EQ(picture.fields.kind, ex::kind::kPicture);
        EXPECT_EQ(picture.fields.focusable, 1);
        EXPECT_EQ(picture.frameCount, 3);
        EXPECT_EQ(picture.frameDelays, c.delays);

        const ARGB colours[] = {kRed, kGreen, kBlue, kRed};
        // currentFrame counts from 1 and names the frame the next tick will draw, not the one on
        // show. After frame 1 is drawn it is 2, and after frame 3 it has wrapped to 1.
        const int next[] = {2, 3, 1, 2};
        for (int step = 0; step < 4; ++step) {
            // Step 0 checks what creation alone left behind: frame 1 drawn and its period already
            // set, before any tick.
            if (step > 0)
                frameTick(w, picture);
            // A 4 x 4 image at natural size would end at pixel 3, so the probe at 4, 4 also relies
            // on the default scale mode filling the 8 x 8 element.
            EXPECT_EQ(surfacePixel(picture, 4, 4), colours[step]) << "step " << step;
            EXPECT_EQ(picture.frameTimerPeriod, c.periods[static_cast<std::size_t>(step)]) << "step " << step;
            EXPECT_EQ(picture.currentFrame, next[step]) << "step " << step;
        }

        // Stopping shows frame 1; the running timer is stopped on its next tick.
        frameTick(w, picture);
        // The loop ended with frame 1 on show and 2 next, so this fifth picture is green. Stopping
        // from a frame other than the first is what makes the return to red visible.
        EXPECT_EQ(surfacePixel(picture, 4, 4), kGreen);
        picture.playing(0);
        EXPECT_EQ(surfacePixel(picture, 4, 4), kRed);
        frameTick(w, picture);
        EXPECT_EQ(picture.frameTimerPeriod, 0u);
        // The tick that ends the timer must not also advance the frame.
        EXPECT_EQ(surfacePixel(picture, 4, 4), kRed);
    }
}

TEST(Picture, StillImageHasOneFrameOneDelayAndNeverStartsATimer) {
    HostedWindow w({}, 100, 100);
    // The element below is twice as wide and high as this image, and the probe at 6, 6 lies just
    // outside its natural size.
    const auto png = qn::test::uniformPng(6, 6, 0xFF336699);
    ex::Element<ex::Ex_Picture> picture;
    ASSERT_NE(picture.createFromImage(w.window, 10, 10, 12, 12, png, {.playing = 1}), nullptr);
    EXPECT_EQ(picture.frameCount, 1);
    EXPECT_EQ(picture.frameDelays, std::vector<int>{10}) << "no delay property: one delay of 10";
    EXPECT_EQ(surfacePixel(picture, 6, 6), 0xFF336699u);
    // Playing was asked for, so a redraw or a stray tick could each be the moment a timer gets
    // started. Both are repeated before the period is checked to be still 0.
    for (int i = 0; i < 3; ++i) {
        picture.redraw();
        frameTick(w, picture);
    }
    EXPECT_EQ(picture.frameTimerPeriod, 0u);
    // Vectors compare by content, so this holds for an equal copy and says nothing about shared
    // storage.
    EXPECT_EQ(picture.image(), png) << "a copy of the bytes it was made from";
}

TEST(Picture, ScaleModesPlaceTheImage) {
    // A 10 x 6 image: 3 x 2 red corners, green edges, a blue centre.
    const RECT slice{3, 2, 7, 4};
    const auto png = qn::test::encodePng(10, 6, [](int x, int y) -> ARGB {
        // The limits are those of the slice rectangle, with right and bottom exclusive: columns 3
        // to 6 and rows 2 to 3 are the middle, which leaves corners of 3 x 2 pixels on all four
        // sides.
        const bool edgeX = x < 3 || x >= 7;
        const bool edgeY = y < 2 || y >= 4;
        if (edgeX && edgeY)
            return kRed;
        return edgeX || edgeY ? kGreen : kBlue;
    });
    HostedWindow w({}, 200, 100);
    // Points are relative to the element, not the window, and a colour of 0 means a pixel that was
    // left fully transparent.
    struct Probe {
        int x, y;
        ARGB colour;
    };
    struct Case {
        const char* what;
        int mode;
        RECT slice;
        std::vector<Probe> probes;
    };
    // The element is 30 x 20. Centred, the image starts at (30 - 10) / 2 = 10 and (20 - 6) / 2 = 7
    // and ends at 19, 12, so 9, 7 and 20, 12 are empty. In nine-slice the corners keep their 3 x 2
    // size, so the last one covers 27 to 29 by 18 to 19. Without a slice the result matches
    // natural size: 9, 5 is a red corner, where stretching would put the green top edge.
    const Case cases[] = {
        {"natural", ex::scale::kNatural, {}, {{0, 0, kRed}, {9, 5, kRed}, {5, 3, kBlue}, {12, 3, 0}, {5, 8, 0}}},
        // The far corner is as opaque as the near one: no see-through rim.
        {"stretched", ex::scale::kStretch, {}, {{2, 1, kRed}, {29, 19, kRed}, {15, 9, kBlue}, {15, 1, kGreen}}},
        {"centred", ex::scale::kCentre, {}, {{9, 7, 0}, {10, 7, kRed}, {19, 12, kRed}, {20, 12, 0}, {15, 10, kBlue}}},
        {"nine-slice",
         ex::scale::kNineSlice,
         slice,
         {{0, 0, kRed},
          {2, 1, kRed},
          {29, 19, kRed},
          {27, 18, kRed},
          {15, 0, kGreen},
          {0, 10, kGreen},
          {15, 10, kBlue}}},
        {"nine-slice without a slice", ex::scale::kNineSlice, {}, {{9, 5, kRed}, {12, 3, 0}}},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so the picture of one case is destroyed before the next is
        // created at the same place in the shared window.
        ex::Element<ex::Ex_Picture> picture;
        ASSERT_NE(picture.createFromImage(w.window, 10, 10, 30, 20, png, {.scaleMode = c.mode, .sliceRect = c.slice}),
                  nullptr);
        for (const Probe& p : c.probes)
            EXPECT_EQ(surfacePixel(picture, p.x, p.y), p.colour) << c.what << " at " << p.x << ", " << p.y;
    }
}

// An icon from a 16 x 16 colour bitmap and a mask; colourAt gives each
// pixel as the colour bitmap stores it (its alpha byte included).
HICON makeIcon(ARGB (*colourAt)(int, int), bool (*maskedAt)(int, int)) {
    // The caller owns the icon and has to destroy it; the two bitmaps used on the way are released
    // here.
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so row y in memory is row y on screen. At 32
    // bits a pixel the rows need no padding, which is why y * 16 + x addresses a pixel directly.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            static_cast<std::uint32_t*>(bits)[y * 16 + x] = colourAt(x, y);
    // One bit a pixel: 16 pixels take 2 bytes a row, which also meets the word alignment
    // CreateBitmap expects.
    std::uint8_t maskBits[16 * 2] = {};
    // The leftmost pixel is the highest bit. For x = 10, y = 1 the byte is 1 * 2 + 10 / 8 = 3 and
    // the bit 0x80 >> 2 = 0x20. A set bit lets the background through.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (maskedAt(x, y))
                maskBits[y * 2 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, maskBits);
    ICONINFO icon{TRUE, 0, 0, mask, colour};
    HICON made = CreateIconIndirect(&icon);
    // CreateIconIndirect copies both bitmaps, so they can go as soon as the icon exists.
    DeleteObject(colour);
    DeleteObject(mask);
    return made;
}

TEST(Picture, IconsKeepTheirAlphaOrTheirMask) {
    HostedWindow w({}, 100, 100);
    // Soft edges: the left column half transparent, the rest opaque orange.
    HICON soft =
        makeIcon([](int x, int) -> ARGB { return x == 0 ? 0x80FF8000u : 0xFFFF8000u; }, [](int, int) { return false; });
    // No alpha at all: the mask makes the left half transparent.
    HICON masked =
        makeIcon([](int x, int) -> ARGB { return x < 8 ? 0u : 0x000080FFu; }, [](int x, int) { return x < 8; });
    // The second icon stores an alpha of 0 even in its blue half (0x000080FF). Its opacity can
    // therefore come from nowhere but the mask.
    ASSERT_NE(soft, nullptr);
    ASSERT_NE(masked, nullptr);

    // Both pictures sit in one window, 16 pixels wide at x = 10 and x = 40, so they do not
    // overlap.
    ex::Element<ex::Ex_Picture> withAlpha, withMask;
    ASSERT_NE(withAlpha.createFromIcon(w.window, 10, 10, 16, 16, soft, {.scaleMode = ex::scale::kNatural}), nullptr);
    ASSERT_NE(withMask.createFromIcon(w.window, 40, 10, 16, 16, masked, {.scaleMode = ex::scale::kNatural}), nullptr);
    EXPECT_EQ(withAlpha.frameCount, 1);
    // An icon has no encoded bytes to hand back, unlike a picture made from an image.
    EXPECT_TRUE(withAlpha.image().empty());

    const ARGB edge = surfacePixel(withAlpha, 0, 8);
    EXPECT_NEAR(static_cast<int>(edge >> 24), 0x80, 2) << "the soft edge stays half transparent";
    // Red is expected near 0xFF, not halved to 0x80: the pixel reads back as its straight colour
    // beside its alpha. Rounding at half alpha is the reason for the tolerance of 2.
    EXPECT_NEAR(static_cast<int>((edge >> 16) & 0xFF), 0xFF, 2);
    EXPECT_NEAR(static_cast<int>((edge >> 8) & 0xFF), 0x80, 2);
    EXPECT_NEAR(static_cast<int>(edge & 0xFF), 0x00, 2);
    EXPECT_EQ(surfacePixel(withAlpha, 8, 8), 0xFFFF8000u);

    // Just the alpha is compared, since the colour of a fully transparent pixel has no meaning.
    EXPECT_EQ(surfacePixel(withMask, 3, 8) >> 24, 0u) << "masked out";
    EXPECT_EQ(surfacePixel(withMask, 12, 8), 0xFF0080FFu) << "opaque where the mask lets it through";

    DestroyIcon(soft);
    DestroyIcon(masked);
}

TEST(Picture, ReplacedImageFadesInWhileTheFramesWait) {
    HostedWindow w({}, 100, 100);
    const auto gif = threeFrameGif(10, 10, 10);
    const auto still = qn::test::uniformPng(4, 4, 0xFFFFFF00);
    ex::Element<ex::Ex_Picture> picture;
    ASSERT_NE(picture.createFromImage(w.window, 10, 10, 8, 8, gif, {.playing = 1}), nullptr);
    // Moves on to green first, so that red after the GIF returns shows it restarted at frame 1 and
    // did not resume.
    frameTick(w, picture);
    ASSERT_EQ(surfacePixel(picture, 4, 4), kGreen);

    // Back to the GIF through a cross-fade of four frames.
    picture.image(still);
    // Without transition options the image is swapped at once: yellow is on the surface before any
    // tick.
    EXPECT_EQ(picture.changeTransition, ex::kNoChangeTransition) << "no transition asked";
    EXPECT_EQ(surfacePixel(picture, 4, 4), 0xFFFFFF00u);
    picture.image(gif, {.transition = ex::transition::kCrossFade, .frames = 4, .period = 30});
    EXPECT_EQ(picture.changeTransition, ex::transition::kCrossFade);
    EXPECT_EQ(picture.fields.transitionFrames, 4);
    EXPECT_EQ(picture.fields.transitionPeriod, 30);
    EXPECT_NE(picture.fields.transitionSnapshot.get(), nullptr);
    // The picture's own surface already holds the pure first frame of the new image while the fade
    // is pending, not a mixture with yellow.
    EXPECT_EQ(surfacePixel(picture, 4, 4), kRed);

    const int frame = picture.currentFrame;
    frameTick(w, picture);
    EXPECT_EQ(picture.currentFrame, frame) << "frames wait for the transition";
    EXPECT_EQ(surfacePixel(picture, 4, 4), kRed);
    // One call for each of the four frames asked for. The transition has its own timer id, so it
    // can be driven to its end without a frame tick in between.
    for (int tick = 0; tick < 4; ++tick)
        picture.transitionTick(w.window, WM_TIMER, ex::transitionTimerId(&picture), 0);
    EXPECT_EQ(picture.changeTransition, ex::kNoChangeTransition);
    EXPECT_EQ(picture.fields.transitionFrames, 0);
    // The tick sent during the fade was dropped and not saved up: this one leads to frame 2, not
    // frame 3.
    frameTick(w, picture);
    EXPECT_EQ(surfacePixel(picture, 4, 4), kGreen) << "playing again";
    EXPECT_EQ(picture.image(), gif);
}

TEST(Picture, DisabledPictureCountsOnWithoutDrawingAndIsDimmed) {
    HostedWindow w({}, 100, 100);
    ex::Element<ex::Ex_Picture> picture;
    ASSERT_NE(picture.createFromImage(w.window, 10, 10, 8, 8, threeFrameGif(10, 10, 10), {.playing = 1}), nullptr);
    // Creation has drawn frame 1, so the counter starts at 2 and the two ticks below take it to 4.
    ASSERT_EQ(picture.currentFrame, 2);
    picture.disabled(1);
    frameTick(w, picture);
    frameTick(w, picture);
    // The counter goes past frameCount, which is 3, because a disabled picture does not draw and
    // the wrap to the first frame shows up at the next drawing. Code that uses currentFrame as an
    // index has to allow for this.
    EXPECT_EQ(picture.currentFrame, 4) << "counted on";
    EXPECT_EQ(surfacePixel(picture, 4, 4), kRed) << "but not drawn";
    w.recomposeAll();
    // The element starts at 10, 10, so this is its pixel 4, 4 as composed into the window. The
    // dimming belongs to composing: the surface checked above still holds full red.
    const DWORD composed = w.pixel(14, 14);
    EXPECT_EQ((composed >> 16) & 0xFF, 0xFFu);
    // Half of the white background's blue remains, 255 / 2 or about 128, while red is 255 in both
    // layers and stays there.
    EXPECT_NEAR(static_cast<int>(composed & 0xFF), 128, 2) << "red at half opacity over white";

    picture.disabled(0);
    picture.redraw();
    EXPECT_EQ(surfacePixel(picture, 4, 4), kRed) << "past the last frame: back to the first";
}

TEST(Picture, BytesThatDoNotDecodeDrawNothingAtAll) {
    HostedWindow w({}, 100, 100);
    const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ex::Element<ex::Ex_Picture> picture;
    // Bytes that cannot be decoded are not a creation failure: the element exists and has zero
    // frames. The green fill is passed so that an empty surface proves drawing stopped before the
    // background too.
    ASSERT_NE(picture.createFromImage(w.window, 10, 10, 8, 8, garbage, {.fillColour = 0xFF00FF00}), nullptr);
    EXPECT_EQ(picture.frameCount, 0);
    EXPECT_EQ(picture.currentFrame, 0);
    EXPECT_EQ(picture.picture(), nullptr);
    picture.redraw();
    EXPECT_EQ(surfacePixel(picture, 4, 4), 0u) << "not even the fill colour";
}

}  // namespace
