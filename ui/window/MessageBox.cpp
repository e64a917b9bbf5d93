// showMessageBox and its pieces: button sets, geometry, the paint callback.
//
// The box is made of the window host and a label of this folder and push
// buttons of ui/core; those files know nothing of message boxes.
#include "ui/window/MessageBox.h"

#include "base/Text.h"
#include "ui/core/Accessible.h"
#include "ui/core/ButtonBase.h"
#include "ui/core/Contrast.h"
#include "ui/core/Engine.h"
#include "ui/core/EngineMessageHook.h"
#include "ui/core/EventCodes.h"
#include "ui/core/Image.h"
#include "ui/core/ModalOwner.h"
#include "ui/core/SkinButton.h"
#include "ui/window/Label.h"
#include "ui/window/WindowHost.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace ex {
namespace {

constexpr int kBoxWidth = 320;
constexpr int kBoxHeight = 150;
constexpr int kTextTop = 43;
constexpr int kIconSize = 40;
constexpr float kIconX = 30;
constexpr float kIconY = 40;
constexpr int kButtonWidth = 70;
constexpr int kFlatButtonHeight = 24;
constexpr int kSkinButtonHeight = 26;
constexpr int kDefaultCaptionFlags = caption::kTitle | caption::kClose;
constexpr COLORREF kDefaultColour = 0xFF8800;
constexpr int kDefaultOpacity = 210;
constexpr char kDefaultTitle[] = "提示：";

// Texts in the order they are appended: the first is the right-most button.
const std::vector<MessageBoxButton>& buttonSet(int set) {
    static const std::array<std::vector<MessageBoxButton>, 6> sets{{
        {{"确认", msgbox::kOk}},
        {{"取消", msgbox::kCancel}, {"确认", msgbox::kOk}},
        {{"忽略", msgbox::kIgnore}, {"重试", msgbox::kRetry}, {"放弃", msgbox::kAbort}},
        {{"取消", msgbox::kCancel}, {"否(&N)", msgbox::kNo}, {"是(&Y)", msgbox::kYes}},
        {{"否(&N)", msgbox::kNo}, {"是(&Y)", msgbox::kYes}},
        {{"取消", msgbox::kCancel}, {"重试", msgbox::kRetry}},
    }};
    return sets[set >= 0 && set < static_cast<int>(sets.size()) ? static_cast<size_t>(set) : 0];
}

int centred(LONG low, LONG high, int size) {
    return static_cast<int>(low + ((high - low) - size) / 2);
}

int intProperty(HWND window, const wchar_t* name) {
    return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(window, name)));
}

}  // namespace

std::vector<MessageBoxButton> messageBoxButtons(int set, const std::optional<std::vector<std::string>>& texts) {
    std::vector<MessageBoxButton> buttons = buttonSet(set);
    if (!texts)
        return buttons;
    std::vector<MessageBoxButton> relabelled;
    for (size_t i = 0; i < texts->size(); ++i) {
        const int result = i < buttons.size() ? buttons[i].result : static_cast<int>(i);
        relabelled.push_back({(*texts)[i], result});
    }
    return relabelled;
}

std::string messageBoxText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            shown += text[i];
            continue;
        }
        shown += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    // Wine's GDI+ gives an empty line no height at all, so paragraphs would
    // run together; a line holding one space is as high on both.
    std::string spaced;
    spaced.reserve(shown.size() + 8);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '\n' && (i == 0 || shown[i - 1] == '\n') && i + 1 < shown.size())
            spaced += ' ';
        spaced += shown[i];
    }
    return spaced;
}

