/*
 * Makes, reads, copies and frees one-dimensional arrays of VARIANTs. Creation initialises every
 * slot, so later copies and clears find a valid VARIANT there. Put and get both reach their slot
 * through element(), which turns the caller's index into a checked offset. The lock count holds
 * back destruction alone: reads, writes and copies don't look at it.
 */
#include "platform/com/SafeArray.h"

#include <new>

namespace win {

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
    if (vt != VT_VARIANT || count > kMaxSafeArrayElements)
        return nullptr;
    auto* array = new (std::nothrow) SAFEARRAY{};
    if (!array)
        return nullptr;
    array->cDims = 1;
    array->cbElements = sizeof(VARIANT);
    array->cElements = count;
    array->lLbound = lowerBound;
    // With a count of 0, pvData stays null; loops bounded by cElements never touch it, and
    // delete[] accepts null.
    if (count) {
        array->pvData = new (std::nothrow) VARIANT[count];
        if (!array->pvData) {
            delete array;
            return nullptr;
        }
        for (ULONG i = 0; i < count; ++i)
            VariantInit(&array->pvData[i]);
    }
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (!array)
        return S_OK;
    // Tested before any element is cleared, so a refused array is still whole.
    if (array->cLocks)
        return DISP_E_ARRAYISLOCKED;
    for (ULONG i = 0; i < array->cElements; ++i)
        VariantClear(&array->pvData[i]);
    delete[] array->pvData;
    delete array;
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
    if (!array)
        return E_INVALIDARG;
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
    // The count is unsigned: taking one from 0 would wrap it and leave the array locked.
    if (!array || !array->cLocks)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
    if (!array || !bound)
        return E_INVALIDARG;
    if (dimension != 1)
        return DISP_E_BADINDEX;
    *bound = array->lLbound;
    return S_OK;
}

// The bound is inclusive: lower bound 5 with 3 elements gives 7, and an empty array from 0 gives
// -1.
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
    if (!array || !bound)
        return E_INVALIDARG;
    if (dimension != 1)
        return DISP_E_BADINDEX;
    *bound = static_cast<LONG>(static_cast<std::int64_t>(array->lLbound) + array->cElements - 1);
    return S_OK;
}

namespace {

VARIANT* element(SAFEARRAY* array, const LONG* index) {
    if (!array || !index)
        return nullptr;
    // Widened first, as the difference of two LONGs can overflow. Index 7 with lower bound 5 is
    // offset 2.
    const std::int64_t at = static_cast<std::int64_t>(*index) - array->lLbound;
    if (at < 0 || at >= static_cast<std::int64_t>(array->cElements))
        return nullptr;
    return &array->pvData[at];
}

}  // namespace

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const VARIANT* value) {
    if (!value)
        return E_INVALIDARG;
    VARIANT* slot = element(array, index);
    // A null array or index also ends here as DISP_E_BADINDEX.
    return slot ? VariantCopy(slot, value) : DISP_E_BADINDEX;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, VARIANT* value) {
    if (!value)
        return E_INVALIDARG;
    VARIANT* slot = element(array, index);
    if (!slot)
        return DISP_E_BADINDEX;
    // The caller's VARIANT may be uninitialised, so it must not own anything on entry.
    VariantInit(value);
    return VariantCopy(value, slot);
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    if (!array)
        return S_OK;
    SAFEARRAY* made = SafeArrayCreateVector(VT_VARIANT, array->lLbound, array->cElements);
    if (!made)
        return E_OUTOFMEMORY;
    for (ULONG i = 0; i < array->cElements; ++i) {
        const HRESULT hr = VariantCopy(&made->pvData[i], &array->pvData[i]);
        if (FAILED(hr)) {
            // Slots not yet reached are still empty from creation, and the new array has no locks,
            // so this frees all of it.
            SafeArrayDestroy(made);
            return hr;
        }
    }
    *copy = made;
    return S_OK;
}

}  // namespace win
