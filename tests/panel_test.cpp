// Ex_Panel and Ex_GroupBox in real hosted windows: a panel shows only its
// children and takes them along when hidden; a group box's frame line is
// interrupted exactly behind its caption for each alignment, follows the
// window's frame style unless told otherwise, and fills its framed area.
#include "tests/support/HostedWindow.h"
#include "tests/support/Pixels.h"

#include "ui/core/Color.h"
#include "ui/core/Engine.h"
#include "ui/window/Panel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ex::argbColor;
using qn::test::HostedWindow;
using qn::test::ProbeElement;
using qn::test::rectOf;
using qn::test::surfacePixel;

TEST(Panel, DrawsNothingAndTakesItsChildrenAlongWhenHidden) {
    HostedWindow w({}, 200, 150);
    ex::Element<ex::Ex_Panel> page;
    ASSERT_NE(page.create(w.window, 20, 20, 120, 100), nullptr);
    EXPECT_EQ(page.fields.kind, ex::kind::kPanel);
    EXPECT_EQ(page.fields.focusable, 0);
    EXPECT_EQ(page.fields.visible, 1);
    UINT width = 0, height = 0;
    GdipGetImageWidth(page.fields.surface.get(), &width);
    GdipGetImageHeight(page.fields.surface.get(), &height);
    EXPECT_EQ(width, 1u);
    EXPECT_EQ(height, 1u);

    ProbeElement child;
    ASSERT_NE(child.create(&page, rectOf(40, 40, 30, 30), 0, {.visible = 1}), nullptr);
    child.paint(0xFFFF0000);
    w.recomposeAll();
    EXPECT_EQ(w.pixel(50, 50), 0xFFFF0000u) << "the child shows";
    EXPECT_EQ(w.pixel(25, 25), 0xFFFFFFFFu) << "the panel itself paints nothing";
    EXPECT_EQ(w.pixel(20, 20), 0xFFFFFFFFu);

    page.visible(0);
    w.recomposeAll();
    EXPECT_EQ(w.pixel(50, 50), 0xFFFFFFFFu) << "hidden with its panel";
    EXPECT_EQ(child.fields.visible, 1) << "the child's own state is untouched";
    page.visible(1);
    w.recomposeAll();
    EXPECT_EQ(w.pixel(50, 50), 0xFFFF0000u);

    ex::Element<ex::Ex_Panel> hidden;
    ASSERT_NE(hidden.create(&page, 0, 0, 10, 10, 0), nullptr);
    EXPECT_EQ(hidden.fields.visible, 0);
}

// Skipping a panel's surface when composing must not change the picture: a
// surface something painted into still covers the panel.
TEST(Panel, WhatIsPaintedIntoItsSurfaceStillShowsAcrossIt) {
    HostedWindow w({}, 200, 150);
    ex::Element<ex::Ex_Panel> page;
    ASSERT_NE(page.create(w.window, 20, 20, 120, 100), nullptr);
    GdipBitmapSetPixel(page.fields.surface.get(), 0, 0, 0xFF0000FF);
    w.recomposeAll();
    // Stretching one pixel blends it with the transparent edge around it:
    // blue over the white background, not necessarily pure blue.
    const ARGB inside = w.pixel(80, 70);
    EXPECT_EQ(inside & 0xFF, 0xFFu);
    EXPECT_LT((inside >> 16) & 0xFF, 0xE0u) << std::hex << inside;
    EXPECT_EQ(w.pixel(150, 70), 0xFFFFFFFFu) << "outside the panel";
}

// The columns of the frame's top line (row h + 1) where no line was drawn,
// between the corners.
struct Gap {
    int first = -1, last = -1;
};
Gap topLineGap(const ex::Ex_GroupBox& box) {
    const int row = box.captionHeight / 2 + 1;
    Gap gap;
    for (int x = 8; x < static_cast<int>(box.fields.rect.width) - 8; ++x) {
        if (surfacePixel(box, x, row) >> 24)
            continue;
        if (gap.first < 0)
            gap.first = x;
        gap.last = x;
    }
    return gap;
}

