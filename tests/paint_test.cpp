// Composition rules and transitions, checked on back-buffer pixels of real
// hosted windows. Transitions are stepped by calling the tick procedure.
#include "tests/support/HostedWindow.h"
#include "tests/support/Pixels.h"
#include "tests/support/TestSupport.h"
#include "ui/core/SurfaceBlend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using ex::ElementHandle;
using qn::test::blueOf;
using qn::test::greenOf;
using qn::test::HostedWindow;
using qn::test::ProbeElement;
using qn::test::rectOf;
using qn::test::redOf;
using qn::test::rgbOf;

constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kBlue = 0xFF0000FF;
constexpr ARGB kGreen = 0xFF00FF00;
constexpr DWORD kWhite = 0xFFFFFF;

TEST(Compose, OnlyExactlyVisibleElementsAreDrawnInListOrder) {
    HostedWindow w;
    ProbeElement bottom, top, two, hidden;
    bottom.create(w.window, rectOf(10, 10, 40, 40), 2, {.visible = 1});
    top.create(w.window, rectOf(30, 30, 40, 40), 2, {.visible = 1});
    two.create(w.window, rectOf(100, 10, 20, 20), 2, {.visible = 2});
    hidden.create(w.window, rectOf(130, 10, 20, 20), 2);
    bottom.paint(kRed);
    top.paint(kBlue);
    two.paint(kGreen);
    hidden.paint(kGreen);
    w.recomposeAll();
    EXPECT_EQ(rgbOf(w.pixel(15, 15)), 0xFF0000u);
    EXPECT_EQ(rgbOf(w.pixel(40, 40)), 0x0000FFu) << "the later sibling is drawn on top";
    EXPECT_EQ(rgbOf(w.pixel(65, 65)), 0x0000FFu);
    EXPECT_EQ(rgbOf(w.pixel(105, 15)), kWhite) << "visible 2 is not drawn";
    EXPECT_EQ(rgbOf(w.pixel(135, 15)), kWhite);

    top.setZOrder(2, ex::Redraw::kNo);
    w.recomposeAll();
    EXPECT_EQ(rgbOf(w.pixel(40, 40)), 0xFF0000u) << "moved to the bottom";
}

TEST(Compose, ElementsOnlyTouchingTheAreaAreSkipped) {
    // A disabled element is asked 0x280E exactly when it is drawn.
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(50, 50, 20, 20), 2, {.visible = 1});
    e.disabled(1);
    const struct {
        ex::ElementRect area;
        bool drawn;
    } cases[] = {
        {{70, 50, 10, 10}, false},       // touching the right edge
        {{30, 50, 20, 20}, false},       // touching the left edge
        {{50, 70, 10, 10}, false},       // touching the bottom edge
        {{69.5f, 50, 10, 10}, true},     // half a pixel inside
        {{40, 40, 10.5f, 10.5f}, true},  // the corner
    };
    for (const auto& c : cases) {
        e.events.clear();
        ex::composeArea(w.window, c.area, w.host, w.host.graphics(), ex::Presentation::kBufferOnly);
        EXPECT_EQ(e.received(ex::event::kDimmedWhenDisabled), c.drawn) << c.area.x << "," << c.area.y;
    }
}

TEST(Compose, ChildrenAreClippedToTheirParent) {
    HostedWindow w;
    ProbeElement parent, child;
    parent.create(w.window, rectOf(20, 20, 50, 50), ex::kind::kPanel, {.visible = 1});
    child.create(&parent, rectOf(40, 40, 60, 60), 2, {.visible = 1});
    child.paint(kBlue);
    w.recomposeAll();
    EXPECT_EQ(rgbOf(w.pixel(45, 45)), 0x0000FFu);
    EXPECT_EQ(rgbOf(w.pixel(69, 69)), 0x0000FFu);
    EXPECT_EQ(rgbOf(w.pixel(70, 45)), kWhite) << "cut at the parent's right edge";
    EXPECT_EQ(rgbOf(w.pixel(45, 75)), kWhite) << "cut at the parent's bottom edge";
    EXPECT_EQ(rgbOf(w.pixel(95, 95)), kWhite);

    parent.visible(0);
    w.recomposeAll();
    EXPECT_EQ(rgbOf(w.pixel(45, 45)), kWhite) << "a hidden parent hides its subtree";
}

