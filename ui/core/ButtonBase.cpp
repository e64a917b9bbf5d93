// Ex_ButtonBase: creation, properties, the event procedure and drawing.
//
// The button reads two settings of its window's skin (the frame style and the
// background colour) and the darkness of the background under it, through
// the skin its host reports.
#include "ui/core/ButtonBase.h"

#include "base/Text.h"
#include "ui/core/Accessible.h"
#include "ui/core/Color.h"
#include "ui/core/Contrast.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/Engine.h"
#include "ui/core/Font.h"
#include "ui/core/Property.h"
#include "ui/core/StringFormat.h"
#include "ui/core/WindowBackground.h"

#include <algorithm>
#include <cmath>

namespace ex {
namespace {

constexpr int kTransitionPeriodMs = 60;
constexpr int kHoverFrames = 4;
constexpr float kDefaultFontSize = 12.0f;
constexpr ARGB kDefaultTextColour = argbColor(RGB(0, 0, 0), 210);

constexpr COLORREF kBody = RGB(0xEC, 0xEC, 0xEC);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

constexpr ButtonStateColours kNormalColours{{kBody, kBlack, kBlack, kBlack, kWhite, kBlack}, {204, 0, 102, 80, 51, 25}};
constexpr ButtonStateColours kHoverColours{{kBody, kBlack, kBlack, kBlack, kWhite, kBlack}, {204, 21, 153, 70, 51, 30}};
constexpr ButtonStateColours kPressedColours{{kBody, kBlack, kBody, kBlack, kWhite, kBlack},
                                             {204, 153, 21, 70, 51, 10}};
constexpr ButtonStateColours kFocusedColours{{kBody, kBlack, kBlack, kBlack, kWhite, kBlack},
                                             {204, 51, 153, 80, 61, 25}};
constexpr ButtonStateColours kInactiveColours{{kWhite, kBlack, kBlack, kBlack, kWhite, kBlack},
                                              {51, 51, 51, 35, 30, 0}};

float whole(double value) {
    return static_cast<float>(std::trunc(value));
}

std::optional<HostSkin> skinOf(const Ex_HostRecord* host) {
    return host ? host->skin() : std::nullopt;
}

// The shared default font is never deleted by a button, even if handed in
// wrapped in an owner by mistake.
FontPtr notTheDefaultFont(FontPtr font) {
    if (font && font.get() == engine().defaultFont)
        font.release();
    return font;
}

}  // namespace

const ButtonStateColours& buttonStateColours(ButtonState state) {
    switch (state) {
        case ButtonState::kHover:
            return kHoverColours;
        case ButtonState::kPressed:
            return kPressedColours;
        case ButtonState::kFocused:
            return kFocusedColours;
        case ButtonState::kInactive:
            return kInactiveColours;
        default:
            return kNormalColours;
    }
}

ButtonContent
layoutButtonContent(int mode, const ElementRect& c, float iw, float ih, float tw, float th, int dx, int dy, int g) {
    // Computed in double and truncated once per coordinate.
    const double cx = c.x;
    const double cy = c.y;
    const double cw = c.width;
    const double ch = c.height;
    const auto centreX = [&](double w) { return whole(dx + cx + (cw - w) / 2); };
    const auto centreY = [&](double h) { return whole(dy + cy + (ch - h) / 2); };
    ButtonContent out;
    ElementRect& icon = out.icon;
    ElementRect& caption = out.caption;
    icon.width = whole(iw);
    icon.height = whole(ih);
    caption.width = whole(tw + 2.0);
    caption.height = whole(th + 2.0);
    switch (mode) {
        case buttonLayout::kCaptionLeftOfIcon:
            caption.x = centreX(static_cast<double>(iw) + g + tw);
            caption.y = centreY(th);
            icon.x = whole(g + static_cast<double>(caption.x) + tw);
            icon.y = centreY(ih);
            break;
        case buttonLayout::kIconAboveCaption:
            icon.x = centreX(iw);
            icon.y = whole(dy + cy + (ch - ih - g - th) / 2);
            caption.x = centreX(tw);
            caption.y = whole(g + static_cast<double>(icon.y) + ih);
            break;
        case buttonLayout::kCentredOnEachOther:
            icon.x = centreX(iw);
            icon.y = centreY(ih);
            caption.x = centreX(tw);
            caption.y = centreY(th);
            break;
        case buttonLayout::kIconAtLeftEdge:
            icon.x = whole(dx + cx);
            icon.y = centreY(ih);
            caption.x = whole(g + static_cast<double>(icon.x) + iw);
            caption.y = centreY(th);
            caption.width = whole(cw - iw - g - dx);
            break;
        case buttonLayout::kCaptionAtLeftEdge:
            caption.x = whole(dx + cx);
            caption.y = centreY(th);
            caption.width = whole(cw - iw - g - dx);
            icon.x = whole(g + static_cast<double>(caption.x) + caption.width);
            icon.y = centreY(ih);
            break;
        case buttonLayout::kIconAtTop:
            icon.x = centreX(iw);
            icon.y = whole(dy + cy);
            caption.x = centreX(tw);
            caption.y = whole(g + static_cast<double>(icon.y) + ih);
            caption.width = whole(tw + 5.0);
            break;
        case buttonLayout::kIconLeftOfCaption:
        default:
            icon.x = centreX(static_cast<double>(iw) + g + tw);
            icon.y = centreY(ih);
            caption.x = whole(g + static_cast<double>(icon.x) + iw);
            caption.y = centreY(th);
            break;
    }
    return out;
}

wchar_t accessKeyOf(std::wstring_view caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&')
            continue;
        if (caption[i + 1] != L'&')
            return caption[i + 1];
        ++i;  // "&&": a literal ampersand
    }
    return 0;
}

