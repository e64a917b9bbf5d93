// The drawing toolkit on real pixels: each case draws into a fresh transparent
// 32 bpp ARGB bitmap and reads the result back with GdipBitmapGetPixel. Wine's
// GDI+ never anti-aliases fills and lines, so shape edges are exact pixels;
// text is greyscale anti-aliased.
#include "tests/support/HostedWindow.h"
#include "ui/core/Color.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/Engine.h"
#include "ui/core/GdiplusHandles.h"
#include "ui/core/WindowBackground.h"

#include "tests/support/Canvas.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using ex::argbColor;
using ex::ElementRect;
using qn::test::alphaOf;

using qn::test::Canvas;

std::string hex(ARGB value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(value));
    return text;
}

// ---- Rounded paths -------------------------------------------------------------

TEST(RoundedRectPath, EndsOnePixelInsideTheRightAndBottomEdges) {
    struct Case {
        ElementRect rect;
        float d;
    };
    const Case cases[] = {
        {{0, 0, 100, 30}, 4},
        {{0, 0, 100, 30}, 6},
        {{5, 7, 40, 20}, 3},
        {{2.5f, 1, 20, 20}, 10},
    };
    for (const Case& c : cases) {
        ex::PathPtr path = ex::roundedRectPath(c.rect, c.d);
        ASSERT_NE(path, nullptr);
        RectF bounds;
        GdipGetPathWorldBounds(path.get(), &bounds, nullptr, nullptr);
        const std::string what = "rect x " + std::to_string(c.rect.x) + " d " + std::to_string(c.d);
        EXPECT_NEAR(bounds.X, c.rect.x, 1e-3) << what;
        EXPECT_NEAR(bounds.Y, c.rect.y, 1e-3) << what;
        EXPECT_NEAR(bounds.X + bounds.Width, c.rect.x + c.rect.width - 1, 1e-3) << what;
        EXPECT_NEAR(bounds.Y + bounds.Height, c.rect.y + c.rect.height - 1, 1e-3) << what;
    }
}

TEST(RoundedRectPath, OutlineTouchesColumn99AndRow29AndRoundsTheCorners) {
    Canvas canvas(110, 40);
    const ARGB colour = argbColor(RGB(0, 0, 200));
    ex::drawRoundedRect(canvas.g(), {0, 0, 100, 30}, 4, colour, Gdiplus::DashStyleSolid);
    EXPECT_EQ(canvas.at(99, 15), colour);
    EXPECT_EQ(canvas.at(50, 29), colour);
    EXPECT_EQ(canvas.at(0, 15), colour);
    EXPECT_EQ(canvas.at(50, 0), colour);
    EXPECT_EQ(canvas.at(100, 15), 0u);
    EXPECT_EQ(canvas.at(50, 30), 0u);
    EXPECT_EQ(canvas.at(50, 15), 0u) << "an outline, not a fill";
    EXPECT_EQ(canvas.at(0, 0), 0u) << "corner cut by the arc";
    EXPECT_EQ(canvas.at(99, 29), 0u) << "corner cut by the arc";

    Canvas filled(110, 40);
    ex::fillRoundedRect(filled.g(), {0, 0, 100, 30}, 6, colour);
    EXPECT_EQ(filled.at(50, 15), colour);
    EXPECT_EQ(filled.at(0, 0), 0u);
    EXPECT_EQ(filled.at(98, 28), 0u);
    EXPECT_EQ(filled.at(101, 15), 0u);
}

// ---- Frames --------------------------------------------------------------------