TEST(Compose, DisabledElementsAreDimmedUnlessTheirClassSaysOtherwise) {
    // Red over white at opacity a gives green = blue = 255 - a (GDI+ does not
    // anti-alias here; Wine's colour matrix turns 0.5 into alpha 127).
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(10, 10, 20, 20), 2, {.visible = 1});
    e.paint(kRed);
    const struct {
        int alpha;
        bool disabled;
        int answer;  // to 0x280E
        int expectedOpacity;
    } cases[] = {
        {255, false, -1, 255}, {255, true, -1, 127},  {255, true, 0, 255},
        {200, true, -1, 100},  {128, false, -1, 128}, {300, false, -1, 255},  // 300 is not clamped, only saturates
        {0, false, -1, 0},
    };
    for (const auto& c : cases) {
        e.alpha(c.alpha, ex::Redraw::kNo);
        e.fields.disabled = c.disabled ? 1 : 0;
        e.answers[ex::event::kDimmedWhenDisabled] = c.answer;
        w.recomposeAll();
        const DWORD p = w.pixel(15, 15);
        EXPECT_EQ(redOf(p), 255);
        EXPECT_NEAR(greenOf(p), 255 - c.expectedOpacity, 1) << c.alpha << " " << c.disabled << " " << c.answer;
        EXPECT_EQ(greenOf(p), blueOf(p));
    }
}

TEST(Compose, AnElementDestroyedWhileDrawnLeavesItsLaterSiblingsDrawn) {
    // The class of the middle element destroys it when asked how to dim it,
    // in the middle of the walk along the list.
    HostedWindow w;
    ProbeElement first, dying, last;
    first.create(w.window, rectOf(0, 0, 20, 20), 2, {.visible = 1});
    dying.create(w.window, rectOf(30, 0, 20, 20), 2, {.visible = 1});
    last.create(w.window, rectOf(60, 0, 20, 20), 2, {.visible = 1});
    first.paint(kRed);
    dying.paint(kGreen);
    last.paint(kBlue);
    dying.fields.disabled = 1;
    dying.onEvent = [&](int code) {
        if (code == ex::event::kDimmedWhenDisabled)
            dying.destroy();
    };
    w.recomposeAll();
    EXPECT_EQ(dying.handle(), nullptr);
    EXPECT_EQ(rgbOf(w.pixel(5, 5)), 0xFF0000u);
    EXPECT_EQ(rgbOf(w.pixel(65, 5)), 0x0000FFu) << "the walk went on past the destroyed element";
}

// The host's clip: the squares (0, 0) and (100, 0), 50 pixels each, with
// nothing between them.
void clipToTwoSquares(HostedWindow& w) {
    GpRegion* clip = nullptr;
    const RectF first(0, 0, 50, 50);
    GdipCreateRegionRect(&first, &clip);
    const RectF second(100, 0, 50, 50);
    GdipCombineRegionRect(clip, &second, Gdiplus::CombineModeUnion);
    w.host.clipRegion.reset(clip);
}

TEST(Compose, ChildrenGiveBackTheWholeClipNotJustItsBounds) {
    // A clip of two separate squares, as a rounded window's clip is no
    // rectangle either: after a parent's children, a later sibling is still
    // drawn only inside it.
    HostedWindow w;
    clipToTwoSquares(w);
    ProbeElement parent, child, later;
    parent.create(w.window, rectOf(0, 0, 40, 40), 2, {.visible = 1});
    child.create(&parent, rectOf(10, 25, 10, 10), 2, {.visible = 1});
    later.create(w.window, rectOf(0, 0, 150, 20), 2, {.visible = 1});
    parent.paint(kRed);
    child.paint(kGreen);
    later.paint(kBlue);
    w.recomposeAll();
    EXPECT_EQ(rgbOf(w.pixel(15, 30)), 0x00FF00u) << "the child, below the later sibling";
    EXPECT_EQ(rgbOf(w.pixel(10, 10)), 0x0000FFu);
    EXPECT_EQ(rgbOf(w.pixel(120, 10)), 0x0000FFu);
    EXPECT_EQ(rgbOf(w.pixel(75, 10)), kWhite) << "between the squares nothing is drawn";
}

