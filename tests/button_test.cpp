// Push buttons: content layout arithmetic, access keys, the visual states
// through real mouse and focus routing, the hover cross-fade stepped frame by
// frame, auto contrast, the caret owner's focus rectangle, icons, fonts, the
// skin button's face and its travelling focus glow, and a click handler that
// destroys its own button.
#include "tests/support/HostedWindow.h"
#include "ui/core/ButtonBase.h"
#include "ui/core/Color.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/Font.h"
#include "ui/core/SkinButton.h"

#include "tests/support/Canvas.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using ex::ButtonState;
using ex::ElementRect;
using ex::Ex_FlatButton;
using ex::Ex_SkinButton;
using qn::test::channel;
using qn::test::HostedWindow;
using qn::test::surfacePixel;
using qn::test::surfacePixels;

constexpr COLORREF kNavy = RGB(0, 0, 128);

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

// Bounding box of the surface pixels for which `test` holds.
template <typename Test>
Box surfaceBox(const ex::Ex_Element& element, Test test) {
    Box box;
    const int w = static_cast<int>(element.fields.rect.width);
    const int h = static_cast<int>(element.fields.rect.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (test(surfacePixel(element, x, y)))
                box.add(x, y);
    return box;
}

// Runs the element's transition to its end with the real timer procedure.
void finishTransition(ex::Ex_Element& element) {
    for (int guard = 0; guard < 64 && ex::transitionRunning(element); ++guard) {
        element.transitionTick(element.fields.window, WM_TIMER, ex::transitionTimerId(&element), 0);
    }
}

bool hasAccelerator(const ex::Ex_Window& host, ex::ElementHandle element, int key) {
    for (const ex::Accelerator& a : host.accelerators)
        if (a.element == element && a.key == key)
            return true;
    return false;
}

bool hasAnyAccelerator(const ex::Ex_Window& host, ex::ElementHandle element) {
    for (const ex::Accelerator& a : host.accelerators)
        if (a.element == element)
            return true;
    return false;
}

TEST(ButtonLayout, PlacesIconAndCaptionByModeTruncatingEveryCoordinate) {
    // Content of a 100 x 30 button; an icon of 20 x 16 and a caption measured
    // 40.6 x 14.2; offsets (3, -2) and gap 4. Rounding instead of truncation
    // would move most of these by one pixel.
    const ElementRect c{1, 1, 98, 28};
    struct Case {
        int mode;
        ElementRect icon, caption;
    };
    const Case cases[] = {
        {0, {20, 5, 20, 16}, {44, 5, 42, 16}},   {1, {64, 5, 20, 16}, {20, 5, 42, 16}},
        {2, {43, -4, 20, 16}, {32, 16, 42, 16}}, {3, {43, 5, 20, 16}, {32, 5, 42, 16}},
        {4, {4, 5, 20, 16}, {28, 5, 71, 16}},    {5, {79, 5, 20, 16}, {4, 5, 71, 16}},
        {6, {43, -1, 20, 16}, {32, 19, 45, 16}}, {7, {20, 5, 20, 16}, {44, 5, 42, 16}},
        {-1, {20, 5, 20, 16}, {44, 5, 42, 16}},
    };
    const auto same = [](const ElementRect& a, const ElementRect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    const auto show = [](const ElementRect& r) {
        char text[96];
        std::snprintf(text, sizeof(text), "(%g, %g, %g, %g)", r.x, r.y, r.width, r.height);
        return std::string(text);
    };
    for (const Case& k : cases) {
        const ex::ButtonContent got = ex::layoutButtonContent(k.mode, c, 20, 16, 40.6f, 14.2f, 3, -2, 4);
        EXPECT_TRUE(same(got.icon, k.icon)) << "mode " << k.mode << " icon " << show(got.icon);
        EXPECT_TRUE(same(got.caption, k.caption)) << "mode " << k.mode << " caption " << show(got.caption);
    }
    // A caption wider than the content: truncation goes toward zero (-10.3 -> -10).
    const ex::ButtonContent wide = ex::layoutButtonContent(0, c, 0, 0, 120.6f, 14.2f, 0, 0, 0);
    EXPECT_EQ(wide.icon.x, -10);
    EXPECT_EQ(wide.caption.x, -10);
    EXPECT_EQ(wide.caption.y, 7);
}

TEST(ButtonAccessKey, TheCharacterAfterTheFirstSingleAmpersand) {
    struct Case {
        std::wstring_view caption;
        wchar_t key;
    };
    const Case cases[] = {
        {L"&New", L'N'},   {L"\x662F(&Y)", L'Y'},   {L"Save &As", L'A'}, {L"A&&B", 0},
        {L"A&&B&C", L'C'}, {L"&&&X", L'X'},         {L"end&", 0},        {L"", 0},
        {L"plain", 0},     {L"&\x786E", L'\x786E'},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ex::accessKeyOf(k.caption), k.key) << static_cast<int>(k.caption.size());
}

TEST(ButtonCaption, AccessKeyIsRegisteredUnderlinedAndOnlyReRegisteredForANewText) {
    HostedWindow w({}, 300, 100);
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_FlatButton> keyed, plain;
    ASSERT_NE(keyed.create(w.window, 10, 10, 100, 30, "&New"), nullptr);
    ASSERT_NE(plain.create(w.window, 150, 10, 100, 30, "New"), nullptr);
    EXPECT_EQ(keyed.fields.kind, ex::kind::kPushButton);
    EXPECT_EQ(keyed.captionWide(), L"&New");
    EXPECT_TRUE(hasAccelerator(w.host, &keyed, 'N'));
    EXPECT_FALSE(hasAnyAccelerator(w.host, &plain));

    // Both show "New" at the same place; only the underline under the N differs.
    const auto differing = [](const ex::Ex_Element& a, const ex::Ex_Element& b) {
        Box box;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x)
                if (surfacePixel(a, x, y) != surfacePixel(b, x, y))
                    box.add(x, y);
        return box;
    };
    const Box underline = differing(keyed, plain);

    ASSERT_FALSE(underline.empty()) << "no underline drawn";
    EXPECT_LE(underline.bottom - underline.top, 1) << "a horizontal line, not a glyph";
    EXPECT_GE(underline.right - underline.left, 4) << "as wide as the N";
    ex::Element<Ex_FlatButton> blank;
    ASSERT_NE(blank.create(w.window, 10, 50, 100, 30, ""), nullptr);
    const Box text = differing(plain, blank);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(underline.top, (text.top + text.bottom) / 2) << "below the middle of the text";
    EXPECT_LE(underline.left, text.left + 2) << "under the first letter";
    EXPECT_LT(underline.right - underline.left, (text.right - text.left) * 2 / 3) << "under the first letter only";
    // The whole caption shows: its last letter is not lost at the end of the
    // caption rectangle.
    ex::Element<Ex_FlatButton> shorter;
    ASSERT_NE(shorter.create(w.window, 150, 50, 100, 30, "Ne"), nullptr);
    const Box shorterText = differing(shorter, blank);
    EXPECT_GT(text.right - text.left, shorterText.right - shorterText.left + 4) << "\"New\" is wider than \"Ne\"";

    // Alt+N clicks it through the window's access-key table.
    int clicks = 0;
    keyed.setHandler(ex::event::kClicked, [&](const ex::HandlerArgs&) { ++clicks; });
    w.send(WM_SYSCHAR, 'n', 0);
    EXPECT_EQ(clicks, 1);

    // The same text again: no re-registration, no redraw.
    w.send(ex::msg::kRegisterAccessKey, reinterpret_cast<WPARAM>(&keyed), 0);
    ASSERT_FALSE(hasAnyAccelerator(w.host, &keyed));
    constexpr ARGB kMarker = 0xFF123456;
    GdipGraphicsClear(keyed.fields.surfaceGraphics.get(), kMarker);
    keyed.caption("&New");
    EXPECT_FALSE(hasAnyAccelerator(w.host, &keyed));
    EXPECT_EQ(surfacePixel(keyed, 50, 15), kMarker);

    keyed.caption("&Open");
    EXPECT_TRUE(hasAccelerator(w.host, &keyed, 'O'));
    EXPECT_NE(surfacePixel(keyed, 50, 15), kMarker);
    EXPECT_EQ(keyed.caption(), "&Open");
    keyed.caption("Open");
    EXPECT_FALSE(hasAnyAccelerator(w.host, &keyed)) << "a caption without a key removes the old key";
}

TEST(ButtonStates, EventsDrawTheirStatesAndOnlyHoverAndLeavingFade) {
    HostedWindow w;
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_FlatButton> button, passive;
    ASSERT_NE(button.create(w.window, 10, 10, 80, 26, "OK"), nullptr);
    ASSERT_NE(passive.create(w.window, 10, 50, 80, 26, "Off"), nullptr);
    passive.focusable(0);
    EXPECT_EQ(button.fields.transitionPeriod, 60);
    EXPECT_EQ(button.fields.focusable, 1);
    EXPECT_EQ(button.visualState(), ex::ButtonState::kNormal);
    struct Step {
        Ex_FlatButton* target;
        int code;
        ButtonState state;
        int frames;
    };
    const Step steps[] = {
        {&button, ex::event::kMouseEntered, ButtonState::kHover, 4},
        {&button, ex::event::kLeftDown, ButtonState::kPressed, 0},
        {&button, ex::event::kLeftUp, ButtonState::kHover, 0},
        {&button, ex::event::kFocusGained, ButtonState::kFocused, 0},
        {&button, ex::event::kFocusLost, ButtonState::kNormal, 4},
        {&button, ex::event::kLeftDown, ButtonState::kPressed, 0},
        {&button, ex::event::kMouseLeft, ButtonState::kNormal, 4},
        {&button, ex::event::kRedraw, ButtonState::kNormal, 0},
        {&passive, ex::event::kLeftDown, ButtonState::kNormal, 0},
        {&passive, ex::event::kMouseEntered, ButtonState::kHover, 4},
        {&passive, ex::event::kLeftUp, ButtonState::kHover, 0},
    };
    for (const Step& step : steps) {
        step.target->sendEvent(step.code, 0, 0);
        EXPECT_EQ(step.target->visualState(), step.state) << "event " << step.code;
        EXPECT_EQ(step.target->fields.transitionFrames, step.frames) << "event " << step.code;
        EXPECT_EQ(ex::transitionRunning(*step.target), step.frames != 0) << "event " << step.code;
        finishTransition(*step.target);
        EXPECT_EQ(step.target->fields.transitionFrames, 0) << "after event " << step.code;
    }
}

TEST(ButtonHover, CrossFadesInFourFramesThenAPressShowsStateTwoAtOnceShiftedByOnePixel) {
    HostedWindow w({.backgroundColour = kNavy}, 200, 100);
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_FlatButton> button, blank;
    ASSERT_NE(button.create(w.window, 20, 20, 100, 30, "Go"), nullptr);
    ASSERT_NE(blank.create(w.window, 20, 60, 100, 30, ""), nullptr);
    // Low on the face the navy gradient is strong, and differs between states.
    const int px = 20 + 50;
    const int py = 20 + 24;
    const DWORD normal = w.pixel(px, py);

    w.mouse(WM_MOUSEMOVE, 60, 35);
    EXPECT_EQ(button.visualState(), ex::ButtonState::kHover);
    EXPECT_EQ(button.fields.transitionFrames, 4);
    ASSERT_TRUE(ex::transitionRunning(button)) << "the hover change fades";
    EXPECT_EQ(w.pixel(px, py), normal) << "nothing of the new look before the first frame";

    std::vector<DWORD> frames;
    for (int tick = 1; tick <= 4; ++tick) {
        button.transitionTick(w.window, WM_TIMER, ex::transitionTimerId(&button), 0);
        frames.push_back(w.pixel(px, py));
        if (tick < 4) {
            EXPECT_EQ(button.transitionFrame(), tick);
        }
    }
    EXPECT_EQ(button.fields.transitionFrames, 0) << "finished: later changes show at once";
    EXPECT_FALSE(ex::transitionRunning(button));
    const DWORD hover = frames.back();
    ASSERT_NE(hover, normal);
    // The blue channel walks from the normal look to the hover look.
    const int from = channel(normal, 0);
    const int to = channel(hover, 0);
    int previousDistance = std::abs(to - from);
    for (int i = 0; i < 3; ++i) {
        const int distance = std::abs(to - channel(frames[static_cast<size_t>(i)], 0));
        EXPECT_LT(distance, previousDistance) << "frame " << i + 1;
        EXPECT_GT(distance, 0) << "frame " << i + 1 << " is still between the two";
        previousDistance = distance;
    }

    // The caption's pixels: where the button differs from a captionless twin
    // drawn in the same state (same size, same window background).
    const auto captionBox = [&](ButtonState state) {
        blank.draw(&blank, state);
        const std::vector<ARGB> face = surfacePixels(blank);
        Box box;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x)
                if (surfacePixel(button, x, y) != face[static_cast<size_t>(y * 100 + x)])
                    box.add(x, y);
        return box;
    };
    const Box hoverText = captionBox(ex::ButtonState::kHover);
    ASSERT_FALSE(hoverText.empty());

    w.mouse(WM_LBUTTONDOWN, 60, 35);
    EXPECT_EQ(w.host.focusElement, &button);
    EXPECT_EQ(button.visualState(), ex::ButtonState::kPressed);
    EXPECT_FALSE(ex::transitionRunning(button)) << "shown at once";
    EXPECT_NE(w.pixel(px, py), hover) << "the back buffer has the pressed look already";
    const Box pressedText = captionBox(ex::ButtonState::kPressed);
    EXPECT_EQ(pressedText.left, hoverText.left + 1);
    EXPECT_EQ(pressedText.top, hoverText.top + 1);
    EXPECT_EQ(pressedText.right, hoverText.right + 1);
    EXPECT_EQ(pressedText.bottom, hoverText.bottom + 1);

    int clicks = 0;
    button.setHandler(ex::event::kClicked, [&](const ex::HandlerArgs&) { ++clicks; });
    w.mouse(WM_LBUTTONUP, 60, 35);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.visualState(), ex::ButtonState::kHover);
    const Box releasedText = captionBox(ex::ButtonState::kHover);
    EXPECT_EQ(releasedText.left, hoverText.left);
    EXPECT_EQ(releasedText.top, hoverText.top);
}

