/*
 * Gives a raw VARIANT value semantics: constructors and assignments build an owned value,
 * comparison works on type plus content, and the archive operators write and read a type-tagged
 * form. Failed results from the variant API pass through one helper that throws. The type field
 * decides which union member is live and whether clearing must free something, so the code is
 * careful about when it sets that field relative to the value.
 */
#include "platform/mfc/ole/COleVariant.h"

#include "platform/com/VariantConversion.h"
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/archive/CArchiveException.h"
#include "platform/mfc/ole/COleException.h"

#include <cstring>

namespace win {

namespace {

void check(HRESULT hr) {
    if (FAILED(hr))
        AfxThrowOleException(hr);
}

}  // namespace

COleVariant::COleVariant(const VARIANT& src) {
    // VariantCopy clears its destination before copying, so the still raw storage must be made
    // VT_EMPTY first. Otherwise it could free whatever the bytes happen to hold.
    VariantInit(this);
    check(VariantCopy(this, &src));
}

COleVariant::COleVariant(LPCTSTR text) {
    // The assignment below clears the old value, so there must be a valid empty one.
    VariantInit(this);
    *this = text;
}

COleVariant::COleVariant(BYTE v) {
    VariantInit(this);
    vt = VT_UI1;
    bVal = v;
}

namespace {

// An integer as VT_BOOL, VT_ERROR or the given integer type.
void setInteger(VARIANT& v, LONG value, VARTYPE type, VARTYPE integerType) {
    VariantInit(&v);
    // VT_BOOL wins over the integer type, and a nonzero value becomes VARIANT_TRUE: 5 is stored as
    // -1, not as 5. VT_ERROR counts only for the LONG constructor, since a short takes the VT_I2
    // branch before it is looked at.
    if (type == VT_BOOL) {
        v.vt = VT_BOOL;
        v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (integerType == VT_I2) {
        v.vt = VT_I2;
        v.iVal = static_cast<SHORT>(value);
    } else {
        v.vt = type == VT_ERROR ? VT_ERROR : VT_I4;
        v.lVal = value;
    }
}

}  // namespace

COleVariant::COleVariant(short v, VARTYPE type) { setInteger(*this, v, type, VT_I2); }

COleVariant::COleVariant(LONG v, VARTYPE type) { setInteger(*this, v, type, VT_I4); }

COleVariant::COleVariant(float v) {
    VariantInit(this);
    vt = VT_R4;
    fltVal = v;
}

COleVariant::COleVariant(double v) {
    VariantInit(this);
    vt = VT_R8;
    dblVal = v;
}

COleVariant::COleVariant(CY v) {
    VariantInit(this);
    vt = VT_CY;
    cyVal = v;
}

COleVariant& COleVariant::operator=(const VARIANT& src) {
    check(VariantCopy(this, &src));
    return *this;
}

COleVariant& COleVariant::operator=(LPCTSTR text) {
    // A null text becomes an empty string. The copy is made before the old value is cleared, so a
    // failed allocation leaves this variant unchanged, and text may point into storage the old
    // value owns.
    BSTR copy = SysAllocStringUtf8(text ? text : "");
    if (!copy)
        AfxThrowMemoryException();
    VariantClear(this);
    vt = VT_BSTR;
    bstrVal = copy;
    return *this;
}

bool COleVariant::operator==(const VARIANT& other) const {
    // No conversion is tried: a VT_I2 of 5 and a VT_I4 of 5 differ.
    if (vt != other.vt)
        return false;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_BOOL: return boolVal == other.boolVal;
    case VT_I1:
    case VT_UI1: return bVal == other.bVal;
    case VT_I2:
    case VT_UI2: return iVal == other.iVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: return lVal == other.lVal;
    case VT_R4: return fltVal == other.fltVal;
    case VT_R8: return dblVal == other.dblVal;
    case VT_DATE: return date == other.date;
    case VT_CY:
    case VT_I8:
    case VT_UI8: return llVal == other.llVal;
    case VT_BSTR: {
        // Lengths come from the BSTR prefix, so embedded zero characters are compared too, and a
        // null BSTR equals an empty one because both have length 0.
        const UINT n = SysStringLen(bstrVal);
        return n == SysStringLen(other.bstrVal) &&
               (n == 0 || std::memcmp(bstrVal, other.bstrVal, n * sizeof(OLECHAR)) == 0);
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: return punkVal == other.punkVal;
    // Types not listed, such as arrays, are unequal even to themselves.
    default: return false;
    }
}

void COleVariant::ChangeType(VARTYPE type, const VARIANT* src) {
    check(VariantChangeType(this, src ? src : this, 0, type));
}

void COleVariant::Attach(VARIANT& src) {
    VariantClear(this);
    // The bytes move without a copy of what they own; emptying src afterwards leaves one owner to
    // free the string or release the interface.
    std::memcpy(static_cast<VARIANT*>(this), &src, sizeof(VARIANT));
    VariantInit(&src);
}

VARIANT COleVariant::Detach() {
    VARIANT out;
    std::memcpy(&out, static_cast<VARIANT*>(this), sizeof(VARIANT));
    // Ownership goes to the caller, who must clear the result; the destructor then finds nothing
    // to free here.
    VariantInit(this);
    return out;
}

CArchive& operator<<(CArchive& ar, const COleVariant& v) {
    ar << static_cast<WORD>(v.vt);
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: break;
    case VT_BOOL: ar << static_cast<WORD>(v.boolVal); break;
    case VT_I1:
    case VT_UI1: ar << v.bVal; break;
    case VT_I2:
    case VT_UI2: ar << static_cast<WORD>(v.iVal); break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: ar << static_cast<DWORD>(v.lVal); break;
    case VT_R4: ar << v.fltVal; break;
    case VT_R8: ar << v.dblVal; break;
    case VT_DATE: ar << v.date; break;
    case VT_CY: ar << static_cast<DWORD>(v.cyVal.Lo) << static_cast<DWORD>(v.cyVal.Hi); break;
    case VT_I8:
    case VT_UI8: ar << static_cast<std::uint64_t>(v.ullVal); break;
    case VT_BSTR: ar << CString(Utf8FromBstr(v.bstrVal)); break;
    default: AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    }
    return ar;
}

CArchive& operator>>(CArchive& ar, COleVariant& v) {
    WORD type;
    ar >> type;
    // The value is built in a local, so v keeps its old value if reading fails part way.
    COleVariant read;
    read.vt = type;
    switch (type) {
    case VT_EMPTY:
    case VT_NULL: break;
    case VT_BOOL: {
        WORD w;
        ar >> w;
        read.boolVal = static_cast<VARIANT_BOOL>(w);
        break;
    }
    case VT_I1:
    case VT_UI1: ar >> read.bVal; break;
    case VT_I2:
    case VT_UI2: {
        WORD w;
        ar >> w;
        read.iVal = static_cast<SHORT>(w);
        break;
    }
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: ar >> read.lVal; break;
    case VT_R4: ar >> read.fltVal; break;
    case VT_R8: ar >> read.dblVal; break;
    case VT_DATE: ar >> read.date; break;
    case VT_CY: {
        DWORD lo;
        LONG hi;
        ar >> lo >> hi;
        read.cyVal.Lo = lo;
        read.cyVal.Hi = hi;
        break;
    }
    case VT_I8:
    case VT_UI8: {
        std::uint64_t q;
        ar >> q;
        read.ullVal = q;
        break;
    }
    case VT_BSTR: {
        CString text;
        ar >> text;
        // The assignment clears the old value first. Still marked VT_BSTR, it would free a string
        // pointer that was never set.
        read.vt = VT_EMPTY;
        read = text.GetString();
        break;
    }
    // The local is destroyed as the exception passes; VT_EMPTY keeps its destructor from releasing
    // a pointer that was never read.
    default: read.vt = VT_EMPTY; AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    }
    v = read;
    return ar;
}

}  // namespace win
