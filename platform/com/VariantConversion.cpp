/*
 * Converts a variant from one type to another by way of a common intermediate form. A numeric
 * source goes through numberOf and a string through numberFromString; both give a Number, which
 * numberInto range-checks and stores as the target type. Text targets take a separate path through
 * textOf. VariantChangeTypeEx picks the path, builds the outcome in a local variant and replaces
 * dest once the conversion has succeeded.
 */
#include "platform/com/VariantConversion.h"

#include "platform/com/CaseMapping.h"
#include "platform/com/DateText.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace win {

namespace {

// A numeric value in the widest form that holds it exactly.
struct Number {
    // kind tells which of s, u and r holds the value. The other two stay 0, so testing both s and
    // u for a nonzero value is correct for either integer kind.
    enum Kind { Signed, Unsigned, Real } kind = Signed;
    long long s = 0;
    unsigned long long u = 0;
    double r = 0;

    double asReal() const { return kind == Signed ? double(s) : kind == Unsigned ? double(u) : r; }
};

Number signedNumber(long long v) {
    Number n;
    n.s = v;
    return n;
}
Number unsignedNumber(unsigned long long v) {
    Number n;
    n.kind = Number::Unsigned;
    n.u = v;
    return n;
}
Number realNumber(double v) {
    Number n;
    n.kind = Number::Real;
    n.r = v;
    return n;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A number written in text: optional sign, digits with optional thousands
// separators, a decimal point and an exponent.
HRESULT numberFromText(const std::string& raw, Number& out) {
    // Commas are dropped wherever they stand, with no check of the grouping: "1,234" and "12,34"
    // both give 1234.
    std::string text;
    for (char c : trimmed(raw))
        if (c != ',')
            text += c;
    if (text.empty())
        return DISP_E_TYPEMISMATCH;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars does not accept a leading plus sign.
    if (*begin == '+')
        ++begin;
    if (begin == end)
        return DISP_E_TYPEMISMATCH;
    long long whole = 0;
    // A whole number is tried first so that 64-bit integers stay exact. "1.5" stops at the point
    // and "9223372036854775808" is out of range for long long, so both go on to be read as
    // doubles.
    auto ri = std::from_chars(begin, end, whole);
    if (ri.ptr == end && ri.ec == std::errc()) {
        out = signedNumber(whole);
        return S_OK;
    }
    double real = 0;
    auto rr = std::from_chars(begin, end, real);
    // Leftover characters, as in "12abc", make the whole text invalid.
    if (rr.ptr != end)
        return DISP_E_TYPEMISMATCH;
    if (rr.ec == std::errc::result_out_of_range)
        return DISP_E_OVERFLOW;
    out = realNumber(real);
    return S_OK;
}

// Half to even, as automation rounds a real into an integer.
double roundEven(double v) { return std::nearbyint(v); }

HRESULT toSigned(const Number& n, long long lo, long long hi, long long& out) {
    if (n.kind == Number::Signed) {
        if (n.s < lo || n.s > hi)
            return DISP_E_OVERFLOW;
        out = n.s;
    } else if (n.kind == Number::Unsigned) {
        if (n.u > static_cast<unsigned long long>(hi))
            return DISP_E_OVERFLOW;
        out = static_cast<long long>(n.u);
    } else {
        // Rounding comes before the range check: for VT_I1, 127.4 becomes 127 and fits, while
        // 127.5 becomes 128 and overflows.
        const double r = roundEven(n.r);
        // Negating the test also refuses NaN. double(INT64_MAX) rounds up to 2^63, which would
        // pass the first test and not fit the cast, so it is excluded separately.
        if (!(r >= double(lo) && r <= double(hi)) || r >= 9223372036854775808.0)
            return DISP_E_OVERFLOW;
        out = static_cast<long long>(r);
    }
    return S_OK;
}

HRESULT toUnsigned(const Number& n, unsigned long long hi, unsigned long long& out) {
    if (n.kind == Number::Signed) {
        if (n.s < 0 || static_cast<unsigned long long>(n.s) > hi)
            return DISP_E_OVERFLOW;
        out = static_cast<unsigned long long>(n.s);
    } else if (n.kind == Number::Unsigned) {
        if (n.u > hi)
            return DISP_E_OVERFLOW;
        out = n.u;
    } else {
        // A small negative such as -0.5 rounds to -0.0, which passes the test and becomes 0; -0.6
        // rounds to -1 and overflows.
        const double r = roundEven(n.r);
        if (!(r >= 0 && r <= double(hi)) || r >= 18446744073709551616.0)
            return DISP_E_OVERFLOW;
        out = static_cast<unsigned long long>(r);
    }
    return S_OK;
}

// The types that numberOf can read. VariantChangeTypeEx checks this before it converts, so the
// default case of numberOf is reached for VT_EMPTY alone.
bool isNumericType(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BOOL:
    case VT_EMPTY: return true;
    default: return false;
    }
}

Number numberOf(const VARIANT& v) {
    switch (v.vt) {
    case VT_I1: return signedNumber(v.cVal);
    case VT_I2: return signedNumber(v.iVal);
    case VT_I4: return signedNumber(v.lVal);
    case VT_INT: return signedNumber(v.intVal);
    case VT_I8: return signedNumber(v.llVal);
    case VT_UI1: return unsignedNumber(v.bVal);
    case VT_UI2: return unsignedNumber(v.uiVal);
    case VT_UI4: return unsignedNumber(v.ulVal);
    case VT_UINT: return unsignedNumber(v.uintVal);
    case VT_UI8: return unsignedNumber(v.ullVal);
    case VT_R4: return realNumber(v.fltVal);
    case VT_R8: return realNumber(v.dblVal);
    case VT_DATE: return realNumber(v.date);
    case VT_CY:
        // A whole amount stays an exact integer: 50000 becomes 5. Other amounts turn real, so
        // 12345 becomes 1.2345.
        if (v.cyVal.int64 % 10000 == 0)
            return signedNumber(v.cyVal.int64 / 10000);
        return realNumber(double(v.cyVal.int64) / 10000.0);
    case VT_BOOL: return signedNumber(v.boolVal ? -1 : 0);
    default: return signedNumber(0);
    }
}

std::string realText(double v, int digits) {
    char buffer[64];
    // %G drops trailing zeros and switches to an exponent for very large or small values: at 15
    // digits the sum 0.1 + 0.2 reads "0.3" and 1e20 reads "1E+20".
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, v);
    return buffer;
}

