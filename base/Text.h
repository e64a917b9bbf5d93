// Conversions between the engine's texts and the wide strings of GDI+ and the
// wide Win32 calls. Texts are GBK byte strings (code page 936) whatever the
// system's ANSI code page is: converting through CP_ACP would show them as
// mojibake on a 1252 system and turn them into U+FFFD under the UTF-8 option.
// Nothing here assumes UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace ex {

// The one code page of every text the engine carries, stores or measures.
inline constexpr unsigned kTextCodePage = 936;

std::wstring toWide(std::string_view gbk);
// A character GBK cannot hold becomes "?", never a look-alike: a path or a
// name with it then fails visibly instead of naming something else.
std::string toAnsi(std::wstring_view wide);

// An integer in decimal digits. std::to_wstring formats through vswprintf,
// which links the C library's whole printf engine into the program; this
// goes through the integer digits of std::to_string instead.
std::wstring decimalText(long long value);

}  // namespace ex