TEST(DrawFrame, StylesDrawTheirColoursOnTheRightEdges) {
    const ARGB black160 = argbColor(0x000000, 160);
    const ARGB black168 = argbColor(0x000000, 168);
    const ARGB white245 = argbColor(0xFFFFFF, 245);
    const ARGB grey = 0xFE646464;
    const ARGB custom = argbColor(RGB(200, 10, 30), 128);
    struct Case {
        const char* what;
        std::uint32_t style;
        std::optional<ARGB> colour;
        ARGB top, left, bottom, right;
    };
    const Case cases[] = {
        {"sunken", ex::kFrameSunken, std::nullopt, black160, black160, white245, white245},
        {"raised", ex::kFrameRaised, std::nullopt, white245, white245, black168, black168},
        {"solid default", ex::kFrameSolid, std::nullopt, grey, grey, grey, grey},
        {"solid given", ex::kFrameSolid, custom, custom, custom, custom, custom},
        {"colour as style", custom, std::nullopt, custom, custom, custom, custom},
    };
    for (const Case& c : cases) {
        Canvas canvas(30, 20);
        ex::drawFrame(canvas.g(), {2, 3, 20, 10}, c.style, c.colour);
        // Edges: top y 3, left x 2, bottom y 12, right x 21; sample mid-edge.
        EXPECT_EQ(hex(canvas.at(10, 3)), hex(c.top)) << c.what;
        EXPECT_EQ(hex(canvas.at(2, 8)), hex(c.left)) << c.what;
        EXPECT_EQ(hex(canvas.at(10, 12)), hex(c.bottom)) << c.what;
        EXPECT_EQ(hex(canvas.at(21, 8)), hex(c.right)) << c.what;
        EXPECT_EQ(canvas.at(10, 8), 0u) << c.what << ": inside stays clear";
        EXPECT_EQ(canvas.at(22, 8), 0u) << c.what << ": nothing right of width - 1";
        EXPECT_EQ(canvas.at(10, 13), 0u) << c.what << ": nothing below height - 1";
    }
}

TEST(DrawFrame, StyleZeroDrawsNothingAndStyleFourIsADashedBlack120) {
    Canvas none(30, 20);
    ex::drawFrame(none.g(), {2, 3, 20, 10}, ex::kFrameNone, argbColor(0xFF));
    for (ARGB pixel : none.pixels())
        ASSERT_EQ(pixel, 0u);

    Canvas dashed(40, 20);
    ex::drawFrame(dashed.g(), {0, 0, 40, 10}, ex::kFrameDashed);
    int inked = 0;
    int gaps = 0;
    for (int x = 0; x < 39; ++x) {
        const ARGB pixel = dashed.at(x, 0);
        if (pixel == 0) {
            ++gaps;
        } else {
            EXPECT_EQ(hex(pixel), hex(argbColor(0x000000, 120))) << "x " << x;
            ++inked;
        }
    }
    EXPECT_GT(inked, 0);
    EXPECT_GT(gaps, 0) << "a dashed line has gaps";
}

// ---- Gradients and lines -----------------------------------------------------------

TEST(FillGradient, RunsFromColourOneToColourTwoAndLeavesTheLastRowAndColumn) {
    const ARGB red = argbColor(RGB(255, 0, 0));
    const ARGB blue = argbColor(RGB(0, 0, 255));
    for (auto mode : {Gdiplus::LinearGradientModeVertical, Gdiplus::LinearGradientModeHorizontal}) {
        const bool vertical = mode == Gdiplus::LinearGradientModeVertical;
        Canvas canvas(60, 60);
        ex::fillGradient(canvas.g(), {0, 0, 60, 60}, red, blue, mode);
        auto along = [&](int t) { return vertical ? canvas.at(30, t) : canvas.at(t, 30); };
        auto across = [&](int t) { return vertical ? canvas.at(t, 30) : canvas.at(30, t); };
        const ARGB start = along(0);
        const ARGB end = along(58);
        EXPECT_GE((start >> 16) & 0xFF, 0xF0u) << "mode " << mode << ": red first";
        EXPECT_LE(start & 0xFF, 0x0Fu) << "mode " << mode;
        EXPECT_GE(end & 0xFF, 0xE0u) << "mode " << mode << ": blue last";
        EXPECT_LE((end >> 16) & 0xFF, 0x1Fu) << "mode " << mode;
        int previousBlue = -1;
        for (int t = 0; t <= 58; ++t) {
            const int blueLevel = static_cast<int>(along(t) & 0xFF);
            EXPECT_GE(blueLevel, previousBlue) << "mode " << mode << " at " << t;
            previousBlue = blueLevel;
        }
        for (int shift : {0, 8, 16, 24}) {
            EXPECT_NEAR((across(0) >> shift) & 0xFF, (across(58) >> shift) & 0xFF, 2)
                << "mode " << mode << ": uniform across";
        }
        EXPECT_EQ(along(59), 0u) << "mode " << mode << ": the last line is left clear";
    }
}

