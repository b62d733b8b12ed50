#include "platform/res/layouts/ByteReader.h"

namespace win {

namespace {

void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string utf16ToUtf8(const BYTE* units, std::size_t count)
{
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = units[2 * i] | (units[2 * i + 1] << 8);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
            const std::uint32_t low = units[2 * i + 2] | (units[2 * i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

WORD ByteReader::u16()
{
    if (!ok_ || size_ - at_ < 2) {
        ok_ = false;
        return 0;
    }
    const WORD v = static_cast<WORD>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return v;
}

DWORD ByteReader::u32()
{
    const DWORD low = u16();
    const DWORD high = u16();
    return ok_ ? (low | (high << 16)) : 0;
}

void ByteReader::align4()
{
    skip((4 - at_ % 4) % 4);
}

void ByteReader::skip(std::size_t bytes)
{
    if (!ok_ || size_ - at_ < bytes)
        ok_ = false;
    else
        at_ += bytes;
}

std::string ByteReader::utf16(std::size_t units)
{
    if (!ok_ || (size_ - at_) / 2 < units) {
        ok_ = false;
        return {};
    }
    std::string out = utf16ToUtf8(data_ + at_, units);
    at_ += units * 2;
    return out;
}

std::string ByteReader::utf16z()
{
    std::size_t units = 0;
    while (ok_ && at_ + units * 2 + 1 < size_ && (data_[at_ + units * 2] | data_[at_ + units * 2 + 1]))
        ++units;
    if (!ok_ || at_ + units * 2 + 1 >= size_) {
        ok_ = false;
        return {};
    }
    std::string out = utf16(units);
    skip(2);
    return out;
}

std::string ByteReader::counted16()
{
    const WORD units = u16();
    return utf16(units);
}

std::string ByteReader::ordinalOrString(WORD* ordinal)
{
    *ordinal = 0;
    if (!ok_ || size_ - at_ < 2) {
        ok_ = false;
        return {};
    }
    const WORD first = static_cast<WORD>(data_[at_] | (data_[at_ + 1] << 8));
    if (first == 0xFFFF) {
        skip(2);
        *ordinal = u16();
        return {};
    }
    return utf16z();
}

}  // namespace win