TEST(ButtonAutoContrast, CaptionTurnsWhiteOnADarkBackgroundKeepingItsAlpha) {
    // Each auto-contrast button must look exactly like a button given the
    // expected colour outright.
    HostedWindow w({.backgroundColour = kNavy}, 300, 100);
    ASSERT_TRUE(w.attached);
    const ARGB blackish = ex::argbColor(RGB(0, 0, 0), 210);
    ex::Element<Ex_FlatButton> automatic, white, black;
    ASSERT_NE(automatic.create(w.window, 10, 10, 80, 26, "Auto", {.textColour = blackish}), nullptr);
    ASSERT_NE(white.create(w.window, 100, 10, 80, 26, "Auto", {.textColour = ex::argbColor(RGB(255, 255, 255), 210)}),
              nullptr);
    ASSERT_NE(black.create(w.window, 190, 10, 80, 26, "Auto", {.textColour = blackish}), nullptr);
    automatic.autoContrast(1);
    EXPECT_EQ(surfacePixels(automatic), surfacePixels(white));
    EXPECT_NE(surfacePixels(automatic), surfacePixels(black));
    EXPECT_EQ(automatic.textColour(), blackish) << "the stored colour is not changed";

    // On a light background the caption is black with the alpha of the text
    // colour, whatever its RGB. The skin change re-evaluates it (0x2816).
    automatic.textColour(ex::argbColor(RGB(255, 0, 0), 180));
    white.textColour(ex::argbColor(RGB(0, 0, 0), 180));
    w.host.redrawSkin({.colour = RGB(250, 250, 240), .mode = -1});
    EXPECT_EQ(surfacePixels(automatic), surfacePixels(white));
}

