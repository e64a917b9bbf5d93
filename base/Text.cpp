#include "base/Text.h"

#include "base/Win32.h"

namespace ex {

std::wstring toWide(std::string_view gbk) {
    if (gbk.empty())
        return {};
    const int length = MultiByteToWideChar(kTextCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(kTextCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), length);
    return wide;
}

std::string toAnsi(std::wstring_view wide) {
    if (wide.empty())
        return {};
    constexpr DWORD kFlags = WC_NO_BEST_FIT_CHARS;
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(kTextCodePage, kFlags, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string gbk(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(kTextCodePage, kFlags, wide.data(), size, gbk.data(), length, nullptr, nullptr);
    return gbk;
}

std::wstring decimalText(long long value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

}  // namespace ex
