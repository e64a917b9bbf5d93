// Ex_TextBuffer: the text of one text box as GBK bytes, the table of its lines
// and the measured size of every line and of the whole text.
//
// Bytes. Line breaks are always the two bytes CR LF. setText normalises every
// text it is given: a single-line buffer keeps what stands before the first
// CR LF, and every LF that does not follow a CR is dropped (also several in a
// row); a CR without an LF stays an ordinary byte. Every edit (insertAt,
// removeRange) builds the new text and runs setText again: nothing is updated
// incrementally, which is fine for dialog fields and a licence page.
//
// Positions are 1-based byte positions; position p is "before byte p", so
// 1 .. byteLength + 1 are the places a caret can be. Columns count characters
// (one per GBK character, single- or double-byte); columnToByteOffset turns a
// column of a line's text into a byte offset inside that line.
//
// Invariants after every setText:
//   - line 1 starts at byte 1, and line n + 1 starts right after the CR LF
//     that ends line n;
//   - lineCount = 1 + the number of CR LF pairs (multi-line), 1 otherwise;
//   - no LF is present that does not follow a CR (so a single-line buffer
//     holds no LF at all).
//
// Measuring. layout() sizes every line with a measuring function the caller
// supplies (the text box measures with GDI+); this class itself draws and
// measures nothing. Line rectangles are in text coordinates: origin at the
// top-left of the text before scrolling, x always 0, y the sum of the heights
// of the lines above.
#pragma once

#include "ui/core/Element.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ex {

struct TextLine {
    int start = 1;  // 1-based byte position of the line's first byte
    ElementRect rect;
};

struct MeasuredSize {
    float width = 0;
    float height = 0;
};

// Measures a UTF-16 text laid out in `box` (0 width or height = no limit that
// way); nullopt when the measurement fails.
using LineMeasurer = std::function<std::optional<MeasuredSize>(std::wstring_view text, const ElementRect& box)>;

// The character the buffer measures to learn the height and the full-width
// glyph width of the current font.
inline constexpr wchar_t kReferenceGlyph[] = L"\u6CC6";

// Number of characters of a GBK text: the UTF-16 code units that
// MultiByteToWideChar (code page 936, no flags) makes of it.
int characterCount(std::string_view text);

// Byte offset of `column` characters into a line's text: a lead byte of GBK
// (0x81 to 0xFE) starts a two-byte character
// whatever its second byte, unless it is the text's last byte or the next byte
// is NUL; every other byte is a character of its own. Columns below 1 give 0;
// columns past the end give the text's length.
int columnToByteOffset(std::string_view text, int column);

// The bytes with every LF that does not follow a CR removed.
std::string withoutStrayLineFeeds(std::string_view text);

// Whether a text holds several lines (CR LF breaks them) or only the one
// before its first break.
enum class LineBreaks { kSingleLine, kMultiLine };
// Which form of a line lineText answers: its bytes as stored, or as shown.
enum class LineForm { kStored, kShown };

class Ex_TextBuffer {
public:
    Ex_TextBuffer() = default;

    // Rebuilds bytes and line table from `text`; the measured sizes stay as
    // they were until the next layout().
    void setText(std::string_view text, LineBreaks lines, int inputType, std::string_view maskChar);

    // Measures every line's display form. scrollBars is the text box's
    // setting: bit 0 (horizontal bar) lifts both limits of the layout box and
    // gives every line the reference height; exactly 2 (vertical bar only)
    // lifts the height limit, so long lines wrap and keep their measured
    // height; 0 measures inside the box with the reference height. An empty
    // line is measured as one space, as the text box draws it.
    void layout(const LineMeasurer& measure, const ElementRect& layoutRect, int scrollBars);

    // The line's bytes without its CR LF; the first `count` bytes when given.
    // The shown form has spaces as tabs, or, in a password buffer, one mask
    // text per character. Empty for an invalid line.
    std::string lineText(int line, std::optional<int> count = std::nullopt, LineForm form = LineForm::kStored) const;
    // The bytes between two positions, in either order.
    std::string range(int posA, int posB) const;
    void removeRange(int posA, int posB, LineBreaks lines);
    void insertAt(int pos, std::string_view text, LineBreaks lines);

    std::string text() const { return bytes_; }
    const std::string& rawBytes() const { return bytes_; }
    int byteLength() const { return static_cast<int>(bytes_.size()); }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    int lineHeight() const { return lineHeight_; }
    int glyphWidth() const { return glyphWidth_; }
    int contentWidth() const { return contentWidth_; }
    int contentHeight() const { return contentHeight_; }
    // A copy of the line's rectangle; all zero for an invalid line.
    ElementRect lineRect(int line) const;
    // The line's first byte position; 0 for an invalid line.
    int lineStart(int line) const;
    bool isValidLine(int line) const { return line >= 1 && line <= lineCount(); }
    // Number of characters of the line's text (not of its display form).
    int lineLength(int line) const { return characterCount(lineText(line)); }
    int inputType() const { return inputType_; }
    const std::string& maskChar() const { return maskChar_; }

private:
    // Positions outside 1 .. byteLength + 1 are brought to the nearer end.
    int clampPosition(int pos) const;

    std::string bytes_;
    std::vector<TextLine> lines_{TextLine{}};
    int contentWidth_ = 0;
    int contentHeight_ = 0;
    int lineHeight_ = 0;
    int glyphWidth_ = 0;
    int inputType_ = 0;
    std::string maskChar_;
};

}  // namespace ex