TEST(Compose, APartOfTheWindowIsDrawnWhereBothItAndTheHostsClipReach) {
    // The host's clip is two separate squares; the part recomposed spans the
    // gap between them and ends inside the second. On whole pixels its clip
    // is worked out without GDI+, off them GDI+ clips: the same pixels.
    const std::vector<ex::ElementRect> parts = {rectOf(25, 0, 100, 20), rectOf(25.25f, 0, 99.5f, 20)};
    for (const ex::ElementRect& part : parts) {
        SCOPED_TRACE(part.x);
        HostedWindow w;
        clipToTwoSquares(w);
        ProbeElement e;
        e.create(w.window, rectOf(0, 0, 150, 20), 2, {.visible = 1});
        e.paint(kBlue);
        // Red on the surface, not shown until the part is recomposed.
        ex::PaintContext context;
        ASSERT_EQ(ex::beginDraw(&e, context, std::nullopt, ex::Commit::kDrawOver), 1);
        GdipGraphicsClear(context.graphics, kRed);
        ex::endDraw(&e, context);
        ex::composeArea(w.window, part, w.host, w.host.graphics(), ex::Presentation::kBufferOnly);
        EXPECT_EQ(rgbOf(w.pixel(10, 10)), 0x0000FFu) << "left of the part";
        EXPECT_EQ(rgbOf(w.pixel(30, 10)), 0xFF0000u) << "the part in the first square";
        EXPECT_EQ(rgbOf(w.pixel(75, 10)), kWhite) << "the part between the squares";
        EXPECT_EQ(rgbOf(w.pixel(110, 10)), 0xFF0000u) << "the part in the second square";
        EXPECT_EQ(rgbOf(w.pixel(130, 10)), 0x0000FFu) << "right of the part";
    }
}

TEST(Compose, ASemiTransparentElementBlendsOverTheBackgroundAsWorkedOut) {
    HostedWindow w({.backgroundColour = RGB(30, 200, 90)});
    ASSERT_EQ(w.pixel(5, 5), 0xFF1EC85Au);
    ProbeElement e;
    e.create(w.window, rectOf(20, 10, 30, 20), 2, {.visible = 1});
    // (251, 23, 133) at alpha 100 over the opaque background, truncated:
    //   red   (30 x 155 + 251 x 100) / 255 = 116.67 -> 116
    //   green (200 x 155 + 23 x 100) / 255 = 130.59 -> 130
    //   blue  (90 x 155 + 133 x 100) / 255 = 106.86 -> 106
    // (rounding would give 117, 131, 107).
    e.paint(0x64FB1785);
    w.recomposeAll();
    EXPECT_EQ(w.pixel(20, 10), 0xFF74826Au);
    EXPECT_EQ(w.pixel(49, 29), 0xFF74826Au);
    EXPECT_EQ(w.pixel(50, 29), 0xFF1EC85Au) << "right of the element";
    EXPECT_EQ(w.pixel(20, 30), 0xFF1EC85Au) << "below the element";
}

