/*
 * Packs values into a growing byte buffer bit by bit, the highest bit of each byte first, and
 * reads them back in the same order. writeOffset and readOffset count bits; writers reserve room
 * through EnsureBits before touching data, and readers return false when too few written bits are
 * left. A write that starts a byte clears the rest of it, and later writes OR their bits in.
 * Storage is the inline buffer, a heap block or the caller's memory, and ownsData and readOnly
 * decide whether it is freed or must be copied first.
 */
#include "transport/BitStream.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace VNT {

namespace {

// Rounds up, so 9 bits take 2 bytes.
std::int32_t bytesFor(std::int64_t bits) { return std::int32_t((bits + 7) >> 3); }

std::uint8_t* allocate(std::int32_t bytes) {
    // malloc(0) may return null, which would look like a failed allocation, so at least one byte
    // is asked for.
    void* p = std::malloc(std::size_t(bytes > 0 ? bytes : 1));
    if (!p)
        throw std::bad_alloc();
    return static_cast<std::uint8_t*>(p);
}

// The next multiple of 8 at or above an offset.
std::int32_t alignUp(std::int32_t offset) { return (offset + 7) & ~7; }

}  // namespace

BitStream::BitStream() : data(inlineBuffer) {}

BitStream::BitStream(std::uint32_t initialBytes) : data(inlineBuffer) {
    if (initialBytes > std::uint32_t(inlineBytes)) {
        // Checked in 64 bits, before the 32-bit multiplication below could overflow.
        if (std::int64_t(initialBytes) * 8 > maximumBits)
            throw std::length_error("BitStream: initial size too large");
        data = allocate(std::int32_t(initialBytes));
        allocatedBits = std::int32_t(initialBytes) * 8;
    }
}

BitStream::BitStream(std::uint8_t* source, std::uint32_t lengthBytes, bool copy)
    : BitStream(static_cast<const std::uint8_t*>(source), lengthBytes, copy) {
    // The const constructor marks uncopied memory read-only. Here the caller passed writable
    // memory, so writes go straight into it until the stream outgrows it.
    readOnly = false;
}

BitStream::BitStream(const std::uint8_t* source, std::uint32_t lengthBytes, bool copy) : data(inlineBuffer) {
    if (std::int64_t(lengthBytes) * 8 > maximumBits)
        throw std::length_error("BitStream: data too large");
    // The whole source counts as already written, so it can be read at once and new writes are
    // appended after it.
    writeOffset = allocatedBits = std::int32_t(lengthBytes) * 8;
    if (!copy) {
        // The memory stays the caller's and must outlive its use here. The const is cast away only
        // to fit the member; readOnly makes growFor switch to a private copy.
        data = const_cast<std::uint8_t*>(source);
        ownsData = false;
        readOnly = true;
        return;
    }
    if (lengthBytes == 0) {
        data = nullptr;
        allocatedBits = 0;
    } else if (lengthBytes <= std::uint32_t(inlineBytes)) {
        std::memcpy(inlineBuffer, source, lengthBytes);
        allocatedBits = inlineBytes * 8;
    } else {
        data = allocate(std::int32_t(lengthBytes));
        std::memcpy(data, source, lengthBytes);
    }
}

BitStream::~BitStream() { freeHeap(); }

void BitStream::freeHeap() {
    if (ownsData && data != inlineBuffer)
        std::free(data);
}

// Keeps the storage for reuse. Old bytes need no clearing, since a write at a byte boundary
// replaces the whole byte.
void BitStream::Reset() { writeOffset = readOffset = 0; }

void BitStream::SeekWrite(std::int32_t bits) { writeOffset = std::max(0, std::min(bits, allocatedBits)); }

// Only the lower end is clamped; an offset past the written bits makes Read return false.
void BitStream::SetReadOffset(std::int32_t bits) { readOffset = std::max(0, bits); }

// Returns the length in bits, not bytes, and hands the caller a new array, or null when there are
// no bytes.
std::int32_t BitStream::CopyOut(std::unique_ptr<std::uint8_t[]>& out) const {
    const std::int32_t bytes = GetByteLength();
    if (bytes == 0) {
        out.reset();
        return writeOffset;
    }
    out.reset(new std::uint8_t[std::size_t(bytes)]);
    std::memcpy(out.get(), data, std::size_t(bytes));
    return writeOffset;
}

// Moves borrowed contents into storage the stream owns, at least minimumBytes long and never
// shorter than before. The old pointer is dropped without being freed, because it belongs to the
// caller.
void BitStream::takePrivateCopy(std::int32_t minimumBytes) {
    const std::int32_t oldBytes = bytesFor(allocatedBits);
    const std::int32_t bytes = std::max(minimumBytes, oldBytes);
    std::uint8_t* old = data;
    if (bytes <= inlineBytes) {
        data = inlineBuffer;
        allocatedBits = inlineBytes * 8;
    } else {
        data = allocate(bytes);
        allocatedBits = bytes * 8;
    }
    if (oldBytes > 0 && old)
        std::memmove(data, old, std::size_t(oldBytes));
    ownsData = true;
    readOnly = false;
}

