// Ex_TextBuffer without any window: normalisation, the line table, display
// forms, the column-to-byte rule, ranges and edits, measuring with a fake
// measurer, and a long randomised run against a simple model.
#include "ui/core/EventCodes.h"
#include "ui/text/TextBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using ex::Ex_TextBuffer;

constexpr ex::LineBreaks kMulti = ex::LineBreaks::kMultiLine;
constexpr ex::LineBreaks kSingle = ex::LineBreaks::kSingleLine;

// "中" in GBK: one character, two bytes.
const std::string kZhong = "\xD6\xD0";

std::string printable(const std::string& bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::vector<int> lineStarts(const Ex_TextBuffer& buffer) {
    std::vector<int> starts;
    for (int line = 1; line <= buffer.lineCount(); ++line)
        starts.push_back(buffer.lineStart(line));
    return starts;
}

Ex_TextBuffer bufferOf(const std::string& text,
                       ex::LineBreaks lines,
                       int inputType = ex::textinput::kNormal,
                       const std::string& mask = "*") {
    Ex_TextBuffer buffer;
    buffer.setText(text, lines, inputType, mask);
    return buffer;
}

TEST(TextBufferSetText, NormalisesLineBreaksAndBuildsTheLineTable) {
    struct Case {
        std::string input;
        ex::LineBreaks lines;
        std::string bytes;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"a\nb", kMulti, "ab", {1}},                  // a stray LF goes
        {"a\r\nb", kMulti, "a\r\nb", {1, 4}},         // a pair stays and breaks the line
        {"a\n\nb", kMulti, "ab", {1}},                // so does a run of them
        {"\na", kMulti, "a", {1}},                    // an LF as the first byte is stray too
        {"a\r\n\n\nb", kMulti, "a\r\nb", {1, 4}},     // LFs after a pair's LF are stray
        {"a\rb", kMulti, "a\rb", {1}},                // a lone CR is an ordinary byte
        {"a\r\r\nb", kMulti, "a\r\r\nb", {1, 5}},     // ... also right before a pair
        {"a\r\n", kMulti, "a\r\n", {1, 4}},           // a trailing pair leaves an empty last line
        {"\r\n\r\n", kMulti, "\r\n\r\n", {1, 3, 5}},  // only line breaks
        {"", kMulti, "", {1}},                        // empty: one empty line
        {"x\r\ny", kSingle, "x", {1}},                // single line: up to the first pair
        {"a\nb\r\nc", kSingle, "ab", {1}},            // ... after which stray LFs still go
        {"x\r", kSingle, "x\r", {1}},                 // a lone CR is kept in one line too
        {"", kSingle, "", {1}},                       //
        {"\r\nrest", kSingle, "", {1}},               // a leading pair leaves nothing
        {kZhong + "\r\n" + kZhong, kMulti, kZhong + "\r\n" + kZhong, {1, 5}},
    };
    for (const Case& c : cases) {
        const Ex_TextBuffer buffer = bufferOf(c.input, c.lines);
        const std::string what = printable(c.input) + (c.lines == kMulti ? " multi-line" : " single-line");
        EXPECT_EQ(printable(buffer.rawBytes()), printable(c.bytes)) << what;
        EXPECT_EQ(buffer.byteLength(), static_cast<int>(c.bytes.size())) << what;
        EXPECT_EQ(lineStarts(buffer), c.starts) << what;
        EXPECT_EQ(buffer.lineCount(), static_cast<int>(c.starts.size())) << what;
    }
}