TEST(Compose, BlendingOverTranslucentPixelsRoundsAsWorkedOut) {
    // Straight source over a premultiplied destination. The destination keeps
    // trunc(da x (255 - sa) / 255) of its weight (b); it is un-premultiplied
    // through the 16-bit reciprocal r = trunc(0xFF0000 / da); straight colours
    // are blended with truncation, then premultiplied with rounding.
    const struct {
        std::uint32_t destination, source, expected;
        const char* why;
    } cases[] = {
        // da 7, b = trunc(7 x 149 / 255) = 4, alpha 110, r = 2387382:
        //   red 7 x r >> 16 = 254 (not 255), (254 x 4 + 7 x 106) / 110 = 15.98 -> 15,
        //       (15 x 110 + 127) / 255 = 6.97 -> 6
        //   green (0 + 742) / 110 = 6.74 -> 6, (660 + 127) / 255 -> 3
        //   blue 1 x r >> 16 = 36, (144 + 742) / 110 = 8.05 -> 8, (880 + 127) / 255 -> 3
        {0x07070001, 0x6A070707, 0x6E060303, "an exact division comes out one short"},
        // da 37, b = 7, alpha 211, r = 451667: 62, 48, 248 un-premultiplied;
        //   red (62 x 7 + 37 x 204) / 211 = 37.8 -> 37, (37 x 211 + 127) / 255 = 31.1 -> 31
        //   blue (248 x 7 + 7548) / 211 = 44.0 -> 44, (44 x 211 + 127) / 255 = 36.9 -> 36
        {0x25090724, 0xCC252525, 0xD31F1F24, "truncated blend, rounded premultiplication"},
        // Nothing below: (c x 128 + 127) / 255 gives 128, 32, 1.
        {0x00000000, 0x80FF4001, 0x80802001, "over transparent pixels"},
        {0x80402010, 0x00FFFFFF, 0x80402010, "a transparent source leaves the pixel"},
        {0x80402010, 0xFF123456, 0xFF123456, "an opaque source replaces it"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ex::blendOverPremultiplied(c.destination, c.source), c.expected) << c.why;
}

TEST(Compose, DirectBlendGivesTheSamePixelsAsGdiPlus) {
    // Every source alpha against destination alphas 0..255 and their colours,
    // drawn at an offset under a rounded clip: once by GDI+, once straight
    // into the pixels.
    constexpr int kSize = 256;
    GpBitmap* raw = nullptr;
    GdipCreateBitmapFromScan0(kSize, kSize, 0, PixelFormat32bppARGB, nullptr, &raw);
    ex::BitmapPtr source(raw);
    ASSERT_TRUE(source);
    std::uint32_t seed = 1;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const Gdiplus::Rect all{0, 0, kSize, kSize};
    Gdiplus::BitmapData bits{};
    ASSERT_EQ(GdipBitmapLockBits(source.get(), &all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &bits),
              Gdiplus::Ok);
    for (int y = 0; y < kSize; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(bits.Scan0) + y * bits.Stride);
        for (int x = 0; x < kSize; ++x)
            row[x] = static_cast<std::uint32_t>(x) << 24 | (next() & 0xFFFFFF);
    }
    GdipBitmapUnlockBits(source.get(), &bits);

    ex::DibSurface byGdiPlus(kSize + 20, kSize + 20);
    ex::DibSurface direct(kSize + 20, kSize + 20);
    ASSERT_TRUE(byGdiPlus && direct);
    // Valid premultiplied destinations: every channel at most its alpha.
    for (ex::DibSurface* target : {&byGdiPlus, &direct}) {
        seed = 7;
        auto* pixels = static_cast<std::uint32_t*>(target->bits());
        for (int i = 0; i < target->width() * target->height(); ++i) {
            const std::uint32_t alpha = static_cast<std::uint32_t>(i / target->width()) % 256;
            std::uint32_t p = alpha << 24;
            for (int shift = 0; shift <= 16; shift += 8)
                p |= (next() % (alpha + 1)) << shift;
            pixels[i] = p;
        }
    }
    ex::GdiObject<HRGN> rounded(CreateRoundRectRgn(0, 0, kSize + 10, kSize + 10, 40, 40));
    GpRegion* region = nullptr;
    GdipCreateRegionHrgn(rounded.get(), &region);
    ex::RegionPtr clip(region);
    ASSERT_TRUE(clip);
    for (ex::DibSurface* target : {&byGdiPlus, &direct})
        GdipSetClipRegion(target->graphics(), clip.get(), Gdiplus::CombineModeReplace);

    GdipDrawImageRect(byGdiPlus.graphics(), source.get(), 3, 5, kSize, kSize);
    GdipFlush(byGdiPlus.graphics(), Gdiplus::FlushIntentionSync);
    const std::vector<RECT> scans = ex::clipRectangles(direct.graphics(), {0, 0, direct.width(), direct.height()});
    ASSERT_GT(scans.size(), 2u) << "a rounded clip is more than one rectangle";
    ASSERT_TRUE(ex::blendBitmap(direct, source.get(), 3, 5, scans));

    int different = 0;
    for (int y = 0; y < direct.height(); ++y) {
        for (int x = 0; x < direct.width(); ++x) {
            if (direct.pixel(x, y) != byGdiPlus.pixel(x, y) && ++different <= 5) {
                ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << direct.pixel(x, y) << " instead of "
                              << byGdiPlus.pixel(x, y);
            }
        }
    }
    EXPECT_EQ(different, 0);
}

