// Ex_CheckBox: sprite cells by state, toggling through real clicks and keys
// before the application's handler runs, redraws only on a change, the glyph
// and caption placement, the focus frame, and the shared sprite outliving
// every check box.
#include "tests/support/HostedWindow.h"
#include "tests/support/Pixels.h"
#include "ui/window/CheckBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ex::ButtonState;
using ex::Ex_CheckBox;
using qn::test::alphaOf;
using qn::test::bitmapPixel;
using qn::test::HostedWindow;
using qn::test::surfacePixel;
using qn::test::surfacePixels;

struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    void add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

// Where two surfaces of the same size differ.
Box differences(const ex::Ex_Element& element, const std::vector<ARGB>& before) {
    Box box;
    const int w = static_cast<int>(element.fields.rect.width);
    const int h = static_cast<int>(element.fields.rect.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (surfacePixel(element, x, y) != before[static_cast<size_t>(y * w + x)])
                box.add(x, y);
    return box;
}

// The glyph of a 28-pixel-high box: the 17 x 17 cell centred in the glyph box
// (4, 4, 20, 20) lands at (6, 6) (5.5 rounds up). Counts the opaque pixels of
// the cell that the surface shows exactly; -1 when any of them differs.
int opaqueCellPixelsShown(const Ex_CheckBox& box, int cellX) {
    GpBitmap* sprite = ex::checkBoxSprite();
    int shown = 0;
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 17; ++x) {
            const ARGB source = bitmapPixel(sprite, cellX + x, y);
            if (alphaOf(source) != 0xFF)
                continue;
            if (surfacePixel(box, 6 + x, 6 + y) != source)
                return -1;
            ++shown;
        }
    }
    return shown;
}

TEST(CheckBoxCell, HoverAndPressedUseTheHotCellsAndFocusLooksNormal) {
    struct Case {
        bool checked;
        ButtonState state;
        int x;
    };
    const Case cases[] = {
        {false, ButtonState::kNormal, 0},   {false, ButtonState::kHover, 17},   {false, ButtonState::kPressed, 17},
        {false, ButtonState::kFocused, 0},  {false, ButtonState::kInactive, 0}, {true, ButtonState::kNormal, 34},
        {true, ButtonState::kHover, 51},    {true, ButtonState::kPressed, 51},  {true, ButtonState::kFocused, 34},
        {true, ButtonState::kInactive, 34},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ex::checkBoxCellX(c.checked, c.state), c.x) << c.checked << "/" << static_cast<int>(c.state);
}

TEST(CheckBoxGlyph, ShowsTheSpriteCellOfItsCheckedAndVisualState) {
    HostedWindow w({}, 300, 100);
    ASSERT_TRUE(w.attached);
    ASSERT_NE(ex::checkBoxSprite(), nullptr);
    ex::Element<Ex_CheckBox> box;
    ASSERT_NE(box.create(w.window, 10, 10, 200, 28, "Agree"), nullptr);
    EXPECT_EQ(box.fields.kind, ex::kind::kCheckBox);
    for (int checked : {0, 1}) {
        box.checked(checked);
        for (ButtonState state :
             {ButtonState::kNormal, ButtonState::kHover, ButtonState::kPressed, ButtonState::kFocused}) {
            box.draw(&box, state);
            const int cellX = ex::checkBoxCellX(checked != 0, state);
            EXPECT_GT(opaqueCellPixelsShown(box, cellX), 50)
                << "checked " << checked << ", state " << static_cast<int>(state);
            // And not the neighbouring cells, which would pass as well if
            // they looked alike.
            for (int other : {0, 17, 34, 51}) {
                if (other != cellX) {
                    EXPECT_EQ(opaqueCellPixelsShown(box, other), -1) << "cell " << other << " for " << cellX;
                }
            }
        }
    }
    EXPECT_EQ(surfacePixel(box, 1, 1), 0u) << "no button face";
}

TEST(CheckBoxClick, AClickAnywhereTogglesBeforeTheHandlerRuns) {
    HostedWindow w({}, 300, 100);
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_CheckBox> box;
    ASSERT_NE(box.create(w.window, 10, 10, 200, 28, "I &agree"), nullptr);
    std::vector<int> seen;
    box.setHandler(ex::event::kClicked, [&](const ex::HandlerArgs&) { seen.push_back(box.checked()); });
    const auto click = [&](int x, int y) {
        w.mouse(WM_MOUSEMOVE, x, y);
        w.mouse(WM_LBUTTONDOWN, x, y);
        w.mouse(WM_LBUTTONUP, x, y);
    };

    click(16, 20);  // on the glyph
    EXPECT_EQ(box.checked(), 1);
    EXPECT_GT(opaqueCellPixelsShown(box, ex::checkBoxCellX(true, ex::ButtonState::kHover)), 0) << "redrawn checked";
    click(190, 20);  // far right, past the text
    EXPECT_EQ(box.checked(), 0);
    w.send(WM_KEYDOWN, VK_SPACE, 0);  // it has the focus from the clicks
    EXPECT_EQ(box.checked(), 1);
    w.send(WM_SYSCHAR, 'A', 0);
    EXPECT_EQ(box.checked(), 0);
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1, 0})) << "every handler saw the new value";

    // A press dragged off the box and released elsewhere is no click.
    w.mouse(WM_LBUTTONDOWN, 16, 20);
    w.mouse(WM_MOUSEMOVE, 250, 80);
    w.mouse(WM_LBUTTONUP, 250, 80);
    EXPECT_EQ(box.checked(), 0);
}

