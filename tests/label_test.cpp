// Ex_Label in real hosted windows: fonts it borrows or owns, redraws it skips,
// where a line lands for each vertical alignment, wrapping and cutting, the
// border over the background, the outline effect, automatic contrast against
// the skin (re-evaluated when the window re-renders) and animated text changes.
#include "tests/support/EncodedImage.h"
#include "tests/support/HostedWindow.h"
#include "tests/support/Pixels.h"

#include "ui/core/Color.h"
#include "ui/core/Engine.h"
#include "ui/core/Font.h"
#include "ui/window/Label.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ex::argbColor;
using qn::test::alphaOf;
using qn::test::HostedWindow;
using qn::test::surfacePixel;

// Where glyphs were drawn on a surface: the rows and columns holding pixels
// of at least `threshold` alpha.
struct Ink {
    int top = -1, bottom = -1, left = -1, right = -1;
    bool any() const { return top >= 0; }
};

Ink inkOf(const ex::Ex_Element& e, int threshold = 100, int fromX = 0, int toX = -1) {
    const int w = static_cast<int>(e.fields.rect.width);
    const int h = static_cast<int>(e.fields.rect.height);
    if (toX < 0)
        toX = w;
    Ink ink;
    for (int y = 0; y < h; ++y) {
        for (int x = fromX; x < toX; ++x) {
            if (alphaOf(surfacePixel(e, x, y)) < threshold)
                continue;
            if (ink.top < 0)
                ink.top = y;
            ink.bottom = y;
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    }
    return ink;
}

void clearSurface(ex::Ex_Element& e) {
    GdipGraphicsClear(e.fields.surfaceGraphics.get(), 0);
}

TEST(Label, SharesTheDefaultFontUnlessAskedAndNeverDeletesIt) {
    HostedWindow w({}, 300, 100);
    ASSERT_TRUE(w.attached);
    GpFont* shared = ex::engine().defaultFont;
    ASSERT_NE(shared, nullptr);
    {
        ex::Element<ex::Ex_Label> plain;
        ASSERT_NE(plain.create(w.window, 10, 10, 200, 20, "墨舟"), nullptr);
        EXPECT_EQ(plain.font(), shared);
        EXPECT_EQ(plain.fields.kind, ex::kind::kLabel);
        EXPECT_EQ(plain.fields.focusable, 0);
        EXPECT_EQ(plain.fields.visible, 1);
        EXPECT_EQ(plain.textColour(), argbColor(RGB(0, 0, 0), 210));

        ex::Element<ex::Ex_Label> sized;
        ASSERT_NE(sized.create(w.window, 10, 40, 200, 30, "墨舟", {.fontSize = 20.0f, .fontStyle = 1}), nullptr);
        EXPECT_NE(sized.font(), shared);
        EXPECT_EQ(sized.fontSize(), 20);
        EXPECT_EQ(sized.fontStyle(), 1);
        EXPECT_EQ(sized.fontName(), ex::fontFamilyName(shared)) << "the default font's family";

        // Changing the style of a label that borrowed the shared font gives it
        // a font of its own and leaves the shared one alone.
        plain.fontStyle(2);
        EXPECT_NE(plain.font(), shared);
        EXPECT_EQ(plain.fontStyle(), 2);
        EXPECT_EQ(plain.fontSize(), 12);
        plain.destroy();
        EXPECT_EQ(plain.font(), nullptr);
    }
    // Both labels are gone; the shared font must still work.
    REAL size = 0;
    EXPECT_EQ(GdipGetFontSize(shared, &size), Gdiplus::Ok);
    EXPECT_EQ(size, 12.0f);
    EXPECT_FALSE(ex::fontFamilyName(shared).empty());
}

TEST(Label, SameTextWithoutTransitionNeitherRedrawsNorMeasures) {
    HostedWindow w({}, 300, 100);
    ex::Element<ex::Ex_Label> label;
    ASSERT_NE(label.create(w.window, 10, 10, 250, 30, "Quillnest"), nullptr);
    ASSERT_TRUE(inkOf(label).any());
    const int width = label.measuredWidth;
    EXPECT_GT(width, 0);

    clearSurface(label);
    label.measuredWidth = -1;
    EXPECT_EQ(label.text(std::string("Quillnest")), "Quillnest");
    EXPECT_FALSE(inkOf(label).any()) << "not redrawn";
    EXPECT_EQ(label.measuredWidth, -1) << "not re-measured";

    EXPECT_EQ(label.text(std::string("Quillnest setup")), "Quillnest setup");
    EXPECT_TRUE(inkOf(label).any());
    EXPECT_GT(label.measuredWidth, width);
    EXPECT_EQ(label.textW(), L"Quillnest setup");

    clearSurface(label);
    label.textW(std::wstring(L"墨舟"));
    EXPECT_EQ(label.text(), "墨舟") << "GBK out, UTF-16 kept";
    EXPECT_TRUE(inkOf(label).any());
}

// The line's layout rectangle starts at the text box's top (2) plus: 2 for
// top, (box height - measured) / 2 for centre, box height - measured - 2 for
// bottom; drawText truncates it to whole pixels. Glyphs keep their offset
// inside the layout, so ink moves exactly by the layout's difference.
TEST(Label, VerticalAlignmentPlacesOneLineInTheTextBox) {
    HostedWindow w({}, 300, 200);
    for (int height : {40, 41, 57}) {
        ex::Element<ex::Ex_Label> label;
        ASSERT_NE(label.create(w.window, 10, 10, 200, height, "Hg墨"), nullptr);
        const int measured = label.measuredHeight;
        ASSERT_GT(measured, 0);
        const float box = static_cast<float>(height - 4);
        struct Case {
            int align;
            float layoutTop;
        };
        const Case cases[] = {
            {ex::valign::kTop, 2 + 2.0f},
            {ex::valign::kCentre, 2 + (box - static_cast<float>(measured)) / 2},
            {ex::valign::kBottom, 2 + box - static_cast<float>(measured) - 2},
        };
        label.verticalAlign(ex::valign::kTop);
        const int topInk = inkOf(label).top;
        ASSERT_GE(topInk, 0);
        for (const Case& c : cases) {
            label.verticalAlign(c.align);
            const Ink ink = inkOf(label);
            EXPECT_EQ(ink.top - topInk, static_cast<int>(c.layoutTop) - 4)
                << "height " << height << ", alignment " << c.align;
        }
    }
}

// One unwrapped line is measured in a box one font height tall; at some sizes
// that box fits no line under Wine's GDI+. Every size must still measure the
// line and draw it whole: capitals and descenders, from first glyph to last.
TEST(Label, UnwrappedLineIsMeasuredAndDrawnWholeAtEverySize) {
    HostedWindow w({}, 400, 100);
    ASSERT_TRUE(w.attached);
    for (int size = 9; size <= 28; ++size) {
        ex::Element<ex::Ex_Label> label;
        ASSERT_NE(label.create(w.window, 10, 10, 380, 60, "Hg墨舟Hg", {.fontSize = static_cast<float>(size)}), nullptr);
        EXPECT_GT(label.measuredWidth, size * 3) << "size " << size;
        EXPECT_GE(label.measuredHeight, size) << "size " << size;
        const Ink ink = inkOf(label);
        ASSERT_TRUE(ink.any()) << "nothing drawn at size " << size;
        EXPECT_GE(ink.bottom - ink.top + 1, size * 3 / 4) << "size " << size;
        EXPECT_GE(ink.right - ink.left + 1, label.measuredWidth * 3 / 4) << "size " << size;
    }
}

TEST(Label, WrapsOntoFurtherLinesOrCutsAtTheTextBox) {
    HostedWindow w({}, 300, 200);
    const std::string longText = "墨舟墨舟墨舟墨舟墨舟墨舟墨舟墨舟墨舟墨舟墨舟墨舟";
    ex::Element<ex::Ex_Label> cut;
    ASSERT_NE(cut.create(w.window, 10, 10, 120, 80, longText, {.textColour = argbColor(RGB(0, 0, 0))}), nullptr);
    const Ink one = inkOf(cut);
    ASSERT_TRUE(one.any());
    EXPECT_LT(one.bottom - one.top, 16) << "one line";
    EXPECT_LE(one.right, 117) << "cut at the text box's right edge";
    EXPECT_GE(one.right, 100) << "and running up to it";

    cut.wordWrap(1);
    EXPECT_EQ(cut.formatFlags(), ex::kLabelWrapFlags);
    const Ink wrapped = inkOf(cut);
    EXPECT_GT(wrapped.bottom - wrapped.top, 30) << "several lines";
    EXPECT_LE(wrapped.bottom, 77) << "clipped to the text box";

    cut.wordWrap(0);
    EXPECT_EQ(cut.formatFlags(), ex::kLabelNoWrapFlags);
    EXPECT_LT(inkOf(cut).bottom - inkOf(cut).top, 16);
}

TEST(Label, BorderStaysVisibleOverAGradientBackground) {
    HostedWindow w({}, 300, 100);
    const ARGB red = argbColor(RGB(255, 0, 0));
    ex::Element<ex::Ex_Label> label;
    ASSERT_NE(label.create(w.window, 10, 10, 100, 30, "",
                           {.gradientMode = 1, .backgroundColour1 = red, .backgroundColour2 = red, .borderStyle = 3}),
              nullptr);
    const ARGB grey = argbColor(0x646464);
    EXPECT_EQ(surfacePixel(label, 0, 15), grey) << "left border line";
    EXPECT_EQ(surfacePixel(label, 50, 0), grey) << "top border line";
    EXPECT_EQ(surfacePixel(label, 99, 15), grey) << "right border line";
    EXPECT_EQ(surfacePixel(label, 50, 15), red) << "background";

    label.gradientMode(ex::kNoGradient);
    EXPECT_EQ(surfacePixel(label, 50, 15), 0u) << "no background";
    EXPECT_EQ(surfacePixel(label, 0, 15), grey);
}

TEST(Label, OutlineDrawsTheEffectColourAroundTheGlyphs) {
    HostedWindow w({}, 300, 100);
    const auto redPixels = [](const ex::Ex_Label& label) {
        int count = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 150; ++x) {
                const ARGB p = surfacePixel(label, x, y);
                count += alphaOf(p) > 60 && ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 80;
            }
        }
        return count;
    };
    ex::Element<ex::Ex_Label> label;
    ASSERT_NE(label.create(w.window, 10, 10, 150, 40, "Hello",
                           {.textColour = argbColor(RGB(0, 0, 0)), .effectColour = argbColor(RGB(255, 0, 0))}),
              nullptr);
    EXPECT_EQ(redPixels(label), 0) << "no effect asked for";
    label.textEffect(ex::kTextEffectOutline);
    EXPECT_GT(redPixels(label), 20);
    label.textEffect(ex::kTextEffectGlow);
    EXPECT_GT(redPixels(label), 0);
}