TEST(ButtonFocus, OnlyTheCaretOwnerShowsTheDashedRectangle) {
    HostedWindow w;
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_FlatButton> button, other;
    ASSERT_NE(button.create(w.window, 10, 10, 90, 30, "Focus"), nullptr);
    ASSERT_NE(other.create(w.window, 10, 60, 90, 30, "Other"), nullptr);

    w.host.setFocusElement(&button, ex::FocusCues::kHidden);
    ASSERT_EQ(button.visualState(), ex::ButtonState::kFocused);
    const std::vector<ARGB> withoutCaret = surfacePixels(button);
    w.host.setFocusElement(&other, ex::FocusCues::kHidden);
    w.host.setFocusElement(&button, ex::FocusCues::kShown);
    ASSERT_EQ(w.host.caretOwner, &button);
    ASSERT_EQ(button.visualState(), ex::ButtonState::kFocused);

    // The rectangle (2, 2, width - 4, height - 5): its outline runs on
    // x 2 and 87, y 2 and 26; nothing else may change.
    int onOutline = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 90; ++x) {
            if (surfacePixel(button, x, y) == withoutCaret[static_cast<size_t>(y * 90 + x)])
                continue;
            const bool outline =
                ((x == 2 || x == 87) && y >= 2 && y <= 26) || ((y == 2 || y == 26) && x >= 2 && x <= 87);
            EXPECT_TRUE(outline) << x << ", " << y;
            ++onOutline;
        }
    }
    EXPECT_GT(onOutline, 40) << "a dashed rectangle all round";
}