TEST(CheckBoxChecked, OnlyADifferentValueRedraws) {
    HostedWindow w;
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_CheckBox> box;
    ASSERT_NE(box.create(w.window, 10, 10, 150, 28, "Option"), nullptr);
    constexpr ARGB kMarker = 0xFF204060;
    GdipGraphicsClear(box.fields.surfaceGraphics.get(), kMarker);
    EXPECT_EQ(box.checked(0), 0);
    EXPECT_EQ(surfacePixel(box, 10, 10), kMarker) << "the same value: no redraw";

    EXPECT_EQ(box.checked(1), 1);
    EXPECT_NE(surfacePixel(box, 10, 10), kMarker);
    EXPECT_GT(opaqueCellPixelsShown(box, 34), 0);

    GdipGraphicsClear(box.fields.surfaceGraphics.get(), kMarker);
    EXPECT_EQ(box.checked(7), 1) << "any non-zero value is 1";
    EXPECT_EQ(surfacePixel(box, 10, 10), kMarker) << "still checked: no redraw";

    box.destroy();
    EXPECT_EQ(box.checked(), 0) << "destroying clears it";
}

TEST(CheckBoxCaption, StaysPutWhenPressedAndIsFramedWhileFocused) {
    HostedWindow w({}, 300, 100);
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_CheckBox> box, narrow;
    ASSERT_NE(box.create(w.window, 10, 10, 200, 28, "Agree"), nullptr);
    ASSERT_NE(narrow.create(w.window, 10, 50, 80, 28, "A rather long caption"), nullptr);

    box.draw(&box, ex::ButtonState::kHover);
    const std::vector<ARGB> hover = surfacePixels(box);
    box.draw(&box, ex::ButtonState::kPressed);
    EXPECT_EQ(surfacePixels(box), hover) << "same cell, caption not shifted";

    box.draw(&box, ex::ButtonState::kNormal);
    const std::vector<ARGB> normal = surfacePixels(box);
    Box text;
    for (int y = 0; y < 28; ++y)
        for (int x = 24; x < 200; ++x)
            if ((surfacePixel(box, x, y) >> 24) > 100)
                text.add(x, y);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(text.left, 24) << "the caption starts after the glyph box";
    EXPECT_LE(text.left, 28);

    // Focused (by mouse as well as by keyboard) the caption gets a frame 2
    // pixels out to the left and top; the cell is the normal one.
    w.host.setFocusElement(&box, ex::FocusCues::kHidden);
    ASSERT_EQ(box.visualState(), ex::ButtonState::kFocused);
    const Box frame = differences(box, normal);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame.left, 22);
    EXPECT_LE(frame.top, text.top - 1);
    EXPECT_GT(frame.right, text.right);
    EXPECT_LT(frame.right, 200 - 8);

    // A caption running past width - 8 has its frame cut 2 pixels before the
    // right edge: the frame's last column is width - 3.
    narrow.draw(&narrow, ex::ButtonState::kNormal);
    const std::vector<ARGB> unfocused = surfacePixels(narrow);
    w.host.setFocusElement(&narrow, ex::FocusCues::kShown);
    const Box cut = differences(narrow, unfocused);
    EXPECT_EQ(cut.left, 22);
    EXPECT_EQ(cut.right, 80 - 3);
}

TEST(CheckBoxSprite, SharedByEveryBoxAndKeptWhenTheyAreGone) {
    GpBitmap* sprite = ex::checkBoxSprite();
    ASSERT_NE(sprite, nullptr);
    UINT width = 0, height = 0;
    GdipGetImageWidth(sprite, &width);
    GdipGetImageHeight(sprite, &height);
    EXPECT_EQ(width, 68u);
    EXPECT_EQ(height, 17u);
    {
        HostedWindow w;
        ASSERT_TRUE(w.attached);
        ex::Element<Ex_CheckBox> first, second;
        ASSERT_NE(first.create(w.window, 0, 0, 100, 28, "1"), nullptr);
        ASSERT_NE(second.create(w.window, 0, 30, 100, 28, "2"), nullptr);
        EXPECT_EQ(ex::checkBoxSprite(), sprite);
    }
    HostedWindow again;
    ASSERT_TRUE(again.attached);
    ex::Element<Ex_CheckBox> later;
    ASSERT_NE(later.create(again.window, 0, 0, 100, 28, "3"), nullptr);
    EXPECT_EQ(ex::checkBoxSprite(), sprite);
    EXPECT_GT(opaqueCellPixelsShown(later, 0), 50) << "the glyph still draws after every box went";
}

}  // namespace