std::string currencyText(long long cy) {
    const bool negative = cy < 0;
    // Negating as unsigned also works for the lowest 64-bit value, whose magnitude long long
    // cannot hold. With -12500 the magnitude is 12500, the whole part "1" and the fraction
    // ".2500", trimmed to give "-1.25".
    const unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(cy) : cy;
    std::string text = std::to_string(magnitude / 10000);
    unsigned fraction = static_cast<unsigned>(magnitude % 10000);
    if (fraction) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, ".%04u", fraction);
        std::string f = buffer;
        while (f.back() == '0')
            f.pop_back();
        text += f;
    }
    return negative ? "-" + text : text;
}

HRESULT textOf(const VARIANT& v, USHORT flags, std::string& out) {
    switch (v.vt) {
    case VT_EMPTY: out.clear(); return S_OK;
    case VT_BOOL:
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
            out = v.boolVal ? "True" : "False";
        else
            out = v.boolVal ? "-1" : "0";
        return S_OK;
    case VT_R4: out = realText(v.fltVal, 7); return S_OK;
    case VT_R8: out = realText(v.dblVal, 15); return S_OK;
    case VT_CY: out = currencyText(v.cyVal.int64); return S_OK;
    case VT_DATE: out = FormatDateText(v.date, 0); return out.empty() ? DISP_E_OVERFLOW : S_OK;
    default: {
        const Number n = numberOf(v);
        out = n.kind == Number::Signed ? std::to_string(n.s) : std::to_string(n.u);
        return S_OK;
    }
    }
}

// The value of a text for a numeric target; booleans and dates have text
// forms of their own.
HRESULT numberFromString(BSTR text, VARTYPE target, Number& out) {
    const std::string s = trimmed(Utf8FromBstr(text));
    // A text that is none of these words falls through to the number parser, so "2" converts to a
    // true boolean and "yes" fails with DISP_E_TYPEMISMATCH.
    if (target == VT_BOOL) {
        const std::string upper = Utf8ToUpper(s);
        if (upper == "TRUE" || upper == "#TRUE#") {
            out = signedNumber(-1);
            return S_OK;
        }
        if (upper == "FALSE" || upper == "#FALSE#") {
            out = signedNumber(0);
            return S_OK;
        }
    }
    // The result of ParseDateText is final; a text it refuses is not retried as a plain number.
    if (target == VT_DATE) {
        DATE d = 0;
        const HRESULT hr = ParseDateText(s, 0, &d);
        if (SUCCEEDED(hr))
            out = realNumber(d);
        return hr;
    }
    return numberFromText(s, out);
}

