/*
 * Manages what a variant owns. VariantClear and VariantCopy check the type tag with knownType,
 * then treat strings, arrays and interfaces by their ownership and other values as plain bits.
 * VariantCopy relies on VariantClear to release the old content of dest.
 */
#include "platform/com/Variant.h"

#include "platform/com/SafeArray.h"

#include <cstring>

namespace win {

namespace {

bool knownType(VARTYPE vt) {
    // A by-reference variant owns nothing: clearing it just drops the pointer, and copying it
    // copies the pointer.
    if (vt & VT_BYREF)
        return true;
    if (vt == (VT_ARRAY | VT_VARIANT))
        return true;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT: return true;
    default: return false;
    }
}

}  // namespace

void VariantInit(VARIANT* v) {
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v)
        return E_INVALIDARG;
    if (!knownType(v->vt))
        return DISP_E_BADVARTYPE;
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    else if (v->vt == (VT_ARRAY | VT_VARIANT))
        SafeArrayDestroy(v->parray);
    else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal)
        v->punkVal->Release();
    // Resetting the variant means that a second clear finds VT_EMPTY and frees nothing twice.
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (!knownType(src->vt))
        return DISP_E_BADVARTYPE;
    // Clearing dest first would destroy the source when both are the same variant.
    if (dest == src)
        return S_OK;
    // dest is VT_EMPTY from here on, so a failed allocation below leaves it empty, not with its
    // old value.
    const HRESULT cleared = VariantClear(dest);
    if (FAILED(cleared))
        return cleared;
    if (src->vt == VT_BSTR) {
        BSTR copy = nullptr;
        if (src->bstrVal) {
            copy = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (!copy)
                return E_OUTOFMEMORY;
        }
        dest->vt = VT_BSTR;
        dest->bstrVal = copy;
        return S_OK;
    }
    if (src->vt == (VT_ARRAY | VT_VARIANT)) {
        SAFEARRAY* copy = nullptr;
        const HRESULT copied = SafeArrayCopy(src->parray, &copy);
        if (FAILED(copied))
            return copied;
        dest->vt = src->vt;
        dest->parray = copy;
        return S_OK;
    }
    std::memcpy(dest, src, sizeof *dest);
    if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal)
        src->punkVal->AddRef();
    return S_OK;
}

}  // namespace win
