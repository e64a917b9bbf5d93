// Display scale: windows drawn at their screen's dpi, with the 96-dpi layout.
//
// This program runs on a copy of the test prefix set to 144 dpi (QN_WINE_DPI,
// tests/CMakeLists.txt), so the windows it makes are 144-dpi windows. A thread
// that declares itself DPI-unaware makes windows of 96 dpi beside them:
// Windows, and Wine, give such a window the layout's dpi and its coordinates
// at 96 dpi. With both in one process a window that moves from 96 to 144 dpi
// (WM_DPICHANGED) can be held against one made at 144 dpi, pixel for pixel.
#include "tests/support/HostedWindow.h"
#include "tests/support/TestSupport.h"

#include "resources/Artwork.h"
#include "ui/core/DisplayScale.h"
#include "ui/core/Image.h"
#include "ui/core/SkinButton.h"
#include "ui/text/ProgressBar.h"
#include "ui/text/TextBox.h"
#include "ui/window/CheckBox.h"
#include "ui/window/Label.h"
#include "ui/window/Panel.h"
#include "ui/window/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qn::test::HostedWindow;
namespace res = quillnest::resources;

constexpr int kPrefixDpi = 144;

// The thread's DPI awareness for as long as it lives (SetThreadDpiAwarenessContext,
// looked up: Windows 10 1607 and later, and Wine 8, have it).
class ThreadAwareness {
public:
    explicit ThreadAwareness(DPI_AWARENESS_CONTEXT context) {
        using Set = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
        set_ = reinterpret_cast<Set>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
        if (set_)
            previous_ = set_(context);
    }
    ThreadAwareness(const ThreadAwareness&) = delete;
    ThreadAwareness& operator=(const ThreadAwareness&) = delete;
    ~ThreadAwareness() {
        if (set_ && previous_)
            set_(previous_);
    }
    bool available() const { return set_ != nullptr && previous_ != nullptr; }

private:
    DPI_AWARENESS_CONTEXT(WINAPI* set_)(DPI_AWARENESS_CONTEXT) = nullptr;
    DPI_AWARENESS_CONTEXT previous_ = nullptr;
};

// A window like the wizard's pages: skin B with its frame and close button,
// and one control of every kind that draws, at 96-dpi layout positions.
struct Scene {
    HostedWindow window{{.skinImage = res::skinImageB(),
                         .captionFlags = ex::caption::kClose,
                         .imageLayout = ex::layout::kStretched,
                         .frameStyle = ex::frame::kRounded},
                        450,
                        340};
    ex::Element<ex::Ex_Picture> logo;
    ex::Element<ex::Ex_Label> title;
    ex::Element<ex::Ex_GroupBox> frame;
    ex::Element<ex::Ex_CheckBox> option;
    ex::Element<ex::Ex_SkinButton> skinButton;
    ex::Element<ex::Ex_FlatButton> flatButton;
    ex::Element<ex::Ex_TextBox> text;
    ex::Element<ex::Ex_ProgressBar> bar;

    Scene() {
        HWND w = window.window;
        logo.createFromImage(w, 15, 20, 230, 60, res::logo(), {.scaleMode = ex::scale::kNatural});
        title.create(w, 260, 30, 170, 30, "安装完成",
                     {.textColour = 0xFE287AC9, .fontName = "微软雅黑", .fontSize = 20, .fontStyle = 1});
        frame.create(w, 15, 90, 420, 110, "选项", {.rounded = ex::frame::kRounded});
        option.create(frame.handle(), 30, 115, 130, 28, "桌面快捷方式", {.fontSize = 12, .fontStyle = 1});
        option.checked(1);
        skinButton.create(w, 335, 287, 100, 32, "下一步");
        flatButton.create(w, 225, 287, 100, 32, "上一步");
        text.create(w, 200, 115, 220, 70,
                    {.text = "第一行文字\r\n第二行 second line\r\n第三行\r\n第四行\r\n第五行",
                     .fontName = "微软雅黑",
                     .fontSize = 12,
                     .multiLine = 1,
                     .scrollBars = 2});
        bar.create(w, 15, 215, 420, 30, {.value = 40, .rounded = ex::frame::kRounded, .visible = 1});
        settle();
    }

    // Whatever the controls posted themselves is drawn before pixels are read.
    void settle() {
        qn::test::pumpMessages();
        window.recomposeAll();
        GdiFlush();
    }

    std::vector<std::uint32_t> pixels() {
        settle();
        const ex::DibSurface& buffer = window.host.backBuffer;
        const auto* bits = static_cast<const std::uint32_t*>(buffer.bits());
        return {bits, bits + static_cast<std::size_t>(buffer.width()) * buffer.height()};
    }