TEST(TextBufferLineText, TextsDisplayFormsMasksAndInvalidLines) {
    const Ex_TextBuffer lines = bufferOf("a b\r\n\r\nlast\r\n", kMulti);
    ASSERT_EQ(lines.lineCount(), 4);
    EXPECT_EQ(lines.lineText(1), "a b");
    EXPECT_EQ(lines.lineText(1, std::nullopt, ex::LineForm::kShown), "a\tb");
    EXPECT_EQ(lines.lineText(2), "");
    EXPECT_EQ(lines.lineText(3), "last");
    EXPECT_EQ(lines.lineText(4), "") << "the empty line after a trailing pair";
    EXPECT_EQ(lines.lineStart(4), lines.byteLength() + 1);
    EXPECT_EQ(lines.lineText(3, 2), "la");
    EXPECT_EQ(lines.lineText(3, 0), "");
    // A count past the end of the buffer stops at its end.
    EXPECT_EQ(lines.lineText(3, 100), "last\r\n");
    for (int invalid : {0, -1, 5}) {
        EXPECT_EQ(lines.lineText(invalid), "") << invalid;
        EXPECT_EQ(lines.lineStart(invalid), 0) << invalid;
        const ex::ElementRect r = lines.lineRect(invalid);
        EXPECT_TRUE(r.x == 0 && r.y == 0 && r.width == 0 && r.height == 0) << invalid;
        EXPECT_FALSE(lines.isValidLine(invalid)) << invalid;
    }

    struct MaskCase {
        std::string text;
        std::string mask;
        std::string shown;
    };
    const MaskCase masks[] = {
        {kZhong + "a", "*", "**"},                          // three bytes, two characters
        {"a b", "*", "***"},                                // spaces are masked, not turned into tabs
        {kZhong + kZhong, "\xA1\xF1", "\xA1\xF1\xA1\xF1"},  // a double-byte mask ("●")
        {"", "*", ""},
    };
    for (const MaskCase& m : masks) {
        const Ex_TextBuffer password = bufferOf(m.text, kSingle, ex::textinput::kPassword, m.mask);
        EXPECT_EQ(password.lineText(1, std::nullopt, ex::LineForm::kShown), m.shown) << printable(m.text);
        EXPECT_EQ(password.lineText(1), m.text) << "the text itself is not masked";
    }
    // Only the password type masks; read-only, integer and decimal show spaces as tabs.
    for (int type : {ex::textinput::kReadOnly, ex::textinput::kInteger, ex::textinput::kDecimal}) {
        EXPECT_EQ(bufferOf("1 2", kSingle, type).lineText(1, std::nullopt, ex::LineForm::kShown), "1\t2") << type;
    }
}

TEST(TextBufferColumns, CharacterCountsAndColumnToByteOffsets) {
    EXPECT_EQ(ex::characterCount(""), 0);
    EXPECT_EQ(ex::characterCount("abc"), 3);
    EXPECT_EQ(ex::characterCount(kZhong + "a"), 2);
    EXPECT_EQ(ex::characterCount(kZhong + " " + kZhong), 3);
    EXPECT_EQ(ex::characterCount("\x80\x80x"), 3);

    struct Case {
        std::string text;
        int column;
        int offset;
    };
    const Case cases[] = {
        {kZhong + "a", 0, 0},
        {kZhong + "a", 1, 2},
        {kZhong + "a", 2, 3},
        {kZhong + "a", 3, 3},  // past the end: the whole text
        {kZhong + "a", -1, 0},
        {"", 5, 0},
        {"abc", 2, 2},
        {"a\x81", 2, 2},                     // a lead byte as the last byte counts as one byte
        {std::string("\x81") + "ab", 1, 2},  // a lead byte takes the next byte, whatever it is
        {std::string("\x81") + "ab", 2, 3},
        {"\x80\x80x", 1, 1},  // 0x80 (the euro sign) and 0xFF are characters of their own
        {"\xFF\xFFx", 2, 2},
        {std::string("\x81") + '\0' + "x", 1, 1},  // a lead byte takes no NUL with it
        {"a" + kZhong + "b" + kZhong, 3, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ex::columnToByteOffset(c.text, c.column), c.offset) << printable(c.text) << " column " << c.column;
    }
}

