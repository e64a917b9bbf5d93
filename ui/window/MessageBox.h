// showMessageBox: the engine's own message box for skinned windows. A small
// top-most window with an Ex_Window host, an icon from the engine's icon
// strip, the message text in a label and a row of push buttons; it runs its
// own window loop (so input to every other window is dropped while it is
// open) and answers the result code of the button pressed, or 1 (cancel) when
// it is closed any other way.
//
// The box sits over its owner (or the work area) and inherits the owner's skin
// when the owner is a hosted window. It grows to fit a text wider or taller
// than its text rectangle, staying centred; the text keeps its line breaks
// and wraps only where it would be wider than the screen. Its height is that
// of the text wrapped at the width the text is drawn in.
//
// Files: this module uses the window host and the label beside it, one way;
// neither knows message boxes.
//
// Typical use:
//   if (ex::showMessageBox("覆盖现有文件？", {.owner = main, .buttonSet = 4, .style = 0x20}) == ex::msgbox::kYes) ...
#pragma once

#include "ui/core/Gdiplus.h"
#include "ui/core/GdiplusHandles.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ex {

namespace msgbox {
// Result codes.
inline constexpr int kOk = 0;
inline constexpr int kCancel = 1;
inline constexpr int kAbort = 2;
inline constexpr int kRetry = 3;
inline constexpr int kIgnore = 4;
inline constexpr int kYes = 5;
inline constexpr int kNo = 6;
// Button sets, the right-most button first: the numbers of MB_OK to MB_RETRYCANCEL.
inline constexpr int kButtonsOk = 0;
inline constexpr int kButtonsOkCancel = 1;
inline constexpr int kButtonsAbortRetryIgnore = 2;
inline constexpr int kButtonsYesNoCancel = 3;
inline constexpr int kButtonsYesNo = 4;
inline constexpr int kButtonsRetryCancel = 5;
}  // namespace msgbox

struct MessageBoxOptions {
    HWND owner = nullptr;              // the box is centred on it and inherits its skin when hosted
    std::optional<int> buttonSet;      // 0..5 (see messageBoxButtons); 0
    std::optional<std::string> title;  // "提示："
    // Icon and sound: MB_ICONHAND 0x10, MB_ICONQUESTION 0x20,
    // MB_ICONEXCLAMATION 0x30, MB_ICONASTERISK 0x40, or 0x80; 0 for neither.
    std::optional<int> style;
    // Replaces the texts of the button set, in its order; each keeps the
    // result code of its place in the set.
    std::optional<std::vector<std::string>> buttonTexts;
    // The box's own skin, used only with useImage.
    std::span<const unsigned char> skinImage;
    bool useImage = false;
    // Passed to attachWindow (see the window host): used with the box's own
    // skin; without one only the colour and opacity (default 0xFF8800 and
    // 210) matter, and an inherited skin takes none of them.
    std::optional<int> colour;
    std::optional<int> opacity;
    std::optional<int> imageLayout;
    std::optional<int> frameStyle;
    std::optional<int> innerBorder;
    std::optional<int> blur;
    RECT marginRect{};
    std::optional<int> captionFlags;   // 6: title and close button
    std::optional<int> openingEffect;  // for showWindowAnimated; plain show when absent
    std::optional<int> closeEffect;
    bool skinButtons = false;  // Ex_SkinButton instead of Ex_FlatButton
};

// Shows the box and answers the result code of the button pressed; 1 when
// the box is closed otherwise (close button, Alt+F4, Esc) or cannot be made.
int showMessageBox(std::string_view text, const MessageBoxOptions& options = {});

// ---- Pieces of the box, for tests and for the box itself ---------------------

struct MessageBoxButton {
    std::string text;  // GBK
    int result;
};
// The buttons of a set in the order they are placed, right-most first; an
// unknown set is set 0. Custom texts replace the set's texts place by place;
// a text beyond the set's buttons gets the result code of its place counted
// from 0.
std::vector<MessageBoxButton> messageBoxButtons(int buttonSet,
                                                const std::optional<std::vector<std::string>>& texts = std::nullopt);

// The text as the box shows it: every CR LF, and a CR on its own, becomes an
// LF, and an empty line between two others holds one space. Windows' GDI+
// breaks the line at any of them; Wine's breaks only at LF, draws a CR as a
// missing-glyph box and gives an empty line no height.
std::string messageBoxText(std::string_view text);

// The box's window rectangle and its text rectangle (box coordinates). `owner`
// is the reference rectangle the box is centred on (the owner's window or the
// work area, screen coordinates); `measured` is the size of the text, wrapped
// no wider than the screen allows, with the default font. The box is at least
// 320 x 150 and grows until the text rectangle holds the text inside the
// label's inset on every side.
struct MessageBoxGeometry {
    RECT box;   // left, top, right, bottom on the screen
    RECT text;  // left, top, right, bottom in the box
};
MessageBoxGeometry messageBoxGeometry(const RECT& reference, int style, float measuredWidth, float measuredHeight);

// Where the i-th button (from 1, right to left) goes in a box of that size.
POINT messageBoxButtonPlace(int boxWidth, int boxHeight, int position);

// Source x of the 40 x 40 icon in the icon strip for a style; nullopt for
// style 0 (no icon). The whole value decides: 0x31 is not 0x30.
std::optional<int> messageBoxIconX(int style);

// The box's paint callback: the background strip in three bands over the
// skin, and the icon when the window is a message box with a style.
void paintMessageBoxBackground(HWND window, GpGraphics* graphics, int width, int height);

}  // namespace ex
