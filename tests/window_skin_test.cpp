// The window skin and its effects: caption-button places, the rendered skin
// (derived colour, frame, drop shadow, window region, clip region), the
// cross-fade stepped tick by tick, and the frames of the opening and close
// effects, all read back from real back buffers and surfaces under Wine.
#include "tests/support/HostedWindow.h"
#include "tests/support/ImportHook.h"
#include "tests/support/Pixels.h"
#include "tests/support/TestSupport.h"

#include "ui/core/CaptionButton.h"
#include "ui/window/WindowEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

using qn::test::alphaOf;
using qn::test::HostedWindow;
using qn::test::ProbeElement;
using qn::test::rectOf;
using qn::test::redOf;

// An RGB PNG with the colour colourAt(x, y) at each pixel, its image data in
// stored (uncompressed) deflate blocks so that the test needs no compressor.
std::vector<unsigned char> pngOf(int width, int height, const std::function<COLORREF(int, int)>& colourAt) {
    // The checksum PNG puts after each chunk, computed bit by bit with the reflected polynomial.
    // 0u - (crc & 1u) is all ones or zero, so the polynomial is mixed in just when a one bit is
    // shifted out.
    const auto crc32 = [](const unsigned char* data, std::size_t n) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < n; ++i) {
            crc ^= data[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    // PNG stores its numbers with the highest byte first: 200 goes out as 00 00 00 C8.
    const auto be32 = [](std::vector<unsigned char>& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(v >> shift));
    };
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The length counts the data alone, while the checksum covers the type and the data, which is
    // why both are joined in body first. IEND has no data, so its length is 0 and its checksum
    // covers the four letters.
    const auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        be32(out, static_cast<std::uint32_t>(data.size()));
        std::vector<unsigned char> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        be32(out, crc32(body.data(), body.size()));
    };
    std::vector<unsigned char> header;
    be32(header, static_cast<std::uint32_t>(width));
    be32(header, static_cast<std::uint32_t>(height));
    // Eight bits per channel and colour type 2, RGB without alpha, followed by the compression,
    // filter and interlace methods. The three bytes written per pixel below have to agree with
    // this.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", header);

    std::vector<unsigned char> raw;
    for (int y = 0; y < height; ++y) {
        // Each row begins with its filter type, 0 for none. A row therefore takes 1 + 3 * width
        // bytes, and a 200 by 150 image 601 * 150 = 90150.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const COLORREF colour = colourAt(x, y);
            raw.insert(raw.end(), {GetRValue(colour), GetGValue(colour), GetBValue(colour)});
        }
    }
    // The zlib header. Read as one number, 0x7801, it must be a multiple of 31, and it is: 31 *
    // 991.
    std::vector<unsigned char> z = {0x78, 0x01};
    // A stored block has a 16-bit length, so the data is cut at 65535 bytes: the 90150 bytes of a
    // 200 by 150 image become blocks of 65535 and 24615.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const auto len = static_cast<std::uint16_t>(std::min<std::size_t>(65535, raw.size() - at));
        // The lowest bit marks the last block, and the type bits of a stored block are 0, so the
        // whole byte is 1 or 0. The length and its complement follow with the low byte first,
        // unlike PNG's own numbers.
        z.push_back(at + len >= raw.size() ? 1 : 0);
        z.insert(z.end(), {static_cast<unsigned char>(len), static_cast<unsigned char>(len >> 8),
                           static_cast<unsigned char>(~len), static_cast<unsigned char>(~len >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + len));
    }
    // The Adler-32 sum zlib demands at the end, taken over the uncompressed rows with their filter
    // bytes. The remainder is taken at each step, so the sums cannot overflow 32 bits.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}

// An RGB PNG of one colour.
std::vector<unsigned char> uniformPng(int width, int height, COLORREF colour) {
    return pngOf(width, height, [colour](int, int) { return colour; });
}

// A COLORREF keeps red in the lowest byte and a surface pixel keeps blue there, so the channels
// have to change places: RGB(10, 20, 30) is 0x001E140A and becomes 0xFF0A141E.
DWORD opaque(COLORREF rgb) {
    return 0xFF000000u | (GetRValue(rgb) << 16) | (GetGValue(rgb) << 8) | GetBValue(rgb);
}
// ---- Caption --------------------------------------------------------------

