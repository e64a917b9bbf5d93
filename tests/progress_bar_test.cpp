// Ex_ProgressBar: fill arithmetic and the drawn bar on real pixels.
#include "tests/support/HostedWindow.h"
#include "tests/support/TestSupport.h"
#include "ui/core/Color.h"
#include "ui/core/GdiplusHandles.h"
#include "ui/text/ProgressBar.h"

#include "tests/support/Canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using ex::argbColor;
using ex::ElementRect;

TEST(ProgressFillLength, RoundsToTheNearestPixelAndSurvivesAnEmptyRange) {
    struct Case {
        int value, minimum, maximum, length, expected;
    };
    // The last line: ranges wider than half of an int, whose differences
    // overflow one.
    const Case cases[] = {
        {50, 0, 100, 296, 148},
        {0, 0, 100, 296, 0},
        {100, 0, 100, 296, 296},
        {1, 0, 3, 10, 3},
        {2, 0, 3, 10, 7},
        {15, 10, 20, 16, 8},
        {7, 7, 7, 50, 0},
        {1, 0, 200, 1, 0},
        {1, 0, 2, 1, 1},
        {0, INT_MIN, INT_MAX, 300, 150},
        {2000000000, -2000000000, 2000000000, 100, 100},
        {-1000000000, -2000000000, 2000000000, 100, 25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ex::progressFillLength(c.value, c.minimum, c.maximum, c.length), c.expected)
            << c.value << " in " << c.minimum << ".." << c.maximum << " over " << c.length;
    }
}

// What DrawnBar draws: a bar of that size at `value` of 0..100.
struct BarSpec {
    int width;
    int height;
    int value;
    bool vertical = false;
    int rounded = 0;
};

