// Ex_ScrollBar: thumb arithmetic, thumb drags and arrow repeats through real
// mouse messages sent to a hosted window, and the overlay look on the bar's
// own surface.
#include "tests/support/HostedWindow.h"
#include "tests/support/Pixels.h"
#include "ui/text/ScrollBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ex::Ex_ScrollBar;
using ex::ScrollPart;
using qn::test::HostedWindow;
namespace event = ex::event;
namespace scrollbar = ex::scrollbar;

struct Report {
    ex::ElementHandle parent;
    int position;
};

// A 10 x 200 vertical bar at (20, 30) in a 100 x 300 window, recording what it
// reports. Hover fades are off so that the back buffer shows the final look.
struct BarFixture {
    explicit BarFixture(ex::ScrollBarOptions options = {.maximum = 300, .orientation = scrollbar::kVertical})
        : w({}, 100, 300) {
        created = bar.create(w.window, 20, 30, 10, 200, options);
        bar.transitionPeriod(0);
        bar.setChangeHandler([this](ex::ElementHandle parent, int position) { reports.push_back({parent, position}); });
    }
    // Window coordinates of a point along the bar (element y), in its middle.
    LRESULT mouse(UINT message, int along, WPARAM wParam = 0) { return w.mouse(message, 25, 30 + along, wParam); }
    void tick() { ex::dispatchEvent(&bar, event::kTimer, reinterpret_cast<intptr_t>(&bar), 0); }
    // Whether the repeat timer was still running (this stops it).
    bool timerWasRunning() { return KillTimer(w.window, ex::elementTimerId(&bar)) != FALSE; }
    ARGB surfacePixel(int x, int y) const { return qn::test::surfacePixel(bar, x, y); }
    int alphaAt(int x, int y) const { return qn::test::alphaOf(surfacePixel(x, y)); }

    HostedWindow w;
    ex::Element<Ex_ScrollBar> bar;
    ex::ElementHandle created = nullptr;
    std::vector<Report> reports;
};

TEST(ScrollThumb, LengthIsTheTrackSquaredOverTrackPlusMaximumAtLeast30) {
    struct Case {
        int track, maximum, expected;
    };
    const Case cases[] = {
        {180, 300, 67},   // 67.5 truncated, not rounded
        {180, 5000, 30},  // 6.2 raised to the minimum
        {180, 180, 90},  {180, 1, 179}, {180, 0, 0}, {180, -50, 0}, {180, -180, 0}, {40, 10, 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ex::scrollThumbLength(c.track, c.maximum), c.expected)
            << "track " << c.track << ", maximum " << c.maximum;
    }
}

