// COleVariant: a VARIANT that clears itself. Conversions that fail throw a
// COleException (a CMemoryException when memory ran out).
//
// Archive form: the 16-bit type, then the value: VT_BOOL, VT_I2 and VT_UI2
// 16 bits; VT_I1 and VT_UI1 8 bits; VT_I4, VT_UI4, VT_INT, VT_UINT, VT_ERROR
// and VT_R4 32 bits; VT_R8 and VT_DATE 64 bits; VT_CY its low then high 32
// bits; VT_I8 and VT_UI8 64 bits; VT_BSTR a string; VT_EMPTY and VT_NULL
// nothing. Other types cannot be archived (CArchiveException).
#pragma once

#include "platform/com/Variant.h"
#include "platform/mfc/strings/CString.h"

namespace win {

class CArchive;

class COleVariant : public VARIANT {
public:
    COleVariant() { VariantInit(this); }
    COleVariant(const VARIANT& src);
    COleVariant(const COleVariant& src) : COleVariant(static_cast<const VARIANT&>(src)) {}
    COleVariant(LPCTSTR text);
    COleVariant(const CString& text) : COleVariant(text.GetString()) {}
    COleVariant(BYTE v);
    COleVariant(short v, VARTYPE vt = VT_I2);  // VT_I2 or VT_BOOL
    COleVariant(LONG v, VARTYPE vt = VT_I4);   // VT_I4, VT_ERROR or VT_BOOL
    COleVariant(float v);
    COleVariant(double v);
    COleVariant(CY v);
    ~COleVariant() { VariantClear(this); }

    COleVariant& operator=(const VARIANT& src);
    COleVariant& operator=(const COleVariant& src) { return *this = static_cast<const VARIANT&>(src); }
    COleVariant& operator=(LPCTSTR text);

    // Same type and same value (strings by their characters).
    bool operator==(const VARIANT& other) const;
    bool operator!=(const VARIANT& other) const { return !(*this == other); }

    void Clear() { VariantClear(this); }
    // Converts src (this one when null) into this variant's new type.
    void ChangeType(VARTYPE vt, const VARIANT* src = nullptr);
    void Attach(VARIANT& src);
    VARIANT Detach();
};

CArchive& operator<<(CArchive& ar, const COleVariant& value);
CArchive& operator>>(CArchive& ar, COleVariant& value);

}  // namespace win