TEST(DrawLine, PenWidthIsInPixelsAndEndsAreInclusive) {
    Canvas canvas(20, 20);
    const ARGB green = argbColor(RGB(0, 160, 0), 200);
    ex::drawLine(canvas.g(), green, 2, 5, 12, 5);
    EXPECT_EQ(canvas.at(2, 5), green);
    EXPECT_EQ(canvas.at(12, 5), green);
    EXPECT_EQ(canvas.at(7, 4), 0u);
    EXPECT_EQ(canvas.at(7, 6), 0u);
    ex::drawLine(canvas.g(), green, 4, 10, 4, 18, 3.0f);
    EXPECT_EQ(canvas.at(3, 14), green);
    EXPECT_EQ(canvas.at(5, 14), green);
    EXPECT_EQ(canvas.at(7, 14), 0u);
}

// ---- Clipping and regions ---------------------------------------------------------

TEST(RoundRectRegion, ClipsARingWithExcludeAndCutsTheCorners) {
    ex::RegionPtr outer = ex::roundRectRegion({0, 0, 20, 20});
    ex::RegionPtr inner = ex::roundRectRegion({1, 1, 18, 18});
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    Canvas canvas(30, 30);
    ex::clipToRegion(canvas.g(), outer.get(), Gdiplus::CombineModeReplace);
    ex::clipToRegion(canvas.g(), inner.get(), Gdiplus::CombineModeExclude);
    canvas.fill(0xFF00FF00);
    GdipResetClip(canvas.g());
    EXPECT_EQ(canvas.at(10, 0), 0xFF00FF00u) << "top of the ring";
    // Like an ellipse region, CreateRoundRectRgn stops one pixel short of the
    // right and bottom coordinates it is given, on Windows and under Wine.
    EXPECT_EQ(canvas.at(18, 10), 0xFF00FF00u) << "right of the ring";
    EXPECT_EQ(canvas.at(10, 18), 0xFF00FF00u) << "bottom of the ring";
    EXPECT_EQ(canvas.at(19, 10), 0u);
    EXPECT_EQ(canvas.at(17, 10), 0u);
    EXPECT_EQ(canvas.at(10, 10), 0u) << "inside the ring";
    EXPECT_EQ(canvas.at(0, 0), 0u) << "rounded corner";

    Canvas rect(30, 30);
    ex::clipToRect(rect.g(), {5, 5, 10, 10}, Gdiplus::CombineModeReplace);
    ex::clipToRect(rect.g(), {10, 10, 10, 10}, Gdiplus::CombineModeIntersect);
    rect.fill(0xFF0000FF);
    EXPECT_EQ(rect.at(12, 12), 0xFF0000FFu);
    EXPECT_EQ(rect.at(7, 7), 0u);
    EXPECT_EQ(rect.at(17, 17), 0u);
}

// ---- Darkness ----------------------------------------------------------------------