TEST(ButtonIcon, DrawnAtItsLayoutPlaceAndShiftedWhenPressed) {
    HostedWindow w;
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_FlatButton> withIcon, without, broken;
    ASSERT_NE(withIcon.create(w.window, 10, 10, 60, 40, ""), nullptr);
    ASSERT_NE(without.create(w.window, 80, 10, 60, 40, ""), nullptr);
    ASSERT_NE(broken.create(w.window, 10, 60, 60, 40, ""), nullptr);
    const ex::ImageBytes mark = ex::engine().artwork.checkMark;
    ASSERT_FALSE(mark.empty());
    withIcon.iconData(mark);
    EXPECT_EQ(withIcon.iconData().size(), mark.size());
    const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    broken.iconData(junk);
    EXPECT_EQ(surfacePixels(broken), surfacePixels(without)) << "bytes that do not decode show nothing";

    const auto iconBox = [&] {
        const std::vector<ARGB> plain = surfacePixels(without);
        Box box;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (surfacePixel(withIcon, x, y) != plain[static_cast<size_t>(y * 60 + x)])
                    box.add(x, y);
        return box;
    };
    // Centred in the content (1, 1, 58, 38): the 20 x 20 mark at (20, 10).
    const Box normal = iconBox();
    ASSERT_FALSE(normal.empty());
    EXPECT_GE(normal.left, 20);
    EXPECT_GE(normal.top, 10);
    EXPECT_LE(normal.right, 39);
    EXPECT_LE(normal.bottom, 29);

    withIcon.draw(&withIcon, ex::ButtonState::kPressed);
    without.draw(&without, ex::ButtonState::kPressed);
    const Box pressed = iconBox();
    EXPECT_EQ(pressed.left, normal.left + 1);
    EXPECT_EQ(pressed.top, normal.top + 1);
    EXPECT_EQ(pressed.right, normal.right + 1);
    EXPECT_EQ(pressed.bottom, normal.bottom + 1);
}

