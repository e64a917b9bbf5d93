// Ex_CaptionButton: sprite cells by type and state, the commands a click
// posts, and the states its events draw. Clicks are delivered as the engine
// delivers them (event 0x2804 through the window) and the posted command is
// taken from the queue before anything else can handle it.
#include "tests/support/HostedWindow.h"
#include "tests/support/Pixels.h"
#include "ui/core/CaptionButton.h"
#include "ui/core/Engine.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using ex::ButtonState;
using ex::Ex_CaptionButton;
using ex::MaximizeGlyph;
using ex::SpriteCell;
using qn::test::alphaOf;
using qn::test::bitmapPixel;
using qn::test::HostedWindow;
using qn::test::surfacePixel;

TEST(CaptionSpriteCell, ColumnsByTypeStateAndZoom) {
    constexpr ButtonState normal = ButtonState::kNormal;
    constexpr ButtonState hover = ButtonState::kHover;
    constexpr ButtonState pressed = ButtonState::kPressed;
    constexpr MaximizeGlyph maximize = MaximizeGlyph::kMaximize;
    constexpr MaximizeGlyph restore = MaximizeGlyph::kRestore;
    struct Case {
        int type;
        ButtonState state;
        MaximizeGlyph glyph;
        int x, width;
    };
    const Case cases[] = {
        {4, normal, maximize, 0, 39},
        {4, hover, maximize, 40, 39},
        {4, pressed, maximize, 80, 39},
        {4, ButtonState::kFocused, maximize, 0, 39},
        {4, ButtonState::kInactive, maximize, 0, 39},
        {4, normal, restore, 0, 39},
        {8, normal, maximize, 120, 28},
        {8, hover, maximize, 149, 28},
        {8, pressed, maximize, 178, 28},
        {8, normal, restore, 207, 28},
        {8, hover, restore, 236, 28},
        {8, pressed, restore, 265, 28},
        {16, normal, maximize, 294, 28},
        {16, hover, maximize, 323, 28},
        {16, pressed, restore, 352, 28},
        {32, normal, maximize, 381, 28},
        {64, hover, maximize, 497, 28},
        {128, pressed, maximize, 613, 28},
        {256, normal, maximize, 642, 28},
        {256, pressed, maximize, 700, 28},
    };
    for (const Case& c : cases) {
        const int state = static_cast<int>(c.state);
        const std::optional<SpriteCell> cell = ex::captionSpriteCell(c.type, c.state, c.glyph);
        ASSERT_TRUE(cell.has_value()) << c.type << "/" << state;
        EXPECT_EQ(cell->x, c.x) << c.type << "/" << state << " restore " << (c.glyph == restore);
        EXPECT_EQ(cell->width, c.width) << c.type << "/" << state;
        EXPECT_EQ(cell->y, 2);
        EXPECT_EQ(cell->height, 19);
        EXPECT_LE(cell->x + cell->width, 729) << "inside the 729-pixel sheet";
    }
    for (auto [type, state] : {std::pair{4, 4}, {8, -2}, {2, 0}, {0, 0}, {512, 1}}) {
        EXPECT_FALSE(ex::captionSpriteCell(type, static_cast<ButtonState>(state), maximize).has_value())
            << type << "/" << state;
    }
}

// What a click on the button left in the window's queue: the message and its
// wParam, or nothing.
struct Posted {
    UINT message = 0;
    WPARAM wParam = 0;
};