void Ex_ButtonBase::prepareCreate(std::string_view caption, const ButtonOptions& options, Ex_HostRecord* host) {
    // No wrapping, near alignment, no trimming, "&" underlines the next character.
    Ex_StringFormat format;
    format.createFormat(Gdiplus::StringFormatFlagsNoWrap, 0, FormatOwner::kCaller);
    format.alignment(Gdiplus::StringAlignmentNear);
    format.trimming(Gdiplus::StringTrimmingNone);
    format.hotkeyPrefix(Gdiplus::HotkeyPrefixShow);
    stringFormat_.reset(format.handle());

    textColour_ = options.textColour.value_or(kDefaultTextColour);
    if (options.fontName || options.fontSize || options.fontStyle) {
        const std::string family = options.fontName.value_or(fontFamilyName(engine().defaultFont));
        replaceFont(createFont(family, options.fontSize.value_or(kDefaultFontSize), options.fontStyle.value_or(0)));
    } else {
        replaceFont(nullptr);
    }
    textEffect_ = options.textEffect.value_or(kTextEffectNone);
    effectColour_ = options.effectColour.value_or(0);
    caption_ = toWide(caption);
    if (options.rounded) {
        rounded_ = *options.rounded;
    } else if (const std::optional<HostSkin> skin = skinOf(host)) {
        rounded_ = skin->frameStyle;
    } else {
        rounded_ = 0;
    }
    visualState_ = ButtonState::kNormal;
}

ElementHandle Ex_ButtonBase::create(ElementParent parent,
                                    int x,
                                    int y,
                                    int width,
                                    int height,
                                    std::string_view caption,
                                    const ButtonOptions& options) {
    if (fields.self == this)
        return this;
    prepareCreate(caption, options, parent.host());
    return Ex_Element::create(parent, rectFromInts(x, y, width, height), kind::kPushButton,
                              {.visible = options.visible.value_or(1),
                               .focusable = 1,
                               .transitionPeriod = kTransitionPeriodMs,
                               .transitionFrames = 0,
                               .transitionKind = transition::kCrossFade});
}

void Ex_ButtonBase::registerAccessKey() {
    if (fields.window) {
        SendMessageW(fields.window, msg::kRegisterAccessKey, reinterpret_cast<WPARAM>(this),
                     static_cast<LPARAM>(accessKeyOf(caption_)));
    }
}

