// Ex_ButtonBase: the push-button family's common part, and Ex_FlatButton, the
// button painted from the state colour tables.
//
// A button holds a caption (UTF-16, "&" marks the access key), a font, a text
// colour and effect, an optional icon and its placement, and draws itself in
// one of four visual states. It reports a click as event 0x2804 through its
// handler table like every element; application code registers a handler with
// setHandler. Derived classes change the look through four hooks:
// drawBackgroundHook (paint the face; answer 1 to skip the flat one),
// adjustContentHook (move the icon and caption rectangles; answer 1 to skip
// the dashed focus rectangle), preEventHook (see events first; anything but
// -1 is the answer) and, in Ex_SkinButton, the glow step.
//
// Coordinates: `rect` is in window coordinates like every element's; all
// drawing here is in surface coordinates (0, 0 = the button's top-left). The
// content area is the surface inset by one pixel.
//
// Visual states against events (the state machine of eventProc). The click
// itself is not a state: the window routes it as 0x2804.
//
//   event                     | draws          | how
//   --------------------------+----------------+----------------------------------
//   0x2802 mouse entered      | 1 hover        | cross-fade, 4 frames of 60 ms
//   0x2803 mouse left         | 0 normal       | cross-fade, 4 frames
//   0x2801 focus lost         | 0 normal       | cross-fade, 4 frames
//   0x2800 focus gained       | 3 focused      | at once*
//   513 left down (focusable) | 2 pressed      | at once*, content shifted (+1, +1)
//   514 left up (focusable)   | 1 hover        | at once*
//   15 redraw                 | visualState    | at once*
//   0x2816 about to render    | visualState    | flat buttons (kind 2) only
//   0x2818 transition done    | -              | cross-fades off again
//
//   * "at once" once a running cross-fade has finished: until its 0x2818 the
//     frame count stays 4, so a change inside those 240 ms fades as well.
//
// Fonts: without a font name, size or style the button shares the engine's
// defaultFont, which it never deletes; any other font belongs to the button.
//
// Typical use (the button lives in a never-moving variable):
//   static ex::Element<ex::Ex_FlatButton> ok;
//   ok.create(window, 162, 115, 70, 24, "确认");
//   ok.setHandler(ex::event::kClicked, [](const ex::HandlerArgs&) { ... });
#pragma once

#include "ui/core/Contrast.h"
#include "ui/core/Element.h"
#include "ui/core/EventCodes.h"
#include "ui/core/Image.h"
#include "ui/core/Paint.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ex {

struct ButtonOptions {
    std::optional<ARGB> textColour;  // black at alpha 210
    // Any of the three given: a font of the button's own, of that family
    // (the default font's when absent), size (12) and style (0).
    std::optional<std::string> fontName;
    std::optional<float> fontSize;
    std::optional<int> fontStyle;
    std::optional<int> textEffect;     // kTextEffectNone
    std::optional<ARGB> effectColour;  // 0: chosen from the text colour
    std::optional<int> rounded;        // the window's frame style
    std::optional<int> visible;        // 1
};

// The six colours of one visual state: 0 body, 1 and 2 gradient top and
// bottom (their RGB is unused: the gradient takes the window's background
// colour), 3 outer border, 4 inner border, 5 bottom line. Windows RGB values
// with their alphas. States outside the table look normal.
struct ButtonStateColours {
    std::array<COLORREF, 6> colour;
    std::array<int, 6> alpha;
};
const ButtonStateColours& buttonStateColours(ButtonState state);

// Icon and caption rectangles of a button, in surface coordinates.
struct ButtonContent {
    ElementRect icon;
    ElementRect caption;
};

// Places an icon of iconWidth x iconHeight (0 x 0 for none) and a caption
// measured captionWidth x captionHeight inside `content` by layout mode (see
// buttonLayout; unknown modes place as mode 0), with the offsets added and
// `gap` between icon and caption. Every result is truncated to whole pixels.
ButtonContent layoutButtonContent(int mode,
                                  const ElementRect& content,
                                  float iconWidth,
                                  float iconHeight,
                                  float captionWidth,
                                  float captionHeight,
                                  int offsetX,
                                  int offsetY,
                                  int gap);

// The access key a caption registers: the character after its first single
// "&" ("&&" shows a literal ampersand and marks nothing); 0 for none.
wchar_t accessKeyOf(std::wstring_view caption);