TEST(IsDarkColour, ThresholdIsLuminance192) {
    struct Case {
        int r, g, b;
        bool dark;
    };
    const Case cases[] = {
        {191, 191, 191, true}, {192, 192, 192, false}, {0, 0, 0, true},     {255, 255, 255, false},
        {255, 200, 0, false},  {0, 200, 255, true},    {0, 255, 255, true}, {255, 255, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ex::isDarkColour(c.r, c.g, c.b), c.dark) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(ex::isDarkColour(argbColor(RGB(c.r, c.g, c.b), 17)), c.dark) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(IsBackgroundDark, CountsNineSamplesAndNeedsMoreThanFour) {
    const ARGB dark = argbColor(RGB(30, 30, 30));
    const ARGB light = argbColor(RGB(230, 230, 230));
    // Samples of (10, 20, 100, 50): x 30, 60, 90 and y 30, 45, 60.
    const POINT samples[9] = {{30, 30}, {60, 30}, {90, 30}, {30, 45}, {60, 45}, {90, 45}, {30, 60}, {60, 60}, {90, 60}};
    for (int darkCount = 0; darkCount <= 9; ++darkCount) {
        Canvas background(120, 80);
        background.fill(light);
        for (int i = 0; i < darkCount; ++i)
            background.set(samples[i].x, samples[i].y, dark);
        EXPECT_EQ(ex::isBackgroundDark(background.bitmap.get(), RGB(255, 255, 255), {10, 20, 100, 50}), darkCount > 4)
            << darkCount << " dark samples";
    }
    // Only the sample points count: a dark picture with light samples is light.
    Canvas spotted(120, 80);
    spotted.fill(dark);
    for (const POINT& p : samples)
        spotted.set(p.x, p.y, light);
    EXPECT_FALSE(ex::isBackgroundDark(spotted.bitmap.get(), RGB(0, 0, 0), {10, 20, 100, 50}));
}

TEST(IsBackgroundDark, WithoutAnImageTheRgbBackgroundColourDecides) {
    // RGB(255, 200, 0) is light; read with red and blue swapped it would be dark.
    EXPECT_FALSE(ex::isBackgroundDark(nullptr, RGB(255, 200, 0), {0, 0, 10, 10}));
    EXPECT_TRUE(ex::isBackgroundDark(nullptr, RGB(0, 200, 255), {0, 0, 10, 10}));
    EXPECT_TRUE(ex::isBackgroundDark(nullptr, RGB(191, 191, 191), {0, 0, 10, 10}));
    EXPECT_FALSE(ex::isBackgroundDark(nullptr, RGB(192, 192, 192), {0, 0, 10, 10}));
}

TEST(IsBackgroundDark, SamplesOutsideTheImageAreNotDark) {
    Canvas background(50, 50);
    background.fill(argbColor(0));
    EXPECT_TRUE(ex::isBackgroundDark(background.bitmap.get(), 0, {0, 0, 50, 50}));
    // Samples at x 30, 75, 120: only the left column lies on the image.
    EXPECT_FALSE(ex::isBackgroundDark(background.bitmap.get(), 0, {0, 0, 150, 50}));
    EXPECT_FALSE(ex::isBackgroundDark(background.bitmap.get(), 0, {200, 200, 50, 50}));
}

TEST(IsBackgroundDark, OfAWindowReadsItsHostsImageOrColour) {
    EXPECT_FALSE(ex::isBackgroundDark(HWND{}, {0, 0, 10, 10})) << "no host";
    for (auto [colour, dark] : {std::pair{RGB(20, 20, 20), true}, {RGB(255, 200, 0), false}}) {
        qn::test::HostedWindow w({.backgroundColour = static_cast<int>(colour)});
        ASSERT_TRUE(w.attached);
        EXPECT_EQ(ex::isBackgroundDark(w.window, {10, 10, 50, 50}), dark) << std::hex << colour;
        // A skin image wins over the colour.
        Canvas image(100, 100);
        image.fill(dark ? argbColor(0xFFFFFF) : argbColor(0x000000));
        w.host.backgroundImage = std::move(image.bitmap);
        EXPECT_EQ(ex::isBackgroundDark(w.window, {10, 10, 50, 50}), !dark) << std::hex << colour;
    }
    HWND plain = ex::createTopLevelWindow({});
    EXPECT_FALSE(ex::isBackgroundDark(plain, {0, 0, 10, 10})) << "a window without a host";
    DestroyWindow(plain);
}

// ---- Text ----------------------------------------------------------------------------

struct TextFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_NE(ex::engine().defaultFont, nullptr);
        GpStringFormat* raw = nullptr;
        GdipCreateStringFormat(0x1000, 0, &raw);
        format.reset(raw);
    }
    GpFont* font() const { return ex::engine().defaultFont; }
    ex::StringFormatPtr format;
};

using TextDrawing = TextFixture;