TEST(CaptionLayout, ButtonsSitRightToLeftFromTheRightEdgeAndFollowResizes) {
    const struct {
        int flags;
        std::vector<int> types;    // in list order
        // Distances from the right edge, so one table serves both widths. With 0x14 at width 300
        // the first button spans 300 - 45 = 255 to 294 and the next one 227 to 255, touching it.
        // Without the 39 pixel button the row begins at offset 33.
        std::vector<int> offsets;  // x = width - offset
        std::vector<int> widths;
    } cases[] = {
        {0x14, {4, 16}, {45, 73}, {39, 28}},
        {0x1C, {4, 8, 16}, {45, 73, 101}, {39, 28, 28}},
        {0x18, {8, 16}, {33, 61}, {28, 28}},
        {0x104, {4, 256}, {45, 73}, {39, 28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        HostedWindow w({.captionFlags = c.flags}, 300, 200);
        ASSERT_EQ(w.attached, 1);
        ASSERT_EQ(w.host.captionButtons.size(), c.types.size());
        // The first pass sees the places given on attaching, the second, at 420, the places after
        // a resize.
        for (int width : {300, 420}) {
            if (width != 300)
                SetWindowPos(w.window, nullptr, 0, 0, width, 200, SWP_NOZORDER | SWP_NOACTIVATE);
            for (std::size_t i = 0; i < c.types.size(); ++i) {
                // The list holds elements of a more general type, so the cast also checks that a
                // caption button stands at this index.
                auto* button = dynamic_cast<ex::Ex_CaptionButton*>(w.host.captionButtons[i]);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->buttonType, c.types[i]);
                const ex::ElementRect& r = button->fields.rect;
                EXPECT_EQ(r.x, static_cast<float>(width - c.offsets[i])) << "button " << i << " at width " << width;
                EXPECT_EQ(r.y, 7.0f);
                EXPECT_EQ(r.width, static_cast<float>(c.widths[i]));
                EXPECT_EQ(r.height, 19.0f);
                EXPECT_EQ(button->fields.visible, 1);
            }
        }
    }
}

TEST(CaptionLayout, NoCaptionFlagsNoButtonsAndDetachForgetsThem) {
    HostedWindow none({.captionFlags = 0});
    EXPECT_TRUE(none.host.captionButtons.empty());
    HostedWindow w({.captionFlags = 0x14});
    ASSERT_EQ(w.host.captionButtons.size(), 2u);
    // The window goes while w.host lives on, so a list left filled would be seen here with
    // pointers to buttons of a window that is gone.
    DestroyWindow(w.window);
    EXPECT_TRUE(w.host.captionButtons.empty());
}

// ---- Skin rendering -------------------------------------------------------

TEST(SkinRendering, BackgroundColourIsDerivedFromTheImageUnlessGiven) {
    HostedWindow w({.opacity = 255, .imageLayout = 1, .frameStyle = 7}, 200, 150);
    const auto png = uniformPng(20, 10, RGB(10, 20, 30));
    w.host.redrawSkin({.image = png, .mode = -1});
    ASSERT_NE(w.host.backgroundImage, nullptr);
    // An image of one colour has that colour as its mixture, so the derived value can be compared
    // exactly.
    EXPECT_EQ(w.host.backgroundColour, static_cast<int>(RGB(10, 20, 30)));
    EXPECT_EQ(w.pixel(100, 75), opaque(RGB(10, 20, 30))) << "stretched image inside the body";

    const auto other = uniformPng(8, 8, RGB(200, 100, 50));
    // The image alone would give RGB(200, 100, 50). The given colour is stored instead, but it
    // lies beneath the stretched image, so the pixel below still shows the image.
    w.host.redrawSkin({.image = other, .colour = RGB(1, 2, 3), .mode = -1});
    EXPECT_EQ(w.host.backgroundColour, static_cast<int>(RGB(1, 2, 3))) << "a given colour wins";
    EXPECT_EQ(w.pixel(100, 75), opaque(RGB(200, 100, 50)));

    w.host.redrawSkin({.colour = -1, .mode = -1});
    EXPECT_EQ(w.host.backgroundColour, static_cast<int>(RGB(1, 2, 3))) << "-1 keeps the colour";
}

TEST(SkinRendering, FrameShadowAndRegionsByFrameStyleAndMode) {
    constexpr COLORREF kSkin = RGB(40, 90, 160);
    const struct {
        const char* what;
        int frameStyle;
        int opacity;
        // A plain window gets its outline from a window region, while a layered one leaves it to
        // the alpha of its picture and can carry a shadow. The clip region goes with the frame in
        // both modes, and frameless windows have none of the four.
        bool frame, shadow, windowRegion, clip;
    } cases[] = {
        {"rounded layered", 7, 255, true, true, false, true},
        {"square layered", 0, 255, true, true, false, true},
        {"rounded plain", 7, -1, true, false, true, true},
        {"frameless layered", 1, 255, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No edge fade: it would blend the image's colour over itself.
        HostedWindow w({.captionFlags = 0, .opacity = c.opacity, .frameStyle = c.frameStyle, .innerBorder = 0}, 200,
                       150);
        // As large as the window, so without a frame the image reaches the edges unscaled and the
        // colour at x 2 and x 6 is exact.
        const auto png = uniformPng(200, 150, kSkin);
        w.host.redrawSkin({.image = png, .mode = -1});
        // Middle of the left edge: the frame's outer line at x 6, the shadow
        // rings at x 4..1, the body at x 50.
        EXPECT_EQ(w.pixel(50, 75), opaque(kSkin));
        if (c.frame) {
            EXPECT_NE(w.pixel(6, 75), opaque(kSkin)) << "frame line";
            EXPECT_EQ(alphaOf(w.pixel(6, 75)), 255) << "drawn over the opaque body";
        } else {
            EXPECT_EQ(w.pixel(6, 75), opaque(kSkin)) << "no frame: the image reaches the edge";
            EXPECT_EQ(w.pixel(2, 75), opaque(kSkin)) << "image at (0, 0), nothing clipped";
        }
        const int shadowAlpha = alphaOf(w.pixel(4, 75));
        if (c.shadow) {
            // The shadow is translucent: some alpha at x 4, but well short of opaque.
            EXPECT_GT(shadowAlpha, 0);
            EXPECT_LT(shadowAlpha, 60);
            // Reached by the rounded plain window. The frameless one is left out because its image
            // covers x 4.
            EXPECT_EQ(alphaOf(w.pixel(0, 75)), 0) << "outside every ring";
        } else if (c.frame) {
            EXPECT_EQ(shadowAlpha, 0) << "no shadow outside the body";
        }
        // GetWindowRgn copies into a region that must already exist, hence the empty one, and
        // answers ERROR when the window has no region.
        HRGN probe = CreateRectRgn(0, 0, 0, 0);
        const int region = GetWindowRgn(w.window, probe);
        DeleteObject(probe);
        EXPECT_EQ(region != ERROR, c.windowRegion);
        EXPECT_EQ(w.host.clipRegion != nullptr, c.clip);
        // The background cache holds the same skin without elements.
        EXPECT_EQ(w.host.background.pixel(50, 75), w.pixel(50, 75));
        // The window has no caption buttons or other elements here, so the cache and the composed
        // buffer must agree on the frame line as well.
        EXPECT_EQ(w.host.background.pixel(6, 75), w.pixel(6, 75));
    }
}

TEST(SkinRendering, ANaturalSizeImageFadesOnlyWhereItMeetsTheBackground) {
    // Red on the left, blue on the right: the derived background colour is
    // their mixture, so any fade shows as a shift from the image's colours.
    constexpr COLORREF kLeft = RGB(220, 0, 0);
    constexpr COLORREF kRight = RGB(0, 0, 220);
    // Smaller than the 200 by 150 window, so it leaves background around it, and split at x 75 so
    // that the corner point is red and the right-hand one blue.
    const auto png = pngOf(150, 120, [&](int x, int) { return x < 75 ? kLeft : kRight; });
    const struct {
        const char* what;
        int layout;
        // The image starts at (5, 5) or, centred, at ((200 - 150) / 2, (150 - 120) / 2) = (25,
        // 15). Seven further in gives (12, 12) and (32, 22). In the first layout the bands begin
        // at y 20 and x 50, so (12, 12) is outside both.
        POINT nearTopLeft;  // a window point 7 pixels into the image from its top-left corner
        bool topLeftFades;
    } cases[] = {
        // At (5, 5): only the bottom and right bands, from y 20 and x 50.
        {"natural size at the top-left", ex::layout::kNatural, {12, 12}, false},
        // At (25, 15): all four edges.
        {"centred", ex::layout::kCentred, {32, 22}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostedWindow w({.captionFlags = 0, .opacity = 255, .imageLayout = c.layout, .frameStyle = 7, .innerBorder = 1},
                       200, 150);
        w.host.redrawSkin({.image = png, .mode = -1});
        EXPECT_EQ(w.pixel(c.nearTopLeft.x, c.nearTopLeft.y) != opaque(kLeft), c.topLeftFades);
        // 125 further right is 132 pixels into an image 150 wide: in the blue half and close
        // enough to the right edge to lie in its band, in both layouts.
        EXPECT_NE(w.pixel(c.nearTopLeft.x + 125, c.nearTopLeft.y + 50), opaque(kRight)) << "the right edge fades";
    }
}

TEST(SkinRendering, OpacityAndShadowColour) {
    HostedWindow w({.opacity = 128, .frameStyle = 7}, 200, 150);
    // Set before redrawSkin, which renders the shadow along with the rest of the skin.
    w.host.setShadowColour(RGB(255, 0, 0));
    const auto png = uniformPng(200, 150, RGB(0, 0, 255));
    w.host.redrawSkin({.image = png, .mode = -1});
    const DWORD body = w.pixel(50, 75);
    EXPECT_NEAR(alphaOf(body), 128, 2) << "the layered picture carries the window's opacity";
    // Layered pictures hold colours already multiplied by alpha: full blue at opacity 128 is
    // stored as 255 * 128 / 255 = 128. The tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(static_cast<int>(body & 0xFF), 128, 2) << "premultiplied blue";
    const DWORD shadow = w.pixel(4, 75);
    EXPECT_GT(redOf(shadow), 0) << "red shadow";
    // The low 16 bits hold green and blue.
    EXPECT_EQ(shadow & 0xFFFF, 0u) << "no green or blue in it";

    // No redrawSkin here: the attach itself renders the skin from the colour.
    HostedWindow colourOnly({.backgroundColour = RGB(0, 255, 0), .opacity = 100, .frameStyle = 7}, 200, 150);
    EXPECT_NEAR(alphaOf(colourOnly.pixel(50, 75)), 100, 1) << "without an image the colour carries the opacity";
}

TEST(SkinRendering, ElementsHearAboutRenderingUnlessQuiet) {
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(20, 30, 40, 20), 2, {.visible = 1});
    e.paint(0xFFFF0000);
    // Forgets what creating and painting the element has recorded, so the next check sees the
    // redraw's event alone.
    e.events.clear();
    w.host.redrawSkin({.colour = RGB(0, 128, 0), .mode = -1});
    EXPECT_TRUE(e.received(ex::event::kAboutToBeRendered));
    EXPECT_EQ(w.pixel(30, 40), 0xFFFF0000u) << "composed over the new skin";
    EXPECT_EQ(w.pixel(100, 100), w.host.background.pixel(100, 100));
    // At alpha 254 a green of 128 is stored as about 127.5, hence the tolerance of 1.
    EXPECT_NEAR(static_cast<int>((w.pixel(100, 100) >> 8) & 0xFF), 128, 1) << "the new colour, at alpha 254";
    e.events.clear();
    w.host.redrawSkin({.colour = RGB(0, 0, 128), .mode = -1, .quiet = 1});
    EXPECT_FALSE(e.received(ex::event::kAboutToBeRendered));
}

// ---- Skin source ----------------------------------------------------------

TEST(SkinSource, ABorrowedImageOutlivesItsSourceAndEveryImageIsDisposedOnce) {
    constexpr COLORREF kFirst = RGB(200, 30, 30);
    constexpr COLORREF kSecond = RGB(30, 200, 30);
    constexpr COLORREF kOwn = RGB(30, 30, 200);
    // Frameless, image at (0, 0) and as large as the window: a pixel in the
    // middle shows which image a window drew.
    HostedWindow source({}, 200, 150);
    HostedWindow borrower({}, 200, 150);
    // Watches GDI+ disposals from before the first image is made, so that the counts below miss
    // none.
    qn::test::DisposedImages disposed;
    ASSERT_TRUE(disposed.hooked());

    source.host.redrawSkin({.image = uniformPng(200, 150, kFirst), .mode = -1});
    borrower.host.redrawSkin({.image = uniformPng(200, 150, kOwn), .mode = -1});
    // Plain pointers taken for their identity. They own nothing, and after the image has been
    // disposed they are compared but not used.
    GpImage* first = source.host.backgroundImage.get();
    GpImage* own = borrower.host.backgroundImage.get();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(own, nullptr);
    // Counting starts from a mark taken while the image is alive, so an earlier disposal of
    // another image at the same address does not count.
    const std::size_t sinceFirst = disposed.mark();

    // A redraw without an image of its own then takes the one of the window named here. Setting
    // the field alone changes nothing on the borrower.
    borrower.host.skinSource = source.window;
    borrower.host.redrawSkin({.mode = -1});
    EXPECT_EQ(borrower.host.backgroundImage.get(), first);
    EXPECT_EQ(borrower.pixel(100, 75), opaque(kFirst));
    EXPECT_EQ(disposed.count(own, sinceFirst), 1) << "switching to a source lets go of the window's own image";

    // The source replaces its image: the borrower still holds the old one
    // until its next redraw takes the new one.
    source.host.redrawSkin({.image = uniformPng(200, 150, kSecond), .mode = -1});
    GpImage* second = source.host.backgroundImage.get();
    const std::size_t sinceSecond = disposed.mark();
    EXPECT_EQ(disposed.count(first, sinceFirst), 0) << "still drawn by the borrower";
    // The size change makes the borrower render its skin again, and that is when it looks at its
    // source and finds the second image.
    SetWindowPos(borrower.window, nullptr, 0, 0, 210, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(borrower.host.backgroundImage.get(), second);
    EXPECT_EQ(borrower.pixel(100, 75), opaque(kSecond));
    EXPECT_EQ(disposed.count(first, sinceFirst), 1) << "released by the last window that held it";

    // The source goes: the borrower keeps drawing the image it took, and
    // disposes it once when it goes too.
    DestroyWindow(source.window);
    EXPECT_EQ(disposed.count(second, sinceSecond), 0);
    // Another size, another rendering, this time with the source window destroyed: the borrower
    // falls back on the image it holds.
    SetWindowPos(borrower.window, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(borrower.host.backgroundImage.get(), second);
    EXPECT_EQ(borrower.pixel(100, 75), opaque(kSecond));
    EXPECT_EQ(disposed.count(second, sinceSecond), 0);
    DestroyWindow(borrower.window);
    EXPECT_EQ(disposed.count(second, sinceSecond), 1);
}

// A skin decoded once is drawn by every window and switch it is given, as
// the same image; the holder's share keeps it when the windows let go, and
// it goes once, with the last share.
TEST(SkinSource, ADecodedSkinIsSharedByItsWindowsAndOutlivesThem) {
    constexpr COLORREF kSkin = RGB(40, 160, 90);
    constexpr COLORREF kOther = RGB(200, 30, 30);
    qn::test::DisposedImages disposed;
    ASSERT_TRUE(disposed.hooked());
    const std::size_t before = disposed.mark();
    // Held by a unique_ptr so that the test can give up its share at a chosen line, after both
    // windows have gone.
    auto skin = std::make_unique<ex::DecodedSkin>(ex::decodeSkin(uniformPng(200, 150, kSkin)));
    GpImage* image = skin->image.get();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(skin->colour, static_cast<int>(kSkin)) << "the colour is derived once, with the decode";
    {
        // The two ways to hand over a decoded skin: with the attach, and with a later redraw. Both
        // must end up with the same image and not a second decode.
        HostedWindow attached({.skin = skin.get()}, 200, 150);
        HostedWindow switched({}, 200, 150);
        switched.host.redrawSkin({.mode = -1, .skin = skin.get()});
        for (const HostedWindow* w : {&attached, &switched}) {
            EXPECT_EQ(w->host.backgroundImage.get(), image);
            EXPECT_EQ(w->pixel(100, 75), opaque(kSkin));
        }
        EXPECT_EQ(switched.host.backgroundColour, static_cast<int>(kSkin));

        // Away to other bytes and back: the same image again, not a copy.
        switched.host.redrawSkin({.image = uniformPng(200, 150, kOther), .mode = -1});
        EXPECT_EQ(switched.pixel(100, 75), opaque(kOther));
        switched.host.redrawSkin({.mode = -1, .skin = skin.get()});
        EXPECT_EQ(switched.host.backgroundImage.get(), image);
        EXPECT_EQ(switched.pixel(100, 75), opaque(kSkin));
    }
    EXPECT_EQ(disposed.count(image, before), 0) << "the holder still has its share";
    // The windows went at the end of the block, so this is the last share and the image goes with
    // it.
    skin.reset();
    EXPECT_EQ(disposed.count(image, before), 1);
}

// Counts the images GDI+ is asked to draw while it is alive: rendering a skin
// draws its image, copying a kept background does not.
class ImageDraws {
public:
    ImageDraws() : hook_("gdiplus.dll", "GdipDrawImageRectRect", reinterpret_cast<void*>(&record)) {
        // record forwards through original_ without testing it, so it must be set before the
        // program draws an image through the hook.
        if (hook_.hooked())
            original_ = hook_.original<Draw>();
        active_ = this;
    }
    ~ImageDraws() { active_ = nullptr; }
    ImageDraws(const ImageDraws&) = delete;
    ImageDraws& operator=(const ImageDraws&) = delete;

    bool hooked() const { return hook_.hooked(); }
    // Images are told apart by address, so the images asked about must stay alive while they are
    // counted.
    int of(const GpImage* image) const { return static_cast<int>(std::count(drawn_.begin(), drawn_.end(), image)); }

private:
    using Draw = GpStatus(WINGDIPAPI*)(GpGraphics*,
                                       GpImage*,
                                       REAL,
                                       REAL,
                                       REAL,
                                       REAL,
                                       REAL,
                                       REAL,
                                       REAL,
                                       REAL,
                                       Gdiplus::GpUnit,
                                       GDIPCONST GpImageAttributes*,
                                       Gdiplus::DrawImageAbort,
                                       VOID*);
    // Notes which image is drawn and forwards the arguments unchanged, so the picture comes out as
    // it would without the hook.
    static GpStatus WINGDIPAPI record(GpGraphics* g,
                                      GpImage* image,
                                      REAL dx,
                                      REAL dy,
                                      REAL dw,
                                      REAL dh,
                                      REAL sx,
                                      REAL sy,
                                      REAL sw,
                                      REAL sh,
                                      Gdiplus::GpUnit unit,
                                      GDIPCONST GpImageAttributes* attributes,
                                      Gdiplus::DrawImageAbort abort,
                                      VOID* data) {
        if (active_)
            active_->drawn_.push_back(image);
        return original_(g, image, dx, dy, dw, dh, sx, sy, sw, sh, unit, attributes, abort, data);
    }
    // Shared by all instances because the hook is a plain function without an object, so one
    // counter at a time can be active.
    static inline ImageDraws* active_ = nullptr;
    static inline Draw original_ = nullptr;
    std::vector<const GpImage*> drawn_;
    qn::test::ImportHook hook_;
};

TEST(SkinRendering, ASkinShownAgainIsCopiedFromTheOneRenderedBefore) {
    const ex::DecodedSkin first = ex::decodeSkin(uniformPng(200, 150, RGB(40, 90, 160)));
    const ex::DecodedSkin second = ex::decodeSkin(uniformPng(200, 150, RGB(200, 120, 30)));
    const ex::DecodedSkin third = ex::decodeSkin(uniformPng(200, 150, RGB(90, 200, 60)));
    HostedWindow w({.opacity = 255, .imageLayout = ex::layout::kStretched, .frameStyle = 7}, 200, 150);
    // Samples every third pixel in both directions, 67 by 50 = 3350 of them, enough to take in the
    // frame and the shadow as well as the body.
    const auto picture = [&] {
        std::vector<DWORD> pixels;
        for (int y = 0; y < 150; y += 3) {
            for (int x = 0; x < 200; x += 3)
                pixels.push_back(w.pixel(x, y));
        }
        return pixels;
    };
    w.host.redrawSkin({.mode = -1, .skin = &first});
    const std::vector<DWORD> firstPicture = picture();
    w.host.redrawSkin({.mode = -1, .skin = &second});
    const std::vector<DWORD> secondPicture = picture();
    // Two equal pictures would let the comparisons below pass with the wrong skin on the window.
    ASSERT_NE(firstPicture, secondPicture);

    // Created after the first two renderings, which are therefore not in its counts.
    ImageDraws draws;
    ASSERT_TRUE(draws.hooked());
    const struct {
        const char* what;
        const ex::DecodedSkin* skin;
        const std::vector<DWORD>* picture;
    } steps[] = {
        {"back to the first", &first, &firstPicture},
        {"the second again", &second, &secondPicture},
        {"the same one again", &second, &secondPicture},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        w.host.redrawSkin({.mode = -1, .skin = step.skin});
        EXPECT_EQ(picture(), *step.picture);
        EXPECT_EQ(w.host.background.pixel(100, 75), w.pixel(100, 75));
    }
    EXPECT_EQ(draws.of(first.image.get()) + draws.of(second.image.get()), 0) << "nothing rendered again";

    // What is not kept is rendered: a third skin, a colour given instead of
    // the derived one, another size. The oldest kept one makes room.
    w.host.redrawSkin({.mode = -1, .skin = &third});
    EXPECT_EQ(draws.of(third.image.get()), 1);
    // Two pictures are kept. The steps above ended on the second skin, so the third took the place
    // of the first, which now has to be drawn again.
    w.host.redrawSkin({.mode = -1, .skin = &first});
    EXPECT_EQ(draws.of(first.image.get()), 1) << "two others were shown since";
    EXPECT_EQ(picture(), firstPicture);
    // Black is the value 0 and counts as a given colour; -1 is what stands for none. The image is
    // the same, but the colour belongs to what a kept picture is looked up by.
    w.host.redrawSkin({.colour = RGB(0, 0, 0), .mode = -1, .skin = &first});
    EXPECT_EQ(draws.of(first.image.get()), 2);
    SetWindowPos(w.window, nullptr, 0, 0, 220, 160, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(draws.of(first.image.get()), 3) << "a new size renders anew";
    // x 210 lies outside the old 200 pixel width, so this point exists only in the newly rendered
    // picture.
    EXPECT_EQ(w.host.background.pixel(210, 80), w.pixel(210, 80));
}

TEST(SkinRendering, ABackgroundCallbackDrawsEveryTime) {
    const ex::DecodedSkin skin = ex::decodeSkin(uniformPng(200, 150, RGB(40, 90, 160)));
    HostedWindow w({.opacity = 255, .imageLayout = ex::layout::kStretched, .frameStyle = 7, .skin = &skin}, 200, 150);
    int calls = 0;
    // Captured by reference: changing it later changes what the callback paints, while window,
    // size and skin stay the same. A kept picture would then show the old colour.
    ARGB fill = 0xFF102030;
    w.host.callbacks.onPaintBackground = [&](HWND, GpGraphics* g, int, int) {
        ++calls;
        GpSolidFill* brush = nullptr;
        GdipCreateSolidFill(fill, &brush);
        // Covers x 90 to 110 and y 70 to 80, around the pixel that is read.
        GdipFillRectangleI(g, reinterpret_cast<GpBrush*>(brush), 90, 70, 20, 10);
        GdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
    };
    w.host.redrawSkin({.mode = -1, .skin = &skin});
    EXPECT_EQ(w.pixel(100, 75), 0xFF102030u);
    fill = 0xFF405060;
    w.host.redrawSkin({.mode = -1, .skin = &skin});
    // The attach had rendered this skin before the callback was set, so one call per redraw makes
    // 2.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(w.pixel(100, 75), 0xFF405060u) << "the callback's picture, not a kept one";
    w.host.callbacks.onPaintBackground = nullptr;
    // Neither of the callback's pictures may have been kept for this skin, or its rectangle would
    // still be there.
    w.host.redrawSkin({.mode = -1, .skin = &skin});
    EXPECT_EQ(w.pixel(100, 75), opaque(RGB(40, 90, 160))) << "without it, the skin alone again";
}

// ---- Cross-fade -----------------------------------------------------------

TEST(CrossFade, ReachesTheNewPictureAfterExactlyFiveTicks) {
    HostedWindow w({.backgroundColour = RGB(0, 0, 0), .opacity = 255, .frameStyle = 7}, 200, 150);
    const DWORD oldPicture = w.pixel(100, 75);
    ASSERT_EQ(redOf(oldPicture), 0);
    // Mode 1 starts the fade. The new skin goes into the back buffer at once, while the old
    // picture moves to the snapshot, which the ticks then blend towards the new one.
    w.host.redrawSkin({.colour = RGB(250, 0, 0), .mode = 1});
    ASSERT_TRUE(w.host.crossFadeRunning());
    EXPECT_EQ(w.host.paintSuspended, 1);
    EXPECT_EQ(w.host.crossFadeAlpha(), 0);
    const DWORD newPicture = w.pixel(100, 75);
    EXPECT_GE(redOf(newPicture), 248) << "the new picture is rendered at once";
    EXPECT_EQ(w.host.crossFadeSnapshot().pixel(100, 75), oldPicture) << "the snapshot holds the old one";

    int previousRed = 0;
    // The ticks are called directly and no messages are dispatched in between, so the fade's timer
    // cannot add steps of its own.
    for (int tick = 1; tick <= 4; ++tick) {
        w.host.crossFadeTick();
        // Alpha rises by 51 per tick: 51, 102, 153, 204, and 255 at the fifth, which ends the
        // fade.
        EXPECT_EQ(w.host.crossFadeAlpha(), 51 * tick);
        ASSERT_TRUE(w.host.crossFadeRunning()) << "tick " << tick;
        EXPECT_EQ(w.host.paintSuspended, 1);
        const int red = redOf(w.host.crossFadeSnapshot().pixel(100, 75));
        EXPECT_GT(red, previousRed) << "tick " << tick;
        // The new picture must not be reached early, or the last tick would have nothing left to
        // change.
        EXPECT_LT(red, redOf(newPicture)) << "tick " << tick;
        previousRed = red;
    }
    const DWORD beforeLast = w.host.crossFadeSnapshot().pixel(100, 75);
    w.host.crossFadeTick();
    EXPECT_NE(beforeLast, newPicture);
    EXPECT_EQ(w.host.crossFadeAlpha(), 255);
    EXPECT_FALSE(w.host.crossFadeRunning());
    EXPECT_EQ(w.host.paintSuspended, 0);
    EXPECT_FALSE(w.host.crossFadeSnapshot()) << "snapshot freed";
    // The timer's id is the host's address. KillTimer fails when there is no such timer, so FALSE
    // shows that the last tick removed it.
    EXPECT_FALSE(KillTimer(w.window, reinterpret_cast<UINT_PTR>(&w.host))) << "timer already gone";
}

TEST(CrossFade, ANewSkinDuringAFadeHandsPaintingBack) {
    HostedWindow w({.backgroundColour = RGB(0, 0, 0), .opacity = 255});
    w.host.redrawSkin({.colour = RGB(250, 0, 0), .mode = 1});
    w.host.crossFadeTick();
    // Mode 0 starts no fade of its own. The redraw has to end the running one and also lift the
    // suspension that fade had set, or the window would stay without repaints.
    w.host.redrawSkin({.colour = RGB(0, 250, 0), .mode = 0});
    EXPECT_FALSE(w.host.crossFadeRunning());
    EXPECT_EQ(w.host.paintSuspended, 0);
    EXPECT_GE(static_cast<int>((w.pixel(100, 75) >> 8) & 0xFF), 248);
}

// ---- Opening and close effects --------------------------------------------

class EffectFrames : public ::testing::Test {
protected:
    static constexpr SIZE kSize{200, 150};
    void SetUp() override {
        ASSERT_TRUE(source);
        ASSERT_TRUE(target);
        // Opaque, so the premultiplied pixels equal the colour given and the last opening frame
        // can be compared bit for bit.
        GdipGraphicsClear(source.graphics(), 0xFF3060C0);
        // GDI+ may hold drawing back. The picture has to be in the surface's memory before the
        // effects read it through a device context.
        GdipFlush(source.graphics(), Gdiplus::FlushIntentionSync);
    }
    int countPixels(const ex::DibSurface& s, const std::function<bool(DWORD)>& test) const {
        // GDI batches its calls too, and pixel() reads the memory directly, so the batch is
        // flushed before counting.
        GdiFlush();
        int n = 0;
        for (int y = 0; y < kSize.cy; ++y)
            for (int x = 0; x < kSize.cx; ++x)
                n += test(s.pixel(x, y)) ? 1 : 0;
        return n;
    }
    int transparentPixels() const {
        // The whole value is compared, so colour left behind at alpha 0 counts as not transparent.
        return countPixels(target, [](DWORD p) { return p == 0; });
    }
    int pixelsLikeSource() const {
        return countPixels(target, [](DWORD p) { return p == 0xFF3060C0u; });
    }
    ex::DibSurface source{kSize.cx, kSize.cy};
    ex::DibSurface target{kSize.cx, kSize.cy};
};

TEST_F(EffectFrames, EveryOpeningEffectStartsFullyTransparentAndEndsOnTheWholePicture) {
    const int all = kSize.cx * kSize.cy;
    for (int effect = 1; effect <= 7; ++effect) {
        SCOPED_TRACE(effect);
        // The target is not cleared between frames or effects. Each first frame has to wipe the
        // full picture the previous effect ended on, or the count below falls short.
        ex::drawOpeningFrame(target.dc(), source.dc(), kSize, effect, 1);
        EXPECT_EQ(transparentPixels(), all);
        ex::drawOpeningFrame(target.dc(), source.dc(), kSize, effect, 5);
        EXPECT_GT(countPixels(target, [](DWORD p) { return p != 0; }), 0) << "something shows halfway";
        EXPECT_EQ(countPixels(target, [](DWORD p) { return (p >> 24) > 100; }), 0) << "at most alpha 100";
        // The step to the full picture falls after frame 5, where the alpha is still at most 100.
        ex::drawOpeningFrame(target.dc(), source.dc(), kSize, effect, ex::kOpeningFrames);
        EXPECT_EQ(pixelsLikeSource(), all);
    }
}

TEST_F(EffectFrames, FadeInAndWipesByFrame) {
    // Effect 1, frame 5: everything at alpha 100. Effect 3, frame 5: columns
    // up to 80 at alpha 100, a soft edge after them, nothing past 180.
    ex::drawOpeningFrame(target.dc(), source.dc(), kSize, 1, 5);
    EXPECT_NEAR(alphaOf(target.pixel(100, 75)), 100, 1);
    ex::drawOpeningFrame(target.dc(), source.dc(), kSize, 3, 5);
    EXPECT_NEAR(alphaOf(target.pixel(10, 75)), 100, 1);
    const int edge = alphaOf(target.pixel(130, 75));
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 100);
    EXPECT_EQ(target.pixel(190, 75), 0u);
    ex::drawOpeningFrame(target.dc(), source.dc(), kSize, 6, 3);
    EXPECT_EQ(target.pixel(100, 5), 0u) << "wipe from the bottom has not reached the top";
    // Frame 3 stands at alpha 50, halfway between the 0 of frame 1 and the 100 of frame 5.
    EXPECT_NEAR(alphaOf(target.pixel(100, 145)), 50, 1);
}

TEST_F(EffectFrames, CloseEffectsFadeAndMoveOut) {
    for (int frame : {1, 7, 14}) {
        ex::drawClosingFrame(target.dc(), source.dc(), kSize, 1, frame);
        // Each frame takes 17 off the alpha: 238 at frame 1, 136 at frame 7 and 17 at frame 14.
        // Fifteen frames use up the whole 255.
        EXPECT_NEAR(alphaOf(target.pixel(100, 75)), 255 - 17 * frame, 1) << "fade-out frame " << frame;
    }
    EXPECT_EQ(ex::closingFrameCount(1), 15);
    EXPECT_EQ(ex::closingFrameCount(2), 20);
    EXPECT_EQ(ex::closingFrameCount(0), 0);
    // Slides: halfway through, the side the picture leaves towards still shows it.
    const struct {
        int kind;
        // For kind 3, which leaves to the left, (190, 75) is already empty at frame 8 while (10,
        // 75) still has picture. The other rows mirror or turn this.
        POINT gone, kept;
    } slides[] = {
        {3, {190, 75}, {10, 75}}, {4, {10, 75}, {190, 75}}, {5, {100, 145}, {100, 5}}, {6, {100, 5}, {100, 145}}};
    for (const auto& s : slides) {
        SCOPED_TRACE(s.kind);
        ex::drawClosingFrame(target.dc(), source.dc(), kSize, s.kind, 8);
        EXPECT_EQ(target.pixel(s.gone.x, s.gone.y), 0u);
        EXPECT_NE(target.pixel(s.kept.x, s.kept.y), 0u);
    }
    ex::drawClosingFrame(target.dc(), source.dc(), kSize, 7, 14);
    EXPECT_EQ(target.pixel(0, 0), 0u) << "shrunk away from the corner";
    EXPECT_NE(target.pixel(100, 75), 0u);
}

TEST(WindowEffects, ShowingAnimatedLeavesTheWindowVisibleAndPaintingAndAPlainWindowPlain) {
    for (int opacity : {255, -1}) {
        SCOPED_TRACE(opacity);
        HostedWindow w({.opacity = opacity});
        const DWORD before = w.pixel(100, 75);
        w.host.showWindowAnimated(1, 0);
        EXPECT_TRUE(IsWindowVisible(w.window));
        // The frames went through the shared scratch surface, made for it.
        EXPECT_GE(ex::scratchSurface().width(), w.host.size.cx);
        EXPECT_GE(ex::scratchSurface().height(), w.host.size.cy);
        EXPECT_EQ(w.host.paintSuspended, 0);
        EXPECT_EQ(w.pixel(100, 75), before) << "the back buffer is only read";
        // An opacity of -1 stands for a plain window. Whatever the effect did on its way, the
        // layered style has to be back as the attach left it.
        const bool isLayered = (GetWindowLongPtrW(w.window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        EXPECT_EQ(isLayered, opacity != -1);
    }
}

TEST(WindowEffects, APlainWindowKeepsTheRegionOfItsFrameStyleThroughTheOpeningEffect) {
    const struct {
        const char* what;
        int frameStyle;
        bool region;
        bool cornerInside;  // the region's own corner pixel, (6, 6)
    } cases[] = {
        {"frameless", ex::frame::kNone, false, false},
        {"square", ex::frame::kSquare, true, true},
        {"rounded", ex::frame::kRounded, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostedWindow w({.opacity = -1, .frameStyle = c.frameStyle}, 200, 150);
        std::vector<int> regionDuringEffect;  // GetWindowRgn's answer at each frame's wait
        w.host.callbacks.onMessage = [&](HWND window, UINT message, WPARAM, LPARAM) -> LRESULT {
            if (message == WM_APP) {
                // Runs inside the effect, since it is the effect's own message loop that
                // dispatches WM_APP. It answers -1 afterwards, so the host carries on as if nobody
                // had listened.
                HRGN probe = CreateRectRgn(0, 0, 0, 0);
                regionDuringEffect.push_back(GetWindowRgn(window, probe));
                DeleteObject(probe);
            }
            return -1;
        };
        // Posted before the effect starts and not pumped by the test. They can only be delivered
        // by the loop the effect waits in, and the ASSERT_FALSE below makes sure that happened.
        for (int i = 0; i < 3; ++i)
            PostMessageW(w.window, WM_APP, 0, 0);
        w.host.showWindowAnimated(ex::opening::kFadeIn, 30);
        ASSERT_FALSE(regionDuringEffect.empty());
        for (int answer : regionDuringEffect)
            EXPECT_EQ(answer != ERROR, c.region) << "while it plays";
        HRGN after = CreateRectRgn(0, 0, 0, 0);
        const int answer = GetWindowRgn(w.window, after);
        EXPECT_EQ(answer != ERROR, c.region) << "afterwards";
        if (c.region) {
            RECT box{};
            GetRgnBox(after, &box);
            // Six pixels of each side are outside, the rest of the edge inside.
            EXPECT_EQ(box.left, 6);
            EXPECT_EQ(box.top, 6);
            // Six pixels off a width of 200 leave x 193 as the last column inside, so 192 is in
            // and 196 is out.
            EXPECT_TRUE(PtInRegion(after, 192, 75));
            EXPECT_FALSE(PtInRegion(after, 196, 75));
            // The rounded outline cuts its corner pixel away although the bounding box still
            // starts at (6, 6); the square one keeps it.
            EXPECT_EQ(PtInRegion(after, 6, 6) != FALSE, c.cornerInside);
        }
        DeleteObject(after);
        EXPECT_EQ(GetWindowLongPtrW(w.window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    }
}

TEST(WindowEffects, AQuitDuringAnEffectEndsItAndIsLeftForTheLoopsOutside) {
    for (bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "close effect" : "opening effect");
        HostedWindow w({.opacity = 255});
        // Posted first, so the quit is already waiting when the effect begins to look for
        // messages.
        PostQuitMessage(5);
        if (closing) {
            w.host.showWindowAnimated(ex::opening::kPlain);
            w.host.setCloseEffect(ex::closing::kFadeOut);
            w.send(WM_CLOSE);
        } else {
            // A long effect, to give the waiting quit time to be met while it plays. The window
            // has to end up visible even though the effect is cut short.
            w.host.showWindowAnimated(ex::opening::kFadeIn, 2000);
            EXPECT_TRUE(IsWindowVisible(w.window));
        }
        EXPECT_EQ(w.host.paintSuspended, 0);
        MSG message;
        // The effect's loop must put the quit back with its exit code for the loop outside.
        // Removing it here also keeps it from ending the next round's effect.
        ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        EXPECT_EQ(message.wParam, 5u);
    }
}

TEST(WindowEffects, ACloseArrivingDuringAnEffectWaitsForIt) {
    // Opening: the close is played once the window is open.
    {
        HostedWindow w({.opacity = 255});
        std::vector<int> suspendedAtClose;
        w.host.callbacks.onMessage = [&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
            if (message == WM_CLOSE)
                suspendedAtClose.push_back(w.host.paintSuspended);
            return -1;
        };
        // Waits in the queue until the effect's loop fetches it, so it arrives in the middle of
        // the opening.
        PostMessageW(w.window, WM_CLOSE, 0, 0);
        w.host.showWindowAnimated(ex::opening::kFadeIn, 30);
        EXPECT_TRUE(IsWindowVisible(w.window)) << "not closed in the middle of opening";
        qn::test::pumpMessages();
        // Either ending will do: hidden, or destroyed altogether.
        EXPECT_FALSE(IsWindowVisible(w.window) && IsWindow(w.window)) << "closed afterwards";
        // The callback sees the message twice: when it arrives during the effect and is put off,
        // and when it comes again after the effect.
        EXPECT_EQ(suspendedAtClose.size(), 2u) << "once deferred, once played";
    }
    // Closing: a second close is part of the first; the window is destroyed
    // only after the effect is over.
    {
        HostedWindow w({.opacity = 255});
        w.host.showWindowAnimated(ex::opening::kPlain);
        w.host.setCloseEffect(ex::closing::kFadeOut);
        std::vector<int> suspendedAtDestroy;
        w.host.callbacks.onMessage = [&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
            if (message == WM_DESTROY)
                suspendedAtDestroy.push_back(w.host.paintSuspended);
            return -1;
        };
        // The posted close stays in the queue while the sent one starts the effect, so it is the
        // second close and arrives while the first is playing.
        PostMessageW(w.window, WM_CLOSE, 0, 0);
        w.send(WM_CLOSE);
        qn::test::pumpMessages();
        EXPECT_FALSE(IsWindow(w.window));
        // The braces make a list of one element with the value 0, not an empty vector: one
        // WM_DESTROY, with painting no longer suspended.
        EXPECT_EQ(suspendedAtDestroy, std::vector<int>{0}) << "destroyed once, with no effect running";
    }
}

TEST(WindowEffects, CloseWithAnEffectHidesTheWindow) {
    HostedWindow w({.opacity = 255});
    w.host.showWindowAnimated(0);
    ASSERT_TRUE(IsWindowVisible(w.window));
    w.host.setCloseEffect(1);
    // SendMessage returns after the close has been handled, effect included, so the result can be
    // checked without pumping.
    w.send(WM_CLOSE);
    EXPECT_FALSE(IsWindowVisible(w.window));
    EXPECT_EQ(w.host.paintSuspended, 0);
}

}  // namespace