MessageBoxGeometry messageBoxGeometry(const RECT& reference, int style, float measuredWidth, float measuredHeight) {
    int boxWidth = kBoxWidth;
    int boxHeight = kBoxHeight;
    // With an icon the text leaves the icon column free.
    const int textLeft = style == 0 ? 30 : 85;
    int textWidth = boxWidth - (style == 0 ? 60 : 120);
    int textHeight = boxHeight - 100;
    int textTop = kTextTop;
    const int marginWidth = boxWidth - textWidth;
    const int marginHeight = boxHeight - textHeight;
    int x = centred(reference.left, reference.right, boxWidth);
    int y = centred(reference.top, reference.bottom, boxHeight);
    // The label draws its text this far inside the rectangle on every side;
    // a text that fills the rectangle to its edge would be clipped there.
    const float inset = 2 * kLabelTextInset;
    if (static_cast<float>(textWidth) < measuredWidth + inset) {
        boxWidth = static_cast<int>(measuredWidth + static_cast<float>(marginWidth));
        x = centred(reference.left, reference.right, boxWidth);
        textWidth = static_cast<int>(measuredWidth + 10);
    }
    if (static_cast<float>(textHeight) < measuredHeight + inset) {
        boxHeight = static_cast<int>(measuredHeight + static_cast<float>(marginHeight));
        y = centred(reference.top, reference.bottom, boxHeight);
        textHeight = static_cast<int>(measuredHeight + 5);
    }
    // A single line sits a little lower, level with the icon.
    if (30.0 - measuredHeight > 1e-7)
        textTop += 4;
    return {{x, y, x + boxWidth, y + boxHeight}, {textLeft, textTop, textLeft + textWidth, textTop + textHeight}};
}

POINT messageBoxButtonPlace(int boxWidth, int boxHeight, int position) {
    return {boxWidth - 75 * position - 8, boxHeight - 35};
}

std::optional<int> messageBoxIconX(int style) {
    switch (style) {
        case 0:
            return std::nullopt;
        case MB_ICONHAND:
            return 0;
        case MB_ICONEXCLAMATION:
            return 40;
        case MB_ICONQUESTION:
            return 80;
        case MB_ICONASTERISK:
            return 120;
        case 0x80:
            return 160;
        default:
            return 0;
    }
}

void paintMessageBoxBackground(HWND window, GpGraphics* graphics, int width, int height) {
    // Decoded for each paint and released after it: the strip is a few hundred
    // bytes, and the engine keeps no images of its own between paints. The
    // version is the one made for the box's scale; sources are in pixels of
    // the 96-dpi images. High contrast: the plain background alone under the
    // icon.
    const Ex_HostRecord* host = hostOf(window);
    const float scale = host ? host->scale.factor() : 1.0f;
    const ScaledImage background(engine().artwork.messageBoxBackground);
    const ScaledBitmap strip = highContrast() ? ScaledBitmap{} : background.at(scale);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    if (strip) {
        drawImagePart(graphics, strip, RectF(7, 7, w - 14, 96), RectF(0, 0, 1, 96));
        // The 21 rows above row 97, upside down: a source of negative height.
        drawImagePart(graphics, strip, RectF(7, 103, w - 14, h - 145), RectF(0, 97, 1, -21));
        drawImagePart(graphics, strip, RectF(7, h - 42, w - 14, 35), RectF(0, 129, 1, 31));
    }
    if (intProperty(window, kFlagsProperty) != windowKind::kMessageBox)
        return;
    const std::optional<int> iconX = messageBoxIconX(intProperty(window, kMessageBoxProperty));
    if (!iconX)
        return;
    const ScaledImage icons(engine().artwork.messageBoxIcons);
    if (const ScaledBitmap icon = icons.at(scale)) {
        drawImagePart(graphics, icon, RectF(kIconX, kIconY, kIconSize, kIconSize),
                      RectF(static_cast<float>(*iconX), 0, kIconSize, kIconSize));
    }
}

