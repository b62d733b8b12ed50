// Growable array over the library's aligned allocator.
#pragma once

#include "V3D/System.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace V3D {

// Keeps elements in one aligned block, separating the live count from the capacity so that most
// appends need no allocation. Growth runs through resize, which picks a capacity with
// grownCapacity and lets realloc carry the live elements over. Elements are built with placement
// new and destroyed by hand, since the block itself is raw memory. Any call that reallocates
// invalidates pointers and references to elements.
template <class T>
class Array {
public:
    Array() = default;
    // Assignment relies on the member initialisers having made this array empty first.
    Array(const Array& other) { *this = other; }
    Array(Array&& other) noexcept { swap(other); }
    ~Array() { clear(); }

    Array& operator=(const Array& other) {
        if (this != &other) {
            // Destroys the old elements but keeps the block, so the next resize has nothing to
            // carry over if it must grow.
            resize(0, false);
            resize(other.num, false);
            for (int i = 0; i < num; ++i)
                data[i] = other.data[i];
        }
        return *this;
    }
    Array& operator=(Array&& other) noexcept {
        if (this != &other) {
            // Leaves this array empty, so the swap hands the source an empty state.
            clear();
            swap(other);
        }
        return *this;
    }

    int size() const { return num; }
    int capacity() const { return numAllocated; }
    T* getCArray() { return data; }
    const T* getCArray() const { return data; }

    // No bounds test.
    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }

    // Changes the element count. The capacity never decreases; growth follows
    // the size-dependent factor of grow().
    void resize(int n, bool shrinkIfNecessary = true) {
        const int oldNum = num;
        // Runs only when shrinking; growing starts the loop at or past oldNum.
        for (int i = n; i < oldNum; ++i)
            data[i].~T();
        num = n;
        if (n > numAllocated) {
            // The capacity must be set before the call, because realloc allocates numAllocated
            // elements.
            numAllocated = grownCapacity(n);
            realloc(oldNum);
        } else if (shrinkIfNecessary && n <= numAllocated / 3 && n > minCapacity()) {
            // Fresh storage of the same capacity; only the n live elements move.
            realloc(n);
        }
        // T() value-initialises, so new numbers and pointers are zero.
        for (int i = oldNum; i < n; ++i)
            new (data + i) T();
    }

    void append(const T& value) {
        // A reference to one of our own elements would dangle once resize frees the old block, so
        // the value is copied out first. The copy lies outside the block, so the second call goes
        // straight on.
        if (inside(value)) {
            const T copy(value);
            append(copy);
            return;
        }
        if (num + 1 <= numAllocated) {
            new (data + num) T(value);
            ++num;
        } else {
            resize(num + 1, false);
            // resize has already counted and default-constructed the slot, so this assigns instead
            // of constructing. T therefore needs a default constructor and assignment.
            data[num - 1] = value;
        }
    }

    void append(const T& v1, const T& v2, const T& v3, const T& v4) {
        // One aliased argument is enough to endanger the write, so all four are copied together.
        if (inside(v1) || inside(v2) || inside(v3) || inside(v4)) {
            const T c1(v1), c2(v2), c3(v3), c4(v4);
            append(c1, c2, c3, c4);
            return;
        }
        if (num + 4 <= numAllocated) {
            new (data + num) T(v1);
            new (data + num + 1) T(v2);
            new (data + num + 2) T(v3);
            new (data + num + 3) T(v4);
            num += 4;
        } else {
            resize(num + 4, false);
            data[num - 4] = v1;
            data[num - 3] = v2;
            data[num - 2] = v3;
            data[num - 1] = v4;
        }
    }

    // Destroys every element and frees the storage.
    void clear() {
        for (int i = 0; i < num; ++i)
            data[i].~T();
        System::alignedFree(data);
        data = nullptr;
        num = 0;
        numAllocated = 0;
    }

    // Moves the first min(oldNum, capacity) elements into fresh storage of
    // the current capacity.
    void realloc(int oldNum) {
        T* old = data;
        // At least 16 bytes, more if T demands it.
        const std::size_t alignment = std::max<std::size_t>(16, alignof(T));
        T* fresh = static_cast<T*>(System::alignedMalloc(std::size_t(numAllocated) * sizeof(T), alignment));
        if (fresh == nullptr && numAllocated > 0)
            throw std::bad_alloc();
        const int moved = std::min(oldNum, numAllocated);
        // Copy-constructs every element before the first original is destroyed, so T must be
        // copyable.
        for (int i = 0; i < moved; ++i)
            new (fresh + i) T(old[i]);
        for (int i = 0; i < moved; ++i)
            old[i].~T();
        System::alignedFree(old);
        data = fresh;
    }

    // The smallest capacity a grown array gets: 32 for byte arrays, 10 else.
    static int minCapacity() {
        static const int value = (std::is_same<T, char>::value || std::is_same<T, signed char>::value ||
                                  std::is_same<T, unsigned char>::value)
                                     ? 32
                                     : 10;
        return value;
    }

private:
    int grownCapacity(int n) const {
        // A first allocation is exact: one append to an empty array gives capacity 1, and the
        // second raises it to the minimum.
        if (numAllocated == 0)
            return n;
        if (n < minCapacity())
            return minCapacity();
        const double bytes = double(numAllocated) * double(sizeof(T));
        const double factor = bytes > 400000 ? 1.5 : (bytes > 64000 ? 2.0 : 3.0);
        // The result is at least n, as the factor exceeds 1. For 4-byte elements, going from
        // capacity 10 to 11 elements gives 11 + 30 - 10 = 31.
        const int grown = n + static_cast<int>(factor * numAllocated) - numAllocated;
        return std::max(grown, minCapacity());
    }

    bool inside(const T& value) const {
        // The library comparators order unrelated pointers consistently, which the built-in
        // operators do not promise.
        const std::less_equal<const T*> le;
        const std::less<const T*> lt;
        return data != nullptr && le(data, &value) && lt(&value, data + num);
    }

    void swap(Array& other) noexcept {
        std::swap(data, other.data);
        std::swap(num, other.num);
        std::swap(numAllocated, other.numAllocated);
    }

    // The first num slots hold constructed elements; those from num to numAllocated are raw
    // memory.
    T* data = nullptr;
    int num = 0;
    int numAllocated = 0;
};

}  // namespace V3D
