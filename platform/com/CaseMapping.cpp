/*
 * Maps letters between cases by arithmetic on code point ranges, and uses that to convert and
 * compare UTF-8 text. Utf8ToUpper and Utf8ToLower share one loop, mapText, which takes the mapping
 * as a template argument. CompareText folds both sides with UpperCodePoint and falls back on case
 * only when letters and lengths agree. One character maps to one character, so sharp s (0xDF),
 * outside the ranges, stays as it is.
 */
#include "platform/com/CaseMapping.h"

#include "platform/com/Utf16.h"

namespace win {

char32_t UpperCodePoint(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c < 0x80)
        return c;
    // 0xF7 is the division sign amid the letters; 0xFF is handled next because its capital lies
    // outside Latin-1.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs an upper-case letter with the lower-case
        // one after it; between 0x139 and 0x148 and from 0x179 the pairs
        // start on odd code points.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c % 2 == 0) ? c - 1 : c;
        // These have no partner here; the parity rule below would turn 0x131 into 0x130.
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return c - 32;
    // Final sigma shares its capital with 0x3C3; subtracting 32 would give 0x3A2, which is no
    // letter.
    if (c == 0x3C2)
        return 0x3A3;
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

char32_t LowerCodePoint(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0x80)
        return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c % 2 == 1) ? c + 1 : c;
        // Without this exception, parity would send 0x130 to 0x131 and 0x138 to 0x139.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

namespace {

template <char32_t (*Map)(char32_t)>
std::string mapText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        // ASCII bytes keep their value so that text which is not UTF-8
        // changes only in its letters.
        const unsigned char b = static_cast<unsigned char>(text[at]);
        if (b < 0x80) {
            out += static_cast<char>(Map(b));
            ++at;
            continue;
        }
        const std::size_t start = at;
        const char32_t c = NextCodePoint(text, at);
        const char32_t mapped = Map(c);
        // An unchanged character keeps its source bytes instead of being encoded anew.
        if (mapped == c)
            out.append(text, start, at - start);
        else
            AppendUtf8(out, mapped);
    }
    return out;
}

}  // namespace

std::string Utf8ToUpper(const std::string& text) { return mapText<UpperCodePoint>(text); }
std::string Utf8ToLower(const std::string& text) { return mapText<LowerCodePoint>(text); }

int CompareText(const std::string& a, const std::string& b, DWORD flags) {
    std::size_t i = 0, j = 0;
    int caseOrder = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = NextCodePoint(a, i);
        const char32_t cb = NextCodePoint(b, j);
        const char32_t ua = UpperCodePoint(ca);
        const char32_t ub = UpperCodePoint(cb);
        if (ua != ub)
            return ua < ub ? -1 : 1;
        // Only the first case difference is kept, and a later difference in letter or length
        // outranks it: "ab" sorts before "AB", but "abc" after "AB".
        if (!caseOrder && ca != cb)
            caseOrder = (ca != ua) ? -1 : 1;  // the lower-case one sorts first
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return (flags & NORM_IGNORECASE) ? 0 : caseOrder;
}

}  // namespace win