TEST(ScrollThumb, BarsTooShortForTheirArrowsAndThumbKeepTheThumbInsideTheTrack) {
    struct LengthCase {
        int track, maximum, expected;
    };
    // No track left: no thumb. A track shorter than the smallest thumb: the
    // thumb fills it. A track and a range that cancel out divide by nothing.
    const LengthCase lengths[] = {{-5, 5, 0}, {-12, 100, 0}, {0, 10, 0}, {20, 10, 20}, {29, 5000, 29}, {30, 5000, 30}};
    for (const LengthCase& c : lengths) {
        EXPECT_EQ(ex::scrollThumbLength(c.track, c.maximum), c.expected)
            << "track " << c.track << ", maximum " << c.maximum;
    }

    HostedWindow w({}, 300, 300);
    for (const int length : {8, 15, 19, 20, 21, 35, 49, 50}) {
        for (const int maximum : {1, 5, 100, 5000}) {
            for (const int orientation : {scrollbar::kVertical, scrollbar::kHorizontal}) {
                const bool vertical = orientation == scrollbar::kVertical;
                const std::string what = std::to_string(length) + " long, maximum " + std::to_string(maximum) +
                                         (vertical ? ", vertical" : ", horizontal");
                ex::Element<Ex_ScrollBar> bar;
                ASSERT_NE(bar.create(w.window, 0, 0, vertical ? 10 : length, vertical ? length : 10,
                                     {.maximum = maximum, .orientation = orientation}),
                          nullptr)
                    << what;
                const ex::ElementRect& track = bar.trackRect;
                const float trackStart = vertical ? track.y : track.x;
                const float trackLength = vertical ? track.height : track.width;
                EXPECT_GE(trackLength, 0) << what;
                EXPECT_GE(bar.thumbLength, 0) << what;
                EXPECT_LE(bar.thumbLength, trackLength) << what;
                for (const int position : {0, maximum / 2, maximum}) {
                    bar.positionOf(position);
                    bar.redraw();
                    if (bar.thumbLength == 0)
                        continue;
                    const ex::ElementRect& thumb = bar.thumbRect;
                    const float start = vertical ? thumb.y : thumb.x;
                    const float end = start + (vertical ? thumb.height : thumb.width);
                    EXPECT_GE(start, trackStart) << what << ", position " << position;
                    EXPECT_LE(end, trackStart + trackLength) << what << ", position " << position;
                }
                for (const float pixel : {trackStart - 1, trackStart, trackStart + trackLength}) {
                    const int position = bar.positionAt(pixel);
                    EXPECT_GE(position, 0) << what << ", pixel " << pixel;
                    EXPECT_LE(position, maximum) << what << ", pixel " << pixel;
                }
            }
        }
    }
}

TEST(ScrollThumb, PartsOfA10By200BarInBothOrientations) {
    HostedWindow w({}, 300, 300);
    ex::Element<Ex_ScrollBar> vertical;
    ex::Element<Ex_ScrollBar> horizontal;
    ASSERT_NE(vertical.create(w.window, 0, 0, 10, 200, {.maximum = 300, .orientation = scrollbar::kVertical}), nullptr);
    ASSERT_NE(horizontal.create(w.window, 0, 250, 200, 10, {.maximum = 5000}), nullptr);

    EXPECT_EQ(vertical.fields.kind, ex::kind::kScrollBar);
    EXPECT_EQ(vertical.fields.focusable, 1);
    EXPECT_EQ(vertical.fields.transitionPeriod, scrollbar::kTransitionPeriodMs);
    const auto same = [](const ex::ElementRect& r, float x, float y, float width, float height) {
        return r.x == x && r.y == y && r.width == width && r.height == height;
    };
    EXPECT_TRUE(same(vertical.trackRect, 1, 10, 8, 180));
    EXPECT_TRUE(same(vertical.firstArrowRect, 0, 0, 10, 9));
    EXPECT_TRUE(same(vertical.secondArrowRect, 0, 191, 10, 9));
    EXPECT_EQ(vertical.thumbLength, 67);
    EXPECT_TRUE(same(horizontal.trackRect, 10, 1, 180, 8));
    EXPECT_TRUE(same(horizontal.secondArrowRect, 191, 0, 9, 10));
    EXPECT_EQ(horizontal.thumbLength, 30);

    // Resizing lays the parts out again for the new length.
    vertical.move({.height = 120});
    EXPECT_TRUE(same(vertical.trackRect, 1, 10, 8, 100));
    EXPECT_TRUE(same(vertical.secondArrowRect, 0, 111, 10, 9));
    EXPECT_EQ(vertical.thumbLength, ex::scrollThumbLength(100, 300));
}

TEST(ScrollThumb, StartAndPositionAreInversesAtTheEndsAndTruncateBetween) {
    BarFixture f;
    ASSERT_NE(f.created, nullptr);
    // Track 10..190, thumb 67: the thumb travels 113 pixels for 300 steps.
    struct Case {
        int position, start;
    };
    const Case starts[] = {{0, 10}, {1, 10}, {3, 11}, {150, 66}, {299, 122}, {300, 123}};
    for (const Case& c : starts) {
        f.bar.positionOf(c.position);
        EXPECT_EQ(f.bar.thumbStart(), c.start) << "position " << c.position;
    }
    struct PixelCase {
        float pixel;
        int position;
    };
    const PixelCase pixels[] = {
        {-40, 0}, {10, 0}, {10.5f, 1}, {66, 148}, {122, 297}, {122.99f, 299}, {123, 300}, {400, 300},
    };
    for (const PixelCase& c : pixels)
        EXPECT_EQ(f.bar.positionAt(c.pixel), c.position) << "pixel " << c.pixel;
}