int Ex_ButtonBase::preEventHook(ElementHandle, int, intptr_t, intptr_t) {
    return kNotHandled;
}

int Ex_ButtonBase::drawBackgroundHook(PaintContext&, ButtonState) {
    return 0;
}

int Ex_ButtonBase::adjustContentHook(PaintContext&, ButtonState, ElementRect&, ElementRect&) {
    return 0;
}

int Ex_ButtonBase::eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) {
    const int answer = preEventHook(element, code, p1, p2);
    if (answer != kNotHandled)
        return answer;
    switch (code) {
        case event::kCreated:
            registerAccessKey();
            break;
        case event::kDestroyed:
            stringFormat_.reset();
            releaseFont();
            iconData_.clear();
            icon_.reset();
            break;
        case event::kRedraw:
            draw(element);
            break;
        case event::kLeftDown:
            if (fields.focusable == 1)
                draw(element, ButtonState::kPressed);
            break;
        case event::kLeftUp:
            if (fields.focusable == 1)
                draw(element, ButtonState::kHover);
            break;
        case event::kFocusGained:
            draw(element, ButtonState::kFocused);
            break;
        case event::kMouseEntered:
            fields.transitionFrames = kHoverFrames;
            draw(element, ButtonState::kHover);
            break;
        case event::kFocusLost:
        case event::kMouseLeft:
            fields.transitionFrames = kHoverFrames;
            draw(element, ButtonState::kNormal);
            break;
        case event::kAboutToBeRendered:
            // Flat buttons only: the gradient and auto-contrast follow the
            // window's background, which may have just changed.
            if (fields.kind == kind::kPushButton)
                draw(element);
            break;
        case event::kTransitionFinished:
            fields.transitionFrames = 0;
            break;
        default:
            break;
    }
    return kNotHandled;
}

// ---- Properties -------------------------------------------------------------

void Ex_ButtonBase::setCaption(std::wstring value) {
    if (value == caption_)
        return;
    caption_ = std::move(value);
    if (!fields.self)
        return;
    registerAccessKey();
    redraw();
    announce(EVENT_OBJECT_NAMECHANGE, this);
}

std::string Ex_ButtonBase::caption(std::optional<std::string_view> value) {
    if (value)
        setCaption(toWide(*value));
    return toAnsi(caption_);
}

std::wstring Ex_ButtonBase::captionWide(std::optional<std::wstring_view> value) {
    if (value)
        setCaption(std::wstring(*value));
    return caption_;
}

ARGB Ex_ButtonBase::textColour(std::optional<ARGB> value) {
    return redrawProperty(*this, textColour_, value);
}

int Ex_ButtonBase::textEffect(std::optional<int> value) {
    return redrawProperty(*this, textEffect_, value);
}

void Ex_ButtonBase::replaceFont(FontPtr font) {
    releaseFont();
    ownFont_ = notTheDefaultFont(std::move(font));
    font_ = ownFont_ ? ownFont_.get() : engine().defaultFont;
}

void Ex_ButtonBase::releaseFont() {
    ownFont_.reset();
    font_ = engine().defaultFont;
}

std::string Ex_ButtonBase::fontName(std::optional<std::string_view> value) {
    return redrawProperty(
        *this, value, [this](std::string_view name) { replaceFont(createFont(name, fontSize(), fontStyle())); },
        [this] { return fontFamilyName(font_); });
}

int Ex_ButtonBase::fontStyle(std::optional<int> value) {
    return redrawProperty(
        *this, value, [this](int style) { replaceFont(createFont(fontFamilyName(font_), fontSize(), style)); },
        [this] { return fontStyleOf(font_); });
}

float Ex_ButtonBase::fontSize(std::optional<float> value) {
    return redrawProperty(
        *this, value, [this](float size) { replaceFont(createFont(fontFamilyName(font_), size, fontStyle())); },
        [this] { return fontSizeOf(font_); });
}

