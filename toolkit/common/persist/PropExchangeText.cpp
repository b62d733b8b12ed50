/*
 * Turns single values into text and back through two switches on the type code, STKValueToText and
 * STKTextToValue, which lean on the escaping and date helpers. The text does not record its type,
 * so the reader must pass the same code the writer used. Both directions consult
 * STKPropExchangeLocale on each call, so dates and variants have to be read under the locale they
 * were written with.
 */
#include "toolkit/common/persist/PropExchangeText.h"

#include "platform/com/VariantConversion.h"
#include "platform/mfc/ole/COleDateTime.h"
#include "platform/mfc/ole/COleVariant.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VNT {

using namespace win;

namespace {

// Scans the source once from left to right and never rescans inserted text, so a replacement may
// contain the pattern, as when a backslash is doubled. The pattern must not be empty: the search
// would then match at the same place forever.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t found = text.find(from, at);
        if (found == std::string::npos)
            break;
        out.append(text, at, found - at);
        out += to;
        at = found + from.size();
    }
    out.append(text, at, std::string::npos);
    text.swap(out);
}

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
    // Longer output would be cut off at 127 characters. The longest text built here, four
    // 11-character integers with three separators, takes 50.
    char buffer[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

bool variantToText(const VARIANT& value, std::string& text) {
    // Under the locale-free setting dates bypass the system conversion and take the year-day-month
    // form, which STKTextToValue recognises when it rebuilds a variant.
    if (STKPropExchangeLocale == -1 && value.vt == VT_DATE) {
        COleDateTime date(value.date);
        text = STKFormatDateText(date);
        return true;
    }
    VARIANT converted;
    VariantInit(&converted);
    const LCID locale = STKPropExchangeLocale == -1 ? 0 : LCID(STKPropExchangeLocale);
    if (FAILED(VariantChangeTypeEx(&converted, &value, locale, 0, VT_BSTR)))
        return false;
    text = Utf8FromBstr(converted.bstrVal);
    // The converted string belongs to this function, so it is freed once its UTF-8 copy has been
    // taken.
    VariantClear(&converted);
    return true;
}

}  // namespace

std::string STKEscapeText(const std::string& text) {
    std::string out = text;
    // Backslashes must be doubled first; done last, this step would also double the ones the other
    // replacements insert, and a line feed would come back as a backslash and an n.
    replaceAll(out, "\\", "\\\\");
    replaceAll(out, "\n", "\\n");
    replaceAll(out, "\r", "\\r");
    replaceAll(out, "\t", "\\t");
    return out;
}

std::string STKUnescapeText(const std::string& text) {
    if (text.find('\\') == std::string::npos)
        return text;
    std::string out = text;
    // Doubled backslashes are parked as a placeholder before the other sequences are handled.
    // Otherwise two backslashes followed by n, which stand for a backslash and an n, would have
    // their second half read as a line feed.
    replaceAll(out, "\\\\", "\x01\x01");
    replaceAll(out, "\\n", "\n");
    replaceAll(out, "\\r", "\r");
    replaceAll(out, "\\t", "\t");
    replaceAll(out, "\x01\x01", "\\");
    return out;
}

std::string STKFormatDateText(const COleDateTime& date) {
    if (date.GetStatus() == COleDateTime::null)
        return std::string();
    if (date.GetStatus() != COleDateTime::valid)
        return date.Format("%Y").str();  // the framework's invalid-date text
    // The integer part of a DATE is the day and the fraction the time: 0.5 gives "12:00:00",
    // 45000.0 gives "2023-15-03" and 45000.75 gives "2023-15-03T18:00:00". Whole days before day 0
    // fail the d >= 0 test and take the long form with a zero time.
    const DATE d = DATE(date);
    if (std::trunc(d) == 0)
        return date.Format("%H:%M:%S").str();
    if (d >= 0 && std::trunc(d) == d)
        return date.Format("%Y-%d-%m").str();
    return date.Format("%Y-%d-%mT%H:%M:%S").str();
}

bool STKParseDateText(const std::string& text, COleDateTime& date) {
    unsigned short year = 0, day = 0, month = 0, hour = 0, minute = 0, second = 0;
    const int n = std::sscanf(text.c_str(), "%hu-%hu-%huT%hu:%hu:%hu", &year, &day, &month, &hour, &minute, &second);
    // The number of fields read selects the form: 3 is a date alone, 5 adds hours and minutes, 6
    // adds seconds. A time such as "12:30" stops after one field at the missing hyphen and falls
    // through to the time-only scan.
    if (n == 3 || n == 5 || n == 6) {
        SYSTEMTIME st;
        st.wYear = year;
        st.wMonth = month;
        st.wDay = day;
        st.wHour = hour;
        st.wMinute = minute;
        st.wSecond = second;
        double value = 0;
        if (!SystemTimeToVariantTime(&st, &value))
            return false;
        SYSTEMTIME back;
        // Converting back and comparing each field rejects dates that the conversion adjusted
        // instead of refusing, such as a 30 February moved into March.
        if (!VariantTimeToSystemTime(value, &back) || back.wYear != year || back.wMonth != month || back.wDay != day ||
            back.wHour != hour || back.wMinute != minute || back.wSecond != second)
            return false;
        date = COleDateTime(value);
        date.SetStatus(COleDateTime::valid);
        return true;
    }
    hour = minute = second = 0;
    const int t = std::sscanf(text.c_str(), "%hu:%hu:%hu", &hour, &minute, &second);
    if (t != 2 && t != 3)
        return false;
    // A time alone becomes a fraction of day 0, the case STKFormatDateText writes without a date:
    // 18:30 is 66600 / 86400, about 0.7708.
    date = COleDateTime((hour * 3600.0 + minute * 60.0 + second) / 86400.0);
    date.SetStatus(COleDateTime::valid);
    return true;
}

