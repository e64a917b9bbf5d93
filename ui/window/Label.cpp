#include "ui/window/Label.h"

#include "base/Text.h"
#include "ui/core/Accessible.h"
#include "ui/core/Color.h"
#include "ui/core/Engine.h"
#include "ui/core/Font.h"
#include "ui/core/Property.h"
#include "ui/core/StringFormat.h"
#include "ui/core/WindowBackground.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ex {
namespace {

float fontHeight(GpFont* font, GpGraphics* graphics) {
    REAL height = 0;
    if (font)
        GdipGetFontHeight(font, graphics, &height);
    return height;
}

}  // namespace

void Ex_Label::prepare(const std::string& text, const LabelOptions& options) {
    releaseFont();
    if (!options.fontName && !options.fontSize && !options.fontStyle) {
        font_ = engine().defaultFont;
    } else {
        rebuildFont(options.fontName.value_or(fontFamilyName(engine().defaultFont)), options.fontSize.value_or(12.0f),
                    options.fontStyle.value_or(0));
    }
    textColour_ = options.textColour.value_or(argbColor(RGB(0, 0, 0), 210));
    gradientMode_ = options.gradientMode.value_or(0);
    backgroundColour1_ = options.backgroundColour1.value_or(0);
    backgroundColour2_ = options.backgroundColour2.value_or(0);
    wordWrap_ = options.wordWrap.value_or(0);
    autoContrast_ = options.autoContrast.value_or(0);
    textEffect_ = options.textEffect.value_or(kTextEffectNone);
    effectColour_ = options.effectColour.value_or(0);
    borderStyle_ = options.borderStyle.value_or(kFrameNone);
    verticalAlign_ = valign::kCentre;
    textTransitionPending = 0;
    textTransitionPeriod = 60;
    textTransitionFrames = 5;

    Ex_StringFormat holder;
    holder.createFormat(wordWrap_ ? kLabelWrapFlags : kLabelNoWrapFlags, 0, FormatOwner::kCaller);
    format_.reset(holder.handle());
    holder.alignment(static_cast<Gdiplus::StringAlignment>(options.alignment.value_or(0)));
    GdipSetStringFormatLineAlign(format_.get(),
                                 static_cast<Gdiplus::StringAlignment>(options.lineAlignment.value_or(0)));
    holder.trimming(Gdiplus::StringTrimmingNone);
    text_ = toWide(text);
}

ElementHandle Ex_Label::create(ElementParent parent,
                               int x,
                               int y,
                               int width,
                               int height,
                               const std::string& text,
                               const LabelOptions& options) {
    if (fields.self == this)
        return this;
    prepare(text, options);
    const ElementRect rect = rectFromInts(x, y, width, height);
    return Ex_Element::create(parent, rect, kind::kLabel, {.visible = options.visible.value_or(1), .focusable = 0});
}

ElementRect Ex_Label::textClip() const {
    ElementRect box{0, 0, fields.rect.width, fields.rect.height};
    adjustRect(box, kLabelTextInset, kLabelTextInset, -2 * kLabelTextInset, -2 * kLabelTextInset);
    const DisplayScale scale = displayScale();
    if (!scale.isIdentity()) {
        const float pixel = 1.0f / scale.factor();
        adjustRect(box, -pixel, -pixel, 2 * pixel, 2 * pixel);
    }
    return box;
}

RectF Ex_Label::measuredBox(GpGraphics* graphics) const {
    // Wrapped text may take as many lines as it needs; one line is measured
    // in the element's width, one font height tall.
    RectF layout(0, 0, 0, 0);
    if (!wordWrap_)
        layout = RectF(fields.rect.x, fields.rect.y, fields.rect.width, fontHeight(font_, graphics));
    RectF box;
    GdipMeasureString(graphics, text_.c_str(), -1, font_, &layout, format_.get(), &box, nullptr, nullptr);
    // Wine's GDI+ fits no line at all into a box exactly one font height tall
    // at some sizes (15 and 20 pixels among them), which would leave the label
    // blank; the line it lays out with no height limit is the one to measure.
    if (!wordWrap_ && !text_.empty() && (box.Width <= 0 || box.Height <= 0)) {
        layout.Height = 0;
        GdipMeasureString(graphics, text_.c_str(), -1, font_, &layout, format_.get(), &box, nullptr, nullptr);
    }
    return box;
}

void Ex_Label::measureText() {
    GpGraphics* graphics = fields.surfaceGraphics.get();
    if (!graphics || !font_) {
        measuredWidth = measuredHeight = 0;
        drawnHeight_ = 0;
        return;
    }
    // The line sits in its box where it sits at 96 dpi, at every scale: it
    // is placed by the 96-dpi measure. It is drawn in a box tall enough for
    // the line at the window's scale, whose font's line may be a pixel
    // taller or shorter than the 96-dpi one enlarged.
    RectF box;
    {
        const LayoutMetrics at96(graphics);
        box = measuredBox(graphics);
    }
    measuredWidth = static_cast<int>(std::lround(box.Width));
    measuredHeight = static_cast<int>(std::lround(box.Height));
    drawnHeight_ = displayScale().isIdentity() ? static_cast<float>(measuredHeight) : measuredBox(graphics).Height;
}