TEST(TextBufferEdits, RangesRemovalsAndInsertionsRenormalise) {
    const Ex_TextBuffer abc = bufferOf("abcdef", kMulti);
    EXPECT_EQ(abc.range(5, 2), "bcd");
    EXPECT_EQ(abc.range(2, 5), "bcd");
    EXPECT_EQ(abc.range(3, 3), "");
    EXPECT_EQ(abc.range(1, 7), "abcdef");
    EXPECT_EQ(abc.range(-4, 100), "abcdef") << "positions outside the buffer stop at its ends";

    struct Case {
        const char* what;
        std::string before;
        ex::LineBreaks lines;
        bool insert;
        int a;
        int b;  // removal: the other end
        std::string text;
        std::string after;
        int lineCount;
    };
    const Case cases[] = {
        {"removing a line break joins the lines", "ab\r\ncd", kMulti, false, 3, 5, "", "abcd", 1},
        {"removing only the CR leaves a stray LF, which goes", "a\r\nb", kMulti, false, 2, 3, "", "ab", 1},
        {"positions in either order", "abcdef", kMulti, false, 5, 2, "", "aef", 1},
        {"removing everything", "ab\r\ncd", kMulti, false, 1, 7, "", "", 1},
        {"inserting a break", "ab", kMulti, true, 2, 0, "X\r\nY", "aX\r\nYb", 2},
        {"single line keeps what stands before the first break", "ab", kSingle, true, 2, 0, "X\r\nY", "aX", 1},
        {"an inserted stray LF goes", "ab", kMulti, true, 2, 0, "\n", "ab", 1},
        {"inserting between CR and LF strands the LF", "ab\r\ncd", kMulti, true, 4, 0, "X", "ab\rXcd", 1},
        {"a CR before a pair's CR stays a byte", "a\r\nb", kMulti, true, 2, 0, "\r", "a\r\r\nb", 2},
        {"at the very end", "ab", kMulti, true, 3, 0, "\r\n", "ab\r\n", 2},
        {"past the end is the end", "ab", kMulti, true, 40, 0, "!", "ab!", 1},
    };
    for (const Case& c : cases) {
        Ex_TextBuffer buffer = bufferOf(c.before, c.lines);
        if (c.insert) {
            buffer.insertAt(c.a, c.text, c.lines);
        } else {
            buffer.removeRange(c.a, c.b, c.lines);
        }
        EXPECT_EQ(printable(buffer.rawBytes()), printable(c.after)) << c.what;
        EXPECT_EQ(buffer.lineCount(), c.lineCount) << c.what;
    }

    // Edits keep the buffer's input type and mask.
    Ex_TextBuffer password = bufferOf("ab", kSingle, ex::textinput::kPassword, "#");
    password.insertAt(2, kZhong, kSingle);
    EXPECT_EQ(password.lineText(1, std::nullopt, ex::LineForm::kShown), "###");
    EXPECT_EQ(password.inputType(), ex::textinput::kPassword);

    // Copies are deep.
    Ex_TextBuffer original = bufferOf("one\r\ntwo", kMulti);
    Ex_TextBuffer copy = original;
    original.insertAt(1, "x", kMulti);
    EXPECT_EQ(copy.text(), "one\r\ntwo");
    EXPECT_EQ(copy.lineStart(2), 6);
}

// Measures as if every character were 7.5 pixels wide and a visual line 16.5
// high, wrapping at the box's width when it has one; records what it was asked.
struct FakeMeasurer {
    std::optional<ex::MeasuredSize> operator()(std::wstring_view text, const ex::ElementRect& box) {
        texts->push_back(std::wstring(text));
        boxes->push_back(box);
        if (text == ex::kReferenceGlyph)
            return ex::MeasuredSize{12.9f, 16.5f};
        if (text == L"fail")
            return std::nullopt;
        if (text.empty())
            return ex::MeasuredSize{0, 0};  // as GDI+ measures an empty text
        const float width = 7.5f * static_cast<float>(text.size());
        int visualLines = 1;
        float widest = width;
        if (box.width > 0 && width > box.width) {
            visualLines = static_cast<int>((width + box.width - 1) / box.width);
            widest = box.width;
        }
        return ex::MeasuredSize{widest, 16.5f * static_cast<float>(visualLines)};
    }
    std::shared_ptr<std::vector<std::wstring>> texts = std::make_shared<std::vector<std::wstring>>();
    std::shared_ptr<std::vector<ex::ElementRect>> boxes = std::make_shared<std::vector<ex::ElementRect>>();
};

