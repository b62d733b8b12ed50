// CArray: a growable array of values.
#pragma once

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/collections/SerializeElements.h"

#include <stdexcept>
#include <vector>

namespace win {

// Keeps its elements in a std::vector and offers signed indexes over it. Indexed access goes
// through GetAt, so one range check serves SetAt, ElementAt and both operators. Pointers from
// GetData and references to elements become invalid when the array reallocates.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return items.empty(); }
    // An empty array gives -1.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // New elements are value-initialised; growBy is accepted for its shape.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1) { items.resize(newSize > 0 ? newSize : 0); }
    void FreeExtra() { items.shrink_to_fit(); }
    void RemoveAll() { items.clear(); }

    // Out-of-range indexes throw std::out_of_range.
    const TYPE& GetAt(INT_PTR i) const { return items.at(static_cast<std::size_t>(i)); }
    // A negative index turns into a huge unsigned number, so at() rejects it as well.
    TYPE& GetAt(INT_PTR i) { return items.at(static_cast<std::size_t>(i)); }
    void SetAt(INT_PTR i, ARG_TYPE e) { GetAt(i) = e; }
    TYPE& ElementAt(INT_PTR i) { return GetAt(i); }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return GetAt(i); }
    const TYPE* GetData() const { return items.data(); }
    TYPE* GetData() { return items.data(); }

    // With 2 elements, SetAtGrow(5, e) makes the size 6 and leaves elements 2 to 4
    // value-initialised. A negative index does not grow the array and throws in SetAt.
    void SetAtGrow(INT_PTR i, ARG_TYPE e) {
        if (i >= GetSize())
            SetSize(i + 1);
        SetAt(i, e);
    }
    INT_PTR Add(ARG_TYPE e) {
        items.push_back(e);
        return GetUpperBound();
    }
    // Answers the old size, which is the index of the first element appended.
    INT_PTR Append(const CArray& other) {
        const INT_PTR first = GetSize();
        items.insert(items.end(), other.items.begin(), other.items.end());
        return first;
    }
    void Copy(const CArray& other) { items = other.items; }
    void InsertAt(INT_PTR i, ARG_TYPE e, INT_PTR count = 1) {
        // An index past the end first fills the gap: with 2 elements, InsertAt(4, e, 2) grows to
        // 4, then inserts at 4 and 5.
        if (i > GetSize())
            SetSize(i);
        items.insert(items.begin() + i, static_cast<std::size_t>(count), e);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1) {
        // The whole range is checked before anything is erased: with 4 elements, RemoveAt(3, 2)
        // throws because 5 > 4, and the array is unchanged.
        if (i < 0 || count < 0 || i + count > GetSize())
            throw std::out_of_range("CArray::RemoveAt");
        items.erase(items.begin() + i, items.begin() + i + count);
    }

    // The count (WriteCount), then the elements.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteCount(items.size());
        } else {
            // The count is checked against the bytes left before the array is resized to it.
            SetSize(static_cast<INT_PTR>(ReadElementCount<TYPE>(ar)));
        }
        SerializeElements(ar, items.data(), items.size());
    }

private:
    std::vector<TYPE> items;
};

}  // namespace win