TEST(GroupBox, FrameLineIsInterruptedExactlyBehindTheCaption) {
    HostedWindow w({}, 300, 150);
    ex::Element<ex::Ex_GroupBox> box;
    ASSERT_NE(box.create(w.window, 10, 10, 200, 80, "安装选项", {.rounded = 0}), nullptr);
    EXPECT_EQ(box.fields.kind, ex::kind::kGroupBox);
    EXPECT_EQ(box.fields.focusable, 0);
    const int cw = box.captionWidth;
    ASSERT_GT(cw, 20);
    ASSERT_GT(box.captionHeight, 8);
    // A width that leaves an even room beside the caption puts the centred
    // caption on a whole pixel, so the gap is exact.
    const int width = (200 - 14 - cw) % 2 == 0 ? 200 : 201;
    box.width(static_cast<float>(width));
    ASSERT_EQ(box.captionWidth, cw) << "the caption still fits";

    struct Case {
        int alignment;
        int x;
    };
    const Case cases[] = {
        {ex::groupalign::kLeft, 8},
        {ex::groupalign::kCentre, (width - 14 - cw) / 2 + 8},
        {ex::groupalign::kRight, width - 8 - cw},
    };
    for (const Case& c : cases) {
        box.alignment(c.alignment);
        const Gap gap = topLineGap(box);
        EXPECT_EQ(gap.first, c.x) << "alignment " << c.alignment;
        EXPECT_EQ(gap.last, c.x + cw - 2) << "alignment " << c.alignment;
        // The caption's glyphs stand in the gap.
        int ink = 0;
        for (int y = 0; y < box.captionHeight + 2; ++y)
            for (int x = c.x; x < c.x + cw; ++x)
                ink += (surfacePixel(box, x, y) >> 24) > 100;
        EXPECT_GT(ink, 20) << "alignment " << c.alignment;
    }
    // Centred in the width less 14, shifted by 8: not plainly centred.
    EXPECT_NE((width - 14 - cw) / 2 + 8, (width - cw) / 2);
}

TEST(GroupBox, CornersFollowTheWindowsFrameStyleUnlessGiven) {
    struct Case {
        const char* what;
        int frameStyle;
        std::optional<int> rounded;
        bool roundCorner;
    };
    const Case cases[] = {
        {"square window", 0, std::nullopt, false},
        {"rounded window", 7, std::nullopt, true},
        {"square window, rounded asked", 0, 1, true},
        {"rounded window, square asked", 7, 0, false},
    };
    const ARGB line = argbColor(RGB(0, 0, 255));
    for (const Case& c : cases) {
        HostedWindow w({.frameStyle = c.frameStyle}, 300, 150);
        ex::Element<ex::Ex_GroupBox> box;
        ASSERT_NE(box.create(w.window, 20, 20, 150, 80, "框", {.frameColour = line, .rounded = c.rounded}), nullptr);
        EXPECT_EQ(box.rounded() != 0, c.roundCorner) << c.what;
        const int top = box.captionHeight / 2 + 1;
        // The bottom-left corner pixel of the frame, (1, H - 2).
        EXPECT_EQ(surfacePixel(box, 1, 78) == line, !c.roundCorner) << c.what;
        EXPECT_EQ(surfacePixel(box, 1, (top + 78) / 2), line) << c.what << ": left line";
    }
}

TEST(GroupBox, FillsTheFramedAreaAndIgnoresAnUnchangedCaption) {
    HostedWindow w({}, 300, 150);
    const ARGB fill = argbColor(RGB(0, 200, 0), 120);
    ex::Element<ex::Ex_GroupBox> box;
    ASSERT_NE(box.create(w.window, 10, 10, 150, 80, "选项", {.fillColour = fill, .rounded = 0}), nullptr);
    const int top = box.captionHeight / 2 + 1;
    EXPECT_EQ(surfacePixel(box, 75, 50), fill);
    EXPECT_EQ(surfacePixel(box, 75, top - 2) >> 24, 0u) << "nothing above the frame";

    GdipGraphicsClear(box.fields.surfaceGraphics.get(), 0);
    box.caption(std::string("选项"));
    EXPECT_EQ(surfacePixel(box, 75, 50), 0u) << "the same caption is not redrawn";
    box.caption(std::string("其他选项"));
    EXPECT_EQ(surfacePixel(box, 75, 50), fill);
    EXPECT_EQ(box.captionW(), L"其他选项");

    box.fillColour(0);
    EXPECT_EQ(surfacePixel(box, 75, 50), 0u);
}

}  // namespace
