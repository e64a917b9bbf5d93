// Ex_TextBox: data, creation, the event procedure, focus and blink, the mouse.
#include "ui/text/TextBox.h"

#include "ui/text/InputContext.h"

#include "base/Text.h"
#include "ui/core/Accessible.h"
#include "ui/core/Color.h"
#include "ui/core/Engine.h"
#include "ui/core/EventCodes.h"
#include "ui/core/Font.h"
#include "ui/core/GdiHandles.h"
#include "ui/core/StringFormat.h"

#include <algorithm>
#include <vector>

namespace ex {
namespace {

constexpr int kBlinkMs = 500;
constexpr DWORD kLinePressMs = 500;
constexpr float kDefaultFontSize = 12.0f;
constexpr int kNoFontFallback = 0x400;
constexpr int kMeasureTrailingSpaces = 0x800;
constexpr int kLineLimit = 0x2000;
constexpr int kNoClip = 0x4000;

int pointX(intptr_t p2) {
    return static_cast<short>(LOWORD(static_cast<LPARAM>(p2)));
}
int pointY(intptr_t p2) {
    return static_cast<short>(HIWORD(static_cast<LPARAM>(p2)));
}

bool isWordCharacter(wchar_t c) {
    if (c >= 'A' && c <= 'Z')
        c = static_cast<wchar_t>(c - 'A' + 'a');
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

bool contains(const ElementRect& r, float x, float y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// The box that made the thread's system caret (there is one per thread).
thread_local const Ex_TextBox* systemCaretOwner = nullptr;
// The system caret's shape: a column of zero bits, which the system's
// inverting caret draws as no change at all. The box draws its own caret;
// the system's is shown so that screen readers and magnifiers find it (a
// hidden caret is one they ignore), and so the input method. Deleted only
// after the caret that uses it is gone.
thread_local GdiObject<HBITMAP> systemCaretShape;
// Whether the box's ShowCaret has not been matched by a HideCaret yet.
thread_local bool systemCaretShown = false;

// The window holding the thread's system caret, or nullptr.
HWND systemCaretWindow() {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(GetCurrentThreadId(), &info) ? info.hwndCaret : nullptr;
}

// The boxes whose change handler is running on this thread.
thread_local std::vector<const Ex_TextBox*> notifyingBoxes;

}  // namespace

void Ex_TextBox::applyOptions(const TextBoxOptions& options) {
    ownFont.reset();
    if (!options.fontName && !options.fontSize && !options.fontStyle) {
        font = engine().defaultFont;
    } else {
        ownFont = createFont(options.fontName.value_or(fontFamilyName(engine().defaultFont)),
                             options.fontSize.value_or(kDefaultFontSize), options.fontStyle.value_or(0));
        font = ownFont.get();
    }
    const ARGB textColour = options.textColour.value_or(argbColor(RGB(0, 0, 0), 230));
    backColour = options.backColour.value_or(argbColor(RGB(255, 255, 255), 160));
    borderColour = options.borderColour.value_or(argbColor(RGB(0, 0, 0), 80));
    maskChar = options.maskChar.value_or("*");
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(textColour, &brush);
    textBrush = asBrush(brush);

    multiLine = options.multiLine.value_or(0) ? 1 : 0;
    inputType = options.inputType.value_or(textinput::kNormal);
    buffer.setText(options.text.value_or(std::string()), lineBreaks(), inputType, maskChar);
    scrollBars = multiLine ? options.scrollBars.value_or(textscroll::kBoth) : 0;

    // A wrapped line (vertical bar only) must not show a partial visual line.
    const int flags =
        kNoFontFallback | kMeasureTrailingSpaces | kNoClip | (scrollBars == textscroll::kVertical ? kLineLimit : 0);
    Ex_StringFormat holder;
    holder.createFormat(flags, 0, FormatOwner::kCaller);
    holder.trimming(Gdiplus::StringTrimmingNone);
    stringFormat.reset(holder.handle());
    // One stop every 8 units: the spaces the buffer shows as tabs become gaps.
    const REAL stops[] = {8.0f};
    if (stringFormat)
        GdipSetStringFormatTabStops(stringFormat.get(), 1.0f, 1, stops);
}

ElementHandle Ex_TextBox::create(ElementParent parent,
                                 int x,
                                 int y,
                                 int width,
                                 int height,
                                 const TextBoxOptions& options) {
    if (fields.self == this)
        return this;
    applyOptions(options);
    return Ex_Element::create(parent, rectFromInts(x, y, width, height), kind::kTextBox,
                              {.visible = options.visible.value_or(1),
                               .focusable = 1,
                               .cursorId = static_cast<int>(reinterpret_cast<UINT_PTR>(IDC_IBEAM))});
}

Ex_HostRecord* Ex_TextBox::liveHost() const {
    return fields.self && fields.host ? fields.host.get() : nullptr;
}

int Ex_TextBox::preEvent(ElementHandle, int, intptr_t, intptr_t) {
    return kNotHandled;
}

int Ex_TextBox::paintHook(PaintContext&, const ElementRect&, int) {
    return 0;
}

int Ex_TextBox::eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) {
    const int pre = preEvent(element, code, p1, p2);
    if (pre != kNotHandled)
        return pre;
    switch (code) {
        case event::kCreated:
            onCreated();
            break;
        case event::kDestroyed:
            onDestroyed();
            break;
        case event::kRedraw:
            // setTextColour and backgroundColour ask for a redraw; without
            // this the new colours would show only after the next edit.
            if (fields.self)
                paint(this, TextLayout::kKeep);
            break;
        case event::kSetText: {
            const auto* value = reinterpret_cast<const std::string*>(p1);
            onSetText(value ? *value : std::string(), p2 == 1 ? CaretPlace::kEnd : CaretPlace::kStart);
            break;
        }
        case event::kGetText:
            return buffer.byteLength();
        case event::kKeyDown:
            return onKeyDown(static_cast<int>(p1), p2, KeyFrom::kKeyboard);
        case event::kChar:
            onTyping(static_cast<int>(p1));
            break;
        case event::kSysKeyDown:
            return onSystemKey(static_cast<int>(p1));
        case event::kImeComposition:
            return onImeComposition(p2);
        case event::kCommand:
            return onKeyDown(static_cast<int>(LOWORD(static_cast<WPARAM>(p1))), p2, KeyFrom::kMenu);
        case event::kTimer:
            onCaretBlink();
            break;
        case event::kMouseMove:
            onMouseMove(p1, p2);
            break;
        case event::kLeftDown:
            onLeftDown(p1, p2);
            break;
        case event::kLeftUp:
            drawCaret(this, {.shown = true, .place = true});
            break;
        case event::kRightUp:
            // Where the button was released, which the pointer may have left since.
            showContextMenu({pointX(p2), pointY(p2)}, MenuOpening::kPointer);
            break;
        case event::kMouseWheel:
            onWheel(p1);
            break;
        case event::kFocusGained:
            onFocusGained();
            break;
        case event::kFocusLost:
            onFocusLost();
            break;
        case event::kResized:
            paint(this, TextLayout::kRedo);
            break;
        case event::kOpacityChanged:
            if (scrollBars & textscroll::kVertical)
                verticalBar.alpha(static_cast<int>(p2));
            if (scrollBars & textscroll::kHorizontal)
                horizontalBar.alpha(static_cast<int>(p2));
            break;
        default:
            break;
    }
    return kNotHandled;
}

void Ex_TextBox::onCreated() {
    firstVisibleLine = lastDrawnLine = anchorLine = caretLine = 1;
    if (multiLine) {
        const auto bar = [this](Ex_ScrollBar& which, int orientation, int bit, auto operation) {
            which.create(this, 0, 0, scrollbar::kThickness, scrollbar::kThickness,
                         {.orientation = orientation, .visible = (scrollBars & bit) ? 1 : 0});
            which.transitionPeriod(0);
            // A press on the box's own bar leaves the focus with the box, so
            // that the wheel and the arrow keys go on scrolling it.
            which.focusable(0);
            which.setChangeHandler([this, operation](ElementHandle, int position) { (this->*operation)(position); });
        };
        bar(verticalBar, scrollbar::kVertical, textscroll::kVertical, &Ex_TextBox::setScrollY);
        bar(horizontalBar, scrollbar::kHorizontal, textscroll::kHorizontal, &Ex_TextBox::setScrollX);
    }
    paint(this, TextLayout::kRedo);
    caretRect = caretRectAt(1, -1, CaretScroll::kNone);
}

void Ex_TextBox::onDestroyed() {
    // A box destroyed while it had the focus would otherwise leave the
    // window's input method switched off.
    if (savedImeContext && fields.window)
        ImmAssociateContext(fields.window, savedImeContext);
    savedImeContext = nullptr;
    buffer.setText("", lineBreaks(), inputType, maskChar);
    stringFormat.reset();
    releaseFont();
    scrollY = scrollX = anchorLine = caretLine = anchorColumn = caretColumn = 0;
    caretPhase = 0;
    wordSelected = 0;
    // Only the caret this box made: another box may have taken it over since.
    if (systemCaretOwner == this) {
        showSystemCaret(SystemCaret::kHidden);
        systemCaretOwner = nullptr;
        if (systemCaretWindow() == fields.window)
            DestroyCaret();
    }
}

void Ex_TextBox::showSystemCaret(SystemCaret state) {
    const bool show = state == SystemCaret::kShown;
    if (systemCaretOwner != this || systemCaretWindow() != fields.window || show == systemCaretShown)
        return;
    if (show) {
        ShowCaret(fields.window);
    } else {
        HideCaret(fields.window);
    }
    systemCaretShown = show;
    if (Ex_HostRecord* host = liveHost())
        host->systemCaretShown = show;
}

void Ex_TextBox::ensureSystemCaret() {
    if (systemCaretOwner == this && systemCaretWindow() == fields.window)
        return;
    REAL fontHeight = 0;
    if (font)
        GdipGetFontHeight(font, fields.surfaceGraphics.get(), &fontHeight);
    // The system caret is in the window's pixels.
    const DisplayScale scale = displayScale();
    const int width = scale.lengthToPixels(1);
    const int height = scale.isIdentity() ? static_cast<int>(fontHeight + 3) : scale.lengthToPixels(fontHeight + 3);
    // One word of zero bits per row, as a monochrome bitmap's rows are (a
    // word holds the 16 bits of a caret up to 16 pixels wide).
    const std::vector<WORD> zeros(static_cast<size_t>(std::max(height, 1)), 0);
    GdiObject<HBITMAP> shape(CreateBitmap(width, std::max(height, 1), 1, 1, zeros.data()));
    // The new caret replaces the old one, whose shape may go only then.
    CreateCaret(fields.window, shape.get(), width, height);
    systemCaretShape = std::move(shape);
    systemCaretShown = false;
    systemCaretOwner = this;
    if (Ex_HostRecord* host = liveHost())
        host->systemCaretShown = false;
}

void Ex_TextBox::releaseFont() {
    ownFont.reset();
    font = nullptr;
}

void Ex_TextBox::notifyChanged() {
    announce(EVENT_OBJECT_VALUECHANGE, this);
    // A handler that changes the text itself (to normalise what was typed) is
    // not told of its own change: that would call it again without end.
    if (!changeHandler || std::find(notifyingBoxes.begin(), notifyingBoxes.end(), this) != notifyingBoxes.end())
        return;
    // Copies: the handler may replace itself or destroy the box, so nothing
    // of the box is touched once it has run.
    const TextChangeHandler handler = changeHandler;
    const ElementHandle parent = fields.parent;
    notifyingBoxes.push_back(this);
    if (parent) {
        handler(parent, this);
    } else {
        handler(this, nullptr);
    }
    notifyingBoxes.erase(std::find(notifyingBoxes.begin(), notifyingBoxes.end(), this));
}

std::string Ex_TextBox::text(std::optional<std::string> value, CaretPlace caret) {
    if (value) {
        const std::string copy = *value;
        sendEvent(event::kSetText, reinterpret_cast<intptr_t>(&copy), caret == CaretPlace::kEnd ? 1 : 0);
        return *value;
    }
    sendEvent(event::kGetText, 0, 0);
    return buffer.text();
}

void Ex_TextBox::onSetText(const std::string& value, CaretPlace caret) {
    buffer.setText(value, lineBreaks(), inputType, maskChar);
    scrollY = scrollX = anchorColumn = caretColumn = 0;
    anchorLine = caretLine = 1;
    layoutBuffer();
    updateScrollBars({.setRanges = true});
    paint(this, TextLayout::kKeep);
    if (caret == CaretPlace::kEnd) {
        caretLine = anchorLine = buffer.lineCount();
        caretColumn = anchorColumn = buffer.lineLength(caretLine);
        scrollY = static_cast<int>(viewport.y) - (buffer.contentHeight() - static_cast<int>(viewport.height));
        caretRect = caretRectAt(caretLine, caretColumn - 1, CaretScroll::kIntoView);
        // The view scrolled after the repaint above; show where it went.
        if (scrollX != 0 || scrollY != 0)
            paint(this, TextLayout::kKeep);
    } else {
        caretRect = caretRectAt(1, -1, CaretScroll::kNone);
    }
    placedCaretRect = caretRect;
    if (!hasFocus())
        KillTimer(fields.window, elementTimerId(this));
    // Last: the handler may destroy the box.
    notifyChanged();
}

ARGB Ex_TextBox::backgroundColour(std::optional<ARGB> value) {
    if (value) {
        backColour = *value;
        redraw();
    }
    return backColour;
}

void Ex_TextBox::setTextColour(ARGB colour) {
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(colour, &brush);
    textBrush = asBrush(brush);
    redraw();
}

int Ex_TextBox::inputTypeOf(std::optional<int> value) {
    if (value)
        inputType = *value;
    return inputType;
}

void Ex_TextBox::setScrollY(int position) {
    const int old = scrollY;
    scrollY = -position;
    caretRect.y += static_cast<float>(scrollY - old);
    paint(this, TextLayout::kKeep);
}

void Ex_TextBox::setScrollX(int position) {
    const int old = scrollX;
    scrollX = -position;
    caretRect.x += static_cast<float>(scrollX - old);
    paint(this, TextLayout::kKeep);
}

void Ex_TextBox::onFocusGained() {
    KillTimer(fields.window, elementTimerId(this));
    SetTimer(fields.window, elementTimerId(this), kBlinkMs, nullptr);
    // Reached with Tab, a one-line box selects its text, so that typing
    // replaces it (the caret owner is the element Tab gave the focus to).
    const Ex_HostRecord* host = liveHost();
    if (!multiLine && host && host->caretOwner == this) {
        onCommandKey(editCommand::kSelectAll);
    } else {
        paint(this, TextLayout::kKeep);
    }
    // The caret shows at once where the box has it, and so does the
    // system's, which screen readers follow.
    drawCaret(this, {.shown = true, .place = true});
    if (inputType >= textinput::kReadOnly && inputType <= textinput::kDecimal && !savedImeContext) {
        // Read-only, password and number boxes take no composed text: the
        // input method is detached from the window while they have the focus.
        if (const InputContext context(fields.window); context) {
            ImmAssociateContext(fields.window, nullptr);
            savedImeContext = context.get();
        }
    }
}

void Ex_TextBox::onFocusLost() {
    if (savedImeContext) {
        ImmAssociateContext(fields.window, savedImeContext);
        savedImeContext = nullptr;
    }
    KillTimer(fields.window, elementTimerId(this));
    anchorColumn = caretColumn;
    anchorLine = caretLine;
    showSystemCaret(SystemCaret::kHidden);
    drawCaret(this, {});
    paint(this, TextLayout::kKeep);
}

void Ex_TextBox::onCaretBlink() {
    // Odd: the caret is not drawn now, so this tick draws it.
    drawCaret(this, {.shown = caretPhase % 2 != 0});
}

void Ex_TextBox::selectWord() {
    const std::wstring line = toWide(buffer.lineText(caretLine));
    const int length = static_cast<int>(line.size());
    int start = std::clamp(anchorColumn, 0, length);
    while (start > 0 && isWordCharacter(line[static_cast<size_t>(start - 1)]))
        --start;
    int end = std::clamp(caretColumn, 0, length);
    while (end < length && isWordCharacter(line[static_cast<size_t>(end)]))
        ++end;
    anchorColumn = start;
    anchorLine = caretLine;
    // Not on a word: the one character right of the caret, if there is one.
    caretColumn = start == end ? std::min(end + 1, length) : end;
}

void Ex_TextBox::onLeftDown(intptr_t p1, intptr_t p2) {
    const bool doubleClick = static_cast<WPARAM>(p1) == kDoubleClickMarker;
    if (doubleClick && !isPassword()) {
        wordSelected = 1;
        wordSelectTime = tickCount();
        selectWord();
    } else {
        if (wordSelected == 1 && !isPassword() && tickCount() - wordSelectTime <= kLinePressMs) {
            anchorColumn = 0;
            anchorLine = caretLine;
            caretColumn = buffer.lineLength(caretLine);
        } else {
            const float x = static_cast<float>(pointX(p2)) - fields.rect.x;
            const float y = static_cast<float>(pointY(p2)) - fields.rect.y;
            if (contains(viewport, x, y)) {
                caretColumn = hitTest(pointX(p2), pointY(p2), caretLine);
                anchorLine = caretLine;
                anchorColumn = caretColumn;
            }
        }
        wordSelected = 0;
    }
    caretRect = caretRectAt(caretLine, caretColumn - 1, CaretScroll::kIntoView);
    placedCaretRect = caretRect;
    paint(this, TextLayout::kKeep);
    drawCaret(this, {.shown = true, .place = true});
}

void Ex_TextBox::onMouseMove(intptr_t p1, intptr_t p2) {
    // The window passes the pressed element as p1 while the left button is
    // held on it: only then does a move drag the selection.
    if (p1 != reinterpret_cast<intptr_t>(this) || isPassword())
        return;
    const int x = pointX(p2);
    int y = pointY(p2);
    if (!multiLine)
        y = static_cast<int>(fields.rect.y + viewport.y + 2);
    const int elementX = x - static_cast<int>(fields.rect.x);
    if (elementX < 0 && scrollX < 0)
        scrollX = std::min(0, scrollX - elementX);
    caretColumn = hitTest(x, y, caretLine);
    caretRect = caretRectAt(caretLine, caretColumn - 1, CaretScroll::kIntoView);
    if (!selectionEmpty())
        paint(this, TextLayout::kKeep);
}

void Ex_TextBox::onWheel(intptr_t p1) {
    if (!multiLine || verticalBar.maximumOf() - verticalBar.minimumOf() < 1)
        return;
    const int step = 3 * buffer.lineHeight();
    const int delta = static_cast<short>(HIWORD(static_cast<WPARAM>(p1)));
    scrollY = delta < 1 ? scrollY - step : scrollY + step;
    const int lowest = -(buffer.contentHeight() - static_cast<int>(viewport.height));
    scrollY = std::max(std::min(scrollY, 0), std::min(lowest, 0));
    // The thumb follows, or the next drag would jump back to where it was.
    verticalBar.positionOf(-scrollY);
    caretRect = caretRectAt(caretLine, caretColumn - 1, CaretScroll::kNone);
    paint(this, TextLayout::kKeep);
}

void Ex_TextBox::describeAccessible(AccessibleDescription& description) {
    Ex_Element::describeAccessible(description);
    description.role = ROLE_SYSTEM_TEXT;
    if (isPassword()) {
        description.states |= STATE_SYSTEM_PROTECTED;
    } else {
        description.value = toWide(buffer.text());
    }
    if (isReadOnly())
        description.states |= STATE_SYSTEM_READONLY;
}

bool Ex_TextBox::performAccessibleAction(const AccessibleAction& action) {
    if (action.kind != AccessibleActionKind::SetValue || isReadOnly())
        return false;
    // The change handler hears it, as after typing.
    text(toAnsi(action.value), CaretPlace::kEnd);
    return true;
}

}  // namespace ex
