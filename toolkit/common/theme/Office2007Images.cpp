#include "toolkit/common/theme/Office2007Images.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace VNT {

namespace {

using namespace win;

bool imagesetBlank(char c) { return c == ' ' || c == '\t'; }

std::string imagesetUpper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string imagesetTrim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && imagesetBlank(s[a]))
        ++a;
    while (b > a && imagesetBlank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// One C integer ("%i"): decimal, 0x hexadecimal or 0 octal, with a sign;
// `ok` FALSE when no number starts at `at`.
long imagesetNumber(const char*& at, bool& ok) {
    while (imagesetBlank(*at))
        ++at;
    char* end = nullptr;
    const long value = std::strtol(at, &end, 0);
    ok = end != at;
    at = end;
    return value;
}

}  // namespace

std::string STKImageSetIniValue(const char* begin, const char* end, const char* section, const char* key) {
    if (!begin || !end || end <= begin || !section || !key)
        return std::string();
    if (static_cast<size_t>(end - begin) > STK_IMAGESET_MAX_TEXT)
        end = begin + STK_IMAGESET_MAX_TEXT;
    const std::string wantSection = imagesetUpper(section);
    const std::string wantKey = imagesetUpper(key);
    bool inside = false;
    bool seen = false;
    size_t keys = 0;
    const char* at = begin;
    while (at < end) {
        const char* stop = at;
        while (stop < end && *stop != '\r' && *stop != '\n')
            ++stop;
        std::string line(at, std::min<size_t>(static_cast<size_t>(stop - at), STK_IMAGESET_MAX_LINE));
        at = stop;
        if (at < end && *at == '\r')
            ++at;
        if (at < end && *at == '\n')
            ++at;
        size_t first = 0;
        while (first < line.size() && imagesetBlank(line[first]))
            ++first;
        line = line.substr(first);
        const size_t comment = line.find(';');
        if (comment != std::string::npos)
            line.resize(comment);
        if (line.empty())
            continue;
        line = imagesetUpper(line);
        if (line[0] == '[') {
            if (inside)
                return std::string();  // only the first section of the name
            // The name lies between '[' and the line's last character.
            if (line.size() >= 2 && line.back() == ']' && line.substr(1, line.size() - 2) == wantSection && !seen) {
                inside = true;
                seen = true;
            }
            continue;
        }
        if (++keys > STK_IMAGESET_MAX_KEYS)
            return std::string();
        if (!inside)
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        size_t keyEnd = eq;
        while (keyEnd > 0 && imagesetBlank(line[keyEnd - 1]))
            --keyEnd;
        if (line.compare(0, keyEnd, wantKey) == 0 && keyEnd == wantKey.size())
            return imagesetTrim(line.substr(eq + 1));
    }
    return std::string();
}

COLORREF STKImageSetParseColor(const std::string& value) {
    if (value.empty())
        return CLR_NONE;
    const char* at = value.c_str();
    long channel[3] = {0, 0, 0};
    for (long& c : channel) {
        bool ok = false;
        const long v = imagesetNumber(at, ok);
        if (!ok)
            break;
        c = v;
    }
    return RGB(channel[0] & 0xFF, channel[1] & 0xFF, channel[2] & 0xFF);
}

RECT STKImageSetPartRect(int width, int height, int index, int count) {
    if (width <= 0 || height <= 0 || count <= 0 || index < 0 || index >= count)
        return RECT{};
    const int part = height / count;
    return RECT{0, index * part, width, index * part + part};
}

RECT STKImageSetNinePartBorders(int sourceW, int sourceH, const RECT& margins, int destW, int destH) {
    RECT m = margins;
    if (destW == sourceW)
        m.left = m.right = 0;
    if (destH == sourceH)
        m.top = m.bottom = 0;
    RECT b = m;
    const int vertical = m.top + m.bottom;
    if (vertical > 0 && (destH <= vertical || sourceH == vertical)) {
        // The nearest integer to destH * top / (top + bottom).
        b.top = static_cast<LONG>((2LL * destH * m.top + vertical) / (2LL * vertical));
        b.bottom = destH - b.top;
        if (b.bottom > 0 && (b.bottom % 2) != (m.bottom % 2))
            b.bottom += 1;
    }
    const int horizontal = m.left + m.right;
    if (horizontal > 0 && (destW <= horizontal || sourceW == horizontal)) {
        b.left = static_cast<LONG>(static_cast<long long>(destW) * m.left / horizontal);
        b.right = destW - b.left;
    }
    return b;
}

CSTKOffice2007Images& CSTKOffice2007Images::Instance() {
    static CSTKOffice2007Images* images = new CSTKOffice2007Images();
    return *images;
}

void CSTKOffice2007Images::SetIniText(const std::string& text) {
    m_text = text.substr(0, STK_IMAGESET_MAX_TEXT);
    m_bValid = m_text.empty() ? FALSE : TRUE;
}

std::string CSTKOffice2007Images::GetIniValue(const char* section, const char* key) const {
    if (!m_bValid)
        return std::string();
    return STKImageSetIniValue(m_text.data(), m_text.data() + m_text.size(), section, key);
}

COLORREF CSTKOffice2007Images::GetImageColor(const char* section, const char* key) const {
    return STKImageSetParseColor(GetIniValue(section, key));
}

}  // namespace VNT