    void changeDpi(int dpi) {
        RECT at{};
        GetWindowRect(window.window, &at);
        window.send(WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&at));
        settle();
    }
};

// How many colours a picture has: a window with its skin and controls has
// thousands, a blank one a few.
std::size_t colours(const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint32_t> sorted = pixels;
    std::sort(sorted.begin(), sorted.end());
    return static_cast<std::size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

// How many pixels of two pictures of one size differ, and where the first one is.
std::string differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width) {
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    std::size_t count = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && count++ == 0)
            first = i;
    }
    if (count == 0)
        return {};
    // Rows are stored bottom-up.
    const std::size_t rows = a.size() / static_cast<std::size_t>(width);
    return std::to_string(count) + " pixels, the first at (" + std::to_string(first % width) + ", " +
           std::to_string(rows - 1 - first / width) + ")";
}

TEST(DisplayScalePrefix, RunsAt144Dpi) {
    EXPECT_EQ(ex::systemDpi(), kPrefixDpi) << "this program is meant for the 144-dpi copy of the prefix";
}

// The window that moves to 144 dpi and back shows exactly what windows made
// at 144 and at 96 dpi show: its surfaces, images, fonts, buffers and skin
// are made again at the new scale, not stretched.
TEST(DpiChange, To144AndBackGivesThePixelsOfWindowsMadeAtThoseDpis) {
    std::vector<std::uint32_t> madeAt96;
    std::vector<std::uint32_t> movedTo144;
    std::vector<std::uint32_t> backAt96;
    {
        const ThreadAwareness unaware(DPI_AWARENESS_CONTEXT_UNAWARE);
        ASSERT_TRUE(unaware.available());
        Scene moving;
        ASSERT_EQ(moving.window.host.scale.dpi(), 96);
        ASSERT_EQ(moving.window.host.pixelSize.cx, 450);
        madeAt96 = moving.pixels();

        moving.changeDpi(kPrefixDpi);
        EXPECT_EQ(moving.window.host.scale.dpi(), kPrefixDpi);
        EXPECT_EQ(moving.window.host.pixelSize.cx, 675);
        EXPECT_EQ(moving.window.host.pixelSize.cy, 510);
        EXPECT_EQ(moving.window.host.size.cx, 450) << "the layout stays";
        movedTo144 = moving.pixels();

        moving.changeDpi(96);
        EXPECT_EQ(moving.window.host.pixelSize.cx, 450);
        backAt96 = moving.pixels();
    }
    Scene madeAt144;
    ASSERT_EQ(madeAt144.window.host.scale.dpi(), kPrefixDpi);
    ASSERT_EQ(madeAt144.window.host.pixelSize.cx, 675);
    const std::vector<std::uint32_t> expected144 = madeAt144.pixels();
    EXPECT_GT(colours(expected144), 1000u) << "the scene draws its skin and controls";
    EXPECT_EQ(differences(movedTo144, expected144, 675), "");
    EXPECT_EQ(differences(backAt96, madeAt96, 450), "");
}