TEST(Paint, BeginDrawWithoutCommitDrawsOnTopAndShowsNothing) {
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(10, 10, 20, 20), 2, {.visible = 1, .transitionPeriod = 60, .transitionFrames = 4});
    e.transitionFrames(0);
    e.paint(kRed);
    e.transitionFrames(4);

    ex::PaintContext context;
    ASSERT_EQ(ex::beginDraw(&e, context, rectOf(0, 0, 10, 20), ex::Commit::kDrawOver), 1);
    EXPECT_EQ(context.window, w.window);
    EXPECT_EQ(context.hostValues.host, &w.host);
    EXPECT_EQ(context.hostValues.surface, e.fields.surface.get());
    EXPECT_EQ(e.fields.transitionSnapshot, nullptr) << "no snapshot without commit";
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(kBlue, &brush);
    ex::BrushPtr owned(reinterpret_cast<GpBrush*>(brush));
    GdipFillRectangle(context.graphics, owned.get(), 0, 0, 10, 20);
    ex::endDraw(&e, context);
    EXPECT_FALSE(e.received(ex::event::kTransitionStarted));
    EXPECT_EQ(rgbOf(w.pixel(15, 15)), 0xFF0000u) << "nothing shown";
    w.recomposeAll();
    EXPECT_EQ(rgbOf(w.pixel(15, 15)), 0x0000FFu);
    EXPECT_EQ(rgbOf(w.pixel(25, 15)), 0xFF0000u) << "not cleared";

    ProbeElement unhosted;
    EXPECT_EQ(ex::beginDraw(&unhosted, context, std::nullopt, ex::Commit::kClearAndShow), 0);
}

TEST(Paint, ACommittedDrawStartsFromATransparentSurfaceWithinTheClipLeftOnIt) {
    // A clip the element's own drawing left on its surface still limits the
    // clear of the next draw, as GDI+'s own clear is limited by it.
    for (const bool clipLeft : {false, true}) {
        SCOPED_TRACE(clipLeft);
        HostedWindow w;
        ProbeElement e;
        e.create(w.window, rectOf(10, 10, 40, 20), 2, {.visible = 1});
        e.paint(kRed);
        if (clipLeft)
            GdipSetClipRect(e.fields.surfaceGraphics.get(), 0, 0, 20, 20, Gdiplus::CombineModeReplace);
        ex::PaintContext context;
        ASSERT_EQ(ex::beginDraw(&e, context, std::nullopt, ex::Commit::kClearAndShow), 1);
        ex::endDraw(&e, context);
        ARGB inside = 1;
        ARGB outside = 1;
        GdipBitmapGetPixel(e.fields.surface.get(), 5, 5, &inside);
        GdipBitmapGetPixel(e.fields.surface.get(), 30, 5, &outside);
        EXPECT_EQ(inside, 0u);
        EXPECT_EQ(outside, clipLeft ? kRed : 0u);
    }
}