bool Ex_Label::storeText(std::wstring value, const std::optional<TextTransition>& transition) {
    if (!transition && value == text_)
        return false;
    if (transition) {
        textTransitionPending = 1;
        transitionKind(transition->kind);
        textTransitionFrames = transition->frames;
        textTransitionPeriod = transition->period;
    }
    text_ = std::move(value);
    measureText();
    redraw();
    announce(EVENT_OBJECT_NAMECHANGE, this);
    return true;
}

std::string Ex_Label::text(std::optional<std::string> value, std::optional<TextTransition> transition) {
    if (value)
        storeText(toWide(*value), transition);
    return toAnsi(text_);
}

std::wstring Ex_Label::textW(std::optional<std::wstring> value, std::optional<TextTransition> transition) {
    if (value)
        storeText(std::move(*value), transition);
    return text_;
}

ARGB Ex_Label::textColour(std::optional<ARGB> value) {
    return redrawProperty(*this, textColour_, value);
}
ARGB Ex_Label::effectColour(std::optional<ARGB> value) {
    return redrawProperty(*this, effectColour_, value);
}
ARGB Ex_Label::backgroundColour1(std::optional<ARGB> value) {
    return redrawProperty(*this, backgroundColour1_, value);
}
ARGB Ex_Label::backgroundColour2(std::optional<ARGB> value) {
    return redrawProperty(*this, backgroundColour2_, value);
}
int Ex_Label::gradientMode(std::optional<int> value) {
    return redrawProperty(*this, gradientMode_, value);
}
int Ex_Label::verticalAlign(std::optional<int> value) {
    return redrawProperty(*this, verticalAlign_, value);
}
int Ex_Label::textEffect(std::optional<int> value) {
    return redrawProperty(*this, textEffect_, value);
}
std::uint32_t Ex_Label::borderStyle(std::optional<std::uint32_t> value) {
    return redrawProperty(*this, borderStyle_, value);
}
int Ex_Label::autoContrast(std::optional<int> value) {
    return redrawProperty(*this, autoContrast_, value);
}

void Ex_Label::releaseFont() {
    ownedFont_.reset();
    font_ = nullptr;
}

void Ex_Label::rebuildFont(const std::string& family, float size, int style) {
    FontPtr made = createFont(family, size, style);
    releaseFont();
    ownedFont_ = std::move(made);
    font_ = ownedFont_.get();
}

void Ex_Label::setFont(FontPtr font) {
    releaseFont();
    ownedFont_ = std::move(font);
    font_ = ownedFont_ ? ownedFont_.get() : engine().defaultFont;
    measureText();
    redraw();
}

std::string Ex_Label::fontName(std::optional<std::string> value) {
    if (value) {
        rebuildFont(*value, static_cast<float>(fontSize()), fontStyle());
        measureText();
        redraw();
    }
    return fontFamilyName(font_);
}

int Ex_Label::fontStyle(std::optional<int> value) {
    if (value) {
        rebuildFont(fontFamilyName(font_), font_ ? fontSizeOf(font_) : 12, *value);
        measureText();
        redraw();
    }
    return fontStyleOf(font_);
}

int Ex_Label::fontSize(std::optional<float> value) {
    if (value) {
        rebuildFont(fontFamilyName(font_), *value, fontStyle());
        measureText();
        redraw();
    }
    return static_cast<int>(fontSizeOf(font_));
}

template <typename Value, typename Set, typename Get>
int Ex_Label::formatProperty(std::optional<int> value, Set set, Get get) {
    if (value) {
        set(format_.get(), static_cast<Value>(*value));
        redraw();
        return *value;
    }
    Value current{};
    get(format_.get(), &current);
    return static_cast<int>(current);
}

int Ex_Label::trimming(std::optional<int> value) {
    return formatProperty<Gdiplus::StringTrimming>(value, GdipSetStringFormatTrimming, GdipGetStringFormatTrimming);
}

int Ex_Label::formatFlags(std::optional<int> value) {
    return formatProperty<INT>(value, GdipSetStringFormatFlags, GdipGetStringFormatFlags);
}

void Ex_Label::setStringFormat(StringFormatPtr format) {
    format_ = std::move(format);
    measureText();
    redraw();
}

int Ex_Label::alignment(std::optional<int> value) {
    return formatProperty<Gdiplus::StringAlignment>(value, GdipSetStringFormatAlign, GdipGetStringFormatAlign);
}

int Ex_Label::wordWrap(std::optional<int> value) {
    if (value) {
        wordWrap_ = *value;
        GdipSetStringFormatFlags(format_.get(), wordWrap_ ? kLabelWrapFlags : kLabelNoWrapFlags);
        // The vertical placement of an unwrapped line uses the measured
        // height, which differs between one line and several.
        measureText();
        redraw();
    }
    return wordWrap_;
}

