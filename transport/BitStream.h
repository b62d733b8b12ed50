// The bit-level message buffer of the network stack. Values are packed
// without gaps at any bit position; bit i of the stream is bit 7 - (i mod 8)
// of byte i / 8. Multi-byte values travel least significant byte first, each
// byte most significant bit first. Reads report success and never run past
// the written length.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace VNT {

class BitStream {
public:
    static constexpr int inlineBytes = 256;

    BitStream();
    // An empty stream with room for the given number of bytes.
    explicit BitStream(std::uint32_t initialBytes);
    // A stream whose content is the given bytes. Without copy the stream
    // reads (and may overwrite within its length) the caller's memory.
    BitStream(std::uint8_t* data, std::uint32_t lengthBytes, bool copy);
    // The same over read-only memory: a write into borrowed read-only
    // memory first takes a copy of its own.
    BitStream(const std::uint8_t* data, std::uint32_t lengthBytes, bool copy);
    ~BitStream();
    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;

    void Reset();
    void RewindWrite() { writeOffset = 0; }
    // Moves the write offset to overwrite a field in place; never beyond the
    // written length.
    void SeekWrite(std::int32_t bits);
    // A fresh copy of the content (ceil(write offset / 8) bytes); returns the
    // write offset in bits.
    std::int32_t CopyOut(std::unique_ptr<std::uint8_t[]>& out) const;

    // ---- writing
    void Write(bool value) { value ? WriteOneBit() : WriteZeroBit(); }
    void WriteZeroBit();
    void WriteOneBit();
    void AppendBits(const std::uint8_t* input, std::int32_t bitCount, bool rightAligned);
    void WriteBytes(const void* input, std::int32_t byteCount);
    void WriteByteAligned(const void* input, std::int32_t byteCount);
    void WriteFrom(BitStream& source, std::int32_t bitCount);
    // An integer of bitSize bits (a multiple of 8) given as its little-endian
    // bytes, in the packed form.
    void WritePacked(const std::uint8_t* input, std::int32_t bitSize, bool isUnsigned);
    void AlignWriteToByteBoundary();

    template <class T>
    void Write(T value) {
        static_assert(std::is_arithmetic<T>::value && !std::is_same<T, bool>::value, "integer or float");
        if constexpr (sizeof(T) <= 4) {
            writeFirstBits(firstBitsOf(value), std::int32_t(sizeof(T) * 8));
        } else {
            std::uint8_t bytes[sizeof(T)];
            toLittleEndian(value, bytes);
            AppendBits(bytes, std::int32_t(sizeof(T) * 8), true);
        }
    }
    template <class T>
    void WritePacked(T value, bool isUnsigned = true) {
        static_assert(std::is_integral<T>::value && !std::is_same<T, bool>::value, "integer");
        if constexpr (sizeof(T) <= 4) {
            typename Unsigned<sizeof(T)>::type u;
            std::memcpy(&u, &value, sizeof(T));
            writePackedWord(u, std::int32_t(sizeof(T)), isUnsigned);
        } else {
            std::uint8_t bytes[sizeof(T)];
            toLittleEndian(value, bytes);
            WritePacked(bytes, std::int32_t(sizeof(T) * 8), isUnsigned);
        }
    }

    // ---- reading
    bool Read(bool& value);
    // One bit without the caller testing the length; past the end it fails
    // instead of reading outside the buffer.
    bool ReadBitUnchecked(bool& value);
    bool ExtractBits(std::uint8_t* output, std::int32_t bitCount, bool alignRight);
    bool ReadByteAligned(void* output, std::int32_t byteCount);
    // Whole bytes at the current bit position.
    bool ReadBytes(void* output, std::int32_t byteCount);
    bool ReadPacked(std::uint8_t* output, std::int32_t bitSize, bool isUnsigned);
    // Advances the read offset; a later bounded read fails when it went past
    // the end.
    void SkipBits(std::int32_t bits);
    void AlignReadToByteBoundary();