TEST_F(TextDrawing, HaloColourFollowsTheTextColourWhenNoneIsGiven) {
    struct Case {
        const char* what;
        ARGB text;
        ARGB expectedHalo;
        ARGB otherHalo;
    };
    const ARGB white85 = argbColor(0xFFFFFF, 85);
    const ARGB black75 = argbColor(0x000000, 75);
    const Case cases[] = {
        {"dark text", argbColor(RGB(20, 20, 60)), white85, black75},
        {"light text", argbColor(RGB(250, 250, 200)), black75, white85},
        {"grey 191 is dark", argbColor(RGB(191, 191, 191)), white85, black75},
        {"grey 192 is light", argbColor(RGB(192, 192, 192)), black75, white85},
    };
    const ElementRect rect{6, 5, 80, 20};
    for (int effect : {ex::kTextEffectOutline, ex::kTextEffectGlow}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + " effect " + std::to_string(effect);
            Canvas automatic(100, 32), expected(100, 32), other(100, 32), plain(100, 32);
            ex::drawText(automatic.g(), rect, "Hm墨舟", font(), c.text, format.get(), effect);
            ex::drawText(expected.g(), rect, "Hm墨舟", font(), c.text, format.get(), effect, c.expectedHalo);
            ex::drawText(other.g(), rect, "Hm墨舟", font(), c.text, format.get(), effect, c.otherHalo);
            ex::drawText(plain.g(), rect, "Hm墨舟", font(), c.text, format.get());
            const auto autoPixels = automatic.pixels();
            EXPECT_EQ(autoPixels, expected.pixels()) << what;
            EXPECT_NE(autoPixels, other.pixels()) << what;
            // Where the plain text left nothing, only the halo shows: its colour.
            const auto plainPixels = plain.pixels();
            int haloPixels = 0;
            for (size_t i = 0; i < autoPixels.size(); ++i) {
                if (plainPixels[i] != 0 || autoPixels[i] == 0)
                    continue;
                ++haloPixels;
                EXPECT_EQ(autoPixels[i] & 0xFFFFFF, c.expectedHalo & 0xFFFFFF) << what << " pixel " << i;
            }
            EXPECT_GT(haloPixels, 20) << what;
        }
    }
}

TEST_F(TextDrawing, OutlineIsACrispOnePixelRingAndGlowIsSofter) {
    const ARGB text = argbColor(RGB(0, 0, 0));
    const ARGB halo = argbColor(RGB(255, 0, 0), 200);
    const ElementRect rect{10, 8, 80, 24};
    Canvas plain(110, 40), outline(110, 40), glow(110, 40);
    ex::drawText(plain.g(), rect, "H", font(), text, format.get());
    ex::drawText(outline.g(), rect, "H", font(), text, format.get(), ex::kTextEffectOutline, halo);
    ex::drawText(glow.g(), rect, "H", font(), text, format.get(), ex::kTextEffectGlow, halo);
    // Every outline pixel lies within one pixel (a cross step) of the text.
    const auto textPixels = plain.pixels();
    auto inked = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < 110 && y < 40 && textPixels[static_cast<size_t>(y * 110 + x)] != 0;
    };
    int outlineOnly = 0;
    int glowBeyondOutline = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 110; ++x) {
            if (inked(x, y))
                continue;
            const bool nearText = inked(x - 1, y) || inked(x + 1, y) || inked(x, y - 1) || inked(x, y + 1);
            if (outline.at(x, y) != 0) {
                ++outlineOnly;
                EXPECT_TRUE(nearText) << "outline pixel at " << x << "," << y << " far from the text";
            }
            if (glow.at(x, y) != 0 && !nearText)
                ++glowBeyondOutline;
        }
    }
    EXPECT_GT(outlineOnly, 10);
    EXPECT_GT(glowBeyondOutline, 0) << "the scaled glow spreads further than the outline";
    EXPECT_EQ(outline.at(0, 0), 0u);
}

TEST_F(TextDrawing, NoEffectDrawsJustTheTextAtTheTruncatedRect) {
    const ARGB text = argbColor(RGB(0, 0, 0));
    Canvas truncated(100, 30), whole(100, 30);
    ex::drawText(truncated.g(), {4.9f, 3.7f, 60.8f, 20.9f}, "AbC", font(), text, format.get(), 7, 0xFFFF0000);
    ex::drawText(whole.g(), {4, 3, 60, 20}, L"AbC", font(), text, format.get());
    EXPECT_EQ(truncated.pixels(), whole.pixels()) << "effect 7 is no effect; the rect is truncated";
    int inked = 0;
    for (ARGB pixel : whole.pixels())
        inked += pixel != 0;
    EXPECT_GT(inked, 10);
}

using MeasureText = TextFixture;