void Ex_Label::rebuildFormat(int flags, Alignments alignments) {
    Gdiplus::StringAlignment align = Gdiplus::StringAlignmentNear;
    Gdiplus::StringAlignment lineAlign = Gdiplus::StringAlignmentNear;
    if (alignments == Alignments::kKeep && format_) {
        GdipGetStringFormatAlign(format_.get(), &align);
        GdipGetStringFormatLineAlign(format_.get(), &lineAlign);
    }
    Ex_StringFormat holder;
    holder.createFormat(flags, 0, FormatOwner::kCaller);
    format_.reset(holder.handle());
    holder.alignment(align);
    GdipSetStringFormatLineAlign(format_.get(), lineAlign);
}

void Ex_Label::resetLayout(int wrap, int vertical) {
    wordWrap_ = wrap;
    verticalAlign_ = vertical;
    rebuildFormat(wrap ? kLabelWrapFlags : kLabelNoWrapFlags, Alignments::kNear);
    measureText();
}

ARGB Ex_Label::effectiveTextColour() {
    if (highContrast())
        return systemColour(fields.disabled != 0 ? SystemColour::kGrayText : contrastRole());
    if (!autoContrast_)
        return textColour_;
    const ARGB alpha = textColour_ & 0xFF000000u;
    return alpha | (isBackgroundDark(fields.window, fields.rect) ? 0x00FFFFFFu : 0u);
}

void Ex_Label::draw() {
    if (textTransitionPending)
        transitionFrames(textTransitionFrames, textTransitionPeriod);
    PaintContext context;
    if (!beginDraw(this, context, std::nullopt, Commit::kClearAndShow))
        return;
    GpGraphics* graphics = context.graphics;
    const float width = fields.rect.width;
    const float height = fields.rect.height;
    const ElementRect whole{0, 0, width, height};

    // The background goes under the border: drawn the other way round it
    // would hide the border's top and left lines.
    // High contrast: the text alone over the plain background.
    if (gradientMode_ != kNoGradient && !highContrast()) {
        fillGradient(graphics, whole, backgroundColour1_, backgroundColour2_,
                     static_cast<Gdiplus::LinearGradientMode>(gradientMode_));
    }
    if (borderStyle_ != kFrameNone)
        drawFrame(graphics, whole, borderStyle_);

    if (!text_.empty() && graphics) {
        ElementRect box = whole;
        adjustRect(box, kLabelTextInset, kLabelTextInset, -2 * kLabelTextInset, -2 * kLabelTextInset);
        clipToRect(graphics, textClip(), Gdiplus::CombineModeReplace);
        const ARGB colour = effectiveTextColour();
        ElementRect layout = box;
        if (wordWrap_) {
            layout.height = height + fontHeight(font_, graphics) + 3;
        } else {
            const auto measured = static_cast<float>(measuredHeight);
            layout.height = lineBoxHeight();
            switch (verticalAlign_) {
                case valign::kCentre:
                    layout.y = box.y + (box.height - measured) / 2;
                    break;
                case valign::kBottom:
                    layout.y = box.y + box.height - measured - 2;
                    break;
                default:
                    layout.y = box.y + 2;
                    break;
            }
        }
        beforeDrawText(context);
        drawText(graphics, layout, std::wstring_view(text_), font_, colour, format_.get(), textEffect_, effectColour_);
        GdipFlush(graphics, Gdiplus::FlushIntentionSync);
        GdipResetClip(graphics);
        if (hasFocus())
            drawFrame(graphics, whole, kFrameDashed);
    }
    endDraw(this, context);
}

void Ex_Label::beforeDrawText(PaintContext&) {}

int Ex_Label::eventHook(ElementHandle, int, intptr_t, intptr_t) {
    return kNotHandled;
}

void Ex_Label::afterCreate(ElementHandle) {}

int Ex_Label::eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) {
    const int hooked = eventHook(element, code, p1, p2);
    if (hooked != kNotHandled)
        return hooked;
    switch (code) {
        case event::kCreated:
            measureText();
            afterCreate(element);
            break;
        case event::kDestroyed:
            text_.clear();
            effectColour_ = 0;
            releaseFont();
            format_.reset();
            break;
        case event::kRedraw:
            draw();
            break;
        case event::kFocusGained:
        case event::kFocusLost:
            if (fields.focusable)
                draw();
            break;
        case event::kResized:
            measureText();
            break;
        case event::kAboutToBeRendered:
            if (autoContrast_ == 1)
                draw();
            break;
        case event::kTransitionFinished:
            textTransitionPending = 0;
            textTransitionPeriod = 0;
            textTransitionFrames = 0;
            transitionFrames(0);
            break;
        default:
            break;
    }
    return kNotHandled;
}

void Ex_Label::describeAccessible(AccessibleDescription& description) {
    Ex_Element::describeAccessible(description);
    description.role = ROLE_SYSTEM_STATICTEXT;
    description.name = text_;
    description.states = STATE_SYSTEM_READONLY;
}

}  // namespace ex