TEST(ButtonFont, DefaultFontUnlessAskedAndEachSetterKeepsTheOtherTwo) {
    HostedWindow w;
    ASSERT_TRUE(w.attached);
    GpFont* shared = ex::engine().defaultFont;
    ASSERT_NE(shared, nullptr);
    const std::string family = ex::fontFamilyName(shared);

    ex::Element<Ex_FlatButton> plain, sized;
    ASSERT_NE(plain.create(w.window, 0, 0, 50, 20, "a"), nullptr);
    EXPECT_EQ(plain.font(), shared);
    EXPECT_EQ(plain.fontSize(), 12.0f);
    ASSERT_NE(sized.create(w.window, 0, 30, 50, 20, "b", {.fontSize = 20.0f}), nullptr);
    EXPECT_NE(sized.font(), shared) << "a font of its own";
    EXPECT_EQ(sized.fontName(), family);
    EXPECT_EQ(sized.fontSize(), 20.0f);
    EXPECT_EQ(sized.fontStyle(), 0);

    EXPECT_EQ(sized.fontStyle(1), 1);
    EXPECT_EQ(sized.fontSize(), 20.0f);
    EXPECT_EQ(sized.fontName(), family);
    EXPECT_EQ(sized.fontSize(16.0f), 16.0f);
    EXPECT_EQ(sized.fontStyle(), 1);
    sized.fontName("No Such Family At All");
    EXPECT_EQ(sized.fontName(), family) << "an unknown family falls back to the default font's";
    EXPECT_EQ(sized.fontSize(), 16.0f);
    EXPECT_EQ(sized.fontStyle(), 1);

    sized.font(ex::FontPtr{});
    EXPECT_EQ(sized.font(), shared) << "an empty font means the default one again";
    plain.fontSize(14.0f);
    EXPECT_NE(plain.font(), shared);
    EXPECT_EQ(ex::engine().defaultFont, shared);

    // Not in a hosted window: nothing is created, and a later create works.
    HWND bare = ex::createTopLevelWindow({.width = 50, .height = 50});
    ex::Element<Ex_FlatButton> orphan;
    EXPECT_EQ(orphan.create(bare, 0, 0, 10, 10, "x"), nullptr);
    DestroyWindow(bare);
    EXPECT_NE(orphan.create(w.window, 0, 60, 50, 20, "x"), nullptr);
    EXPECT_EQ(orphan.create(w.window, 5, 5, 5, 5, "y"), &orphan) << "creating again changes nothing";
    EXPECT_EQ(orphan.caption(), "x");
}