// The colour of the darkest or lightest drawn pixel: the glyph colour.
ARGB glyphColour(const ex::Ex_Label& label) {
    ARGB best = 0;
    for (int y = 0; y < static_cast<int>(label.fields.rect.height); ++y)
        for (int x = 0; x < static_cast<int>(label.fields.rect.width); ++x)
            if (alphaOf(surfacePixel(label, x, y)) > alphaOf(best))
                best = surfacePixel(label, x, y);
    return best;
}

TEST(Label, AutoContrastFollowsTheSkinAndIsReevaluatedWhenTheWindowRenders) {
    // Skin: left half black, right half white.
    const auto halves = qn::test::encodePng(300, 100, [](int x, int) { return x < 150 ? 0xFF000000u : 0xFFFFFFFFu; });
    const auto swapped = qn::test::encodePng(300, 100, [](int x, int) { return x < 150 ? 0xFFFFFFFFu : 0xFF000000u; });
    ASSERT_FALSE(halves.empty());
    HostedWindow w({.skinImage = halves}, 300, 100);
    ASSERT_TRUE(w.attached);
    const ARGB textColour = argbColor(RGB(200, 30, 30), 200);
    ex::Element<ex::Ex_Label> onDark, onLight, fixed;
    // Solid squares: a thin song face at 12 pixels covers no pixel of "墨舟"
    // whole, and only a whole pixel shows the text colour's own alpha.
    constexpr char kSolid[] = "■■■■";
    ASSERT_NE(onDark.create(w.window, 10, 20, 100, 30, kSolid, {.textColour = textColour, .autoContrast = 1}), nullptr);
    ASSERT_NE(onLight.create(w.window, 170, 20, 100, 30, kSolid, {.textColour = textColour, .autoContrast = 1}),
              nullptr);
    ASSERT_NE(fixed.create(w.window, 170, 60, 100, 30, kSolid, {.textColour = textColour}), nullptr);
    EXPECT_EQ(glyphColour(onDark), 0xC8FFFFFFu) << "white at the text colour's alpha";
    EXPECT_EQ(glyphColour(onLight), 0xC8000000u) << "black";
    EXPECT_EQ(glyphColour(fixed), textColour);

    w.host.redrawSkin({.image = swapped, .mode = -1});
    EXPECT_EQ(glyphColour(onDark), 0xC8000000u);
    EXPECT_EQ(glyphColour(onLight), 0xC8FFFFFFu);

    // A quiet render sends no event 0x2816, so nothing is re-evaluated.
    w.host.redrawSkin({.image = halves, .mode = -1, .quiet = 1});
    EXPECT_EQ(glyphColour(onDark), 0xC8000000u);
}

