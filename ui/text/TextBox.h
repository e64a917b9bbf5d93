// Ex_TextBox: the engine's editable text field (kind 9), single- or
// multi-line, with a caret, keyboard and mouse selection, clipboard (Unicode),
// input-method results, a context menu and, when multi-line, two overlay
// scroll bars. The text lives in an Ex_TextBuffer (GBK bytes and a line
// table); changes are reported to one change handler, never as events.
//
// The class is split by concern:
//   TextBox.cpp        data, creation, the event procedure, focus, blink and
//                      the mouse;
//   TextBoxEditing.cpp keys, typing, clipboard, insertion and deletion;
//   TextBoxLayout.cpp  measuring, paint, drawLines/drawLine, lineAtY,
//                      hitTest, caretRectAt, updateScrollBars, drawCaret.
//
// Coordinate spaces. Window coordinates: the client area of the element's
// window (fields.rect is there). Element coordinates: relative to the
// element's top-left corner; `viewport`, `textRect`, `caretRect` and
// `placedCaretRect` are in them. Text coordinates: the buffer's line
// rectangles, origin at the top-left of the text before scrolling. scrollX
// and scrollY are 0 or negative: element = text + viewport origin + scroll.
//
// Positions. The caret and the selection anchor are (line, column): lines
// 1-based, columns counted in characters (a double-byte GBK character is one
// column). The selection is the text between anchor and caret, in either
// order; it is empty when both are equal. bytePosition() turns a position into
// a buffer byte position.
//
// Caret and selection:
//
//   event                         | caret                        | anchor
//   ------------------------------+------------------------------+------------------------------
//   typing, paste, Enter, IME     | after the inserted text      | = caret
//   Backspace / Delete / cut      | earlier end of the selection | = caret (Backspace first
//                                 |                              |   selects one character back)
//   arrow, Home, End              | moves                        | = caret, unless Shift is held
//                                 |                              |   (never kept in a password box)
//   Ctrl+A                        | end of the last line         | line 1, column 0
//   click in the viewport         | the hit character boundary   | = caret
//   drag (button held, moving)    | follows the pointer          | stays
//   double click                  | end of the word              | start of the word
//   press within 500 ms of it     | end of the line              | start of the line
//   focus lost                    | stays                        | = caret
//   set text                      | 1:0, or the end (caretToEnd) | = caret
//
// Mouse selection rules: a word is a run of ASCII letters and digits (so "_"
// and every double-byte character end it; double-clicking a Chinese character
// selects that character alone); the whole-line press counts from the double
// click's time; Shift with a click does not extend; a press on the margin
// around the viewport does not move the caret; password boxes have no word,
// line or drag selection, no command keys and no context menu.
//
// Lifetime: both scroll bars are members and children of the box; they go with
// it. The system caret is per thread: the box that places it makes it its own
// first (in its window, of its font's height) when another box or window has
// it, and a box destroys it when destroyed only while it is its own; the box
// that last placed it decides where it is.
#pragma once

#include "ui/core/Element.h"
#include "ui/core/MenuItem.h"
#include "ui/core/Paint.h"
#include "ui/text/ScrollBar.h"
#include "ui/text/TextBuffer.h"

#include <imm.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ex {

struct TextBoxOptions {
    std::optional<std::string> text;            // empty
    std::optional<ARGB> textColour;             // black at alpha 230
    std::optional<ARGB> backColour;             // white at alpha 160
    std::optional<std::string> fontName;        // the default font's family
    std::optional<float> fontSize;              // 12 pixels
    std::optional<int> fontStyle;               // regular
    std::optional<int> multiLine;               // 0
    std::optional<int> inputType;               // textinput::kNormal
    std::optional<std::string> maskChar;        // "*"
    std::optional<int> scrollBars;              // multi-line: textscroll::kBoth; single-line: always 0
    std::optional<std::uint32_t> borderColour;  // black at alpha 80; 0..4 choose a frame style
    std::optional<int> visible;                 // 1
};

// Called after every change of the text: with (parent, box) for a box that has
// a parent element, with (box, nullptr) for a top-level box.
using TextChangeHandler = std::function<void(ElementHandle first, ElementHandle second)>;