TEST(Paint, HiddenOrLockedElementsDropTheirRedraw) {
    HostedWindow w;
    ProbeElement e;
    e.create(w.window, rectOf(10, 10, 20, 20), 2, {.visible = 1});
    e.paint(kRed);
    e.lockUpdates();
    e.paint(kBlue);
    EXPECT_EQ(rgbOf(w.pixel(15, 15)), 0xFF0000u);
    e.unlockUpdates();
    e.paint(kBlue);
    EXPECT_EQ(rgbOf(w.pixel(15, 15)), 0x0000FFu);
}

class TransitionTest : public ::testing::Test {
protected:
    // A red element that then changes to blue under the given transition.
    void start(int kind, const ex::ElementRect& rect, int frames) {
        e.create(w.window, rect, 2, {.visible = 1});
        e.paint(kRed);
        ASSERT_EQ(rgbOf(w.pixel(static_cast<int>(rect.x) + 1, static_cast<int>(rect.y) + 1)), 0xFF0000u);
        e.transitionKind(kind);
        e.transitionFrames(frames, 60);
        e.events.clear();
        e.paint(kBlue);
        ASSERT_TRUE(e.received(ex::event::kTransitionStarted));
        ASSERT_NE(e.fields.transitionSnapshot, nullptr);
    }
    void tick() { e.transitionTick(w.window, WM_TIMER, ex::transitionTimerId(&e), 0); }

    HostedWindow w;
    ProbeElement e;
};

TEST_F(TransitionTest, CrossFadeBlendsWithTheFrameConstants) {
    start(ex::transition::kCrossFade, rectOf(10, 10, 40, 30), 10);
    const int constants[] = {25, 51, 76, 102, 127, 153, 178, 204, 229};
    for (int frame = 1; frame <= 9; ++frame) {
        tick();
        ASSERT_EQ(e.transitionFrame(), frame);
        const DWORD p = w.pixel(30, 25);
        EXPECT_NEAR(blueOf(p), constants[frame - 1], 1) << "frame " << frame;
        EXPECT_NEAR(redOf(p), 255 - constants[frame - 1], 1) << "frame " << frame;
        EXPECT_FALSE(e.received(ex::event::kTransitionFinished));
    }
    tick();
    EXPECT_EQ(rgbOf(w.pixel(30, 25)), 0x0000FFu) << "the last frame is the new picture alone";
    EXPECT_TRUE(e.received(ex::event::kTransitionFinished));
    EXPECT_EQ(e.transitionFrame(), 0);
    EXPECT_EQ(e.fields.transitionSnapshot, nullptr);
    EXPECT_EQ(rgbOf(w.pixel(5, 5)), kWhite) << "nothing outside the element";
    w.recomposeAll();
    EXPECT_EQ(rgbOf(w.pixel(30, 25)), 0x0000FFu) << "a finished transition leaves the element drawn";
}

TEST_F(TransitionTest, ACrossFadeAboveFullOpacitySaturatesInsteadOfWrapping) {
    // alpha 300 is a valid setting; frame 9 of 10 asks for a blend constant
    // of 270, which a byte cannot hold.
    start(ex::transition::kCrossFade, rectOf(10, 10, 40, 30), 10);
    e.alpha(300, ex::Redraw::kNo);
    for (int frame = 1; frame <= 9; ++frame)
        tick();
    const DWORD p = w.pixel(30, 25);
    EXPECT_EQ(blueOf(p), 255);
    EXPECT_EQ(redOf(p), 0);
}

