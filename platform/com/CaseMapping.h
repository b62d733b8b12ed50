// Upper and lower case of UTF-8 text, and the comparison of string values.
// Cases are mapped for Latin (ASCII, Latin-1, Latin Extended-A), Greek and
// Cyrillic letters; every other character is its own case.
#pragma once

#include "platform/com/ComTypes.h"

#include <string>

namespace win {

char32_t UpperCodePoint(char32_t c);
char32_t LowerCodePoint(char32_t c);
std::string Utf8ToUpper(const std::string& text);
std::string Utf8ToLower(const std::string& text);

// Compares two texts as a sort would: letters first by their upper-case
// form, then (unless NORM_IGNORECASE is given) a lower-case letter before
// its upper-case form at the first place where only case differs.
// Answers -1, 0 or 1.
int CompareText(const std::string& a, const std::string& b, DWORD flags);

}  // namespace win