class Ex_ButtonBase : public Ex_Element {
public:
    // `caption` is GBK text. Answers the handle, or nullptr when the parent is
    // not in a live hosted window. Creating a created button again answers
    // its handle and changes nothing.
    ElementHandle create(ElementParent parent,
                         int x,
                         int y,
                         int width,
                         int height,
                         std::string_view caption,
                         const ButtonOptions& options = {});

    int eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) override;
    // A push button to a screen reader: its caption, its access key, pressed.
    void describeAccessible(AccessibleDescription& description) override;

    // Caption as GBK text or as UTF-16. A different text re-registers the
    // access key and redraws; the same text does neither.
    std::string caption(std::optional<std::string_view> value = std::nullopt);
    std::wstring captionWide(std::optional<std::wstring_view> value = std::nullopt);

    // Setters store the value and redraw.
    ARGB textColour(std::optional<ARGB> value = std::nullopt);
    int textEffect(std::optional<int> value = std::nullopt);
    std::string fontName(std::optional<std::string_view> value = std::nullopt);
    int fontStyle(std::optional<int> value = std::nullopt);
    float fontSize(std::optional<float> value = std::nullopt);
    // A given font becomes the button's (the previous one is released first);
    // an empty one means the shared default font again.
    GpFont* font(std::optional<FontPtr> value = std::nullopt);
    // A given format becomes the button's; the previous one is deleted first.
    GpStringFormat* stringFormat(std::optional<StringFormatPtr> value = std::nullopt);
    ARGB effectColour(std::optional<ARGB> value = std::nullopt);
    int rounded(std::optional<int> value = std::nullopt);
    int autoContrast(std::optional<int> value = std::nullopt);
    // Encoded image bytes (PNG and the like), copied; decoded once when set.
    // Bytes that do not decode show no icon.
    std::vector<std::uint8_t> iconData(std::optional<ImageBytes> value = std::nullopt);
    int layoutMode(std::optional<int> value = std::nullopt);
    int offsetX(std::optional<int> value = std::nullopt);
    int offsetY(std::optional<int> value = std::nullopt);
    int gap(std::optional<int> value = std::nullopt);
    // Releases the button's own font; the shared default font stays.
    void releaseFont();

    ButtonState visualState() const { return visualState_; }

    // Redraws the surface in `state` (default: the current visualState).
    virtual void draw(ElementHandle element,
                      std::optional<ButtonState> state = std::nullopt,
                      Commit commit = Commit::kClearAndShow);

    // 1 when the hook painted the background itself.
    virtual int drawBackgroundHook(PaintContext& context, ButtonState state);
    // May move both rectangles; 1 when no dashed focus rectangle is wanted.
    virtual int adjustContentHook(PaintContext& context, ButtonState state, ElementRect& caption, ElementRect& icon);
    // Sees every event first; anything but kNotHandled is the class's answer.
    virtual int preEventHook(ElementHandle element, int code, intptr_t p1, intptr_t p2);

protected:
    // High contrast: the face in the button colour, framed in its text's,
    // with a dashed focus cue inside when asked.
    void paintContrastBackground(PaintContext& context, bool focusCue);
    // The system colour the caption takes under high contrast.
    virtual SystemColour captionContrastRole() const { return SystemColour::kButtonText; }

private:
    void prepareCreate(std::string_view caption, const ButtonOptions& options, Ex_HostRecord* host);
    void registerAccessKey();
    void setCaption(std::wstring value);
    void replaceFont(FontPtr font);
    void paintFlatBackground(PaintContext& context, ButtonState state);
    ARGB captionColour();

    ButtonState visualState_ = ButtonState::kNormal;
    std::wstring caption_;
    FontPtr ownFont_;         // empty while the button uses the default font
    GpFont* font_ = nullptr;  // ownFont_ or the engine's defaultFont
    int textEffect_ = 0;
    ARGB textColour_ = 0;
    int rounded_ = 0;
    StringFormatPtr stringFormat_;
    ARGB effectColour_ = 0;
    int autoContrast_ = 0;
    std::vector<std::uint8_t> iconData_;
    BitmapPtr icon_;  // iconData_ decoded
    int layoutMode_ = buttonLayout::kIconLeftOfCaption;
    int offsetX_ = 0;
    int offsetY_ = 0;
    int gap_ = 0;
};

// The button painted with the state colour tables: every hook keeps the
// default.
class Ex_FlatButton : public Ex_ButtonBase {};

}  // namespace ex
