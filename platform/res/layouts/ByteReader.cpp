/*
 * Reads little-endian numbers and UTF-16 text from a bounded block of bytes. Each read checks the
 * remaining bytes first; a failure clears ok_, after which reads give zero or empty text, so a run
 * of reads can be checked once at its end.
 */
#include "platform/res/layouts/ByteReader.h"

#include "platform/com/Utf16.h"

namespace win {

std::string utf16ToUtf8(const BYTE* units, std::size_t count) {
    std::u16string text(count, u'\0');
    for (std::size_t i = 0; i < count; ++i)
        text[i] = static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
    return Utf8FromUtf16(text);
}

WORD ByteReader::u16() {
    if (!ok_ || size_ - at_ < 2) {
        ok_ = false;
        return 0;
    }
    const WORD v = static_cast<WORD>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return v;
}

DWORD ByteReader::u32() {
    const DWORD low = u16();
    const DWORD high = u16();
    return ok_ ? (low | (high << 16)) : 0;
}

// Counts from the start of the data, not from a memory address: offset 5 skips 3 bytes, offset 8
// none.
void ByteReader::align4() { skip((4 - at_ % 4) % 4); }

void ByteReader::skip(std::size_t bytes) {
    if (!ok_ || size_ - at_ < bytes)
        ok_ = false;
    else
        at_ += bytes;
}

std::string ByteReader::utf16(std::size_t units) {
    // Halving the remainder avoids the overflow that doubling a large count could cause.
    if (!ok_ || (size_ - at_) / 2 < units) {
        ok_ = false;
        return {};
    }
    std::string out = utf16ToUtf8(data_ + at_, units);
    at_ += units * 2;
    return out;
}

std::string ByteReader::utf16z() {
    std::size_t units = 0;
    while (ok_ && at_ + units * 2 + 1 < size_ && (data_[at_ + units * 2] | data_[at_ + units * 2 + 1]))
        ++units;
    // Running out of data before a zero unit is a failure, not the end of the text.
    if (!ok_ || at_ + units * 2 + 1 >= size_) {
        ok_ = false;
        return {};
    }
    std::string out = utf16(units);
    skip(2);
    return out;
}

std::string ByteReader::counted16() {
    const WORD units = u16();
    return utf16(units);
}

std::string ByteReader::ordinalOrString(WORD* ordinal) {
    *ordinal = 0;
    if (!ok_ || size_ - at_ < 2) {
        ok_ = false;
        return {};
    }
    // Only peeked at, because unless it is the 0xFFFF mark it is the text's first unit and utf16z
    // must read it again.
    const WORD first = static_cast<WORD>(data_[at_] | (data_[at_ + 1] << 8));
    if (first == 0xFFFF) {
        skip(2);
        *ordinal = u16();
        return {};
    }
    return utf16z();
}

}  // namespace win