TEST(ScrollBarRange, PropertiesKeepThePositionInsideTheRangeWithoutReporting) {
    BarFixture f;
    ASSERT_NE(f.created, nullptr);
    EXPECT_EQ(f.bar.positionOf(120), 120);
    EXPECT_EQ(f.bar.positionOf(900), 300) << "above the maximum";
    EXPECT_EQ(f.bar.positionOf(-5), 0) << "below the minimum";
    EXPECT_EQ(f.bar.maximumOf(100), 100);
    EXPECT_EQ(f.bar.position, 0);
    f.bar.positionOf(100);
    f.bar.maximumOf(40);
    EXPECT_EQ(f.bar.position, 40) << "a smaller maximum pulls the position in";
    EXPECT_EQ(f.bar.thumbLength, ex::scrollThumbLength(180, 40));
    f.bar.minimumOf(45);
    EXPECT_EQ(f.bar.position, 45) << "a larger minimum pushes it up";
    EXPECT_EQ(f.bar.minimumOffset, -45);
    f.bar.minimumOf(0);
    f.bar.maximumOf(-20);
    EXPECT_EQ(f.bar.position, 0) << "an empty range leaves the minimum";
    EXPECT_EQ(f.bar.thumbLength, 0);
    EXPECT_TRUE(f.reports.empty()) << "the owner sets these; the bar reports nothing back";

    EXPECT_EQ(f.bar.largeStepOf(), 10);
    EXPECT_EQ(f.bar.smallStepOf(7), 7);
    EXPECT_EQ(f.bar.liveTrackingOf(), 1);
    EXPECT_EQ(f.bar.hoverEffectsOf(0), 0);
}

TEST(ScrollBarRange, ANewBarStartsAtItsMinimumWhateverPositionWasGiven) {
    HostedWindow w;
    ex::Element<Ex_ScrollBar> bar;
    ASSERT_NE(bar.create(w.window, 0, 0, 100, 10, {.position = 40, .minimum = 5}), nullptr);
    EXPECT_EQ(bar.position, 5);
    EXPECT_EQ(bar.minimumOffset, -5);
    EXPECT_EQ(bar.orientation, scrollbar::kHorizontal);
    EXPECT_EQ(bar.maximum, 100);
}

TEST(ScrollBarDrag, LiveDragReportsEveryChangeAndReachesExactlyTheEnds) {
    BarFixture f;
    ASSERT_NE(f.created, nullptr);
    f.mouse(WM_MOUSEMOVE, 15);
    // Grab the thumb 5 pixels below its start (10).
    f.mouse(WM_LBUTTONDOWN, 15, MK_LBUTTON);
    EXPECT_EQ(f.bar.pressedPart, ScrollPart::Thumb);
    EXPECT_EQ(f.bar.dragOffset, 5);
    EXPECT_EQ(f.w.host.focusElement, &f.bar) << "a press moves the keyboard focus to the bar";
    EXPECT_TRUE(f.reports.empty());

    f.mouse(WM_MOUSEMOVE, 15, MK_LBUTTON);
    EXPECT_TRUE(f.reports.empty()) << "no change, no report";
    f.mouse(WM_MOUSEMOVE, 71, MK_LBUTTON);  // thumb start 66
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.reports.back().position, 148);
    EXPECT_EQ(f.reports.back().parent, nullptr) << "a top-level bar reports no parent";

    f.mouse(WM_MOUSEMOVE, 500, MK_LBUTTON);  // far past the end, outside the window
    EXPECT_EQ(f.bar.position, 300);
    f.mouse(WM_MOUSEMOVE, 128, MK_LBUTTON);  // thumb start 123: the last place it fits
    EXPECT_EQ(f.bar.position, 300);
    f.mouse(WM_MOUSEMOVE, 127, MK_LBUTTON);  // one pixel short of it
    EXPECT_EQ(f.bar.position, 297);
    f.mouse(WM_MOUSEMOVE, -200, MK_LBUTTON);  // above the track
    EXPECT_EQ(f.bar.position, 0);
    std::vector<int> reported;
    for (const Report& r : f.reports)
        reported.push_back(r.position);
    EXPECT_EQ(reported, (std::vector<int>{148, 300, 297, 0}));

    f.mouse(WM_LBUTTONUP, -200);
    EXPECT_EQ(f.bar.pressedPart, ScrollPart::None);
    EXPECT_EQ(f.reports.size(), 4u) << "a live drag reports nothing more on release";
}

