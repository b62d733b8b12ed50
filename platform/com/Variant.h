// VARIANT: a value that carries its own type, as automation passes values.
// A variant owns its string (BSTR) and its array (VT_ARRAY | VT_VARIANT)
// and holds one reference on its interface; VariantClear releases them.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"

#include <cstdint>

namespace win {

struct SAFEARRAY;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using DATE = double;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Currency: a 64-bit integer counting ten-thousandths.
union CY {
    struct {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
};

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        ULONGLONG ullVal;
        LONG lVal;
        ULONG ulVal;
        int intVal;
        UINT uintVal;
        BYTE bVal;
        signed char cVal;
        SHORT iVal;
        USHORT uiVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        SAFEARRAY* parray;
        SHORT* piVal;
        LONG* plVal;
        VARIANT* pvarVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;
// The layout automation passes around: 8 bytes of type and 8 of value.
static_assert(sizeof(VARIANT) == 16, "VARIANT is 16 bytes");
static_assert(sizeof(CY) == 8, "CY is 8 bytes");

void VariantInit(VARIANT* v);
// Releases what the variant owns and makes it VT_EMPTY.
HRESULT VariantClear(VARIANT* v);
// Clears dest, then copies src into it (a new BSTR, one more reference).
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);

}  // namespace win