TEST(Label, TextChangeWithATransitionAnimatesOnceThenChangesAtOnce) {
    HostedWindow w({}, 300, 100);
    ex::Element<ex::Ex_Label> label;
    ASSERT_NE(label.create(w.window, 10, 10, 200, 40, "IIIIIIII", {.textColour = argbColor(RGB(0, 0, 0))}), nullptr);
    EXPECT_EQ(label.fields.transitionFrames, 0);

    label.text(std::string("IIIIIIII"), ex::TextTransition{.kind = ex::transition::kCrossFade, .frames = 4});
    EXPECT_EQ(label.textTransitionPending, 1) << "animated even though the text is the same";
    EXPECT_EQ(label.fields.transitionFrames, 4);
    EXPECT_EQ(label.fields.transitionPeriod, 60);
    EXPECT_NE(label.fields.transitionSnapshot.get(), nullptr) << "the old picture is kept for the cross-fade";

    for (int tick = 1; tick <= 4; ++tick) {
        EXPECT_EQ(label.textTransitionPending, 1) << "tick " << tick;
        label.transitionTick(w.window, WM_TIMER, ex::transitionTimerId(&label), 0);
    }
    EXPECT_EQ(label.textTransitionPending, 0);
    EXPECT_EQ(label.fields.transitionFrames, 0);
    EXPECT_EQ(label.fields.transitionSnapshot.get(), nullptr);

    label.text(std::string("WWWW"));
    EXPECT_EQ(label.fields.transitionFrames, 0) << "a plain change is not animated";
    EXPECT_EQ(label.fields.transitionSnapshot.get(), nullptr);
}

}  // namespace