// Makes room for this many bits after writeOffset. Read-only memory is copied even when the bits
// would fit, as it must not be written to.
void BitStream::growFor(std::int32_t bits) {
    const std::int64_t needed = std::int64_t(writeOffset) + bits;
    if (needed > maximumBits)
        throw std::length_error("BitStream: stream too long");
    if (readOnly)
        takePrivateCopy(bytesFor(needed));
    if (bytesFor(needed) > bytesFor(allocatedBits)) {
        // Reserves twice the need, so that a run of small writes seldom reallocates: 3001 bits
        // needed give 6002 bits in 751 bytes.
        const std::int32_t newBytes = bytesFor(needed * 2);
        if (!ownsData) {
            takePrivateCopy(newBytes);
        } else if (data == inlineBuffer) {
            std::uint8_t* block = allocate(newBytes);
            std::memcpy(block, inlineBuffer, inlineBytes);
            data = block;
        } else {
            void* p = std::realloc(data, std::size_t(newBytes));
            // On failure realloc leaves the old block alive and data still points to it, so the
            // stream stays usable after the throw.
            if (!p)
                throw std::bad_alloc();
            data = static_cast<std::uint8_t*>(p);
        }
        allocatedBits = std::int32_t(needed * 2);
    } else if (allocatedBits < needed) {
        // The capacity in bits may end inside its last byte. With 6002 bits in 751 bytes, a need
        // of 6005 still fits the 6008 that are there, so only the count rises.
        allocatedBits = std::int32_t(needed);
    }
}

void BitStream::WriteZeroBit() {
    EnsureBits(1);
    // Inside a byte the bit is already zero from the write that began the byte, so moving the
    // offset is enough.
    if ((writeOffset & 7) == 0)
        data[writeOffset >> 3] = 0;
    ++writeOffset;
}

void BitStream::WriteOneBit() {
    EnsureBits(1);
    const int shift = writeOffset & 7;
    if (shift == 0)
        data[writeOffset >> 3] = 0x80;
    else
        data[writeOffset >> 3] |= std::uint8_t(0x80 >> shift);
    ++writeOffset;
}

// Appends bitCount bits from input. If the count is no multiple of 8, rightAligned tells whether
// the last input byte holds its bits at the low or the high end: the three bits 101 are 0x05 or
// 0xA0.
void BitStream::AppendBits(const std::uint8_t* input, std::int32_t bitCount, bool rightAligned) {
    if (bitCount <= 0)
        return;
    EnsureBits(bitCount);
    // Stays valid for the whole loop, because every pass but the last advances by exactly 8 bits.
    const int shift = writeOffset & 7;
    std::int32_t remaining = bitCount;
    if (shift == 0 && remaining >= 8) {
        const std::int32_t whole = remaining >> 3;
        std::memcpy(data + (writeOffset >> 3), input, std::size_t(whole));
        input += whole;
        writeOffset += whole * 8;
        remaining -= whole * 8;
    }
    while (remaining > 0) {
        std::uint8_t byte = *input++;
        if (remaining < 8) {
            if (rightAligned)
                byte = std::uint8_t(byte << (8 - remaining));
            else
                byte &= std::uint8_t(0xFF << (8 - remaining));
        }
        std::uint8_t* out = data + (writeOffset >> 3);
        if (shift == 0) {
            *out = byte;
        } else {
            *out |= std::uint8_t(byte >> shift);
            // The next byte is touched only if bits spill into it; it may lie beyond the reserved
            // room otherwise.
            if (remaining > 8 - shift)
                out[1] = std::uint8_t(byte << (8 - shift));
        }
        writeOffset += remaining < 8 ? remaining : 8;
        remaining -= 8;
    }
}

// Writes the top count bits of a word. The bits below them must be zero, and count plus the offset
// within the byte must not exceed 64.
void BitStream::writeFirstBits(std::uint64_t bits, std::int32_t count) {
    EnsureBits(count);
    const int shift = writeOffset & 7;
    std::uint8_t* out = data + (writeOffset >> 3);
    // The written bits of the first byte stay (it is merged into, as a
    // write at a byte boundary starts it afresh); later bytes are replaced.
    std::uint64_t word = std::uint64_t(shift ? out[0] : 0) << 56 | bits >> shift;
    const std::int32_t bytes = (shift + count + 7) >> 3;
    for (std::int32_t i = 0; i < bytes; ++i, word <<= 8)
        out[i] = std::uint8_t(word >> 56);
    writeOffset += count;
}

