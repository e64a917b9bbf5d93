// Conversions between the engine's texts and the wide strings of GDI+ and the
// wide Win32 calls. Texts are byte strings in the system ANSI code page (GBK,
// code page 936, on the target systems); nothing here assumes UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace ex {

std::wstring toWide(std::string_view ansi);
std::string toAnsi(std::wstring_view wide);

}  // namespace ex