Posted clickAndTakePosted(Ex_CaptionButton& button, HWND window) {
    MSG stale;
    while (PeekMessageW(&stale, window, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
    }
    while (PeekMessageW(&stale, window, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) {
    }
    button.sendEvent(ex::event::kClicked, 0, 0);
    MSG message;
    if (PeekMessageW(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE))
        return {message.message, message.wParam};
    if (PeekMessageW(&message, window, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE))
        return {message.message, message.wParam};
    return {};
}

TEST(CaptionButtonClick, PostsTheCommandOfItsType) {
    HostedWindow w;
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_CaptionButton> close, maximise, minimise, extra;
    ASSERT_NE(close.create(w.window, 155, 7, 39, 20, ex::caption::kClose), nullptr);
    ASSERT_NE(maximise.create(w.window, 127, 7, 28, 20, ex::caption::kMaximize), nullptr);
    ASSERT_NE(minimise.create(w.window, 99, 7, 28, 20, ex::caption::kMinimize), nullptr);
    ASSERT_NE(extra.create(w.window, 71, 7, 28, 20, 32), nullptr);
    EXPECT_EQ(close.fields.kind, ex::kind::kCaptionButton);
    EXPECT_EQ(close.fields.focusable, 0);
    EXPECT_EQ(close.fields.transitionPeriod, 60);

    Posted posted = clickAndTakePosted(close, w.window);
    EXPECT_EQ(posted.message, static_cast<UINT>(WM_CLOSE));
    posted = clickAndTakePosted(maximise, w.window);
    EXPECT_EQ(posted.message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(posted.wParam, static_cast<WPARAM>(SC_MAXIMIZE));
    posted = clickAndTakePosted(minimise, w.window);
    EXPECT_EQ(posted.message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(posted.wParam, static_cast<WPARAM>(SC_MINIMIZE));
    EXPECT_EQ(clickAndTakePosted(extra, w.window).message, 0u) << "types without an action";

    close.disabled(1);
    EXPECT_EQ(clickAndTakePosted(close, w.window).message, 0u) << "a disabled close button ignores clicks";
}

TEST(CaptionButtonClick, MaximiseRestoresAZoomedWindowAndMinimiseIgnoresAnIconicOne) {
    HostedWindow w;
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_CaptionButton> maximise, minimise;
    ASSERT_NE(maximise.create(w.window, 127, 7, 28, 20, ex::caption::kMaximize), nullptr);
    ASSERT_NE(minimise.create(w.window, 99, 7, 28, 20, ex::caption::kMinimize), nullptr);

    ShowWindow(w.window, SW_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(w.window));
    const Posted restore = clickAndTakePosted(maximise, w.window);
    EXPECT_EQ(restore.message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(restore.wParam, static_cast<WPARAM>(SC_RESTORE));

    ShowWindow(w.window, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(w.window));
    EXPECT_EQ(clickAndTakePosted(minimise, w.window).message, 0u);
    ShowWindow(w.window, SW_HIDE);
}

TEST(CaptionButtonEvents, PointerEventsDrawTheirStatesWithTheirFrames) {
    HostedWindow w;
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_CaptionButton> button;
    ASSERT_NE(button.create(w.window, 155, 7, 39, 20, ex::caption::kClose), nullptr);
    struct Step {
        int code;
        ButtonState state;
        int frames;
    };
    // Each step is sent as the dispatcher sends it; the button records the
    // state it drew and the frames of the transition it started.
    const Step steps[] = {
        {ex::event::kMouseEntered, ButtonState::kHover, 3}, {ex::event::kLeftDown, ButtonState::kPressed, 0},
        {ex::event::kLeftUp, ButtonState::kHover, 0},       {ex::event::kMouseLeft, ButtonState::kNormal, 4},
        {ex::event::kLeftDown, ButtonState::kPressed, 0},   {ex::event::kRedraw, ButtonState::kNormal, 0},
    };
    for (const Step& step : steps) {
        button.sendEvent(step.code, 0, 0);
        EXPECT_EQ(button.drawnState, step.state) << "event " << step.code;
        EXPECT_EQ(button.fields.transitionFrames, step.frames) << "event " << step.code;
    }
    // The same state again is not redrawn: the frames of the last draw stay.
    button.sendEvent(ex::event::kMouseEntered, 0, 0);
    button.sendEvent(ex::event::kLeftUp, 0, 0);
    EXPECT_EQ(button.fields.transitionFrames, 3) << "state 1 was drawn already; left up drew nothing";

    EXPECT_EQ(button.sendEvent(ex::event::kMayBePressed, 0, 0), 0) << "pressable though never focused";
    button.destroy();
    EXPECT_EQ(button.buttonType, 0);
    EXPECT_EQ(button.drawnState, ButtonState::kNormal);
}

// A button the size of its cell shows the cell pixel for pixel.
void expectShowsCell(const Ex_CaptionButton& button, int cellX, const char* what) {
    GpBitmap* sprite = ex::engine().captionSprite;
    int mismatches = 0;
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 28; ++x) {
            const ARGB drawn = surfacePixel(button, x, y);
            const ARGB source = bitmapPixel(sprite, cellX + x, 2 + y);
            // Fully transparent pixels carry no colour worth comparing.
            if (alphaOf(drawn) == 0 && alphaOf(source) == 0)
                continue;
            mismatches += drawn != source;
        }
    }
    EXPECT_EQ(mismatches, 0) << what << ": cell at x " << cellX;
}

TEST(CaptionButtonDraw, ShowsTheSpriteCellOfItsStateAndTheZoomGlyph) {
    ASSERT_NE(ex::engine().captionSprite, nullptr) << "decoded at engine start-up";
    HostedWindow w;
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_CaptionButton> maximise;
    ASSERT_NE(maximise.create(w.window, 100, 7, 28, 19, ex::caption::kMaximize), nullptr);
    maximise.redraw();
    expectShowsCell(maximise, 120, "normal");
    maximise.sendEvent(ex::event::kMouseEntered, 0, 0);
    expectShowsCell(maximise, 149, "hover");
    maximise.sendEvent(ex::event::kLeftDown, 0, 0);
    expectShowsCell(maximise, 178, "pressed");

    // The caption layout moves the button after the window is maximised or
    // restored; the move redraws it with the glyph of the new state.
    ShowWindow(w.window, SW_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(w.window));
    maximise.sendEvent(ex::event::kMoved, 0, 0);
    expectShowsCell(maximise, 207, "restore glyph while maximised");
    ShowWindow(w.window, SW_RESTORE);
    ASSERT_FALSE(IsZoomed(w.window));
    maximise.sendEvent(ex::event::kMoved, 0, 0);
    expectShowsCell(maximise, 120, "maximise glyph again after restoring");
    ShowWindow(w.window, SW_HIDE);

    ex::Element<Ex_CaptionButton> unknown;
    ASSERT_NE(unknown.create(w.window, 10, 7, 28, 19, 2), nullptr);
    unknown.redraw();
    ARGB pixel = 1;
    GdipBitmapGetPixel(unknown.fields.surface.get(), 14, 9, &pixel);
    EXPECT_EQ(pixel, 0u) << "a type without a cell draws nothing";
}

}  // namespace
