/*
 * Checks a printf-style format before a value is put through it, and falls back to the plain value
 * when the check fails. The checker walks the string once, following the order of a conversion:
 * flags, width, precision, length, letter. Both formatting functions call it first, because the
 * formatter they share passes the string straight to snprintf with a single argument.
 */
#include "toolkit/reportcontrol/records/ItemFormat.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace VNT {

namespace {

// Skips up to three digits; false when a fourth follows.
bool skipDigits(const char*& p) {
    int n = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // "%123s" leaves the pointer on the 's'; "%1234s" fails at the '4'.
        if (++n > 3)
            return false;
        ++p;
    }
    return true;
}

}  // namespace

bool STKIsSafeItemFormat(const char* format, STKItemFormatKind kind) {
    if (!format)
        return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // strchr also finds the terminating zero, so without the test of *p the scan would run
        // past the end of the string.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        if (!skipDigits(p))
            return false;
        if (*p == '.') {
            ++p;
            if (!skipDigits(p))
                return false;
        }
        if (kind == STKItemFormatKind::Number && *p == 'l')
            ++p;
        const char conversion = *p;
        // A format that ends inside a conversion, such as "50%", fails here, before strchr could
        // match the zero.
        if (!conversion)
            return false;
        const bool matches =
            kind == STKItemFormatKind::Text ? conversion == 's' : std::strchr("fFeEgGaA", conversion) != nullptr;
        // A second conversion would read an argument that is never passed.
        if (!matches || ++conversions > 1)
            return false;
    }
    return conversions == 1;
}

namespace {

// Formats one argument through a checked format: the output is bounded by
// the format's length, its three-digit width and precision and the value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class Value>
win::CString formatChecked(const char* format, Value value) {
    // The first call only measures. For "%05.1f" and 2.5 it answers 5 ("002.5"), so the buffer
    // gets 6 bytes for the terminator and is then cut back to 5.
    const int needed = std::snprintf(nullptr, 0, format, value);
    if (needed < 0)
        return win::CString();
    std::string out(static_cast<std::size_t>(needed) + 1, '\0');
    std::snprintf(&out[0], out.size(), format, value);
    out.resize(static_cast<std::size_t>(needed));
    return win::CString(out);
}
#pragma GCC diagnostic pop

}  // namespace

win::CString STKFormatItemText(const char* format, const char* text) {
    if (!STKIsSafeItemFormat(format, STKItemFormatKind::Text))
        return win::CString(text);
    // "%s" with a null pointer is undefined, so null prints as an empty string.
    return formatChecked(format, text ? text : "");
}

win::CString STKFormatItemNumber(const char* format, double value) {
    if (!STKIsSafeItemFormat(format, STKItemFormatKind::Number))
        return formatChecked("%.15g", value);
    return formatChecked(format, value);
}

}  // namespace VNT