TEST_F(TransitionTest, SlideDownMovesTheOldPictureByWholeSteps) {
    start(ex::transition::kSlideDown, rectOf(20, 0, 50, 100), 4);
    for (int frame = 1; frame <= 3; ++frame) {
        tick();
        const int edge = 25 * frame;
        EXPECT_EQ(rgbOf(w.pixel(40, edge - 1)), 0x0000FFu) << "new picture above, frame " << frame;
        EXPECT_EQ(rgbOf(w.pixel(40, edge)), 0xFF0000u) << "old picture below, frame " << frame;
        EXPECT_EQ(rgbOf(w.pixel(40, 99)), 0xFF0000u);
        EXPECT_EQ(rgbOf(w.pixel(40, 101)), kWhite) << "confined to the element";
    }
    tick();
    EXPECT_EQ(rgbOf(w.pixel(40, 0)), 0x0000FFu);
    EXPECT_EQ(rgbOf(w.pixel(40, 99)), 0x0000FFu);
    EXPECT_TRUE(e.received(ex::event::kTransitionFinished));
}

TEST_F(TransitionTest, SlidesRunInTheirDirections) {
    // Where the old (red) picture is after frame 1 of 4 on a 40 x 40 element at (40, 40).
    const struct {
        int kind;
        int oldX, oldY;  // a point now showing the old picture
        int newX, newY;  // a point now showing the new one
    } cases[] = {
        {ex::transition::kSlideUp, 60, 40 + 29, 60, 40 + 31},
        {ex::transition::kSlideRight, 40 + 11, 60, 40 + 9, 60},
        {ex::transition::kSlideLeft, 40 + 29, 60, 40 + 31, 60},
    };
    for (const auto& c : cases) {
        e.destroy();
        start(c.kind, rectOf(40, 40, 40, 40), 4);
        tick();
        EXPECT_EQ(rgbOf(w.pixel(c.oldX, c.oldY)), 0xFF0000u) << "kind " << c.kind;
        EXPECT_EQ(rgbOf(w.pixel(c.newX, c.newY)), 0x0000FFu) << "kind " << c.kind;
    }
}

TEST_F(TransitionTest, ARedrawWhileRunningRestartsFromTheNewestPicture) {
    start(ex::transition::kCrossFade, rectOf(10, 10, 40, 30), 10);
    tick();
    tick();
    e.paint(kGreen);  // shows blue finished, snapshots blue
    EXPECT_EQ(e.transitionFrame(), 0);
    tick();
    const DWORD p = w.pixel(30, 25);
    EXPECT_EQ(redOf(p), 0) << "the red picture is gone";
    EXPECT_NEAR(greenOf(p), 25, 1);
    EXPECT_NEAR(blueOf(p), 230, 1);
}

TEST_F(TransitionTest, AClassCanPaintItsOwnFrames) {
    e.answers[ex::event::kTransitionFrame] = 1;
    start(ex::transition::kCrossFade, rectOf(10, 10, 40, 30), 10);
    e.events.clear();
    tick();
    const auto asked = e.eventsOf(ex::event::kTransitionFrame);
    ASSERT_EQ(asked.size(), 1u);
    // Answering 1 means the element painted: the composer drew nothing for it.
    EXPECT_EQ(rgbOf(w.pixel(30, 25)), kWhite);
}

}  // namespace

namespace {

TEST(BackBuffer, GdiPlusAndGdiSharePremultipliedPixels) {
    // Layered windows take the back buffer as premultiplied alpha: GDI+ must
    // write real alpha into the DIB, and GDI must see the same pixels.
    ex::DibSurface surface(8, 6);
    ASSERT_TRUE(surface);
    GdipGraphicsClear(surface.graphics(), 0x80FF0000);
    const DWORD p = surface.pixel(7, 5);
    EXPECT_EQ(p >> 24, 0x80u);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x80, 1);
    EXPECT_EQ(p & 0xFFFF, 0u);
    PatBlt(surface.dc(), 0, 0, 1, 1, BLACKNESS);
    GdiFlush();
    EXPECT_EQ(surface.pixel(0, 0), 0u);
    EXPECT_EQ(surface.pixel(1, 0), p) << "top-down coordinates on a bottom-up DIB";
    EXPECT_EQ(surface.pixel(0, 5), p);
}

}  // namespace