// Milliseconds, as GetTickCount answers them.
using TickSource = std::function<DWORD()>;

// The finished text of the window's input-method composition, as ANSI (GBK)
// bytes; empty when there is none.
using ImeResultSource = std::function<std::string(HWND window)>;
std::string imeCompositionResult(HWND window);

// Whether paint lays the text out again first or keeps the layout it has.
enum class TextLayout { kKeep, kRedo };
// Whether caretRectAt scrolls the view to bring the caret closer.
enum class CaretScroll { kNone, kIntoView };
// Where setting the whole text leaves the caret.
enum class CaretPlace { kStart, kEnd };
// Where a key reached the box from: the keyboard, or the edit menu (whose
// entries act as their Ctrl+key does).
enum class KeyFrom { kKeyboard, kMenu };
// Whether a deletion tells the change handler now, or leaves it to what the
// caller goes on to do (an insertion that replaces the selection).
enum class ChangeNotice { kNow, kLater };

// What updateScrollBars does: `place` moves the bars to the viewport's edges
// (taking their room from it), `setRanges` fits their ranges to the content.
struct ScrollBarUpdate {
    bool place = false;
    bool setRanges = false;
};

// What drawCaret does: `shown` draws the caret, otherwise the column is
// recomposed to erase it; `place` with `shown` also moves the system caret
// there (the input method's window follows it) and restarts the blink.
struct CaretDraw {
    bool shown = false;
    bool place = false;
};

class Ex_TextBox : public Ex_Element {
public:
    ElementHandle create(ElementParent parent, int x, int y, int width, int height, const TextBoxOptions& options = {});

    int eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) override;
    // Editable text: the value is the text, never a password box's.
    void describeAccessible(AccessibleDescription& description) override;
    // Takes a new value as if the user had replaced the whole text; a
    // read-only or password box takes none.
    bool performAccessibleAction(const AccessibleAction& action) override;

    // Called by the scroll bars with their new position.
    void setScrollY(int position);
    void setScrollX(int position);

    // Layout and drawing (TextBoxLayout.cpp).
    virtual void paint(ElementHandle element, TextLayout layout);
    virtual void drawLines(PaintContext& context);
    virtual void drawLine(int line, const ElementRect& lineRect, PaintContext& context);
    // The line whose rectangle holds y (text coordinates), searching from
    // `start`; past the last line the last line, above the first 0.
    int lineAtY(float y, int start) const;
    // The column under a point in window coordinates; `line` receives its line.
    int hitTest(int x, int y, int& line);
    // The caret rectangle (element coordinates) right of character `index` of
    // the line (-1 = the line start), scrolling as `scroll` says; bottomMargin
    // adds the height of a just-inserted block.
    ElementRect caretRectAt(int line, int index, CaretScroll scroll, int bottomMargin = 0);
    void updateScrollBars(const ScrollBarUpdate& update);
    // Draws the caret on the window's back buffer and presents that column, or
    // recomposes the column to erase it.
    void drawCaret(ElementHandle element, const CaretDraw& caret);

    // Editing (TextBoxEditing.cpp). onKeyDown answers 0 when it used the key.
    int onKeyDown(int key, intptr_t p2, KeyFrom from);
    void insertText(std::string_view text);
    // True when the caller must not go on deleting (something was removed,
    // or the box is read-only).
    bool deleteSelection(ChangeNotice notice);

    std::string selectedText() const;
    int bytePosition(int line, int column) const;
    // The whole text; sets it when given, the caret at `caret`. Hides
    // Ex_Element::text: a text box's text is its buffer, not the element
    // caption.
    std::string text(std::optional<std::string> value = std::nullopt, CaretPlace caret = CaretPlace::kStart);
    int isEmptyText(std::string_view text) const { return text.empty() ? 0 : 1; }
    void setTextColour(ARGB colour);
    ARGB backgroundColour(std::optional<ARGB> value = std::nullopt);
    // Stores only: the buffer keeps its copy until the text is next set or edited.
    int inputTypeOf(std::optional<int> value = std::nullopt);
    void setChangeHandler(TextChangeHandler handler) { changeHandler = std::move(handler); }
    void releaseFont();
    void notifyChanged();

    // Hooks for derived classes; the defaults do nothing.
    virtual int paintHook(PaintContext& context, const ElementRect& textArea, int flag);
    // Called first by eventProc; anything but -1 is the answer and ends the event.
    virtual int preEvent(ElementHandle element, int code, intptr_t p1, intptr_t p2);

    Ex_TextBuffer buffer;
    StringFormatPtr stringFormat;
    ElementRect textRect;
    ElementRect viewport;
    GpFont* font = nullptr;  // the engine's default font, or ownFont
    FontPtr ownFont;
    BrushPtr textBrush;
    ARGB backColour = 0;
    std::uint32_t borderColour = 0;
    int inputType = textinput::kNormal;
    std::string maskChar;
    int multiLine = 0;
    int scrollBars = 0;
    int firstVisibleLine = 1;
    int lastDrawnLine = 1;
    int scrollY = 0;
    int scrollX = 0;
    int anchorLine = 1;
    int caretLine = 1;
    int anchorColumn = 0;
    int caretColumn = 0;
    Element<Ex_ScrollBar> horizontalBar;
    Element<Ex_ScrollBar> verticalBar;
    ElementRect placedCaretRect;
    ElementRect caretRect;
    int caretPhase = 0;  // odd: caret not drawn now; even and non-zero: drawn
    HIMC savedImeContext = nullptr;
    int wordSelected = 0;
    DWORD wordSelectTime = 0;
    TextChangeHandler changeHandler;
    // Where double- and triple-press timing reads the time; tests replace it.
    TickSource tickCount = [] { return GetTickCount(); };
    // Where a finished composition is read; tests replace it.
    ImeResultSource imeResult = &imeCompositionResult;