TEST(ScrollBarDrag, DeferredTrackingReportsOnceOnRelease) {
    BarFixture f({.maximum = 300, .liveTracking = 0, .orientation = scrollbar::kVertical});
    ASSERT_NE(f.created, nullptr);
    f.mouse(WM_LBUTTONDOWN, 12, MK_LBUTTON);
    for (int along : {40, 90, 140, 500, 60})
        f.mouse(WM_MOUSEMOVE, along, MK_LBUTTON);
    EXPECT_TRUE(f.reports.empty()) << "nothing while the thumb moves";
    EXPECT_EQ(f.bar.position, f.bar.positionAt(58));
    f.mouse(WM_LBUTTONUP, 60);
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.reports[0].position, f.bar.positionAt(58));

    // A press on an arrow or the track is no drag: its release reports nothing.
    f.mouse(WM_LBUTTONDOWN, 195, MK_LBUTTON);
    f.mouse(WM_LBUTTONUP, 195);
    f.mouse(WM_LBUTTONDOWN, 180, MK_LBUTTON);
    EXPECT_EQ(f.bar.pressedPart, ScrollPart::Track);
    f.mouse(WM_LBUTTONUP, 180);
    EXPECT_EQ(f.reports.size(), 1u);
}

TEST(ScrollBarDrag, TheThumbIsRedrawnWhereItMoved) {
    BarFixture f;
    ASSERT_NE(f.created, nullptr);
    f.mouse(WM_MOUSEMOVE, 15);
    f.mouse(WM_LBUTTONDOWN, 15, MK_LBUTTON);
    EXPECT_GT(f.alphaAt(5, 40), 100) << "the thumb at the top";
    EXPECT_LT(f.alphaAt(5, 170), 100) << "only track below it";
    f.mouse(WM_MOUSEMOVE, 500, MK_LBUTTON);
    EXPECT_LT(f.alphaAt(5, 40), 100) << "moved away from the top";
    EXPECT_GT(f.alphaAt(5, 170), 100) << "drawn at the end of the track";
    f.mouse(WM_LBUTTONUP, 500);
}

TEST(ScrollBarDrag, NothingToScrollMeansNoThumbAndNoReports) {
    BarFixture f({.maximum = 0, .orientation = scrollbar::kVertical});
    ASSERT_NE(f.created, nullptr);
    EXPECT_EQ(f.bar.thumbLength, 0);
    f.mouse(WM_LBUTTONDOWN, 15, MK_LBUTTON);
    f.mouse(WM_MOUSEMOVE, 100, MK_LBUTTON);
    f.mouse(WM_LBUTTONUP, 100);
    f.mouse(WM_LBUTTONDOWN, 195, MK_LBUTTON);
    f.tick();
    f.mouse(WM_LBUTTONUP, 195);
    EXPECT_TRUE(f.reports.empty());
}