// On failure out may already carry the new type and a zero value, so the caller must discard it.
HRESULT numberInto(const Number& n, VARTYPE vt, VARIANT& out) {
    long long s = 0;
    unsigned long long u = 0;
    HRESULT hr = S_OK;
    out.vt = vt;
    switch (vt) {
    case VT_I1:
        hr = toSigned(n, -128, 127, s);
        out.cVal = static_cast<signed char>(s);
        break;
    case VT_I2:
        hr = toSigned(n, -32768, 32767, s);
        out.iVal = static_cast<SHORT>(s);
        break;
    case VT_I4:
        hr = toSigned(n, INT32_MIN, INT32_MAX, s);
        out.lVal = static_cast<LONG>(s);
        break;
    case VT_INT:
        hr = toSigned(n, INT32_MIN, INT32_MAX, s);
        out.intVal = static_cast<int>(s);
        break;
    case VT_I8:
        hr = toSigned(n, INT64_MIN, INT64_MAX, s);
        out.llVal = s;
        break;
    case VT_UI1:
        hr = toUnsigned(n, 0xFF, u);
        out.bVal = static_cast<BYTE>(u);
        break;
    case VT_UI2:
        hr = toUnsigned(n, 0xFFFF, u);
        out.uiVal = static_cast<USHORT>(u);
        break;
    case VT_UI4:
        hr = toUnsigned(n, 0xFFFFFFFFu, u);
        out.ulVal = static_cast<ULONG>(u);
        break;
    case VT_UINT:
        hr = toUnsigned(n, 0xFFFFFFFFu, u);
        out.uintVal = static_cast<UINT>(u);
        break;
    case VT_UI8:
        hr = toUnsigned(n, UINT64_MAX, u);
        out.ullVal = u;
        break;
    case VT_BOOL:
        // The value is tested without rounding, so 0.25 is true although it would become 0 as an
        // integer.
        out.boolVal = n.asReal() != 0.0 || (n.kind != Number::Real && (n.s || n.u)) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_R4: {
        const double r = n.asReal();
        if (std::fabs(r) > FLT_MAX)
            return DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(r);
        break;
    }
    case VT_R8: out.dblVal = n.asReal(); break;
    case VT_DATE: {
        const double r = n.asReal();
        // The bounds run from 1 January 100 up to, but not including, the day after 31 December
        // 9999.
        if (!(r >= -657434.0 && r < 2958466.0))
            return DISP_E_OVERFLOW;
        out.date = r;
        break;
    }
    case VT_CY: {
        if (n.kind == Number::Real) {
            // Currency counts ten-thousandths, so scaling comes before rounding: 2.5 becomes
            // 25000.
            const double r = roundEven(n.r * 10000.0);
            if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
                return DISP_E_OVERFLOW;
            out.cyVal.int64 = static_cast<long long>(r);
        } else {
            // Limiting the whole amount to the 64-bit range divided by 10000 keeps the
            // multiplication below from overflowing.
            hr = toSigned(n, INT64_MIN / 10000, INT64_MAX / 10000, s);
            out.cyVal.int64 = s * 10000;
        }
        break;
    }
    default: return DISP_E_BADVARTYPE;
    }
    return hr;
}

}  // namespace

HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID, USHORT flags, VARTYPE vt) {
    if (!dest || !src)
        return E_INVALIDARG;
    // An unchanged type is a plain copy. Arrays and interfaces succeed by this path, although the
    // checks below refuse to convert them to another type.
    if (src->vt == vt)
        return VariantCopy(dest, src);
    if ((src->vt & (VT_BYREF | VT_ARRAY)) || (vt & (VT_BYREF | VT_ARRAY)))
        return DISP_E_BADVARTYPE;
    VARIANT result;
    VariantInit(&result);
    if (vt == VT_EMPTY) {
        // Anything may be emptied.
    } else if (src->vt == VT_NULL || vt == VT_NULL || src->vt == VT_ERROR || vt == VT_ERROR || src->vt == VT_UNKNOWN ||
               src->vt == VT_DISPATCH || vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        return src->vt == VT_NULL || src->vt == VT_ERROR || isNumericType(src->vt) || src->vt == VT_BSTR ||
                       src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH
                   ? DISP_E_TYPEMISMATCH
                   : DISP_E_BADVARTYPE;
    } else if (vt == VT_BSTR) {
        if (!isNumericType(src->vt))
            return DISP_E_BADVARTYPE;
        std::string text;
        const HRESULT hr = textOf(*src, flags, text);
        if (FAILED(hr))
            return hr;
        result.vt = VT_BSTR;
        result.bstrVal = SysAllocStringUtf8(text);
        if (!result.bstrVal)
            return E_OUTOFMEMORY;
    } else if (src->vt == VT_BSTR) {
        Number n;
        HRESULT hr = numberFromString(src->bstrVal, vt, n);
        if (SUCCEEDED(hr))
            hr = numberInto(n, vt, result);
        if (FAILED(hr))
            return hr;
    } else if (isNumericType(src->vt)) {
        const HRESULT hr = numberInto(numberOf(*src), vt, result);
        if (FAILED(hr))
            return hr;
    } else {
        return DISP_E_BADVARTYPE;
    }
    // src has been read for the last time above, so dest may be the same variant. The assignment
    // hands any new string over to dest, so result must not be cleared afterwards.
    VariantClear(dest);
    *dest = result;
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
    return VariantChangeTypeEx(dest, src, LOCALE_USER_DEFAULT, flags, vt);
}

}  // namespace win