private:
    void applyOptions(const TextBoxOptions& options);
    void onCreated();
    void onDestroyed();
    // Makes the thread's system caret this box's, in its window and of its
    // font's height, unless it already is.
    void ensureSystemCaret();
    // Shows or hides the system caret while it is this box's.
    enum class SystemCaret { kHidden, kShown };
    void showSystemCaret(SystemCaret state);
    void onSetText(const std::string& value, CaretPlace caret);
    void onFocusGained();
    void onFocusLost();
    void onCaretBlink();
    void onLeftDown(intptr_t p1, intptr_t p2);
    void onMouseMove(intptr_t p1, intptr_t p2);
    void onWheel(intptr_t p1);
    void onTyping(int code);
    // Answers 0 when it took a finished composition.
    int onImeComposition(intptr_t p2);
    // The edit menu at a window point: where the right button was released,
    // or, opened from the keyboard (the Apps key, Shift+F10), below the caret.
    void showContextMenu(POINT at, MenuOpening opening);
    // A system key (WM_SYSKEYDOWN): Shift+F10 opens the edit menu; answers 0
    // when it used the key.
    int onSystemKey(int key);
    void showMenuAtCaret();
    int onCommandKey(int key);
    void selectWord();
    // Moves the caret for a navigation key; false when the key is none.
    bool moveCaret(int key, bool extend);
    // Re-places the caret after a change: caretRect with ensureVisible, the
    // placed copy, bar ranges, a repaint and the caret drawn.
    void placeCaret();
    // The buffer measured with this box's font and format in the viewport.
    void layoutBuffer();
    // Height of a block of text as the buffer measures its lines.
    int measuredHeight(std::string_view text);
    // Keeps both positions on existing lines and columns.
    void clampPositions();
    bool selectionEmpty() const { return anchorLine == caretLine && anchorColumn == caretColumn; }
    bool isPassword() const { return inputType == textinput::kPassword; }
    LineBreaks lineBreaks() const { return multiLine ? LineBreaks::kMultiLine : LineBreaks::kSingleLine; }
    bool isReadOnly() const { return inputType == textinput::kReadOnly; }
    Ex_HostRecord* liveHost() const;
};

}  // namespace ex