TEST(ScrollBarArrows, EachTickMovesOneSmallStepAndStopsAtTheEnds) {
    BarFixture f({.maximum = 10, .smallStep = 4, .orientation = scrollbar::kVertical});
    ASSERT_NE(f.created, nullptr);
    f.mouse(WM_LBUTTONDOWN, 195, MK_LBUTTON);  // second arrow
    EXPECT_EQ(f.bar.pressedPart, ScrollPart::SecondArrow);
    EXPECT_EQ(f.bar.position, 0) << "the press itself moves nothing";
    f.tick();
    f.tick();
    EXPECT_EQ(f.bar.position, 8);
    f.tick();
    EXPECT_EQ(f.bar.position, 10) << "limited to the maximum";
    EXPECT_FALSE(f.timerWasRunning()) << "the tick that reached the end stopped the repeat";
    std::vector<int> reported;
    for (const Report& r : f.reports)
        reported.push_back(r.position);
    EXPECT_EQ(reported, (std::vector<int>{4, 8, 10}));
    f.mouse(WM_LBUTTONUP, 195);

    f.mouse(WM_LBUTTONDOWN, 4, MK_LBUTTON);  // first arrow
    EXPECT_TRUE(f.timerWasRunning()) << "a press starts the repeat timer";
    f.tick();
    EXPECT_EQ(f.bar.position, 6);
    f.tick();
    f.tick();
    EXPECT_EQ(f.bar.position, 0);
    EXPECT_EQ(f.reports.back().position, 0);
    f.mouse(WM_LBUTTONUP, 4);
}

TEST(ScrollBarArrows, ATickAfterTheReleaseOnlyStopsTheTimer) {
    BarFixture f;
    ASSERT_NE(f.created, nullptr);
    f.mouse(WM_LBUTTONDOWN, 195, MK_LBUTTON);
    f.mouse(WM_LBUTTONUP, 195);
    f.tick();
    EXPECT_EQ(f.bar.position, 0) << "a press shorter than one period moves nothing";
    EXPECT_FALSE(f.timerWasRunning());
    EXPECT_TRUE(f.reports.empty());
}