TEST(TextBufferLayout, LineRectanglesAndContentSizeForEachScrollBarSetting) {
    const ex::ElementRect layoutRect{3, 4, 60, 40};
    struct Case {
        int scrollBars;
        float boxWidth, boxHeight;   // what the measurer is given
        std::vector<float> heights;  // per line
        std::vector<float> tops;     // per line
        int contentWidth, contentHeight;
    };
    // Lines: "a b" (3 characters, 22.5 wide), "" (measured as a space, 7.5), "0123456789" (75 wide:
    // two visual lines in a 60-pixel box), "fail" (measurement fails).
    const Case cases[] = {
        {0, 60, 40, {16, 16, 16, 16}, {0, 16, 32, 48}, 60, 64},
        {ex::textscroll::kHorizontal, 0, 0, {16, 16, 16, 16}, {0, 16, 32, 48}, 75, 64},
        {ex::textscroll::kBoth, 0, 0, {16, 16, 16, 16}, {0, 16, 32, 48}, 75, 64},
        // Vertical bar only: measured heights, the sum truncated at every step.
        {ex::textscroll::kVertical, 60, 0, {16.5f, 16.5f, 33, 16.5f}, {0, 16, 32, 65}, 60, 81},
    };
    for (const Case& c : cases) {
        Ex_TextBuffer buffer = bufferOf("a b\r\n\r\n0123456789\r\nfail", kMulti);
        FakeMeasurer measurer;
        buffer.layout(measurer, layoutRect, c.scrollBars);
        const std::string what = "scroll bars " + std::to_string(c.scrollBars);
        EXPECT_EQ(buffer.lineHeight(), 16) << what;
        EXPECT_EQ(buffer.glyphWidth(), 12) << what;
        ASSERT_EQ(measurer.boxes->size(), 5u) << what;
        for (const ex::ElementRect& box : *measurer.boxes) {
            EXPECT_EQ(box.x, 3) << what;
            EXPECT_EQ(box.width, c.boxWidth) << what;
            EXPECT_EQ(box.height, c.boxHeight) << what;
        }
        EXPECT_EQ((*measurer.texts)[1], L"a\tb") << what << ": the display form is measured";
        EXPECT_EQ((*measurer.texts)[2], L" ") << what << ": an empty line is measured as a space";
        const float widths[] = {22.5f, 7.5f, c.boxWidth > 0 ? 60.0f : 75.0f, 2};  // a failed line is 2 wide
        for (int line = 1; line <= 4; ++line) {
            const ex::ElementRect r = buffer.lineRect(line);
            const auto i = static_cast<size_t>(line - 1);
            EXPECT_EQ(r.x, 0) << what << " line " << line;
            EXPECT_EQ(r.y, c.tops[i]) << what << " line " << line;
            EXPECT_EQ(r.width, widths[i]) << what << " line " << line;
            EXPECT_EQ(r.height, c.heights[i]) << what << " line " << line;
        }
        EXPECT_EQ(buffer.contentWidth(), c.contentWidth) << what;
        EXPECT_EQ(buffer.contentHeight(), c.contentHeight) << what;
    }

    // An empty buffer measures only the reference glyph.
    Ex_TextBuffer empty = bufferOf("", kMulti);
    FakeMeasurer measurer;
    empty.layout(measurer, layoutRect, ex::textscroll::kVertical);
    EXPECT_EQ(measurer.texts->size(), 1u);
    EXPECT_EQ(empty.lineHeight(), 16);
    EXPECT_EQ(empty.contentHeight(), 0);
    EXPECT_EQ(empty.contentWidth(), 0);
    EXPECT_EQ(empty.lineRect(1).height, 0);

    // setText keeps the sizes of the last layout and clears the line rectangles.
    Ex_TextBuffer measured = bufferOf("abc", kMulti);
    measured.layout(FakeMeasurer{}, layoutRect, 0);
    measured.setText("abcdef", kMulti, 0, "*");
    EXPECT_EQ(measured.contentWidth(), 22);
    EXPECT_EQ(measured.lineHeight(), 16);
    EXPECT_EQ(measured.lineRect(1).height, 0);
}

// The model of what the buffer holds: the text normalised by the rules
// setText states, written independently of it.
std::string modelNormalise(std::string text, bool multiLine) {
    if (!multiLine) {
        if (const size_t end = text.find("\r\n"); end != std::string::npos)
            text.resize(end);
    }
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (out.empty() || out.back() != '\r'))
            continue;
        out += text[i];
    }
    return out;
}