TEST_F(MeasureText, BoundsOfACharacterRange) {
    Canvas canvas(200, 40);
    const ElementRect layout{10, 5, 180, 30};
    const ElementRect all = ex::measureText(canvas.g(), "WiW", font(), format.get(), 0, 3, layout);
    const ElementRect first = ex::measureText(canvas.g(), "WiW", font(), format.get(), 0, 1, layout);
    const ElementRect last = ex::measureText(canvas.g(), "WiW", font(), format.get(), 2, 1, layout);
    EXPECT_GE(first.x, layout.x - 1);
    EXPECT_GT(first.width, 3);
    EXPECT_NEAR(all.x, first.x, 0.5);
    EXPECT_GT(last.x, first.x + first.width - 0.5f);
    EXPECT_NEAR(last.x + last.width, all.x + all.width, 0.5);
    EXPECT_NEAR(last.width, first.width, 0.5) << "same glyph";
    EXPECT_GT(all.height, 5);
    // GBK text is converted first: two Chinese characters are two UTF-16 units.
    const ElementRect chinese = ex::measureText(canvas.g(), "墨舟", font(), format.get(), 1, 1, layout);
    const ElementRect both = ex::measureText(canvas.g(), L"墨舟", font(), format.get(), 0, 2, layout);
    EXPECT_GT(chinese.width, 3);
    EXPECT_NEAR(chinese.x + chinese.width, both.x + both.width, 0.5);
}

TEST_F(MeasureText, ARangeBeyondTheTextMeasuresEmpty) {
    Canvas canvas(200, 40);
    const ElementRect box = ex::measureText(canvas.g(), "ab", font(), format.get(), 5, 2, {0, 0, 180, 30});
    EXPECT_EQ(box.x, 0);
    EXPECT_EQ(box.y, 0);
    EXPECT_EQ(box.width, 0);
    EXPECT_EQ(box.height, 0);
}

// ---- Images ---------------------------------------------------------------------------

