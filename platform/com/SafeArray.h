// SAFEARRAY: the arrays automation passes. Only the form the program's
// interfaces use exists here: one dimension of VARIANTs (element type
// VT_VARIANT), whose elements may themselves hold arrays. The array owns
// its elements; destroying it clears each of them.
#pragma once

#include "platform/com/Variant.h"

namespace win {

struct SAFEARRAY {
    USHORT cDims;      // always 1
    USHORT fFeatures;  // unused
    ULONG cbElements;  // sizeof(VARIANT)
    ULONG cLocks;
    VARIANT* pvData;
    ULONG cElements;
    LONG lLbound;
};

// The most elements one array may hold: an array larger than this is never
// made (null, as when memory runs out).
constexpr ULONG kMaxSafeArrayElements = 1u << 24;

// A new array of `count` empty VARIANTs whose first index is lowerBound;
// null for another element type, a count over the bound, or no memory.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
// Clears every element and frees the array; DISP_E_ARRAYISLOCKED while it
// is locked. A null array is S_OK.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayLock(SAFEARRAY* array);
HRESULT SafeArrayUnlock(SAFEARRAY* array);
// Bounds of dimension 1 (the only one); DISP_E_BADINDEX for another.
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
// Copies the VARIANT in and out of the element at *index; DISP_E_BADINDEX
// outside the bounds.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const VARIANT* value);
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, VARIANT* value);
// A deep copy (nested arrays and strings copied, interfaces referenced).
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy);

constexpr HRESULT DISP_E_BADINDEX = MakeHresult(0x8002000Bu);
constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeHresult(0x8002000Du);

}  // namespace win