GpFont* Ex_ButtonBase::font(std::optional<FontPtr> value) {
    return redrawProperty(
        *this, value, [this](FontPtr font) { replaceFont(std::move(font)); }, [this] { return font_; });
}

GpStringFormat* Ex_ButtonBase::stringFormat(std::optional<StringFormatPtr> value) {
    return redrawProperty(
        *this, value,
        [this](StringFormatPtr format) {
            stringFormat_.reset();
            stringFormat_ = std::move(format);
        },
        [this] { return stringFormat_.get(); });
}

ARGB Ex_ButtonBase::effectColour(std::optional<ARGB> value) {
    return redrawProperty(*this, effectColour_, value);
}

int Ex_ButtonBase::rounded(std::optional<int> value) {
    return redrawProperty(*this, rounded_, value);
}

int Ex_ButtonBase::autoContrast(std::optional<int> value) {
    return redrawProperty(*this, autoContrast_, value);
}

std::vector<std::uint8_t> Ex_ButtonBase::iconData(std::optional<ImageBytes> value) {
    return redrawProperty(
        *this, value,
        [this](ImageBytes bytes) {
            iconData_.assign(bytes.begin(), bytes.end());
            // Decoded here, once: painting only draws the decoded bitmap.
            icon_ = loadBitmap(iconData_);
        },
        [this] { return iconData_; });
}

int Ex_ButtonBase::layoutMode(std::optional<int> value) {
    return redrawProperty(*this, layoutMode_, value);
}

int Ex_ButtonBase::offsetX(std::optional<int> value) {
    return redrawProperty(*this, offsetX_, value);
}

int Ex_ButtonBase::offsetY(std::optional<int> value) {
    return redrawProperty(*this, offsetY_, value);
}

int Ex_ButtonBase::gap(std::optional<int> value) {
    return redrawProperty(*this, gap_, value);
}

// ---- Drawing ----------------------------------------------------------------

void Ex_ButtonBase::paintContrastBackground(PaintContext& context, bool focusCue) {
    GpGraphics* graphics = context.graphics;
    ElementRect b{0, 0, fields.rect.width, fields.rect.height - 1};
    GpSolidFill* raw = nullptr;
    GdipCreateSolidFill(systemColour(SystemColour::kButtonFace), &raw);
    if (const BrushPtr face = asBrush(raw))
        GdipFillRectangle(graphics, face.get(), b.x, b.y, b.width, b.height);
    drawFrame(graphics, b, systemColour(fields.disabled != 0 ? SystemColour::kGrayText : SystemColour::kButtonText));
    if (focusCue) {
        adjustRect(b, 3, 3, -6, -6);
        drawFrame(graphics, b, kFrameDashed, systemColour(SystemColour::kButtonText));
    }
}

void Ex_ButtonBase::paintFlatBackground(PaintContext& context, ButtonState state) {
    GpGraphics* graphics = context.graphics;
    if (highContrast()) {
        paintContrastBackground(context, false);
        return;
    }
    const ButtonStateColours& table = buttonStateColours(state);
    const auto colour = [&](int i) { return argbColor(table.colour[i], table.alpha[i]); };
    const std::optional<HostSkin> skin = skinOf(fields.host);
    // An absent background colour (-1) reads as white.
    const COLORREF background = skin ? static_cast<COLORREF>(skin->backgroundColour) : kWhite;

    ElementRect b{0, 0, fields.rect.width, fields.rect.height - 1};
    if (rounded_) {
        PathPtr clip = roundedRectPath(b, 4);
        if (clip)
            clipToPath(graphics, clip.get(), Gdiplus::CombineModeReplace);
    }
    fillRoundedRect(graphics, b, 3, colour(0));
    fillGradient(graphics, b, argbColor(background, table.alpha[1]), argbColor(background, table.alpha[2]),
                 Gdiplus::LinearGradientModeVertical);
    if (rounded_) {
        GdipResetClip(graphics);
        drawRoundedRect(graphics, b, 3, colour(3), Gdiplus::DashStyleSolid, 1);
        adjustRect(b, 1, 1, -2, -2);
        drawRoundedRect(graphics, b, 3, colour(4), Gdiplus::DashStyleSolid, 1);
    } else {
        // The colour itself is the frame style; 0 (fully transparent black)
        // draws nothing.
        drawFrame(graphics, b, colour(3));
        adjustRect(b, 1, 1, -2, -2);
        drawFrame(graphics, b, colour(4));
    }
    // Under the body: row height - 1, from x 1 to width - 2.
    drawLine(graphics, colour(5), b.x, b.height + 2, b.width, b.height + 2);
}