// A 9 x 9 image of nine 3 x 3 blocks, each slice its own colour.
constexpr ARGB kSliceColours[3][3] = {
    {0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
    {0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF},
    {0xFF800000, 0xFF008000, 0xFF000080},
};

Canvas nineBlocks() {
    Canvas image(9, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            image.set(x, y, kSliceColours[y / 3][x / 3]);
    return image;
}

TEST(DrawNineGrid, CornersKeepTheirSizeEdgesAndCentreStretch) {
    Canvas image = nineBlocks();
    Canvas canvas(40, 30);
    GdipSetInterpolationMode(canvas.g(), Gdiplus::InterpolationModeNearestNeighbor);
    GdipSetPixelOffsetMode(canvas.g(), Gdiplus::PixelOffsetModeHalf);
    ex::drawNineGrid(canvas.g(), image.bitmap.get(), {5, 4, 30, 20}, {3, 3, 3, 3});
    // Destination columns: 5..7 left, 8..31 middle, 32..34 right; rows 4..6, 7..20, 21..23.
    struct Probe {
        int x, y, row, column;
    };
    const Probe probes[] = {
        {5, 4, 0, 0},  {7, 6, 0, 0},  {8, 4, 0, 1},   {31, 6, 0, 1},  {32, 4, 0, 2},  {34, 6, 0, 2},
        {5, 7, 1, 0},  {7, 20, 1, 0}, {8, 7, 1, 1},   {20, 14, 1, 1}, {31, 20, 1, 1}, {34, 14, 1, 2},
        {5, 21, 2, 0}, {7, 23, 2, 0}, {20, 23, 2, 1}, {32, 21, 2, 2}, {34, 23, 2, 2},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(hex(canvas.at(p.x, p.y)), hex(kSliceColours[p.row][p.column])) << p.x << "," << p.y;
    }
    EXPECT_EQ(canvas.at(4, 10), 0u);
    EXPECT_EQ(canvas.at(35, 10), 0u);
    EXPECT_EQ(canvas.at(20, 3), 0u);
    EXPECT_EQ(canvas.at(20, 24), 0u);
}

TEST(DrawNineGrid, AlphaScalesOpacityAndASmallDestinationShrinksTheMargins) {
    Canvas image = nineBlocks();
    Canvas half(20, 20);
    GdipSetInterpolationMode(half.g(), Gdiplus::InterpolationModeNearestNeighbor);
    GdipSetPixelOffsetMode(half.g(), Gdiplus::PixelOffsetModeHalf);
    ex::drawNineGrid(half.g(), image.bitmap.get(), {0, 0, 12, 12}, {3, 3, 3, 3}, 128);
    const ARGB centre = half.at(6, 6);
    // Wine's colour matrix gives 127 where 128 is exact.
    EXPECT_NEAR(alphaOf(centre), 128, 1);
    EXPECT_EQ(centre & 0xFFFFFF, kSliceColours[1][1] & 0xFFFFFF);

    Canvas small(10, 10);
    GdipSetInterpolationMode(small.g(), Gdiplus::InterpolationModeNearestNeighbor);
    GdipSetPixelOffsetMode(small.g(), Gdiplus::PixelOffsetModeHalf);
    ex::drawNineGrid(small.g(), image.bitmap.get(), {1, 1, 4, 4}, {3, 3, 3, 3});
    EXPECT_EQ(hex(small.at(1, 1)), hex(kSliceColours[0][0]));
    EXPECT_EQ(hex(small.at(4, 1)), hex(kSliceColours[0][2]));
    EXPECT_EQ(hex(small.at(1, 4)), hex(kSliceColours[2][0]));
    EXPECT_EQ(hex(small.at(4, 4)), hex(kSliceColours[2][2]));
    EXPECT_EQ(small.at(5, 5), 0u);
    for (int i = 1; i <= 4; ++i)
        EXPECT_NE(small.at(i, i), kSliceColours[1][1]) << "no centre when margins fill it";
}

TEST(CloneImageArea, CopiesTheAreaInTheImagesPixelFormat) {
    Canvas image = nineBlocks();
    ex::BitmapPtr clone = ex::cloneImageArea(image.bitmap.get(), {3, 0, 3, 6});
    ASSERT_NE(clone, nullptr);
    UINT width = 0, height = 0;
    GdipGetImageWidth(clone.get(), &width);
    GdipGetImageHeight(clone.get(), &height);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 6u);
    Gdiplus::PixelFormat format = 0;
    GdipGetImagePixelFormat(clone.get(), &format);
    EXPECT_EQ(format, PixelFormat32bppARGB);
    ARGB pixel = 0;
    GdipBitmapGetPixel(clone.get(), 0, 0, &pixel);
    EXPECT_EQ(pixel, kSliceColours[0][1]);
    GdipBitmapGetPixel(clone.get(), 2, 5, &pixel);
    EXPECT_EQ(pixel, kSliceColours[1][1]);

    GpBitmap* rgb = nullptr;
    GdipCreateBitmapFromScan0(8, 8, 0, PixelFormat24bppRGB, nullptr, &rgb);
    ex::BitmapPtr rgbOwner(rgb);
    ex::BitmapPtr rgbClone = ex::cloneImageArea(rgb, {1, 1, 4, 4});
    ASSERT_NE(rgbClone, nullptr);
    GdipGetImagePixelFormat(rgbClone.get(), &format);
    EXPECT_EQ(format, PixelFormat24bppRGB);

    EXPECT_EQ(ex::cloneImageArea(image.bitmap.get(), {5, 5, 10, 10}), nullptr) << "area outside the image";
}

TEST(DrawRadialHighlight, WhiteFadingFromTheCentreToAlpha50InsideA36PixelCircle) {
    Canvas canvas(80, 80);
    ex::drawRadialHighlight(canvas.g(), 40, 40);
    const ARGB centre = canvas.at(40, 40);
    EXPECT_EQ(centre & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_GE(alphaOf(centre), 225);
    int previous = 256;
    for (int x = 40; x <= 56; x += 4) {
        const int alpha = alphaOf(canvas.at(x, 40));
        EXPECT_LE(alpha, previous) << "x " << x;
        EXPECT_GE(alpha, 45) << "x " << x;
        previous = alpha;
    }
    EXPECT_LE(alphaOf(canvas.at(57, 40)), 70);
    EXPECT_EQ(canvas.at(21, 40), 0u);
    EXPECT_EQ(canvas.at(59, 40), 0u);
    EXPECT_EQ(canvas.at(40, 21), 0u);
}

}  // namespace
