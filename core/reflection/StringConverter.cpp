#include "core/reflection/StringConverter.h"

#include "core/BrickColor.h"

#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector2int16.h"
#include "V3D/Vector3.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace VNT {

namespace {

// Every text form here is short: the longest single number is a "%.20g"
// double of about 27 characters.
std::string printfText(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string printfText(const char* format, ...) {
    char buffer[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(n, sizeof buffer - 1));
}

// Infinities and NaN have fixed texts of their own, the same on every
// platform. Otherwise to_chars with a precision writes exactly what
// printf writes for the same conversion ("%.9g", "%.20g", "%d", "%u") in
// the C locale, without the cost of a formatted print.
char* generalText(char* out, double v, int precision) {
    if (std::isnan(v))
        return std::copy_n("NAN", 3, out);
    if (std::isinf(v))
        return v > 0 ? std::copy_n("INF", 3, out) : std::copy_n("-INF", 4, out);
    return std::to_chars(out, out + numberTextSize, v, std::chars_format::general, precision).ptr;
}

template <class T>
std::string integerText(T v) {
    char buffer[numberTextSize];
    return std::string(buffer, writeNumberText(buffer, v));
}

std::string floatText(float v) {
    char buffer[numberTextSize];
    return std::string(buffer, writeNumberText(buffer, v));
}

// Strict number read: the whole text must be one number with no blanks
// around it; a leading sign is allowed.
//
// from_chars reads the common texts fast and gives the same values as the
// full rule wherever it accepts the whole text (both round correctly);
// everything it turns away goes through the full rule, which also takes a
// leading "+", reads an underflowing real as zero, and wraps a negative
// text into an unsigned int.
template <class T>
bool readStrict(const std::string& text, T& value) {
    if (text.empty())
        return false;
    T fast;
    const char* end = text.data() + text.size();
    const std::from_chars_result r = std::from_chars(text.data(), end, fast);
    if (r.ec == std::errc() && r.ptr == end) {
        value = fast;
        return true;
    }
    try {
        value = boost::lexical_cast<T>(text);
        return true;
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

// The text equals the upper-case word in any mix of cases.
bool equalsIgnoringCase(const std::string& text, const char* upper) {
    std::size_t i = 0;
    for (; upper[i]; ++i)
        if (i >= text.size() || (text[i] >= 'a' && text[i] <= 'z' ? text[i] - 'a' + 'A' : text[i]) != upper[i])
            return false;
    return i == text.size();
}

// Floats and doubles accept "INF", "-INF" and "NAN", in any mix of cases
// (files written by hand or by other tools spell them "inf" or "NaN"),
// besides plain decimal numbers. lexical_cast would also take other
// spellings ("Infinity"); only those give a non-finite result (an
// out-of-range number fails the cast), so they are turned away here. The
// readers of vectors and sizes decide what a non-finite value becomes.
template <class T>
bool readReal(const std::string& text, T& value) {
    if (equalsIgnoringCase(text, "INF")) {
        value = std::numeric_limits<T>::infinity();
        return true;
    }
    if (equalsIgnoringCase(text, "-INF")) {
        value = -std::numeric_limits<T>::infinity();
        return true;
    }
    if (equalsIgnoringCase(text, "NAN")) {
        value = std::numeric_limits<T>::quiet_NaN();
        return true;
    }
    T v;
    if (!readStrict(text, v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Lenient integer read in the manner of atoi: leading blanks skipped, an
// optional sign, then decimal digits up to the first other character; no
// digits give 0. Values beyond the int range saturate.
int lenientInt(const char* p, const char* end) {
    while (p != end && isBlank(*p))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    const std::int64_t limit =
        negative ? -std::int64_t(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    std::int64_t v = 0;
    for (; p != end && isDigit(*p); ++p)
        v = std::min<std::int64_t>(v * 10 + (*p - '0'), limit);
    return static_cast<int>(negative ? -v : v);
}

// Lenient decimal read in the manner of atof: leading blanks skipped, then
// the longest prefix of the form [sign] digits [. digits] [e [sign] digits];
// no digits give 0. Only decimal notation counts: hexadecimal, "inf" and
// "nan" spellings read as 0 like any other non-number.
double lenientReal(const char* p, const char* end) {
    while (p != end && isBlank(*p))
        ++p;
    const char* start = p;
    if (p != end && (*p == '+' || *p == '-'))
        ++p;
    bool digits = false;
    for (; p != end && isDigit(*p); ++p)
        digits = true;
    if (p != end && *p == '.') {
        ++p;
        for (; p != end && isDigit(*p); ++p)
            digits = true;
    }
    if (!digits)
        return 0.0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != end && (*q == '+' || *q == '-'))
            ++q;
        if (q != end && isDigit(*q)) {
            while (q != end && isDigit(*q))
                ++q;
            p = q;
        }
    }
    // The conversion itself must not depend on the process locale (GTK sets
    // it from the environment): the decimal point is always ".".
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string number(start, p);
    return strtod_l(number.c_str(), nullptr, cLocale);
}

// Three lenient numbers separated by "," or ";"; false with fewer than two
// separators. Text after a third separator ends the third number.
bool readThreeReals(const std::string& text, float& a, float& b, float& c) {
    const std::size_t first = text.find_first_of(",;");
    if (first == std::string::npos)
        return false;
    const std::size_t second = text.find_first_of(",;", first + 1);
    if (second == std::string::npos)
        return false;
    const char* s = text.data();
    a = static_cast<float>(lenientReal(s, s + first));
    b = static_cast<float>(lenientReal(s + first + 1, s + second));
    c = static_cast<float>(lenientReal(s + second + 1, s + text.size()));
    return true;
}

// Two characters read as a hexadecimal number (an invalid digit ends it),
// scaled to 0..1.
float hexChannel(const std::string& text, std::size_t at) {
    const char pair[3] = {text[at], text[at + 1], '\0'};
    const long v = std::strtol(pair, nullptr, 16);
    return static_cast<float>(v) * (1.0f / 255.0f);
}

}  // namespace

namespace {

// "%.9g" of a float that is not a whole number, for magnitudes from 10^-4 up
// to 2^24 (every float from there on is whole), worked out exactly in
// integers: a float is m / 2^shift with a 24-bit m, so m * 10^k for the
// nine significant digits fits in 64 bits, and the digits are rounded
// halfway to even as printf rounds the exact binary value. Null for any
// other value, which the general conversion takes.
char* fixedFloatText(char* out, float value) {
    const double magnitude = std::fabs(static_cast<double>(value));
    if (!(magnitude >= 1e-4 && magnitude < 16777216.0))
        return nullptr;
    int exponent;
    const double fraction = std::frexp(magnitude, &exponent);
    const std::uint64_t mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 24));
    const int shift = 24 - exponent;  // at most 37 in this range
    if (shift <= 0)
        return nullptr;
    static const std::uint64_t powers[] = {
        1ull,        10ull,        100ull,        1000ull,        10000ull,        100000ull,        1000000ull,
        10000000ull, 100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull};
    // The decimal exponent of the leading digit: an estimate, made exact by
    // the nine truncated digits falling in [10^8, 10^9).
    int decimal = static_cast<int>(std::floor(std::log10(magnitude)));
    std::uint64_t digits = 0, rest = 0;
    for (int attempt = 0;; ++attempt) {
        if (decimal < -4 || decimal > 7 || attempt == 3)
            return nullptr;
        const std::uint64_t scaled = mantissa * powers[8 - decimal];
        digits = scaled >> shift;
        rest = scaled & ((std::uint64_t(1) << shift) - 1);
        if (digits < powers[8])
            --decimal;
        else if (digits >= powers[9])
            ++decimal;
        else
            break;
    }
    const std::uint64_t half = std::uint64_t(1) << (shift - 1);
    if (rest > half || (rest == half && (digits & 1)))
        ++digits;
    if (digits == powers[9]) {
        digits = powers[8];
        ++decimal;
    }
    char text[9];
    for (int i = 8; i >= 0; --i, digits /= 10)
        text[i] = static_cast<char>('0' + digits % 10);
    int last = 8;  // the last digit kept: trailing zeros of the fraction go
    while (last > decimal && last > 0 && text[last] == '0')
        --last;
    if (value < 0)
        *out++ = '-';
    if (decimal >= 0) {
        for (int i = 0; i <= decimal; ++i)
            *out++ = text[i];
        if (last > decimal) {
            *out++ = '.';
            for (int i = decimal + 1; i <= last; ++i)
                *out++ = text[i];
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > decimal; --i)
            *out++ = '0';
        for (int i = 0; i <= last; ++i)
            *out++ = text[i];
    }
    return out;
}

}  // namespace

char* writeNumberText(char* out, float value) {
    // A whole number below 10^9 in magnitude has fewer than ten digits, so
    // "%.9g" writes its digits alone (and "-0" for negative zero): the
    // integer conversion gives the same text much faster.
    if (value > -1e9f && value < 1e9f) {
        const int whole = static_cast<int>(value);
        if (static_cast<float>(whole) == value) {
            if (whole == 0 && std::signbit(value)) {
                *out++ = '-';
                *out++ = '0';
                return out;
            }
            return writeNumberText(out, whole);
        }
    }
    if (char* end = fixedFloatText(out, value))
        return end;
    return generalText(out, value, 9);
}

char* writeNumberText(char* out, double value) { return generalText(out, value, 20); }

char* writeNumberText(char* out, int value) { return std::to_chars(out, out + numberTextSize, value).ptr; }

char* writeNumberText(char* out, unsigned int value) { return std::to_chars(out, out + numberTextSize, value).ptr; }

template <>
std::string StringConverter<bool>::convertToString(const bool& value) {
    return value ? "true" : "false";
}

template <>
bool StringConverter<bool>::convertToValue(const std::string& text, bool& value) {
    if (text == "true" || text == "True" || text == "TRUE") {
        value = true;
        return true;
    }
    if (text == "false" || text == "False" || text == "FALSE") {
        value = false;
        return true;
    }
    return false;
}

template <>
std::string StringConverter<int>::convertToString(const int& value) {
    return integerText(value);
}

template <>
bool StringConverter<int>::convertToValue(const std::string& text, int& value) {
    return readStrict(text, value);
}

template <>
std::string StringConverter<unsigned int>::convertToString(const unsigned int& value) {
    return integerText(value);
}

template <>
bool StringConverter<unsigned int>::convertToValue(const std::string& text, unsigned int& value) {
    return readStrict(text, value);
}

template <>
std::string StringConverter<float>::convertToString(const float& value) {
    return floatText(value);
}

template <>
bool StringConverter<float>::convertToValue(const std::string& text, float& value) {
    return readReal(text, value);
}

template <>
std::string StringConverter<double>::convertToString(const double& value) {
    char buffer[numberTextSize];
    return std::string(buffer, writeNumberText(buffer, value));
}

template <>
bool StringConverter<double>::convertToValue(const std::string& text, double& value) {
    return readReal(text, value);
}

template <>
std::string StringConverter<V3D::Vector2int16>::convertToString(const V3D::Vector2int16& value) {
    return printfText("%d, %d", value.x, value.y);
}

template <>
bool StringConverter<V3D::Vector2int16>::convertToValue(const std::string& text, V3D::Vector2int16& value) {
    const std::size_t sep = text.find_first_of(",;");
    if (sep == std::string::npos)
        return false;
    const char* s = text.data();
    value.x = static_cast<std::int16_t>(lenientInt(s, s + sep));
    value.y = static_cast<std::int16_t>(lenientInt(s + sep + 1, s + text.size()));
    return true;
}

template <>
std::string StringConverter<V3D::Vector3>::convertToString(const V3D::Vector3& value) {
    return floatText(value.x) + ", " + floatText(value.y) + ", " + floatText(value.z);
}

template <>
bool StringConverter<V3D::Vector3>::convertToValue(const std::string& text, V3D::Vector3& value) {
    return readThreeReals(text, value.x, value.y, value.z);
}

template <>
std::string StringConverter<V3D::CoordinateFrame>::convertToString(const V3D::CoordinateFrame& value) {
    std::string text = StringConverter<V3D::Vector3>::convertToString(value.translation);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            text += ", " + floatText(value.rotation[r][c]);
    return text;
}

// A frame has no text that reads back: the grid shows it, but nothing edits
// it as text.
template <>
bool StringConverter<V3D::CoordinateFrame>::convertToValue(const std::string&, V3D::CoordinateFrame&) {
    return false;
}

template <>
std::string StringConverter<BrickColor>::convertToString(const BrickColor& value) {
    return value.name();
}

// Any text is a brick colour: an unknown name is the default colour.
template <>
bool StringConverter<BrickColor>::convertToValue(const std::string& text, BrickColor& value) {
    value = BrickColor::parse(text);
    return true;
}

template <>
std::string StringConverter<V3D::Color3>::convertToString(const V3D::Color3& value) {
    return printfText("%g, %g, %g", value.r, value.g, value.b);
}

// "#rrggbb", "0xrrggbb" (bytes scaled to 0..1), or three numbers taken as
// they are.
template <>
bool StringConverter<V3D::Color3>::convertToValue(const std::string& text, V3D::Color3& value) {
    std::size_t digits;
    if (text.compare(0, 1, "#") == 0) {
        if (text.size() != 7)
            return false;
        digits = 1;
    } else if (text.compare(0, 2, "0x") == 0) {
        if (text.size() != 8)
            return false;
        digits = 2;
    } else {
        return readThreeReals(text, value.r, value.g, value.b);
    }
    value = V3D::Color3(hexChannel(text, digits), hexChannel(text, digits + 2), hexChannel(text, digits + 4));
    return true;
}

}  // namespace VNT