ARGB Ex_ButtonBase::captionColour() {
    if (highContrast())
        return systemColour(fields.disabled != 0 ? SystemColour::kGrayText : captionContrastRole());
    if (!autoContrast_)
        return textColour_;
    const ARGB alpha = textColour_ & 0xFF000000u;
    return isBackgroundDark(fields.window, fields.rect) ? (alpha | 0x00FFFFFFu) : alpha;
}

void Ex_ButtonBase::draw(ElementHandle element, std::optional<ButtonState> state, Commit commit) {
    visualState_ = state.value_or(visualState_);
    const ButtonState drawn = visualState_;
    const ElementRect area{0, 0, fields.rect.width, fields.rect.height};
    PaintContext context;
    if (!beginDraw(element, context, area, commit))
        return;
    GpGraphics* graphics = context.graphics;
    if (!graphics) {
        endDraw(element, context);
        return;
    }

    if (drawBackgroundHook(context, drawn) == 0)
        paintFlatBackground(context, drawn);

    ElementRect content = area;
    adjustRect(content, 1, 1, -2, -2);
    clipToRect(graphics, content, Gdiplus::CombineModeReplace);

    const float iconWidth = icon_ ? static_cast<float>(imageWidth(icon_.get())) : 0;
    const float iconHeight = icon_ ? static_cast<float>(imageHeight(icon_.get())) : 0;
    ElementRect measured{};
    if (!caption_.empty()) {
        measured = measureText(graphics, std::wstring_view(caption_), font_, stringFormat_.get(), 0,
                               static_cast<int>(caption_.size()), content);
    }
    ButtonContent placed = layoutButtonContent(layoutMode_, content, iconWidth, iconHeight, measured.width,
                                               measured.height, offsetX_, offsetY_, gap_);
    if (drawn == ButtonState::kPressed) {
        adjustRect(placed.icon, 1, 1);
        adjustRect(placed.caption, 1, 1);
    }
    const int noFocusRect = adjustContentHook(context, drawn, placed.caption, placed.icon);

    if (icon_)
        drawImageCentered(graphics, icon_.get(), placed.icon, ImageAnchor::kCentre);
    if (!caption_.empty()) {
        // The caption rectangle is as wide as the measured characters, but
        // GDI+ starts the line a padding in from the left. Windows clips the
        // end of such a line at the rectangle; Wine leaves out every character
        // that does not fit whole. Drawn left-aligned in a rectangle reaching
        // to the content's right edge, the text lands on the same pixels on
        // both, and the content clip still bounds it.
        ElementRect text = placed.caption;
        text.width = std::max(text.width, content.x + content.width - text.x);
        drawText(graphics, text, std::wstring_view(caption_), font_, captionColour(), stringFormat_.get(), textEffect_,
                 effectColour_);
    }
    GdipResetClip(graphics);

    if (noFocusRect == 0 && fields.host && fields.host->caretOwner == this) {
        drawFrame(graphics, {area.x + 2, area.y + 2, area.width - 4, area.height - 5}, kFrameDashed);
    }
    endDraw(element, context);
}

void Ex_ButtonBase::describeAccessible(AccessibleDescription& description) {
    Ex_Element::describeAccessible(description);
    description.role = ROLE_SYSTEM_PUSHBUTTON;
    description.name = withoutAccessMarks(caption_);
    description.shortcut = accessKeyShortcut(accessKeyOf(caption_));
    description.defaultAction = action::kPress;
}

}  // namespace ex
