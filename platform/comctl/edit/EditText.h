// The edit's text as characters: UTF-8 in and out (a NUL ends the text,
// invalid sequences become U+FFFD, so nothing raw is ever stored), word
// breaks and the case styles.
#pragma once

#include <cstddef>
#include <string>

namespace win {

// Decodes at most `bytes` bytes (-1: up to the terminating zero).
std::u32string decodeText(const char* text, std::ptrdiff_t bytes = -1);
std::string encodeText(const std::u32string& text, std::size_t from = 0, std::size_t to = std::u32string::npos);
std::string encodeChar(char32_t c);

// Word breaks as the default word-break rule has them: words are runs of
// characters other than space, tab, CR and LF.
bool isBreakChar(char32_t c);
// The start of the word left of `pos` (Ctrl+Left) and the start of the
// next word right of it (Ctrl+Right).
std::size_t wordLeft(const std::u32string& text, std::size_t pos);
std::size_t wordRight(const std::u32string& text, std::size_t pos);
// The run of word (or break) characters holding `pos`, as a double click
// selects it.
void wordAt(const std::u32string& text, std::size_t pos, std::size_t* start, std::size_t* end);

char32_t toUpperChar(char32_t c);
char32_t toLowerChar(char32_t c);

}  // namespace win