// Returns count bits at the top of the word with the rest zero, the layout writeFirstBits takes.
// On false the offset has not moved.
bool BitStream::readFirstBits(std::uint64_t& bits, std::int32_t count) {
    if (count > GetUnreadBits())
        return false;
    const int shift = readOffset & 7;
    const std::uint8_t* in = data + (readOffset >> 3);
    const std::int32_t bytes = (shift + count + 7) >> 3;
    std::uint64_t word = 0;
    for (std::int32_t i = 0; i < bytes; ++i)
        word |= std::uint64_t(in[i]) << (56 - 8 * i);
    bits = (word << shift) & ~(~std::uint64_t(0) >> count);
    readOffset += count;
    return true;
}

// With four unsigned bytes, 5 has three zero top bytes and a zero high nibble, giving 1111 0101,
// or 8 bits in place of 32.
void BitStream::writePackedWord(std::uint32_t value, std::int32_t bytes, bool isUnsigned) {
    // The same bits as the byte form: a one for each top byte equal to the
    // match, then a zero and the bytes below, or for the last byte a one
    // and its low half or a zero and the byte.
    const std::uint8_t match = isUnsigned ? 0x00 : 0xFF;
    const std::uint64_t top = std::uint64_t(1) << 63;
    std::uint64_t bits = 0;
    std::int32_t count = 0;
    std::int32_t k = bytes - 1;
    for (; k > 0 && std::uint8_t(value >> (8 * k)) == match; --k)
        bits |= top >> count++;
    if (k > 0) {
        ++count;
        const std::int32_t n = (k + 1) * 8;
        // The swap puts the lowest byte first, as WritePacked sends it. For 300 in four bytes the
        // bits are 11, 0, then 0x2C and 0x01: 19 in all.
        bits |= (__builtin_bswap64(value) & ~(~std::uint64_t(0) >> n)) >> count;
        count += n;
    } else {
        const std::uint8_t low = std::uint8_t(value);
        if ((low & 0xF0) == (match & 0xF0)) {
            bits |= top >> count++;
            bits |= (std::uint64_t(low & 0x0F) << 60) >> count;
            count += 4;
        } else {
            ++count;
            bits |= (std::uint64_t(low) << 56) >> count;
            count += 8;
        }
    }
    writeFirstBits(bits, count);
}

// Bytes above the given width come back zero even for signed values, so -1 in two bytes reads as
// 0xFFFF and the caller must narrow it. On false value is unchanged, but bits already consumed
// stay consumed.
bool BitStream::readPackedWord(std::uint32_t& value, std::int32_t bytes, bool isUnsigned) {
    const std::uint32_t match = isUnsigned ? 0x00 : 0xFF;
    std::uint32_t read = 0;
    std::uint64_t first;
    for (std::int32_t k = bytes - 1; k > 0; --k) {
        bool same;
        if (!Read(same))
            return false;
        if (!same) {
            // Bytes 0 .. k as they came, the ones above them the match.
            if (!readFirstBits(first, (k + 1) * 8))
                return false;
            value = read | std::uint32_t(__builtin_bswap64(first));
            return true;
        }
        read |= match << (8 * k);
    }
    bool half;
    if (!Read(half) || !readFirstBits(first, half ? 4 : 8))
        return false;
    const std::uint32_t low = std::uint32_t(first >> (half ? 60 : 56));
    value = read | (half ? low | (match & 0xF0) : low);
    return true;
}

void BitStream::WriteBytes(const void* input, std::int32_t byteCount) {
    if (byteCount <= 0)
        return;
    if (std::int64_t(byteCount) * 8 > maximumBits)
        throw std::length_error("BitStream: stream too long");
    AppendBits(static_cast<const std::uint8_t*>(input), byteCount * 8, true);
}

void BitStream::AlignWriteToByteBoundary() {
    const std::int32_t aligned = alignUp(writeOffset);
    EnsureBits(aligned - writeOffset);
    writeOffset = aligned;
}

// Aligns even when byteCount is zero or negative and no bytes follow.
void BitStream::WriteByteAligned(const void* input, std::int32_t byteCount) {
    AlignWriteToByteBoundary();
    WriteBytes(input, byteCount);
}

// Advances the source's read offset, and copies fewer bits without notice if the source runs
// short. Chunks hold 2048 bits, so 5000 go as 2048, 2048 and 904.
void BitStream::WriteFrom(BitStream& source, std::int32_t bitCount) {
    std::uint8_t chunk[256];
    std::int32_t left = std::min(bitCount, source.GetUnreadBits());
    while (left > 0) {
        const std::int32_t n = std::min(left, std::int32_t(sizeof chunk * 8));
        source.ExtractBits(chunk, n, true);
        AppendBits(chunk, n, true);
        left -= n;
    }
}

