/*
 * Converts between the UTF-8 bytes callers pass and the UTF-32 characters the edit indexes, and
 * finds word boundaries in the latter. Decoding checks every sequence and replaces bad ones, while
 * encoding trusts its input to be valid characters, as decoded text is. The functions hold no
 * state, and the word functions clamp positions past the end of the text.
 */
#include "platform/comctl/edit/EditText.h"

#include <algorithm>
#include <cstring>

namespace win {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// Stops at a NUL even when `bytes` is larger, and gives empty text for a null pointer. Each pass
// of the loop consumes at least one byte, so malformed input cannot stall it.
std::u32string decodeText(const char* text, std::ptrdiff_t bytes) {
    std::u32string out;
    if (!text)
        return out;
    const std::size_t n = bytes < 0 ? std::strlen(text) : static_cast<std::size_t>(bytes);
    std::size_t i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == 0)
            break;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t c = 0;
        // The smallest value this sequence length may encode. It rejects overlong forms: E0 80 80
        // decodes to 0, which is below 0x800.
        char32_t least = 0;
        // C0 and C1 could only begin overlong forms, and F5 upwards would pass 0x10FFFF. They fall
        // to the last branch together with stray continuation bytes.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            c = b & 0x1F;
            least = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            c = b & 0x0F;
            least = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            c = b & 0x07;
            least = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool good = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= n || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
                good = false;
                break;
            }
            // Each continuation byte adds six bits. E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            c = (c << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
        }
        if (!good || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // The bad sequence stands as one replacement; decoding goes on
            // at the first byte that did not belong to it.
            out.push_back(kReplacement);
            // E2 82 41 gives one replacement and then 'A', because 41 is not a continuation byte.
            // A complete but forbidden sequence, such as the surrogate ED A0 80, is skipped whole.
            i = good ? j : std::max(j, i + 1);
            continue;
        }
        out.push_back(c);
        i = j;
    }
    return out;
}

// The inverse of decodeText for one character: 0x20AC becomes E2 82 AC. Surrogates and values
// above 0x10FFFF are not checked for.
std::string encodeChar(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::string encodeText(const std::u32string& text, std::size_t from, std::size_t to) {
    std::string out;
    to = std::min(to, text.size());
    for (std::size_t i = from; i < to; ++i)
        out += encodeChar(text[i]);
    return out;
}

bool isBreakChar(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Breaks are skipped before the word, so from the end of "ab cd " the position goes from 6 to 5
// and then to 3, the start of "cd".
std::size_t wordLeft(const std::u32string& text, std::size_t pos) {
    pos = std::min(pos, text.size());
    while (pos > 0 && isBreakChar(text[pos - 1]))
        --pos;
    while (pos > 0 && !isBreakChar(text[pos - 1]))
        --pos;
    return pos;
}

// Passes the rest of the word and then the blanks after it: in "ab  cd", 0 goes to 2 and then to
// 4. CR and LF are not skipped with the blanks, so the move does not run on into the next line.
std::size_t wordRight(const std::u32string& text, std::size_t pos) {
    const std::size_t n = text.size();
    pos = std::min(pos, n);
    while (pos < n && !isBreakChar(text[pos]))
        ++pos;
    while (pos < n && isBreakChar(text[pos]) && text[pos] != '\r' && text[pos] != '\n')
        ++pos;
    return pos;
}

void wordAt(const std::u32string& text, std::size_t pos, std::size_t* start, std::size_t* end) {
    const std::size_t n = text.size();
    pos = std::min(pos, n);
    // A position at the very end belongs to the last character's run.
    if (pos == n && pos > 0)
        --pos;
    if (n == 0) {
        *start = *end = 0;
        return;
    }
    // The run grows both ways while characters are of the same kind. In "ab  cd", position 2 gives
    // [2, 4), the two spaces.
    const bool word = !isBreakChar(text[pos]);
    std::size_t a = pos, b = pos;
    while (a > 0 && !isBreakChar(text[a - 1]) == word)
        --a;
    while (b < n && !isBreakChar(text[b]) == word)
        ++b;
    *start = a;
    *end = b;
}

// Only ASCII letters change case; other characters pass through unchanged.
char32_t toUpperChar(char32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
char32_t toLowerChar(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace win
