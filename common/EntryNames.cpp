#include "common/EntryNames.h"

#include "base/Text.h"

#include <algorithm>
#include <array>
#include <cwctype>

namespace quillnest {
namespace {

bool isSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

// Names Windows maps to devices in every folder, whatever their extension.
bool isDeviceName(std::wstring_view component) {
    std::wstring stem(component.substr(0, component.find(L'.')));
    while (!stem.empty() && stem.back() == L' ')
        stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(), [](wchar_t c) { return std::towupper(c); });
    static constexpr std::array<std::wstring_view, 4> kFixed = {L"CON", L"PRN", L"AUX", L"NUL"};
    if (std::find(kFixed.begin(), kFixed.end(), stem) != kFixed.end())
        return true;
    return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) && stem[3] >= L'1' &&
           stem[3] <= L'9';
}

bool isAcceptableComponent(std::wstring_view component) {
    // Windows drops trailing dots and spaces, so ". ." or ".. " would mean the
    // folder itself or its parent: a component must keep something else.
    const auto kept = component.find_last_not_of(L". ");
    if (kept == std::wstring_view::npos)
        return false;
    for (wchar_t c : component) {
        if (c < 0x20 || std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos)
            return false;
    }
    return !isDeviceName(component);
}

}  // namespace

std::optional<EntryPath> entryPath(std::string_view entryName) {
    // Converted first: a GBK character's second byte may be 0x5C, which a
    // byte-wise scan would take for a separator.
    std::wstring name = ex::toWide(entryName);
    if (name.empty() || isSeparator(name.front()))
        return std::nullopt;
    EntryPath path;
    path.folder = isSeparator(name.back());
    if (path.folder)
        name.pop_back();
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isSeparator(name[end]))
            ++end;
        const std::wstring_view component(name.data() + start, end - start);
        if (!isAcceptableComponent(component))
            return std::nullopt;
        if (!path.relative.empty())
            path.relative += L'\\';
        path.relative.append(component);
        start = end + 1;
    }
    return path;
}

}  // namespace quillnest