namespace {

// Everything one open box owns. It lives on the stack of showMessageBox, which
// does not return before the box's window is gone: the host is declared first
// so that the elements go before it.
struct MessageBoxRecord {
    Ex_Window host;
    Element<Ex_Label> text;
    std::vector<std::unique_ptr<Ex_ButtonBase>> buttons;
    std::vector<int> results;  // of buttons[i]
    int result = msgbox::kCancel;
};

std::vector<std::string> splitBar(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The buttons keep their places from the right edge when the box changes size.
void relayoutButtons(MessageBoxRecord& record, int width, int height) {
    for (const std::unique_ptr<Ex_ButtonBase>& button : record.buttons) {
        if (!button->handle() || button->fields.kind != kind::kPushButton)
            continue;
        const std::vector<std::string> parts = splitBar(button->fields.auxText);
        int position = 0;
        if (parts.size() != 3 ||
            std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), position).ec != std::errc{}) {
            continue;
        }
        button->move({.x = static_cast<float>(width - 75 * position - 10),
                      .y = static_cast<float>(height - 35),
                      .redraw = true});
    }
}

// A click on one of the box's own buttons ends the box with that button's
// result. The element comes from the host's routing; it is looked up among the
// buttons this box made, never trusted as a pointer in its own right.
void buttonClicked(MessageBoxRecord& record, HWND window, ElementHandle element, int elementKind) {
    if (elementKind != kind::kPushButton && elementKind != kind::kSkinButton)
        return;
    if (!isLiveElement(window, element))
        return;
    for (size_t i = 0; i < record.buttons.size(); ++i) {
        if (record.buttons[i].get() != element)
            continue;
        record.result = record.results[i];
        PostMessageW(window, WM_CLOSE, 0, 0);
        return;
    }
}

AttachOptions attachOptionsFor(const MessageBoxOptions& options) {
    AttachOptions attach;
    attach.captionFlags = options.captionFlags.value_or(kDefaultCaptionFlags);
    attach.sliceRect = options.marginRect;
    const auto* ownerHost = dynamic_cast<const Ex_Window*>(hostOf(options.owner));
    if (options.useImage && !options.skinImage.empty()) {
        attach.skinImage = options.skinImage;
        attach.backgroundColour = options.colour;
        attach.opacity = options.opacity;
        attach.imageLayout = options.imageLayout;
        attach.frameStyle = options.frameStyle;
        attach.innerBorder = options.innerBorder.value_or(1);
        attach.blur = options.blur.value_or(engine().osMajorVersion > 5 ? 1 : 0);
    } else if (ownerHost) {
        // The owner lends its skin image and colour; the box looks like it.
        attach.skinSource = options.owner;
        attach.opacity = ownerHost->opacity;
        attach.imageLayout = ownerHost->imageLayout;
        attach.frameStyle = ownerHost->frameStyle;
        attach.reservedSetting = ownerHost->reservedSetting;
    } else {
        const int colour = options.colour.value_or(-1);
        attach.backgroundColour = colour == -1 ? static_cast<int>(kDefaultColour) : colour;
        attach.opacity = options.opacity.value_or(kDefaultOpacity);
        attach.imageLayout = options.imageLayout;
        attach.frameStyle = options.frameStyle;
        attach.innerBorder = options.innerBorder.value_or(1);
        attach.blur = options.blur.value_or(engine().osMajorVersion > 5 ? 1 : 0);
    }
    return attach;
}

// The text's size with the default font as the label will show it: wrapped
// lines, each line break kept, no line wider than `maxWidth`.
Gdiplus::SizeF measureMessage(GpGraphics* graphics, const std::wstring& text, float maxWidth) {
    GpFont* font = engine().defaultFont;
    if (!graphics || !font || text.empty())
        return {0, 0};
    GpStringFormat* made = nullptr;
    GdipCreateStringFormat(kLabelWrapFlags, 0, &made);
    const StringFormatPtr format(made);
    // Height 0: as many lines as the text takes.
    const RectF layout(0, 0, std::max(maxWidth, 1.0f), 0);
    RectF bounds;
    GdipMeasureString(graphics, text.c_str(), -1, font, &layout, format.get(), &bounds, nullptr, nullptr);
    return {bounds.Width, bounds.Height};
}

