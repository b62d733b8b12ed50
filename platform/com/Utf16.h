// Conversions between the program's UTF-8 text and the UTF-16 text of
// strings that wide interfaces and archives carry. Ill-formed input becomes
// U+FFFD; neither direction fails.
#pragma once

#include <cstddef>
#include <string>

namespace win {

std::u16string Utf16FromUtf8(const std::string& text);
std::string Utf8FromUtf16(const char16_t* text, std::size_t length);
inline std::string Utf8FromUtf16(const std::u16string& text) { return Utf8FromUtf16(text.data(), text.size()); }

// Decodes the code point at text[at], moving `at` past it.
char32_t NextCodePoint(const std::string& text, std::size_t& at);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace win