TEST(ScrollBarArrows, DeactivationWhileAnArrowIsHeldEndsTheRepeat) {
    BarFixture f;
    ASSERT_NE(f.created, nullptr);
    f.mouse(WM_LBUTTONDOWN, 195, MK_LBUTTON);
    f.tick();
    EXPECT_EQ(f.bar.position, 1);
    f.w.send(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(f.bar.pressedPart, ScrollPart::None);
    EXPECT_FALSE(f.timerWasRunning());
    f.tick();
    EXPECT_EQ(f.bar.position, 1);
}

TEST(ScrollBarArrows, TheThumbFollowsTheRepeat) {
    BarFixture f({.maximum = 10, .smallStep = 10, .orientation = scrollbar::kVertical});
    ASSERT_NE(f.created, nullptr);
    f.mouse(WM_MOUSEMOVE, 195);
    f.mouse(WM_LBUTTONDOWN, 195, MK_LBUTTON);
    EXPECT_GT(f.alphaAt(5, 15), 100);
    f.tick();
    EXPECT_EQ(f.bar.position, 10);
    EXPECT_LT(f.alphaAt(5, 15), 100);
    EXPECT_GT(f.alphaAt(5, 185), 100);
    f.mouse(WM_LBUTTONUP, 195);
}

// Painting shows the state and changes none of it: a drag, a press and its
// repeat timer happen in the events, so a redraw in any look (a repaint of
// the window, another element's change) cannot move or press the bar.
TEST(ScrollBarLook, PaintingInAnyModeLeavesTheBarsStateAsItWas) {
    using Mode = ex::ScrollPaintMode;
    struct Case {
        const char* name;
        bool thumbHeld;
        Mode mode;
        int along;
    };
    const Case cases[] = {
        {"the moving look with the thumb held, pointer further on", true, Mode::Moving, 71},
        {"the pressed look with the thumb held, pointer on the track", true, Mode::Pressed, 120},
        {"the pressed look, pointer on the track", false, Mode::Pressed, 150},
        {"the pressed look, pointer on the second arrow", false, Mode::Pressed, 195},
        {"the pressed look, pointer on the thumb", false, Mode::Pressed, 15},
        {"the away look, pointer on the track", false, Mode::Away, 150},
    };
    for (const Case& c : cases) {
        BarFixture f;
        ASSERT_NE(f.created, nullptr);
        f.mouse(WM_MOUSEMOVE, 15);
        if (c.thumbHeld)
            f.mouse(WM_LBUTTONDOWN, 15, MK_LBUTTON);
        f.timerWasRunning();  // stops the press's repeat timer
        const int position = f.bar.position;
        const ScrollPart pressed = f.bar.pressedPart;
        const int dragOffset = f.bar.dragOffset;

        f.bar.paint(&f.bar, c.mode, reinterpret_cast<intptr_t>(&f.bar), MAKELPARAM(25, 30 + c.along));
        EXPECT_EQ(f.bar.position, position) << c.name;
        EXPECT_EQ(f.bar.pressedPart, pressed) << c.name;
        EXPECT_EQ(f.bar.dragOffset, dragOffset) << c.name;
        EXPECT_FALSE(f.timerWasRunning()) << c.name;
        EXPECT_TRUE(f.reports.empty()) << c.name;
    }
}

TEST(ScrollBarLook, FaintThumbWhileAwayFullBarWhileThePointerIsOver) {
    struct Case {
        int hoverEffects;
        bool fullWhenAway;
    };
    for (const Case c : {Case{1, false}, Case{0, true}}) {
        BarFixture f({.maximum = 300, .orientation = scrollbar::kVertical, .hoverEffects = c.hoverEffects});
        ASSERT_NE(f.created, nullptr);
        const std::string what = "hoverEffects " + std::to_string(c.hoverEffects);
        // Away: thumb at 10..76, track below it, arrow triangles at the ends.
        const int awayThumb = f.alphaAt(5, 40);
        EXPECT_GT(awayThumb, 0) << what;
        EXPECT_EQ(f.alphaAt(5, 150) > 0, c.fullWhenAway) << what << ": track";
        EXPECT_EQ(f.alphaAt(4, 195) > 0, c.fullWhenAway) << what << ": second arrow";

        f.mouse(WM_MOUSEMOVE, 150);
        EXPECT_GT(f.alphaAt(5, 150), 0) << what << ": track while over";
        EXPECT_GT(f.alphaAt(4, 195), 0) << what << ": arrow while over";
        EXPECT_GT(f.alphaAt(5, 40), c.fullWhenAway ? awayThumb - 1 : awayThumb) << what << ": darker thumb";

        f.w.send(WM_MOUSELEAVE);
        EXPECT_EQ(f.alphaAt(5, 150) > 0, c.fullWhenAway) << what << ": after leaving";
        EXPECT_EQ(f.alphaAt(5, 40), awayThumb) << what;
    }
}

TEST(ScrollBarLook, TheArrowUnderThePointerIsOutlined) {
    BarFixture f;
    ASSERT_NE(f.created, nullptr);
    f.mouse(WM_MOUSEMOVE, 150);
    EXPECT_EQ(f.bar.hoverPart, ScrollPart::Track);
    // The outline's top edge runs above the triangle, below the track.
    EXPECT_EQ(f.alphaAt(5, 191), 0);
    f.mouse(WM_MOUSEMOVE, 195);
    EXPECT_EQ(f.bar.hoverPart, ScrollPart::SecondArrow);
    EXPECT_GT(f.alphaAt(5, 191), 0);
    f.mouse(WM_MOUSEMOVE, 40);
    EXPECT_EQ(f.bar.hoverPart, ScrollPart::Thumb);
    EXPECT_EQ(f.alphaAt(5, 191), 0);
}

}  // namespace