// The widest text a box can show on the screen: the work area less the box's
// margins beside the text, in layout pixels.
float widestMessage(int style, const DisplayScale& scale) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const MessageBoxGeometry plain = messageBoxGeometry(work, style, 0, 0);
    const LONG margins = (plain.box.right - plain.box.left) - (plain.text.right - plain.text.left);
    const int workWidth = scale.toLayout(static_cast<int>(work.right - work.left));
    return static_cast<float>(workWidth - margins) - 2 * kLabelTextInset;
}

// The box of `g` in screen pixels: its size at the scale, centred on the
// reference (screen pixels) as messageBoxGeometry centres it.
RECT boxPixels(const MessageBoxGeometry& g, const RECT& reference, const DisplayScale& scale) {
    if (scale.isIdentity())
        return g.box;
    const int width = scale.lengthToPixels(static_cast<float>(g.box.right - g.box.left));
    const int height = scale.lengthToPixels(static_cast<float>(g.box.bottom - g.box.top));
    const int x = centred(reference.left, reference.right, width);
    const int y = centred(reference.top, reference.bottom, height);
    return {x, y, x + width, y + height};
}

// The box's own handling: its background, keys, relayout and clicks. The
// owner lock, filled once the box is built, sees every message first.
void setMessageBoxCallbacks(MessageBoxRecord& record, std::optional<ModalOwner>& ownerLock) {
    HostCallbacks& callbacks = record.host.callbacks;
    callbacks.onPaintBackground = &paintMessageBoxBackground;
    callbacks.onMessage = [&ownerLock, &record](HWND box, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (ownerLock)
            ownerLock->onModalMessage(message, wParam);
        // As in the system's boxes, the letter of an access key alone
        // presses its button ("是(&Y)" answers Y as well as Alt+Y).
        if (message == WM_CHAR && record.host.clickAccessKey(static_cast<int>(wParam)))
            return 0;
        return engineMessageHook(box, message, wParam, lParam);
    };
    callbacks.onResize = [&record](HWND, int width, int height) { relayoutButtons(record, width, height); };
    callbacks.onElementClick = [&record](HWND box, ElementHandle element, WPARAM, LPARAM, int elementKind) {
        buttonClicked(record, box, element, elementKind);
    };
}

// The buttons of the options' set, right-most first, along the bottom of a
// box of width x height.
void createButtons(MessageBoxRecord& record, HWND window, const MessageBoxOptions& options, int width, int height) {
    const std::vector<MessageBoxButton> buttons = messageBoxButtons(options.buttonSet.value_or(0), options.buttonTexts);
    // The box's result lives in the record; the address in the auxiliary
    // text only tells outside code which box a button belongs to.
    const std::string resultAddress = std::to_string(reinterpret_cast<std::uintptr_t>(&record.result));
    for (size_t i = 0; i < buttons.size(); ++i) {
        const int position = static_cast<int>(i) + 1;
        const POINT place = messageBoxButtonPlace(width, height, position);
        std::unique_ptr<Ex_ButtonBase> button;
        if (options.skinButtons) {
            button = std::make_unique<Element<Ex_SkinButton>>();
        } else {
            button = std::make_unique<Element<Ex_FlatButton>>();
        }
        button->create(window, place.x, place.y, kButtonWidth,
                       options.skinButtons ? kSkinButtonHeight : kFlatButtonHeight, buttons[i].text);
        button->auxText(resultAddress + "|" + std::to_string(buttons[i].result) + "|" + std::to_string(position));
        record.buttons.push_back(std::move(button));
        record.results.push_back(buttons[i].result);
    }
}

}  // namespace

