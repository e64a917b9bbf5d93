// Ex_TextBox: keys, typing, input-method results, the clipboard, the context
// menu, insertion and deletion.
//
// Keys (onKeyDown; "Ctrl" also covers a command chosen from the edit menu):
//
//   key                  | effect                                              | answer
//   ---------------------+-----------------------------------------------------+-------
//   any, password + Ctrl | nothing                                             | 0
//   Ctrl+A               | select all, caret at the end                        | 0
//   Ctrl+C               | selection to the clipboard (as Unicode)             | 0
//   Ctrl+V               | clipboard text inserted                             | 0
//   Ctrl+X               | copy, then delete the selection; read-only: nothing | 0 / -1
//   other Ctrl+key       | nothing                                             | -1
//   Backspace            | the selection, or the character / line break before | 0
//   Delete               | the selection only                                  | 0
//   Enter                | a line break; one-line: nothing here (the window's) | 0 / -1
//   Space                | nothing here: the character comes as WM_CHAR        | 0
//   Apps                 | the edit menu below the caret (so does Shift+F10,   | 0
//                        |   a system key: onSystemKey)                        |
//   Home, End, arrows    | move the caret (Shift extends, not in a password)   | 0
//   anything else        | nothing (Tab goes to the window)                    | -1
#include "ui/text/TextBox.h"

#include "base/Text.h"
#include "ui/core/EventCodes.h"
#include "ui/text/EditMenu.h"
#include "ui/text/InputContext.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace ex {
namespace {

constexpr char kLineBreak[] = "\r\n";

bool keyHeld(int virtualKey) {
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

// CF_UNICODETEXT from the GBK text: the system derives CF_TEXT from it in its
// own code page, so other programs read the same characters on any system.
bool putOnClipboard(HWND window, const std::string& text) {
    if (!OpenClipboard(window))
        return false;
    EmptyClipboard();
    bool placed = false;
    const std::wstring wide = toWide(text);
    const size_t size = (wide.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size)) {
        if (void* bytes = GlobalLock(memory)) {
            std::memcpy(bytes, wide.c_str(), size);
            GlobalUnlock(memory);
            placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        // The clipboard owns the memory only once SetClipboardData succeeded.
        if (!placed)
            GlobalFree(memory);
    }
    CloseClipboard();
    return placed;
}

// The clipboard's CF_UNICODETEXT as GBK, or empty when there is none or it
// cannot be opened.
std::string clipboardText(HWND window) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(window))
        return {};
    std::wstring text;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(memory))) {
            // Another program's data need not be terminated inside its block.
            const size_t size = GlobalSize(memory) / sizeof(wchar_t);
            text.assign(units, wcsnlen(units, size));
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return toAnsi(text);
}

int countLineBreaks(std::string_view text) {
    int count = 0;
    for (size_t at = text.find(kLineBreak); at != std::string_view::npos; at = text.find(kLineBreak, at + 2))
        ++count;
    return count;
}

}  // namespace

int Ex_TextBox::bytePosition(int line, int column) const {
    return buffer.lineStart(line) + columnToByteOffset(buffer.lineText(line), column);
}

std::string Ex_TextBox::selectedText() const {
    return buffer.range(bytePosition(anchorLine, anchorColumn), bytePosition(caretLine, caretColumn));
}

void Ex_TextBox::clampPositions() {
    caretLine = std::clamp(caretLine, 1, buffer.lineCount());
    anchorLine = std::clamp(anchorLine, 1, buffer.lineCount());
    caretColumn = std::clamp(caretColumn, 0, buffer.lineLength(caretLine));
    anchorColumn = std::clamp(anchorColumn, 0, buffer.lineLength(anchorLine));
}

void Ex_TextBox::placeCaret() {
    caretRect = caretRectAt(caretLine, caretColumn - 1, CaretScroll::kIntoView);
    placedCaretRect = caretRect;
    updateScrollBars({.setRanges = true});
    paint(this, TextLayout::kKeep);
    drawCaret(this, {.shown = hasFocus() == 1, .place = true});
}

void Ex_TextBox::onTyping(int code) {
    // Control characters are keys, and text outside ASCII comes through the
    // input method (onImeComposition) instead.
    if (code < 28 || code > 126)
        return;
    if (inputType == textinput::kInteger && !((code >= '0' && code <= '9') || code == '-'))
        return;
    if (inputType == textinput::kDecimal) {
        if (code < '-' || code > '9')
            return;
        if (code == '.' && buffer.rawBytes().find('.') != std::string::npos)
            return;
    }
    insertText(std::string(1, static_cast<char>(code)));
}

