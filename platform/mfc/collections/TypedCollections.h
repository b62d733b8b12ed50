// The framework's named collections of pointers, unsigned numbers,
// objects and strings.
#pragma once

#include "platform/mfc/collections/CArray.h"
#include "platform/mfc/collections/CList.h"
#include "platform/mfc/collections/CMap.h"

namespace win {

// Holds bare addresses and does not delete what they point to. Serializing it with elements
// throws, since void* is not an object pointer.
class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
};

class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
};

// Writes and reads its objects with WriteObject and ReadObject.
class CObArray : public CArray<CObject*, CObject*> {
    // Removing an element or destroying the array leaves the object itself alive.
    DECLARE_SERIAL(CObArray)
};

class CStringArray : public CArray<CString, const CString&> {
    DECLARE_SERIAL(CStringArray)
};

class CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(INT_PTR blockSize = 10) : CList(blockSize) {}
};

class CStringList : public CList<CString, const CString&> {
    DECLARE_SERIAL(CStringList)
public:
    explicit CStringList(INT_PTR blockSize = 10) : CList(blockSize) {}
};

// Keys are compared and hashed as addresses: 0x1230 >> 4 is 291, and 291 % 17 puts it in bucket 2.
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(INT_PTR blockSize = 10) : CMap(blockSize) {}
};

// Takes keys as text but holds each as a CString. "AB" hashes to 65 * 33 + 66 = 2211, bucket 1 of
// 17.
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    explicit CMapStringToPtr(INT_PTR blockSize = 10) : CMap(blockSize) {}
};

}  // namespace win