int showMessageBox(std::string_view text, const MessageBoxOptions& options) {
    const int style = options.style.value_or(0);
    // The reference is in screen pixels; the box is laid out in layout
    // pixels and opens at its owner's scale, centred on it.
    RECT reference{};
    const bool owned = options.owner && IsWindow(options.owner);
    if (owned) {
        GetWindowRect(options.owner, &reference);
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &reference, 0);
    }
    const DisplayScale ownerScale(owned ? windowDpi(options.owner) : systemDpi());
    const MessageBoxGeometry initial = messageBoxGeometry(reference, style, 0, 0);
    const RECT initialBox = boxPixels(initial, reference, ownerScale);

    // Declared before the record: the box's hook uses it until the box's
    // window is gone.
    std::optional<ModalOwner> ownerLock;
    MessageBoxRecord record;
    HWND window = createTopLevelWindow({.owner = options.owner,
                                        .title = options.title.value_or(kDefaultTitle),
                                        .pixelPosition = POINT{initialBox.left, initialBox.top},
                                        .width = initial.box.right - initial.box.left,
                                        .height = initial.box.bottom - initial.box.top});
    if (!window)
        return msgbox::kCancel;
    SetPropW(window, kFlagsProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(windowKind::kMessageBox)));
    SetPropW(window, kMessageBoxProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(style)));

    setMessageBoxCallbacks(record, ownerLock);
    if (!record.host.attachWindow(window, attachOptionsFor(options))) {
        DestroyWindow(window);
        return msgbox::kCancel;
    }

    const std::string shown = messageBoxText(text);
    const std::wstring wide = toWide(shown);
    const DisplayScale scale = record.host.scale;
    // Measured as the label will draw it: at the window's scale.
    const auto measure = [&](float width) {
        const LayoutTransform layoutUnits(record.host.graphics(), scale);
        return measureMessage(record.host.graphics(), wide, width);
    };
    const Gdiplus::SizeF measured = measure(widestMessage(style, scale));
    MessageBoxGeometry g = messageBoxGeometry(reference, style, measured.Width, measured.Height);
    // The label wraps the text at its own width, where a line can break once
    // more than at the widest (Wine's GDI+ breaks a line that holds a space
    // at that space when the character after the line does not fit too): the
    // height comes from the text measured at the width it is drawn in, so no
    // line is ever cut. The width stays as the widest measure made it.
    const float drawnWidth = static_cast<float>(g.text.right - g.text.left) - 2 * kLabelTextInset;
    const Gdiplus::SizeF drawn = measure(drawnWidth);
    if (drawn.Height > measured.Height)
        g = messageBoxGeometry(reference, style, measured.Width, drawn.Height);
    const int width = g.box.right - g.box.left;
    const int height = g.box.bottom - g.box.top;
    const RECT box = boxPixels(g, reference, scale);
    if (std::memcmp(&box, &initialBox, sizeof(RECT)) != 0)
        MoveWindow(window, box.left, box.top, box.right - box.left, box.bottom - box.top, FALSE);

    record.text.create(window, g.text.left, g.text.top, g.text.right - g.text.left, g.text.bottom - g.text.top, shown,
                       {.wordWrap = 1});
    createButtons(record, window, options, width, height);

    // Like the system's boxes, this one keeps its owner from taking input
    // while it is open: the opening effect pumps messages, and a click
    // arriving there would otherwise run the owner's handlers again.
    ownerLock.emplace(options.owner);
    if (style != 0)
        MessageBeep(static_cast<UINT>(style));
    if (options.closeEffect)
        record.host.setCloseEffect(*options.closeEffect);
    record.host.showWindowAnimated(options.openingEffect.value_or(0));
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ownerLock->opened(window);
    // The default button is the left-most, the last one made, as in the
    // system's boxes: it has the focus, so Enter and Space press it. Given
    // only now that the box is shown and active, so that the focus a reader
    // hears is on a window the user sees.
    if (!record.buttons.empty()) {
        record.host.addDefaultButton(record.buttons.back().get());
        record.host.setFocusElement(record.buttons.back().get(), FocusCues::kShown);
    }

    runWindowLoop(window);
    ownerLock->release();
    // WM_QUIT ends the loop with the box still open; it must not outlive its
    // record.
    if (IsWindow(window))
        DestroyWindow(window);
    return record.result;
}

}  // namespace ex
