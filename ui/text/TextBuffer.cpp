#include "ui/text/TextBuffer.h"

#include "base/Text.h"
#include "ui/core/EventCodes.h"

#include <algorithm>

namespace ex {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr double kEpsilon = 1e-7;

}  // namespace

int characterCount(std::string_view text) {
    if (text.empty())
        return 0;
    return MultiByteToWideChar(kTextCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
}

int columnToByteOffset(std::string_view text, int column) {
    if (column < 1 || text.empty())
        return 0;
    const size_t size = text.size();
    size_t offset = 0;
    for (int taken = 0; taken < column && offset < size; ++taken) {
        // The same pairs MultiByteToWideChar joins into one character, so that
        // columns and bytes always agree: 0x80 (the euro sign in code page
        // 936) and 0xFF stand alone, and a lead byte takes no NUL with it.
        const bool pair = IsDBCSLeadByteEx(kTextCodePage, static_cast<BYTE>(text[offset])) && offset + 1 < size &&
                          text[offset + 1] != 0;
        offset += pair ? 2 : 1;
    }
    return static_cast<int>(offset);
}

std::string withoutStrayLineFeeds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char byte : text) {
        // Compared with what is kept so far, so a run of LFs after a CR keeps
        // only the first one.
        if (byte == kLF && (out.empty() || out.back() != kCR))
            continue;
        out.push_back(byte);
    }
    return out;
}

void Ex_TextBuffer::setText(std::string_view text, LineBreaks lines, int inputType, std::string_view maskChar) {
    const bool multiLine = lines == LineBreaks::kMultiLine;
    if (!multiLine) {
        if (const size_t lineEnd = text.find("\r\n"); lineEnd != std::string_view::npos)
            text = text.substr(0, lineEnd);
    }
    bytes_ = withoutStrayLineFeeds(text);
    lines_.assign(1, TextLine{});
    if (multiLine) {
        for (size_t i = 0; i + 1 < bytes_.size(); ++i) {
            // Byte i + 1 (1-based) is the CR; the next line starts after the LF.
            if (bytes_[i] == kCR && bytes_[i + 1] == kLF)
                lines_.push_back(TextLine{static_cast<int>(i) + 3, {}});
        }
    }
    inputType_ = inputType;
    maskChar_ = std::string(maskChar);
}

void Ex_TextBuffer::layout(const LineMeasurer& measure, const ElementRect& layoutRect, int scrollBars) {
    ElementRect box = layoutRect;
    if (scrollBars & textscroll::kHorizontal) {
        box.width = 0;
        box.height = 0;
    } else if (scrollBars == textscroll::kVertical) {
        box.height = 0;
    }
    contentWidth_ = 0;
    contentHeight_ = 0;

    lineHeight_ = 0;
    glyphWidth_ = 0;
    if (!measure)
        return;
    const MeasuredSize reference = measure(kReferenceGlyph, box).value_or(MeasuredSize{});
    lineHeight_ = static_cast<int>(reference.height);
    glyphWidth_ = static_cast<int>(reference.width);
    if (bytes_.empty())
        return;

    // A horizontal bar, or none at all, means one visual line per line.
    const bool oneVisualLine = (scrollBars & textscroll::kHorizontal) || scrollBars == 0;
    for (int line = 1; line <= lineCount(); ++line) {
        // An empty line is measured as the space it is drawn as: GDI+ gives
        // an empty text no height, and in a wrapping box (vertical bar only,
        // which uses measured heights) blank lines would vanish.
        std::wstring shown = toWide(lineText(line, std::nullopt, LineForm::kShown));
        if (shown.empty())
            shown = L" ";
        std::optional<MeasuredSize> size = measure(shown, box);
        if (!size)
            size = MeasuredSize{2, reference.height};
        const float height = oneVisualLine ? static_cast<float>(lineHeight_) : size->height;
        TextLine& record = lines_[static_cast<size_t>(line - 1)];
        record.rect = {0, static_cast<float>(contentHeight_), size->width, height};
        if (size->width - static_cast<float>(contentWidth_) > kEpsilon)
            contentWidth_ = static_cast<int>(size->width);
        contentHeight_ = static_cast<int>(static_cast<float>(contentHeight_) + height);
    }
}

std::string Ex_TextBuffer::lineText(int line, std::optional<int> count, LineForm form) const {
    if (!isValidLine(line))
        return {};
    const int start = lineStart(line);
    const int available = byteLength() + 1 - start;
    const int length = line < lineCount() ? lineStart(line + 1) - start - 2 : available;
    const int n = std::clamp(count.value_or(length), 0, available);
    std::string text = bytes_.substr(static_cast<size_t>(start - 1), static_cast<size_t>(n));
    if (form == LineForm::kStored)
        return text;
    if (inputType_ == textinput::kPassword) {
        std::string masked;
        for (int i = characterCount(text); i > 0; --i)
            masked += maskChar_;
        return masked;
    }
    // The text box's string format has tab stops, so a tab shows as a gap
    // that measuring and hit testing see as one character.
    std::replace(text.begin(), text.end(), ' ', '\t');
    return text;
}

int Ex_TextBuffer::clampPosition(int pos) const {
    return std::clamp(pos, 1, byteLength() + 1);
}

std::string Ex_TextBuffer::range(int posA, int posB) const {
    const int lo = clampPosition(std::min(posA, posB));
    const int hi = clampPosition(std::max(posA, posB));
    return bytes_.substr(static_cast<size_t>(lo - 1), static_cast<size_t>(hi - lo));
}

void Ex_TextBuffer::removeRange(int posA, int posB, LineBreaks lines) {
    const int lo = clampPosition(std::min(posA, posB));
    const int hi = clampPosition(std::max(posA, posB));
    std::string next = bytes_.substr(0, static_cast<size_t>(lo - 1));
    next += std::string_view(bytes_).substr(static_cast<size_t>(hi - 1));
    setText(next, lines, inputType_, maskChar_);
}

void Ex_TextBuffer::insertAt(int pos, std::string_view text, LineBreaks lines) {
    const auto at = static_cast<size_t>(clampPosition(pos) - 1);
    std::string next = bytes_.substr(0, at);
    next += text;
    next += std::string_view(bytes_).substr(at);
    setText(next, lines, inputType_, maskChar_);
}

ElementRect Ex_TextBuffer::lineRect(int line) const {
    return isValidLine(line) ? lines_[static_cast<size_t>(line - 1)].rect : ElementRect{};
}

int Ex_TextBuffer::lineStart(int line) const {
    return isValidLine(line) ? lines_[static_cast<size_t>(line - 1)].start : 0;
}

}  // namespace ex
