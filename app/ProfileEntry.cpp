#include "app/ProfileEntry.h"

#include "app/NewFile.h"
#include "base/Text.h"
#include "base/UniqueHandle.h"

#include <optional>
#include <vector>

namespace quillnest {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBlanks = " \t";

// A line with its ending ("\r\n", "\n" or none at the end of the file).
struct Line {
    std::string_view text;
    std::string_view ending;
};

std::vector<Line> splitLines(std::string_view file) {
    std::vector<Line> lines;
    while (!file.empty()) {
        const size_t feed = file.find('\n');
        std::string_view whole = file.substr(0, feed == std::string_view::npos ? file.size() : feed + 1);
        file.remove_prefix(whole.size());
        size_t endingSize = whole.ends_with(kLineEnd) ? 2 : whole.ends_with('\n') ? 1 : 0;
        lines.push_back({whole.substr(0, whole.size() - endingSize), whole.substr(whole.size() - endingSize)});
    }
    return lines;
}

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// ASCII letters only: a GBK character's two bytes compare as they are (its
// second byte may be an ASCII letter's).
bool sameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const bool lead = static_cast<unsigned char>(a[i]) >= 0x81;
        if (lead ? a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1]) : lower(a[i]) != lower(b[i]))
            return false;
        i += lead ? 1 : 0;
    }
    return true;
}

// The section a header line opens, or nullopt for any other line.
std::optional<std::string_view> sectionOf(const Line& line) {
    const std::string_view text = trimmed(line.text);
    if (!text.starts_with('['))
        return std::nullopt;
    const size_t close = text.find(']');
    return trimmed(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

bool isKeyLine(const Line& line, std::string_view key) {
    const size_t equals = line.text.find('=');
    return equals != std::string_view::npos && sameName(trimmed(line.text.substr(0, equals)), key);
}

std::string joined(const std::vector<Line>& lines, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        out += lines[i].text;
        out += lines[i].ending;
    }
    return out;
}

}  // namespace

std::string withProfileEntry(std::string_view file,
                             std::string_view section,
                             std::string_view key,
                             std::string_view value) {
    const std::vector<Line> lines = splitLines(file);
    const std::string entry = std::string(key) + "=" + std::string(value);
    size_t header = 0;
    while (header < lines.size() && !(sectionOf(lines[header]) && sameName(*sectionOf(lines[header]), section)))
        ++header;
    if (header == lines.size()) {
        std::string out(file);
        if (!out.empty() && !out.ends_with('\n'))
            out += kLineEnd;
        return out + "[" + std::string(section) + "]" + std::string(kLineEnd) + entry + std::string(kLineEnd);
    }
    size_t lastContent = header;
    for (size_t i = header + 1; i < lines.size() && !sectionOf(lines[i]); ++i) {
        if (isKeyLine(lines[i], key))
            return joined(lines, 0, i) + entry + std::string(lines[i].ending) + joined(lines, i + 1, lines.size());
        if (!trimmed(lines[i].text).empty())
            lastContent = i;
    }
    std::string out = joined(lines, 0, lastContent + 1);
    if (lines[lastContent].ending.empty())
        out += kLineEnd;
    return out + entry + std::string(kLineEnd) + joined(lines, lastContent + 1, lines.size());
}

bool writeProfileEntry(const std::wstring& path,
                       std::string_view section,
                       std::string_view key,
                       std::string_view value,
                       const SECURITY_ATTRIBUTES* access) {
    std::string bytes;
    {
        ex::KernelHandle reading(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!reading && GetLastError() != ERROR_FILE_NOT_FOUND)
            return false;
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (reading && (!GetFileInformationByHandleEx(reading.get(), FileAttributeTagInfo, &tag, sizeof(tag)) ||
                        (tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
                        !reachedExactly(reading.get(), path)))
            return false;
        char chunk[4096];
        for (DWORD read = 0; reading; bytes.append(chunk, read)) {
            // A file read only in part must not be written back shortened.
            if (!ReadFile(reading.get(), chunk, sizeof(chunk), &read, nullptr))
                return false;
            if (read == 0)
                break;
        }
    }
    const std::string updated = withProfileEntry(bytes, section, key, value);
    // Beside the file, so that the replacement is a rename within one folder.
    NewFile replacement(path + L"." + ex::decimalText(GetCurrentProcessId()) + L".new", access);
    return replacement.write(std::span(reinterpret_cast<const std::uint8_t*>(updated.data()), updated.size())) &&
           replacement.keepAs(path);
}

}  // namespace quillnest