// Pointer positions arrive in screen pixels and reach the elements as layout
// pixels: a click lands on the element under its layout rectangle.
TEST(Pointer, AClickAtScreenPixelsReachesTheElementUnderIt) {
    HostedWindow w({}, 200, 150);
    ASSERT_EQ(w.host.scale.dpi(), kPrefixDpi);
    qn::test::ProbeElement target;
    target.create(w.window, ex::rectFromInts(40, 40, 20, 10), ex::kind::kPicture, {.visible = 1});
    struct Case {
        int x;
        int y;
        bool hits;
        int layoutX;
    };
    // Layout (40..60, 40..50) covers pixels 60..89 across and 60..74 down.
    for (const Case c : {Case{60, 60, true, 40}, Case{89, 74, true, 59}, Case{59, 60, false, 0}, Case{90, 70, false, 0},
                         Case{75, 75, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        target.events.clear();
        w.mouse(WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON);
        w.mouse(WM_LBUTTONUP, c.x, c.y);
        const auto clicks = target.eventsOf(ex::event::kClicked);
        ASSERT_EQ(clicks.size(), c.hits ? 1u : 0u);
        if (c.hits) {
            EXPECT_EQ(static_cast<short>(LOWORD(clicks[0].p2)), c.layoutX) << "the element sees layout pixels";
        }
    }
}

// A picture at 144 dpi shows the logo drawn for 1.5 times, pixel for pixel,
// not the 96-dpi logo enlarged.
TEST(Artwork, APictureShowsTheVersionMadeForItsScale) {
    HostedWindow w({}, 300, 100);
    ex::Element<ex::Ex_Picture> logo;
    logo.createFromImage(w.window, 0, 0, 230, 60, res::logo(), {.scaleMode = ex::scale::kNatural});
    const ex::BitmapPtr made = ex::loadBitmap(res::logo().versions[1]);
    ASSERT_TRUE(made);
    ASSERT_EQ(ex::imageWidth(made.get()), 345u);
    GpBitmap* surface = logo.fields.surface.get();
    ASSERT_EQ(ex::imageWidth(surface), 345u);
    int differing = 0;
    for (int y = 0; y < 90; y += 3) {
        for (int x = 0; x < 345; x += 3) {
            ARGB drawn = 0;
            ARGB expected = 0;
            GdipBitmapGetPixel(surface, x, y, &drawn);
            GdipBitmapGetPixel(made.get(), x, y, &expected);
            // Straight and premultiplied alpha round a channel by one at most.
            for (int shift : {0, 8, 16, 24}) {
                const int a = static_cast<int>((drawn >> shift) & 0xFF);
                const int b = static_cast<int>((expected >> shift) & 0xFF);
                if (std::abs(a - b) > 1 && (expected >> 24) > 8) {
                    ++differing;
                    break;
                }
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

// A progress bar that steps from value to value at 144 dpi shows at every
// step exactly what a bar drawn at that value at once shows: its pictures and
// the parts it changes are in the surface's pixels at the scale.
TEST(ProgressBar, EveryStepAt144DpiShowsTheBarDrawnAtOnce) {
    HostedWindow w({}, 200, 150);
    ASSERT_EQ(w.host.scale.dpi(), kPrefixDpi);
    for (const int rounded : {7, 0}) {
        SCOPED_TRACE(rounded ? "rounded" : "square");
        ex::Element<ex::Ex_ProgressBar> bar;
        ASSERT_NE(bar.create(w.window, 10, 20, 120, 24, {.rounded = rounded}), nullptr);
        std::vector<int> values{0, 10, 11, 11, 50, 49, 20, 100, 99, 0, 100, 37, 100, 0, 63, 5};
        // A bar that fills and empties a step at a time, as the engine demo's.
        for (int v = 5; v <= 100; ++v)
            values.push_back(v);
        for (int v = 99; v >= 0; --v)
            values.push_back(v);
        for (int v = 1; v <= 40; ++v)
            values.push_back(v);
        for (const int v : values) {
            SCOPED_TRACE("value " + std::to_string(v));
            bar.valueOf(v);
            // Fills of 1 and 2 pixels are stepped through but not compared, as
            // at 96 dpi (progress_bar_test.cpp): Wine's GDI+ clips the rounded
            // bar's tiny region wider than the region when drawing at once.
            if (v == 1 || v == 2)
                continue;
            ex::Element<ex::Ex_ProgressBar> once;
            ASSERT_NE(once.create(w.window, 10, 60, 120, 24, {.value = v, .rounded = rounded}), nullptr);
            GpBitmap* stepped = bar.fields.surface.get();
            GpBitmap* drawn = once.fields.surface.get();
            ASSERT_EQ(ex::imageWidth(stepped), 180u);
            int differing = 0;
            for (int y = 0; y < 36; ++y) {
                for (int x = 0; x < 180; ++x) {
                    ARGB a = 0;
                    ARGB b = 0;
                    GdipBitmapGetPixel(stepped, x, y, &a);
                    GdipBitmapGetPixel(drawn, x, y, &b);
                    differing += a != b ? 1 : 0;
                }
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

// The path box as the options page has it: its one line is as tall as the
// box was laid out for at 96 dpi, and at 144 dpi the font's line is taller by
// a rounding. The selection still covers the text, the caret stands after the
// last character and a click lands between the characters it falls on.
TEST(TextBox, SelectionCaretAndClicksKeepTheirPlacesAt144Dpi) {
    HostedWindow w({}, 300, 80);
    ASSERT_EQ(w.host.scale.dpi(), kPrefixDpi);
    ex::Element<ex::Ex_TextBox> box;
    const std::string path = "D:\\Quillnest";
    const int last = static_cast<int>(path.size());
    ASSERT_NE(box.create(w.window, 10, 20, 271, 26, {.text = path, .fontName = "微软雅黑", .fontSize = 12}), nullptr);
    qn::test::pumpMessages();

    const ex::ElementRect start = box.caretRectAt(1, -1, ex::CaretScroll::kNone);
    const ex::ElementRect end = box.caretRectAt(1, last - 1, ex::CaretScroll::kNone);
    EXPECT_GT(end.x - start.x, 50.0f) << "the caret after the last character";
    EXPECT_GE(end.height, 12.0f);

    int line = 0;
    const int y = 20 + 13;
    const int middle = static_cast<int>(10 + (start.x + end.x) / 2);
    const int column = box.hitTest(middle, y, line);
    EXPECT_EQ(line, 1);
    EXPECT_GT(column, 2);
    EXPECT_LT(column, last - 2);
    EXPECT_EQ(box.hitTest(static_cast<int>(10 + end.x + 3), y, line), last);

    box.anchorColumn = 0;
    box.caretColumn = last;
    box.redraw();
    qn::test::pumpMessages();
    GpBitmap* surface = box.fields.surface.get();
    int selectedRows = 0;
    for (UINT row = 0; row < ex::imageHeight(surface); ++row) {
        bool selected = false;
        for (UINT x = 0; x < ex::imageWidth(surface) && !selected; ++x) {
            ARGB pixel = 0;
            GdipBitmapGetPixel(surface, static_cast<INT>(x), static_cast<INT>(row), &pixel);
            selected = (pixel & 0xFFFFFF) == 0x3399FF;
        }
        selectedRows += selected ? 1 : 0;
    }
    // The text's line is 17 layout pixels, 25 at this scale.
    EXPECT_GE(selectedRows, 25) << "the selection covers the line, not a sliver of it";
}

// Which version a scale takes: the one made for it, else the next larger one
// there is, else the largest.
TEST(ImageSet, TakesTheVersionMadeForTheScaleOrTheNextLarger) {
    const std::uint8_t a[] = {1};
    const std::uint8_t b[] = {2};
    const std::uint8_t c[] = {3};
    const ex::ImageSet all(a, b, c);
    const ex::ImageSet baseOnly(a);
    const ex::ImageSet noMiddle(a, {}, c);
    struct Case {
        const ex::ImageSet* set;
        float scale;
        std::size_t version;
    };
    for (const Case k :
         {Case{&all, 1.0f, 0}, Case{&all, 1.25f, 1}, Case{&all, 1.5f, 1}, Case{&all, 1.75f, 2}, Case{&all, 2.0f, 2},
          Case{&all, 3.0f, 2}, Case{&baseOnly, 2.0f, 0}, Case{&noMiddle, 1.25f, 2}, Case{&noMiddle, 0.75f, 0}}) {
        EXPECT_EQ(k.set->pick(k.scale), k.version) << k.scale;
    }
}

// The rounding every mapping follows: half pixels up, areas outwards, pointer
// positions down; the identity keeps fractions.
TEST(DisplayScale, MapsLayoutToPixelsAndBack) {
    struct Case {
        int dpi;
        SIZE window;  // 450 x 340
        int origin;   // 50
        RECT area;    // the layout area (13.5, 7, 20, 10.25)
        int pointer;  // the layout pixel of screen pixel 101
    };
    for (const Case c :
         {Case{96, {450, 340}, 50, {13, 7, 34, 18}, 101}, Case{120, {563, 425}, 63, {16, 8, 42, 22}, 80},
          Case{144, {675, 510}, 75, {20, 10, 51, 26}, 67}, Case{192, {900, 680}, 100, {27, 14, 67, 35}, 50}}) {
        SCOPED_TRACE(c.dpi);
        const ex::DisplayScale scale(c.dpi);
        EXPECT_EQ(scale.lengthToPixels(450), c.window.cx);
        EXPECT_EQ(scale.lengthToPixels(340), c.window.cy);
        EXPECT_EQ(scale.toPixels(50), c.origin);
        const RECT r = scale.pixelRect({13.5f, 7, 20, 10.25f});
        EXPECT_EQ(r.left, c.area.left);
        EXPECT_EQ(r.top, c.area.top);
        EXPECT_EQ(r.right, c.area.right);
        EXPECT_EQ(r.bottom, c.area.bottom);
        EXPECT_EQ(scale.toLayout(101), c.pointer);
        EXPECT_EQ(scale.toLayout(SIZE{c.window.cx, c.window.cy}).cx, 450);
    }
    const ex::ElementRect fractional{13.5f, 7, 20, 10.25f};
    const ex::ElementRect same = ex::DisplayScale(96).area(fractional);
    EXPECT_EQ(same.x, 13.5f);
    EXPECT_EQ(same.height, 10.25f);
}

}  // namespace