TEST(ButtonDestroy, AClickHandlerMayDestroyItsOwnButton) {
    HostedWindow w;
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_FlatButton> flat;
    ex::Element<Ex_SkinButton> skin;
    ASSERT_NE(flat.create(w.window, 10, 10, 60, 24, "&Flat"), nullptr);
    ASSERT_NE(skin.create(w.window, 10, 50, 60, 26, "Skin"), nullptr);
    flat.setHandler(ex::event::kClicked, [&](const ex::HandlerArgs& args) { args.element->destroy(); });
    skin.setHandler(ex::event::kClicked, [&](const ex::HandlerArgs& args) { args.element->destroy(); });

    w.mouse(WM_MOUSEMOVE, 20, 20);
    w.mouse(WM_LBUTTONDOWN, 20, 20);
    w.mouse(WM_LBUTTONUP, 20, 20);
    EXPECT_EQ(flat.handle(), nullptr);
    EXPECT_EQ(w.host.pressedElement, nullptr);
    EXPECT_EQ(w.host.hotElement, nullptr);
    EXPECT_FALSE(hasAnyAccelerator(w.host, &flat));

    // The skin button holds a running glow timer when it goes.
    w.mouse(WM_LBUTTONDOWN, 20, 60);
    ASSERT_TRUE(skin.hasFocusGlow());
    w.mouse(WM_LBUTTONUP, 20, 60);
    EXPECT_EQ(skin.handle(), nullptr);
    EXPECT_FALSE(KillTimer(w.window, ex::elementTimerId(&skin))) << "its glow timer went with it";
    w.send(WM_TIMER, ex::elementTimerId(&skin), 0);  // a tick already queued is ignored
    w.mouse(WM_MOUSEMOVE, 25, 60);
    EXPECT_EQ(w.host.hotElement, nullptr);
}