std::string imeCompositionResult(HWND window) {
    const InputContext context(window);
    if (!context)
        return {};
    // The wide result, stored as GBK: the ANSI form would come in the system
    // code page, which need not be 936.
    std::wstring wide;
    const LONG bytes = ImmGetCompositionStringW(context.get(), GCS_RESULTSTR, nullptr, 0);
    if (bytes > 0) {
        wide.assign(static_cast<size_t>(bytes) / sizeof(wchar_t), L' ');
        const LONG got = ImmGetCompositionStringW(context.get(), GCS_RESULTSTR, wide.data(), static_cast<DWORD>(bytes));
        wide.resize(static_cast<size_t>(std::clamp<LONG>(got, 0, bytes)) / sizeof(wchar_t));
    }
    return toAnsi(wide);
}

int Ex_TextBox::onImeComposition(intptr_t p2) {
    if (!(static_cast<LPARAM>(p2) & GCS_RESULTSTR) || !imeResult)
        return kNotHandled;
    const std::string result = imeResult(fields.window);
    // The whole result goes in here, its ASCII too: the answer keeps the
    // message from the default procedure, which would type every character
    // of it again as WM_CHAR.
    const bool ascii =
        std::none_of(result.begin(), result.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (inputType == textinput::kNormal) {
        insertText(result);
    } else if (ascii) {
        // The other types filter what is typed; they take no double-byte text.
        for (const char c : result)
            onTyping(static_cast<unsigned char>(c));
    }
    return 0;
}

void Ex_TextBox::insertText(std::string_view text) {
    if (isReadOnly() || text.empty())
        return;
    // Where the caret goes is worked out on the text as the buffer keeps it:
    // LFs without a CR are dropped there, so they must not move the caret.
    std::string kept = withoutStrayLineFeeds(text);
    // A single line takes the first line of what it is given. Cut here, not
    // by the buffer, which would cut the box's own text after the caret too.
    if (!multiLine)
        kept.resize(std::min(kept.size(), kept.find(kLineBreak)));
    deleteSelection(ChangeNotice::kLater);
    buffer.insertAt(bytePosition(caretLine, caretColumn), kept, lineBreaks());
    const size_t firstBreak = kept.find(kLineBreak);
    if (!multiLine) {
        caretLine = 1;
        caretColumn += characterCount(std::string_view(kept).substr(0, firstBreak));
    } else if (firstBreak == std::string::npos) {
        caretColumn += characterCount(kept);
    } else {
        caretLine += countLineBreaks(kept);
        caretColumn = characterCount(std::string_view(kept).substr(kept.rfind(kLineBreak) + 2));
    }
    // At most the length of the caret line; an insertion that leaves the
    // caret line empty leaves the caret at its start.
    clampPositions();
    anchorLine = caretLine;
    anchorColumn = caretColumn;

    layoutBuffer();
    if (caretLine == buffer.lineCount())
        scrollY = -(buffer.contentHeight() - static_cast<int>(viewport.height));
    const int margin = multiLine ? measuredHeight(kept) : 0;
    caretRect = caretRectAt(caretLine, caretColumn - 1, CaretScroll::kIntoView, margin);
    placedCaretRect = caretRect;
    updateScrollBars({.setRanges = true});
    paint(this, TextLayout::kKeep);
    drawCaret(this, {.shown = hasFocus() == 1, .place = true});
    notifyChanged();
}

bool Ex_TextBox::deleteSelection(ChangeNotice notice) {
    if (isReadOnly())
        return true;
    if (selectionEmpty())
        return false;
    const int a = bytePosition(anchorLine, anchorColumn);
    const int b = bytePosition(caretLine, caretColumn);
    // The later end moves onto the earlier one.
    if (a >= b) {
        anchorLine = caretLine;
        anchorColumn = caretColumn;
        placedCaretRect = caretRect;
    } else {
        caretLine = anchorLine;
        caretColumn = anchorColumn;
        caretRect = placedCaretRect;
    }
    buffer.removeRange(a, b, lineBreaks());
    clampPositions();
    layoutBuffer();
    placeCaret();
    if (notice == ChangeNotice::kNow)
        notifyChanged();
    return true;
}

int Ex_TextBox::onCommandKey(int key) {
    if (isPassword())
        return 0;
    switch (key) {
        case editCommand::kSelectAll:
            anchorColumn = 0;
            anchorLine = 1;
            caretLine = buffer.lineCount();
            caretColumn = buffer.lineLength(caretLine);
            scrollY = static_cast<int>(viewport.y) - (buffer.contentHeight() - static_cast<int>(viewport.height));
            caretRect = caretRectAt(caretLine, caretColumn - 1, CaretScroll::kIntoView);
            placedCaretRect = caretRect;
            paint(this, TextLayout::kKeep);
            return 0;
        case editCommand::kCopy:
            if (const std::string selected = selectedText(); !selected.empty())
                putOnClipboard(fields.window, selected);
            return 0;
        case editCommand::kPaste:
            if (const std::string pasted = clipboardText(fields.window); !pasted.empty())
                insertText(pasted);
            return 0;
        case editCommand::kCut:
            if (isReadOnly())
                return kNotHandled;
            if (const std::string selected = selectedText(); !selected.empty()) {
                putOnClipboard(fields.window, selected);
                deleteSelection(ChangeNotice::kNow);
            }
            return 0;
        default:
            return kNotHandled;
    }
}

bool Ex_TextBox::moveCaret(int key, bool extend) {
    const int length = buffer.lineLength(caretLine);
    switch (key) {
        case VK_END:
            caretColumn = length;
            break;
        case VK_HOME:
            caretColumn = 0;
            break;
        case VK_LEFT:
            if (caretColumn > 0) {
                --caretColumn;
            } else if (multiLine && caretLine > 1) {
                --caretLine;
                caretColumn = buffer.lineLength(caretLine);
            }
            break;
        case VK_RIGHT:
            if (caretColumn < length) {
                ++caretColumn;
            } else if (multiLine && caretLine < buffer.lineCount()) {
                ++caretLine;
                caretColumn = 0;
            }
            break;
        case VK_UP:
        case VK_DOWN:
            if (multiLine) {
                caretLine = std::clamp(caretLine + (key == VK_UP ? -1 : 1), 1, buffer.lineCount());
                caretColumn = std::min(caretColumn, buffer.lineLength(caretLine));
            }
            break;
        default:
            return false;
    }
    if (!extend) {
        anchorColumn = caretColumn;
        anchorLine = caretLine;
    }
    return true;
}

int Ex_TextBox::onKeyDown(int key, intptr_t, KeyFrom from) {
    if (from == KeyFrom::kMenu || keyHeld(VK_CONTROL))
        return onCommandKey(key);
    switch (key) {
        case VK_BACK: {
            if (deleteSelection(ChangeNotice::kNow))
                return 0;
            anchorColumn = caretColumn;
            anchorLine = caretLine;
            // One character back, or over the line break to the end of the
            // previous line; nothing before line 1 column 0.
            if (caretColumn > 0 && buffer.lineLength(caretLine) > 0) {
                --caretColumn;
            } else if (caretLine > 1) {
                --caretLine;
                caretColumn = buffer.lineLength(caretLine);
            } else {
                caretColumn = 0;
            }
            deleteSelection(ChangeNotice::kNow);
            return 0;
        }
        case VK_RETURN:
            // A one-line box leaves Enter to the window (its default button).
            if (!multiLine)
                return kNotHandled;
            insertText(kLineBreak);
            return 0;
        case VK_DELETE:
            deleteSelection(ChangeNotice::kNow);
            return 0;
        case VK_SPACE:
            return 0;
        case VK_APPS:
            showMenuAtCaret();
            return 0;
        default:
            break;
    }
    if (!moveCaret(key, keyHeld(VK_SHIFT) && !isPassword()))
        return kNotHandled;
    placeCaret();
    return 0;
}

// The shared edit menu, its entries enabled for what this box can do now.
// The chosen entry comes back as event 0x111 (onKeyDown from the menu). The
// menu runs its own loop: the box may be gone when it returns, so nothing of
// it is read afterwards.
void Ex_TextBox::showContextMenu(POINT at, MenuOpening opening) {
    if (isPassword() || !liveHost())
        return;
    const bool selected = !selectedText().empty();
    const EditMenuEntries entries{.cut = selected && !isReadOnly(),
                                  .copy = selected,
                                  .paste = !isReadOnly() && !clipboardText(fields.window).empty(),
                                  .selectAll = buffer.byteLength() != 0};
    // `at` is layout pixels of the window: made screen pixels.
    const DisplayScale scale = displayScale();
    at = {scale.toPixels(static_cast<int>(at.x)), scale.toPixels(static_cast<int>(at.y))};
    ClientToScreen(fields.window, &at);
    showEditMenu(this, at, entries, opening);
}

// Below the caret's line, at its left edge, in window coordinates.
void Ex_TextBox::showMenuAtCaret() {
    const ElementRect caret = caretRectAt(caretLine, caretColumn - 1, CaretScroll::kNone);
    showContextMenu(
        {static_cast<LONG>(fields.rect.x + caret.x), static_cast<LONG>(fields.rect.y + caret.y + caret.height)},
        MenuOpening::kKeyboard);
}

int Ex_TextBox::onSystemKey(int key) {
    if (key != VK_F10 || !keyHeld(VK_SHIFT))
        return kNotHandled;
    showMenuAtCaret();
    return 0;
}

}  // namespace ex
