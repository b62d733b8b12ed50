/*
 * Orders two variants by bringing both to one common form. Two strings, or a string and VT_EMPTY,
 * go to CompareText; integers are widened to VT_I8; what remains is compared as VT_R8, a string
 * being parsed on the way. The locale argument is not used.
 */
#include "platform/com/VarCmp.h"

#include "platform/com/CaseMapping.h"
#include "platform/com/VariantConversion.h"

namespace win {

namespace {

// VT_EMPTY and VT_BOOL count as integers because the conversion reads them as 0 and as -1 or 0, so
// a true boolean sorts before 0.
bool isInteger(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_BOOL:
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_UI8: return true;
    default: return false;
    }
}

bool isNumber(VARTYPE vt) { return isInteger(vt) || vt == VT_R4 || vt == VT_R8 || vt == VT_DATE || vt == VT_CY; }

template <class T>
HRESULT order(T a, T b) {
    return a < b ? VARCMP_LT : (b < a ? VARCMP_GT : VARCMP_EQ);
}

// Converts into a temporary of the given type; the caller clears it.
HRESULT as(const VARIANT* v, VARTYPE vt, VARIANT& out) {
    VariantInit(&out);
    return VariantChangeTypeEx(&out, v, LOCALE_USER_DEFAULT, 0, vt);
}

}  // namespace

HRESULT VarCmp(const VARIANT* left, const VARIANT* right, LCID, ULONG flags) {
    if (!left || !right)
        return E_INVALIDARG;
    if (left->vt == VT_NULL || right->vt == VT_NULL)
        return VARCMP_NULL;
    const VARTYPE l = left->vt, r = right->vt;
    if ((l == VT_BSTR || l == VT_EMPTY) && (r == VT_BSTR || r == VT_EMPTY) && (l == VT_BSTR || r == VT_BSTR)) {
        const std::string a = l == VT_BSTR ? Utf8FromBstr(left->bstrVal) : std::string();
        const std::string b = r == VT_BSTR ? Utf8FromBstr(right->bstrVal) : std::string();
        const int c = CompareText(a, b, flags & NORM_IGNORECASE);
        return c < 0 ? VARCMP_LT : c > 0 ? VARCMP_GT : VARCMP_EQ;
    }
    if (!(isNumber(l) || l == VT_BSTR) || !(isNumber(r) || r == VT_BSTR))
        return DISP_E_TYPEMISMATCH;
    // VT_UI8 is left out because its upper half does not fit VT_I8; a pair with it is compared as
    // doubles. Other integers stay exact here, where a double would merge 9007199254740992 and
    // 9007199254740993.
    if (isInteger(l) && isInteger(r) && l != VT_UI8 && r != VT_UI8) {
        VARIANT a, b;
        if (FAILED(as(left, VT_I8, a)) || FAILED(as(right, VT_I8, b)))
            return DISP_E_OVERFLOW;
        return order(a.llVal, b.llVal);
    }
    VARIANT a, b;
    HRESULT hr = as(left, VT_R8, a);
    if (SUCCEEDED(hr))
        hr = as(right, VT_R8, b);
    if (FAILED(hr))
        return hr;
    return order(a.dblVal, b.dblVal);
}

}  // namespace win