// Input is least significant byte first and bitSize a multiple of 8, at least 8.
void BitStream::WritePacked(const std::uint8_t* input, std::int32_t bitSize, bool isUnsigned) {
    const std::uint8_t match = isUnsigned ? 0x00 : 0xFF;
    for (std::int32_t k = bitSize / 8 - 1; k > 0; --k) {
        if (input[k] == match) {
            WriteOneBit();
        } else {
            WriteZeroBit();
            AppendBits(input, (k + 1) * 8, true);
            return;
        }
    }
    if ((input[0] & 0xF0) == (match & 0xF0)) {
        WriteOneBit();
        const std::uint8_t low = input[0] & 0x0F;
        AppendBits(&low, 4, true);
    } else {
        WriteZeroBit();
        AppendBits(input, 8, true);
    }
}

bool BitStream::Read(bool& value) {
    if (readOffset >= writeOffset)
        return false;
    value = (data[readOffset >> 3] & (0x80 >> (readOffset & 7))) != 0;
    ++readOffset;
    return true;
}

// Goes through Read, so the end of the stream is still checked.
bool BitStream::ReadBitUnchecked(bool& value) { return Read(value); }

// Takes all the bits or none: a count of zero or one beyond the unread bits returns false and
// moves nothing.
bool BitStream::ExtractBits(std::uint8_t* output, std::int32_t bitCount, bool alignRight) {
    if (bitCount <= 0 || bitCount > GetUnreadBits())
        return false;
    const int shift = readOffset & 7;
    std::int32_t remaining = bitCount;
    if (shift == 0 && remaining >= 8) {
        const std::int32_t whole = remaining >> 3;
        std::memcpy(output, data + (readOffset >> 3), std::size_t(whole));
        output += whole;
        readOffset += whole * 8;
        remaining -= whole * 8;
    }
    while (remaining > 0) {
        const std::uint8_t* in = data + (readOffset >> 3);
        std::uint8_t byte = std::uint8_t(in[0] << shift);
        // The second byte is read only when the wanted bits reach into it, which keeps the last
        // read inside the buffer.
        if (shift != 0 && remaining > 8 - shift)
            byte |= std::uint8_t(in[1] >> (8 - shift));
        if (remaining < 8) {
            if (alignRight)
                byte = std::uint8_t(byte >> (8 - remaining));
            else
                byte &= std::uint8_t(0xFF << (8 - remaining));
        }
        *output++ = byte;
        readOffset += remaining < 8 ? remaining : 8;
        remaining -= 8;
    }
    return true;
}

void BitStream::AlignReadToByteBoundary() { readOffset = alignUp(readOffset); }

bool BitStream::ReadByteAligned(void* output, std::int32_t byteCount) {
    if (byteCount <= 0)
        return false;
    AlignReadToByteBoundary();
    // The offset stays aligned even when this check fails.
    if (std::int64_t(byteCount) * 8 > GetUnreadBits())
        return false;
    std::memcpy(output, data + (readOffset >> 3), std::size_t(byteCount));
    readOffset += byteCount * 8;
    return true;
}

bool BitStream::ReadBytes(void* output, std::int32_t byteCount) {
    if (byteCount <= 0 || std::int64_t(byteCount) * 8 > GetUnreadBits())
        return false;
    return ExtractBits(static_cast<std::uint8_t*>(output), byteCount * 8, true);
}

// On false, upper output bytes may already have been filled in.
bool BitStream::ReadPacked(std::uint8_t* output, std::int32_t bitSize, bool isUnsigned) {
    const std::uint8_t match = isUnsigned ? 0x00 : 0xFF;
    for (std::int32_t k = bitSize / 8 - 1; k > 0; --k) {
        bool same;
        if (!Read(same))
            return false;
        if (same)
            output[k] = match;
        else
            return ExtractBits(output, (k + 1) * 8, true);
    }
    bool half;
    if (!Read(half))
        return false;
    if (!half)
        return ExtractBits(output, 8, true);
    std::uint8_t low;
    if (!ExtractBits(&low, 4, true))
        return false;
    output[0] = std::uint8_t(low | (match & 0xF0));
    return true;
}

void BitStream::SkipBits(std::int32_t bits) {
    if (bits <= 0)
        return;
    // A skip past the end stops one bit beyond the written data: at 8 of 10 written bits, skipping
    // 100 leaves 11. The 64-bit sum cannot overflow.
    readOffset = std::int32_t(std::min<std::int64_t>(std::int64_t(readOffset) + bits, std::int64_t(writeOffset) + 1));
}

}  // namespace VNT