TEST(SkinButton, FaceIsTheNineGridOfTheSkinCellOfItsState) {
    HostedWindow w;
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_SkinButton> button;
    ASSERT_NE(button.create(w.window, 10, 10, 60, 28, ""), nullptr);
    EXPECT_EQ(button.fields.kind, ex::kind::kSkinButton);
    ASSERT_NE(ex::skinButtonCell(ButtonState::kNormal), nullptr);

    std::vector<std::vector<ARGB>> cells;
    for (ButtonState state : {ButtonState::kNormal, ButtonState::kHover, ButtonState::kPressed}) {
        qn::test::Canvas expected(60, 28);
        ex::drawNineGrid(expected.g(), ex::skinButtonCell(state), {0, 0, 60, 28}, {5, 5, 3, 15});
        cells.push_back(expected.pixels());
    }
    ASSERT_NE(cells[0], cells[1]);
    ASSERT_NE(cells[1], cells[2]);
    ASSERT_NE(cells[0], cells[2]);
    const std::pair<ButtonState, size_t> cellOfState[] = {
        {ButtonState::kNormal, 0}, {ButtonState::kHover, 1}, {ButtonState::kPressed, 2}, {ButtonState::kFocused, 1}};
    for (auto [state, cell] : cellOfState) {
        button.draw(&button, state);
        EXPECT_EQ(surfacePixels(button), cells[cell]) << "state " << static_cast<int>(state);
    }
    button.draw(&button, ex::ButtonState::kInactive);
    EXPECT_EQ(surfacePixels(button), cells[0]);
}

