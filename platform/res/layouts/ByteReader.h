// A cursor over the bytes of one resource: every read checks the end, and
// a failed read leaves the reader failed, so a layout reader checks once
// at the end of a record instead of after each field.
#pragma once

#include "platform/window/WinTypes.h"

#include <cstddef>
#include <string>

namespace win {

class ByteReader {
public:
    ByteReader(const BYTE* data, std::size_t size) : data_(data), size_(data ? size : 0) {}

    bool ok() const { return ok_; }
    std::size_t offset() const { return at_; }
    std::size_t left() const { return ok_ ? size_ - at_ : 0; }
    void fail() { ok_ = false; }

    WORD u16();
    DWORD u32();
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    // Moves to the next multiple of 4 counted from the start.
    void align4();
    void skip(std::size_t bytes);
    // A zero-terminated UTF-16 string, as UTF-8.
    std::string utf16z();
    // A 16-bit length and that many UTF-16 units, as UTF-8.
    std::string counted16();
    // A class or title field of a dialog template: 0xFFFF and a 16-bit
    // ordinal, or a zero-terminated string. `ordinal` is 0 for a string.
    std::string ordinalOrString(WORD* ordinal);

private:
    std::string utf16(std::size_t units);

    const BYTE* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// UTF-16 units (little-endian) as UTF-8; lone surrogates become U+FFFD.
std::string utf16ToUtf8(const BYTE* units, std::size_t count);

}  // namespace win
