// How the collections write their elements to an archive: integers and
// floating-point numbers in their own width, little-endian; strings in the
// string form; object pointers as objects; other plain records as their
// bytes. Pointers that are not objects cannot be written.
#pragma once

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/archive/CArchiveException.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace win {

using INT_PTR = std::intptr_t;

struct PositionTag;
using POSITION = PositionTag*;
#define BEFORE_START_POSITION (reinterpret_cast<::win::POSITION>(static_cast<std::intptr_t>(-1)))

// The fewest bytes one element takes in an archive: reading checks a count
// against the bytes left with it before allocating.
template <class TYPE>
constexpr std::uint64_t ArchiveElementBytes() {
    if constexpr (std::is_same_v<TYPE, CString>)
        return 1;
    else if constexpr (std::is_pointer_v<TYPE>)
        return 2;
    else
        return sizeof(TYPE);
}

template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* elements, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        TYPE& e = elements[i];
        if constexpr (std::is_same_v<TYPE, CString>) {
            if (ar.IsStoring())
                ar << e;
            else
                ar >> e;
        } else if constexpr (std::is_pointer_v<TYPE> &&
                             std::is_base_of_v<CObject, std::remove_cv_t<std::remove_pointer_t<TYPE>>>) {
            if (ar.IsStoring()) {
                ar.WriteObject(e);
            } else {
                using Object = std::remove_cv_t<std::remove_pointer_t<TYPE>>;
                e = static_cast<TYPE>(
                    ar.ReadObject(std::is_same_v<Object, CObject> ? nullptr : Object::GetThisClass()));
            }
        } else if constexpr (std::is_pointer_v<TYPE>) {
            // An address means nothing in another run.
            AfxThrowArchiveException(CArchiveException::genericException);
        } else if constexpr (std::is_integral_v<TYPE> || std::is_enum_v<TYPE>) {
            using Bits =
                std::conditional_t<sizeof(TYPE) == 1, BYTE,
                                   std::conditional_t<sizeof(TYPE) == 2, WORD,
                                                      std::conditional_t<sizeof(TYPE) == 4, DWORD, std::uint64_t>>>;
            static_assert(sizeof(Bits) == sizeof(TYPE), "integer of an unexpected width");
            Bits bits = static_cast<Bits>(e);
            if (ar.IsStoring()) {
                ar << bits;
            } else {
                ar >> bits;
                e = static_cast<TYPE>(bits);
            }
        } else if constexpr (std::is_floating_point_v<TYPE>) {
            if (ar.IsStoring())
                ar << e;
            else
                ar >> e;
        } else {
            static_assert(std::is_trivially_copyable_v<TYPE>, "elements need a SerializeElements of their own");
            if (ar.IsStoring()) {
                ar.Write(&e, sizeof(TYPE));
            } else if (ar.Read(&e, sizeof(TYPE)) != sizeof(TYPE)) {
                AfxThrowArchiveException(CArchiveException::endOfFile);
            }
        }
    }
}

// Reads a count and checks that that many elements of TYPE can still follow.
template <class TYPE>
std::uint64_t ReadElementCount(CArchive& ar, std::uint64_t perElement = ArchiveElementBytes<TYPE>()) {
    const std::uint64_t count = ar.ReadCount();
    if (perElement && count > ar.BytesLeft() / perElement)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    return count;
}

}  // namespace win