void expectInvariants(const Ex_TextBuffer& buffer, bool multiLine, const std::string& context) {
    const std::string& bytes = buffer.rawBytes();
    ASSERT_GE(buffer.lineCount(), 1) << context;
    ASSERT_EQ(buffer.lineStart(1), 1) << context;
    int pairs = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n')
            continue;
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << context << ": stray LF at byte " << i + 1;
        ++pairs;
    }
    if (!multiLine) {
        ASSERT_EQ(pairs, 0) << context << ": a single-line buffer holds no LF";
        ASSERT_EQ(buffer.lineCount(), 1) << context;
    }
    ASSERT_EQ(buffer.lineCount(), 1 + pairs) << context;
    std::string joined;
    for (int line = 1; line <= buffer.lineCount(); ++line) {
        if (line > 1) {
            const int start = buffer.lineStart(line);
            ASSERT_GE(start, 3) << context;
            ASSERT_EQ(bytes.substr(static_cast<size_t>(start - 3), 2), "\r\n") << context << " line " << line;
            joined += "\r\n";
        }
        const std::string text = buffer.lineText(line);
        ASSERT_EQ(text.find("\r\n"), std::string::npos) << context << " line " << line;
        joined += text;
        // Columns and bytes agree: column c starts after exactly c characters,
        // and the last column is the end of the line.
        const int length = buffer.lineLength(line);
        for (int column = 0; column <= length; ++column) {
            const int offset = ex::columnToByteOffset(text, column);
            ASSERT_EQ(ex::characterCount(std::string_view(text).substr(0, static_cast<size_t>(offset))), column)
                << context << " line " << line << " column " << column;
        }
        ASSERT_EQ(ex::columnToByteOffset(text, length), static_cast<int>(text.size())) << context << " line " << line;
        ASSERT_EQ(ex::columnToByteOffset(text, length + 1), static_cast<int>(text.size())) << context;
    }
    ASSERT_EQ(joined, bytes) << context << ": the lines and their breaks are the whole text";
    ASSERT_EQ(buffer.lineStart(buffer.lineCount() + 1), 0) << context;
}

// Bytes that stress the rules: breaks, lone CRs, runs of LFs, lead bytes
// without a valid trail byte, 0x80 and 0xFF, NUL, and ordinary text.
std::string randomBytes(std::mt19937& random, int maxLength) {
    static const std::vector<std::string> pieces = {"\r\n",
                                                    "\r",
                                                    "\n",
                                                    "\n\n\n",
                                                    "a",
                                                    "b",
                                                    " ",
                                                    "xyz",
                                                    "\x81",
                                                    "\xFE",
                                                    "\x80",
                                                    "\xFF",
                                                    std::string(1, '\0'),
                                                    kZhong,
                                                    "\xD6\r\n",
                                                    "\x81\n"};
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::string out;
    for (int n = length(random); n > 0; --n) {
        if (random() % 5 == 0) {
            out += static_cast<char>(anyByte(random));
        } else {
            out += pieces[piece(random)];
        }
    }
    return out;
}

TEST(TextBufferRandomised, ThousandsOfEditsKeepTheInvariantsAndMatchTheModel) {
    for (const ex::LineBreaks lines : {kMulti, kSingle}) {
        const bool multiLine = lines == kMulti;
        const unsigned seed = multiLine ? 20240611u : 11060242u;
        std::mt19937 random(seed);
        Ex_TextBuffer buffer;
        std::string model;
        buffer.setText("", lines, 0, "*");
        for (int step = 0; step < 4000; ++step) {
            const int length = buffer.byteLength();
            // Mostly valid positions, now and then some outside the buffer.
            std::uniform_int_distribution<int> position(-2, length + 4);
            std::uniform_int_distribution<int> valid(1, length + 1);
            const auto pick = [&] { return random() % 8 == 0 ? position(random) : valid(random); };
            const auto clamp = [&](int p) { return std::clamp(p, 1, length + 1); };
            std::string op;
            switch (random() % 4) {
                case 0: {
                    const std::string text = randomBytes(random, 12);
                    buffer.setText(text, lines, 0, "*");
                    model = modelNormalise(text, multiLine);
                    op = "setText " + printable(text);
                    break;
                }
                case 1:
                case 2: {
                    const int at = pick();
                    const std::string text = randomBytes(random, 4);
                    const auto cut = static_cast<size_t>(clamp(at) - 1);
                    model = modelNormalise(model.substr(0, cut) + text + model.substr(cut), multiLine);
                    buffer.insertAt(at, text, lines);
                    op = "insertAt " + std::to_string(at) + " " + printable(text);
                    break;
                }
                default: {
                    const int a = pick();
                    const int b = pick();
                    const auto lo = static_cast<size_t>(clamp(std::min(a, b)) - 1);
                    const auto hi = static_cast<size_t>(clamp(std::max(a, b)) - 1);
                    const std::string removed = model.substr(lo, hi - lo);
                    ASSERT_EQ(buffer.range(a, b), removed) << "step " << step;
                    model = modelNormalise(model.substr(0, lo) + model.substr(hi), multiLine);
                    buffer.removeRange(a, b, lines);
                    op = "removeRange " + std::to_string(a) + " " + std::to_string(b);
                    break;
                }
            }
            const std::string context = "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + op;
            ASSERT_EQ(printable(buffer.rawBytes()), printable(model)) << context;
            expectInvariants(buffer, multiLine, context);
        }
    }
}

}  // namespace