// Draws a bar (not created in any window) into a transparent bitmap.
struct DrawnBar {
    explicit DrawnBar(const BarSpec& spec) : canvas(spec.width, spec.height) {
        bar.value = spec.value;
        bar.maximum = 100;
        bar.vertical = spec.vertical ? 1 : 0;
        bar.rounded = spec.rounded;
        bar.barColour = argbColor(RGB(0, 136, 255), 230);
        bar.barColour2 = argbColor(RGB(0, 224, 128), 230);
        bar.borderColour = argbColor(RGB(0, 0, 0), 80);
        bar.backColour = argbColor(RGB(255, 255, 255), 210);
        ex::PaintContext context;
        context.graphics = canvas.g();
        bar.drawBar(context, {0, 0, static_cast<float>(spec.width), static_cast<float>(spec.height)});
    }
    ARGB at(int x, int y) const { return canvas.at(x, y); }
    // The bar's colours are blue and green; background and shading are grey.
    bool barAt(int x, int y) const {
        const ARGB p = at(x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return g - r > 40 || b - r > 40;
    }
    qn::test::Canvas canvas;
    ex::Element<ex::Ex_ProgressBar> bar;
};

TEST(ProgressBarPaint, HorizontalBarFillsFromTheLeftOfTheInnerRect) {
    for (int rounded : {0, 7}) {
        DrawnBar drawn({.width = 300, .height = 20, .value = 50, .rounded = rounded});
        const std::string what = "rounded " + std::to_string(rounded);
        EXPECT_EQ(drawn.bar.fillLength, 148) << what;
        int filled = 0;
        for (int x = 0; x < 300; ++x)
            filled += drawn.barAt(x, 10);
        EXPECT_EQ(filled, 148) << what;
        EXPECT_TRUE(drawn.barAt(2, 10)) << what;
        EXPECT_TRUE(drawn.barAt(149, 10)) << what;
        EXPECT_FALSE(drawn.barAt(150, 10)) << what;
        EXPECT_FALSE(drawn.barAt(10, 1)) << what << ": outside the inner rect";
    }
}

TEST(ProgressBarPaint, VerticalBarFillsFromTheBottom) {
    DrawnBar drawn({.width = 20, .height = 300, .value = 25, .vertical = true});
    EXPECT_EQ(drawn.bar.fillLength, 74);
    // Inner rect rows 2..297; the bottom 74 of them: 224..297.
    EXPECT_TRUE(drawn.barAt(10, 297));
    EXPECT_TRUE(drawn.barAt(10, 224));
    EXPECT_FALSE(drawn.barAt(10, 223));
    EXPECT_FALSE(drawn.barAt(10, 10));
    EXPECT_FALSE(drawn.barAt(10, 298));
}

TEST(ProgressBarPaint, EmptyAndFullBarsAndTheBorder) {
    DrawnBar empty({.width = 100, .height = 16, .value = 0});
    DrawnBar full({.width = 100, .height = 16, .value = 100});
    for (int x = 0; x < 100; ++x) {
        EXPECT_FALSE(empty.barAt(x, 8)) << x;
        EXPECT_EQ(full.barAt(x, 8), x >= 2 && x < 98) << x;
    }
    // Background, shading and the 1-pixel border (black alpha 80 as a frame colour).
    EXPECT_NE(empty.at(50, 8), 0u);
    EXPECT_LT((empty.at(50, 0) >> 16) & 0xFF, (empty.at(50, 8) >> 16) & 0xFF) << "border darker than background";
    // The background fill stops short of the last column, where only the
    // frame line lies: black at alpha 80 as a frame colour.
    EXPECT_EQ(empty.at(99, 8), argbColor(RGB(0, 0, 0), 80));
    EXPECT_EQ(full.at(99, 8), argbColor(RGB(0, 0, 0), 80));
}

// In a real window: the bar redraws itself through beginDraw/endDraw and the
// host composes it into the back buffer (premultiplied BGRA).
TEST(ProgressBarElement, RedrawsOnEveryValueAndTakesTheWindowsFrameStyle) {
    qn::test::HostedWindow w({}, 400, 100);
    ASSERT_TRUE(w.attached);
    ex::Element<ex::Ex_ProgressBar> bar;
    ASSERT_NE(bar.create(w.window, 10, 20, 300, 20), nullptr);
    EXPECT_EQ(bar.fields.kind, ex::kind::kProgressBar);
    EXPECT_EQ(bar.fields.focusable, 0);
    EXPECT_EQ(bar.fields.visible, 1);
    EXPECT_EQ(bar.rounded, w.host.frameStyle);
    EXPECT_EQ(bar.valueOf(50), 50);
    EXPECT_EQ(bar.fillLength, 148);
    auto barAt = [&](int x, int y) {
        const DWORD p = w.pixel(x, y);
        return static_cast<int>(p & 0xFF) - static_cast<int>((p >> 16) & 0xFF) > 40;
    };
    int filled = 0;
    for (int x = 0; x < 400; ++x)
        filled += barAt(x, 30);
    EXPECT_EQ(filled, 148);
    EXPECT_TRUE(barAt(12, 30));
    EXPECT_TRUE(barAt(159, 30));
    EXPECT_FALSE(barAt(160, 30));

    // The same value again still redraws, where the fill ends: wipe the
    // surface, set 50 again. Nothing else draws on a bar's surface, so the
    // rest of its picture is left as it was.
    GdipGraphicsClear(bar.fields.surfaceGraphics.get(), 0);
    bar.valueOf(50);
    ARGB pixel = 0;
    GdipBitmapGetPixel(bar.fields.surface.get(), 149, 10, &pixel);
    EXPECT_NE(pixel, 0u);
    GdipBitmapGetPixel(bar.fields.surface.get(), 20, 10, &pixel);
    EXPECT_EQ(pixel, 0u);

    ex::Element<ex::Ex_ProgressBar> square;
    ASSERT_NE(square.create(w.window, 10, 50, 100, 20, {.value = 100, .rounded = 0}), nullptr);
    EXPECT_EQ(square.rounded, 0);
    square.redraw();
    EXPECT_EQ(square.fillLength, 96);
}

// Every value is made from two pictures drawn once, changing only the pixels
// between the old end of the fill and the new one: the surface must hold
// exactly what drawing the bar whole at that value gives, whichever way the
// value went, and the window must be told only of that part.
TEST(ProgressBarElement, EveryStepShowsExactlyTheWholeDrawingOfItsValue) {
    const struct {
        const char* what;
        int width, height, vertical, rounded;
    } shapes[] = {
        {"rounded", 120, 24, 0, 7},
        {"square", 120, 24, 0, 0},
        {"vertical rounded", 20, 90, 1, 7},
    };
    // Up in steps, the same again, back down, jumps to both ends. Fills of 1
    // and 2 pixels are left out: Wine's GDI+ clips the rounded bar's tiny
    // region wider than the region (its corner pixels at 1, a row along the
    // top of the whole bar at 2), while the steps follow the region's own
    // rectangles, as Windows clips.
    const int values[] = {0, 3, 4, 10, 11, 11, 50, 49, 20, 100, 99, 0, 100, 37, 100, 0, 63, 5};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        qn::test::HostedWindow w({}, 200, 150);
        ASSERT_TRUE(w.attached);
        ex::Element<ex::Ex_ProgressBar> bar;
        ASSERT_NE(bar.create(w.window, 10, 20, shape.width, shape.height,
                             {.vertical = shape.vertical, .rounded = shape.rounded}),
                  nullptr);
        for (int v : values) {
            SCOPED_TRACE("value " + std::to_string(v));
            ex::Element<ex::Ex_ProgressBar> reference;
            reference.value = v;
            reference.vertical = bar.vertical;
            reference.rounded = bar.rounded;
            reference.barColour = bar.barColour;
            reference.barColour2 = bar.barColour2;
            reference.borderColour = bar.borderColour;
            reference.backColour = bar.backColour;
            qn::test::Canvas canvas(shape.width, shape.height);
            ex::PaintContext context;
            context.graphics = canvas.g();
            reference.drawBar(context, {0, 0, static_cast<float>(shape.width), static_cast<float>(shape.height)});

            bar.valueOf(v);
            EXPECT_EQ(bar.fillLength, reference.fillLength);
            int differing = 0;
            for (int y = 0; y < shape.height; ++y) {
                for (int x = 0; x < shape.width; ++x) {
                    ARGB pixel = 0;
                    GdipBitmapGetPixel(bar.fields.surface.get(), x, y, &pixel);
                    differing += pixel != canvas.at(x, y) ? 1 : 0;
                }
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(ProgressBarElement, AStepRepaintsOnlyWhereTheFillChanged) {
    qn::test::HostedWindow w({}, 400, 100);
    ASSERT_TRUE(w.attached);
    ex::Element<ex::Ex_ProgressBar> bar;
    ASSERT_NE(bar.create(w.window, 10, 20, 300, 20), nullptr);
    bar.valueOf(10);
    qn::test::pumpMessages();
    // The window's picture is wiped to black; a step from 10 to 20 (fill 30
    // to 59 pixels) brings back only the columns around the change.
    GdipGraphicsClear(w.host.graphics(), 0xFF000000);
    bar.valueOf(20);
    qn::test::pumpMessages();
    EXPECT_EQ(w.pixel(10 + 2 + 10, 30), 0xFF000000u) << "inside the old fill: not composed again";
    EXPECT_EQ(w.pixel(10 + 2 + 150, 30), 0xFF000000u) << "beyond the new fill: not composed again";
    EXPECT_NE(w.pixel(10 + 2 + 45, 30), 0xFF000000u) << "the new part of the fill";
}
}  // namespace