TEST(SkinButton, FocusGlowTravelsClockwiseAndPausesWhileATransitionRuns) {
    HostedWindow w({}, 200, 100);
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_SkinButton> button;
    ASSERT_NE(button.create(w.window, 20, 20, 60, 28, "Go"), nullptr);
    const UINT_PTR timer = ex::elementTimerId(&button);
    const std::vector<ARGB> unlit = surfacePixels(button);
    // Where the glow brightened the face: every changed pixel must be lighter
    // and lie within the highlight's 36 x 36 square round the spot.
    const auto lit = [&](const std::vector<ARGB>& before) {
        Box box;
        const PointF spot = button.glowPosition();
        for (int y = 0; y < 28; ++y) {
            for (int x = 0; x < 60; ++x) {
                const ARGB now = surfacePixel(button, x, y);
                const ARGB was = before[static_cast<size_t>(y * 60 + x)];
                if (now == was)
                    continue;
                box.add(x, y);
                EXPECT_GE(channel(now, 16) + channel(now, 8) + channel(now, 0) + channel(now, 24),
                          channel(was, 16) + channel(was, 8) + channel(was, 0) + channel(was, 24))
                    << x << ", " << y;
                EXPECT_LE(std::fabs(static_cast<float>(x) - spot.X), 18.0f) << x << ", " << y;
                EXPECT_LE(std::fabs(static_cast<float>(y) - spot.Y), 18.0f) << x << ", " << y;
            }
        }
        return box;
    };

    w.host.setFocusElement(&button, ex::FocusCues::kShown);
    ASSERT_TRUE(button.hasFocusGlow());
    EXPECT_EQ(button.visualState(), ex::ButtonState::kNormal) << "the focused face is not drawn";
    EXPECT_EQ(button.glowPosition().X, 6.0f);
    EXPECT_EQ(button.glowPosition().Y, 0.0f);
    EXPECT_EQ(button.glowDirection(), ex::glow::kRight);

    w.send(WM_TIMER, timer, 0);
    EXPECT_EQ(button.glowPosition().X, 12.0f);
    const Box atStart = lit(unlit);
    ASSERT_FALSE(atStart.empty()) << "the glow shows from the first tick";
    EXPECT_LE(atStart.right, 12 + 18);
    for (int tick = 2; tick <= 9; ++tick)
        w.send(WM_TIMER, timer, 0);
    EXPECT_EQ(button.glowPosition().X, 58.0f) << "the right edge: width - 2";
    EXPECT_EQ(button.glowPosition().Y, 0.0f);
    EXPECT_EQ(button.glowDirection(), ex::glow::kDown);
    const Box atRightEdge = lit(unlit);
    ASSERT_FALSE(atRightEdge.empty());
    EXPECT_GE(atRightEdge.left, 58 - 18);
    EXPECT_GE(atRightEdge.right, 55) << "lit up to the right edge";
    w.send(WM_TIMER, timer, 0);
    EXPECT_EQ(button.glowPosition().X, 58.0f);
    EXPECT_EQ(button.glowPosition().Y, 6.0f);

    // Hovering starts a cross-fade: the timer pauses and the frames move the spot.
    w.mouse(WM_MOUSEMOVE, 40, 30);
    ASSERT_TRUE(ex::transitionRunning(button));
    EXPECT_FALSE(KillTimer(w.window, timer)) << "paused while the transition runs";
    for (int frame = 1; frame <= 4; ++frame) {
        button.transitionTick(w.window, WM_TIMER, ex::transitionTimerId(&button), 0);
        if (frame < 4) {
            EXPECT_EQ(button.glowPosition().Y, 6.0f + 6.0f * static_cast<float>(frame)) << "frame " << frame;
        }
    }
    EXPECT_FALSE(ex::transitionRunning(button));
    EXPECT_TRUE(KillTimer(w.window, timer)) << "running again once the transition finished";
    SetTimer(w.window, timer, 100, nullptr);

    // The third frame reached the bottom (height - 4) and turned left.
    EXPECT_EQ(button.glowPosition().Y, 24.0f);
    EXPECT_EQ(button.glowDirection(), ex::glow::kLeft);
    w.send(WM_TIMER, timer, 0);
    EXPECT_EQ(button.glowPosition().X, 52.0f);

    ex::Element<ex::Ex_FlatButton> other;
    ASSERT_NE(other.create(w.window, 100, 20, 60, 28, "Other"), nullptr);
    w.host.setFocusElement(&other, ex::FocusCues::kHidden);
    EXPECT_FALSE(button.hasFocusGlow());
    EXPECT_FALSE(KillTimer(w.window, timer)) << "stopped with the focus";
}

TEST(SkinButton, GlowStepTurnsAtEveryCorner) {
    // A 30 x 20 button: right edge at 28, bottom at 16.
    HostedWindow w;
    ASSERT_TRUE(w.attached);
    ex::Element<Ex_SkinButton> button;
    ASSERT_NE(button.create(w.window, 0, 0, 30, 20, ""), nullptr);
    w.host.setFocusElement(&button, ex::FocusCues::kHidden);
    struct Expect {
        float x, y;
        int direction;
    };
    const Expect path[] = {
        {12, 0, 1},  {18, 0, 1},  {24, 0, 1}, {28, 0, 2}, {28, 6, 2}, {28, 12, 2}, {28, 16, 3}, {22, 16, 3},
        {16, 16, 3}, {10, 16, 3}, {4, 16, 3}, {0, 16, 4}, {0, 10, 4}, {0, 4, 4},   {0, 0, 1},   {6, 0, 1},
    };
    for (const Expect& step : path) {
        button.glowStep();
        EXPECT_EQ(button.glowPosition().X, step.x);
        EXPECT_EQ(button.glowPosition().Y, step.y);
        EXPECT_EQ(button.glowDirection(), step.direction) << step.x << ", " << step.y;
    }
}

}  // namespace