bool STKValueToText(int type, const void* value, std::string& text) {
    switch (type) {
    // Shorts are written unsigned, so -1 becomes "65535"; the narrowing cast in STKTextToValue
    // turns that back into -1.
    case STKPropShort: text = formatted("%i", int(*static_cast<const std::uint16_t*>(value))); return true;
    case STKPropInt:
    case STKPropBool: text = formatted("%i", *static_cast<const int*>(value)); return true;
    case STKPropByte: text = formatted("%i", int(*static_cast<const BYTE*>(value))); return true;
    case STKPropFloat: text = formatted("%g", double(*static_cast<const float*>(value))); return true;
    // %g keeps six significant digits, so 1234567.0 is written as "1.23457e+06".
    case STKPropDouble: text = formatted("%g", *static_cast<const double*>(value)); return true;
    case STKPropDateTime:
        if (STKPropExchangeLocale == -1)
            text = STKFormatDateText(*static_cast<const COleDateTime*>(value));
        else
            text = static_cast<const COleDateTime*>(value)->Format(0, LCID(STKPropExchangeLocale)).str();
        return true;
    case STKPropWideString: text = STKEscapeText(Utf8FromBstr(*static_cast<const BSTR*>(value))); return true;
    case STKPropVariant: return variantToText(*static_cast<const VARIANT*>(value), text);
    case STKPropString: text = STKEscapeText(static_cast<const CString*>(value)->str()); return true;
    case STKPropRect: {
        const auto* r = static_cast<const RECT*>(value);
        text = formatted("%i, %i, %i, %i", int(r->left), int(r->top), int(r->right), int(r->bottom));
        return true;
    }
    case STKPropSize: {
        const auto* s = static_cast<const SIZE*>(value);
        text = formatted("%i, %i", int(s->cx), int(s->cy));
        return true;
    }
    default: return false;
    }
}

bool STKTextToValue(int type, const std::string& text, void* value, const void* defaultValue) {
    switch (type) {
    // atoi yields 0 for text without a leading number, and the call still succeeds; the default is
    // not consulted for plain numbers.
    case STKPropShort: *static_cast<short*>(value) = short(std::atoi(text.c_str())); return true;
    case STKPropInt:
    case STKPropBool: *static_cast<int*>(value) = std::atoi(text.c_str()); return true;
    case STKPropByte: *static_cast<BYTE*>(value) = BYTE(std::atoi(text.c_str())); return true;
    case STKPropFloat: *static_cast<float*>(value) = float(std::strtod(text.c_str(), nullptr)); return true;
    case STKPropDouble: *static_cast<double*>(value) = std::strtod(text.c_str(), nullptr); return true;
    case STKPropDateTime: {
        auto& date = *static_cast<COleDateTime*>(value);
        if (STKPropExchangeLocale == -1)
            return STKParseDateText(text, date);
        // Parsing into a local leaves the caller's date untouched when the text is refused.
        COleDateTime parsed;
        if (!parsed.ParseDateTime(text.c_str(), 0, LCID(STKPropExchangeLocale)))
            return false;
        date = parsed;
        return true;
    }
    case STKPropWideString: {
        BSTR& target = *static_cast<BSTR*>(value);
        // The old string is released before being replaced, so the target must hold null or a
        // valid BSTR on entry.
        SysFreeString(target);
        target = SysAllocStringUtf8(STKUnescapeText(text));
        return true;
    }
    case STKPropVariant: {
        auto& variant = *static_cast<COleVariant*>(value);
        COleDateTime date;
        // The variant's original type is not stored: text that parses as a date becomes VT_DATE
        // and other text a string, so a number 5 returns as "5". Clear releases the old contents
        // before vt and date are overwritten directly.
        if (STKPropExchangeLocale == -1 && STKParseDateText(text, date)) {
            variant.Clear();
            variant.vt = VT_DATE;
            variant.date = DATE(date);
            return true;
        }
        variant = text.c_str();
        return true;
    }
    case STKPropString: *static_cast<CString*>(value) = STKUnescapeText(text).c_str(); return true;
    case STKPropRect: {
        int l = 0, t = 0, r = 0, b = 0;
        // All four numbers must be present. They are scanned into locals, so a short text such as
        // "1, 2" falls back to the default without leaving a half-filled rectangle.
        if (std::sscanf(text.c_str(), "%i, %i, %i, %i", &l, &t, &r, &b) < 4)
            return CSTKPropExchange::CopyPropValue(type, value, defaultValue);
        *static_cast<RECT*>(value) = RECT{l, t, r, b};
        return true;
    }
    case STKPropSize: {
        int cx = 0, cy = 0;
        if (std::sscanf(text.c_str(), "%i, %i", &cx, &cy) < 2)
            return CSTKPropExchange::CopyPropValue(type, value, defaultValue);
        *static_cast<SIZE*>(value) = SIZE{cx, cy};
        return true;
    }
    default: return false;
    }
}

}  // namespace VNT