    template <class T>
    bool Read(T& value) {
        static_assert(std::is_arithmetic<T>::value && !std::is_same<T, bool>::value, "integer or float");
        if constexpr (sizeof(T) <= 4) {
            std::uint64_t first;
            if (!readFirstBits(first, std::int32_t(sizeof(T) * 8)))
                return false;
            // The little-endian bytes come first in the stream.
            const auto u = static_cast<typename Unsigned<sizeof(T)>::type>(__builtin_bswap64(first));
            std::memcpy(&value, &u, sizeof(T));
            return true;
        }
        std::uint8_t bytes[sizeof(T)];
        if (!ExtractBits(bytes, std::int32_t(sizeof(T) * 8), true))
            return false;
        value = fromLittleEndian<T>(bytes);
        return true;
    }
    template <class T>
    bool ReadPacked(T& value, bool isUnsigned = true) {
        static_assert(std::is_integral<T>::value && !std::is_same<T, bool>::value, "integer");
        if constexpr (sizeof(T) <= 4) {
            std::uint32_t u;
            if (!readPackedWord(u, std::int32_t(sizeof(T)), isUnsigned))
                return false;
            const auto v = static_cast<typename Unsigned<sizeof(T)>::type>(u);
            std::memcpy(&value, &v, sizeof(T));
            return true;
        }
        std::uint8_t bytes[sizeof(T)] = {};
        if (!ReadPacked(bytes, std::int32_t(sizeof(T) * 8), isUnsigned))
            return false;
        value = fromLittleEndian<T>(bytes);
        return true;
    }

    // ---- state
    std::int32_t GetWriteOffset() const { return writeOffset; }
    std::int32_t GetReadOffset() const { return readOffset; }
    void SetReadOffset(std::int32_t bits);
    std::int32_t GetUnreadBits() const { return writeOffset > readOffset ? writeOffset - readOffset : 0; }
    std::int32_t GetByteLength() const { return int32_t((std::int64_t(writeOffset) + 7) >> 3); }
    std::int32_t GetAllocatedBits() const { return allocatedBits; }
    std::uint8_t* GetData() { return data; }
    const std::uint8_t* GetData() const { return data; }
    bool UsesInlineBuffer() const { return data == inlineBuffer; }
    bool OwnsData() const { return ownsData; }

    // Makes room for bits more bits at the write offset.
    void EnsureBits(std::int32_t bits) {
        const std::int64_t needed = std::int64_t(writeOffset) + bits;
        if (bits > 0 && (readOnly || needed > allocatedBits || needed > maximumBits))
            growFor(bits);
    }

    template <class T>
    static void toLittleEndian(T value, std::uint8_t* bytes) {
        typename std::conditional<
            sizeof(T) == 8, std::uint64_t,
            typename std::conditional<
                sizeof(T) == 4, std::uint32_t,
                typename std::conditional<sizeof(T) == 2, std::uint16_t, std::uint8_t>::type>::type>::type u;
        std::memcpy(&u, &value, sizeof(T));
        for (unsigned i = 0; i < sizeof(T); ++i)
            bytes[i] = std::uint8_t(u >> (8 * i));
    }
    template <class T>
    static T fromLittleEndian(const std::uint8_t* bytes) {
        typename std::conditional<
            sizeof(T) == 8, std::uint64_t,
            typename std::conditional<
                sizeof(T) == 4, std::uint32_t,
                typename std::conditional<sizeof(T) == 2, std::uint16_t, std::uint8_t>::type>::type>::type u = 0;
        for (unsigned i = 0; i < sizeof(T); ++i)
            u |= decltype(u)(bytes[i]) << (8 * i);
        T value;
        std::memcpy(&value, &u, sizeof(T));
        return value;
    }

private:
    // Offsets are signed 32-bit bit counts; a stream never holds more than
    // this many bits, so every doubling of the needed size stays
    // representable.
    static constexpr std::int64_t maximumBits = std::int64_t(1) << 30;

    template <std::size_t N>
    struct Unsigned {
        using type =
            typename std::conditional<N == 4, std::uint32_t,
                                      typename std::conditional<N == 2, std::uint16_t, std::uint8_t>::type>::type;
    };
    // A value of up to 4 bytes as its stream bits, the first at the top of
    // the word: its little-endian bytes, each most significant bit first.
    template <class T>
    static std::uint64_t firstBitsOf(T value) {
        typename Unsigned<sizeof(T)>::type u;
        std::memcpy(&u, &value, sizeof(T));
        return __builtin_bswap64(std::uint64_t(u));
    }
    // Up to 57 bits given at the top of a word, through that one word.
    void writeFirstBits(std::uint64_t bits, std::int32_t count);
    bool readFirstBits(std::uint64_t& bits, std::int32_t count);
    // The packed form of a value of up to 4 bytes.
    void writePackedWord(std::uint32_t value, std::int32_t bytes, bool isUnsigned);
    bool readPackedWord(std::uint32_t& value, std::int32_t bytes, bool isUnsigned);
    void growFor(std::int32_t bits);
    void freeHeap();
    void takePrivateCopy(std::int32_t minimumBytes);

    std::int32_t writeOffset = 0;
    std::int32_t allocatedBits = inlineBytes * 8;
    std::int32_t readOffset = 0;
    std::uint8_t* data;
    bool ownsData = true;
    bool readOnly = false;  // borrowed memory that must not be written
    std::uint8_t inlineBuffer[inlineBytes];
};

}  // namespace VNT
