/*
 * Reads integers, strings, raw bytes and single bits in a chosen byte order from a file or a
 * memory block. A large uncompressed file is seen through a window: windowStart is the file offset
 * of buffer[0] and pos counts from there, so the absolute position is their sum. Reads go through
 * prepareToRead, which checks the range and has loadWindow reopen the file by name when the bytes
 * are not in memory. Compressed input is expanded whole at construction and then reads like a
 * plain block.
 */
#include "V3D/BinaryInput.h"

#include "V3D/FileUtil.h"
#include "V3D/System.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <limits>

namespace V3D {

namespace {

// Deflate cannot expand more than 1032 times (a 258-byte match in 2 bits),
// so a block claiming more is refused before anything is allocated for it.
constexpr std::int64_t maxInflateRatio = 1032;

// Builds the value from single bytes, so p needs no alignment. The bytes 12 34 56 78 (hex) give
// 0x12345678 with swap and 0x78563412 without.
std::uint32_t load32(const std::uint8_t* p, bool swap) {
    if (swap)
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

std::string fileNotFound(const std::string& filename) { return format("File not found: \"%s\"", filename.c_str()); }

struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file)
            std::fclose(file);
    }
};

}  // namespace

BinaryInput::BinaryInput(const std::string& filename, int byteOrder, bool compressed)
    : order(byteOrder), filename(filename), swap(byteOrder != System::machineByteOrder()) {
    const std::int64_t size = fileLength(filename);
    if (size < 0)
        throw fileNotFound(filename);
    FileCloser file{std::fopen(filename.c_str(), "rb")};
    if (!file.file)
        throw fileNotFound(filename);
    if (size > std::numeric_limits<int>::max())
        throw format("File too large: \"%s\"", filename.c_str());
    length = int(size);

    // Compressed data has to be in memory whole, since decompress takes it in one call; other
    // files start with at most maxWindowLength bytes.
    bufferLength = (compressed || length <= maxWindowLength) ? length : maxWindowLength;
    for (;;) {
        // The extra byte keeps the request above zero for an empty file. If memory is short, an
        // uncompressed file retries with half the window until a request of 1024 bytes or fewer
        // fails.
        buffer = static_cast<std::uint8_t*>(System::malloc(std::size_t(bufferLength) + 1));
        if (buffer != nullptr)
            break;
        if (compressed)
            throw std::runtime_error("Not enough memory to load compressed file. (1)");
        if (bufferLength <= 1024)
            throw std::runtime_error("Tried to read a larger memory chunk than could fit in memory. (2)");
        bufferLength /= 2;
    }
    freeBuffer = true;

    const std::size_t got = std::fread(buffer, 1, std::size_t(bufferLength), file.file);
    if (got != std::size_t(bufferLength))
        throw format("Could not read file: \"%s\"", filename.c_str());
    pos = 0;

    if (compressed) {
        if (bufferLength != length)
            throw std::runtime_error("Not enough memory to load compressed file. (2)");
        // decompress puts its own block in buffer, so the packed bytes are held apart here and
        // freed whether it returns or throws.
        std::uint8_t* packed = buffer;
        buffer = nullptr;
        try {
            decompress(packed, length);
        } catch (...) {
            System::free(packed);
            throw;
        }
        System::free(packed);
    }
}

BinaryInput::BinaryInput(const std::uint8_t* data, int dataLength, int byteOrder, bool compressed, bool copyMemory)
    : order(byteOrder), filename("<memory>"), swap(byteOrder != System::machineByteOrder()) {
    if (dataLength < 0 || (data == nullptr && dataLength > 0))
        throw ReadError("Invalid memory block for a binary reader.");
    if (compressed) {
        decompress(data, dataLength);
    } else if (copyMemory) {
        buffer = static_cast<std::uint8_t*>(System::malloc(std::size_t(dataLength) + 1));
        if (buffer == nullptr)
            throw std::runtime_error("Not enough memory to copy a memory block.");
        if (dataLength > 0)
            std::memcpy(buffer, data, std::size_t(dataLength));
        freeBuffer = true;
        length = bufferLength = dataLength;
    } else {
        // The reader only borrows the caller's block here: it must outlive the reader, and
        // freeBuffer = false keeps the destructor from releasing it.
        buffer = const_cast<std::uint8_t*>(data);
        freeBuffer = false;
        length = bufferLength = dataLength;
    }
}

BinaryInput::~BinaryInput() {
    if (freeBuffer)
        System::free(buffer);
    buffer = nullptr;
}

// The block is a 4-byte length in the reader's byte order, followed by a zlib stream. The length
// is checked before anything is allocated: 10 packed bytes may claim at most 10320.
void BinaryInput::decompress(const std::uint8_t* data, std::int64_t dataLength) {
    if (dataLength < 4)
        throw ReadError(format("Compressed block in \"%s\" is too short.", filename.c_str()));
    const std::uint32_t stated = load32(data, swap);
    const std::int64_t packed = dataLength - 4;
    if (stated > std::uint32_t(std::numeric_limits<int>::max()) || std::int64_t(stated) > packed * maxInflateRatio)
        throw ReadError(format("Compressed block in \"%s\" states an impossible length (%u bytes from %lld).",
                               filename.c_str(), stated, static_cast<long long>(packed)));

    std::uint8_t* out = static_cast<std::uint8_t*>(System::malloc(std::size_t(stated) + 1));
    if (out == nullptr)
        throw std::runtime_error("Not enough memory to load compressed file. (1)");
    uLongf outLength = stated;
    const int result = ::uncompress(out, &outLength, data + 4, uLong(packed));
    if (result != Z_OK) {
        System::free(out);
        throw ReadError(format("Compressed block in \"%s\" is corrupt.", filename.c_str()));
    }
    buffer = out;
    freeBuffer = true;
    // uncompress has replaced outLength with the number of bytes it produced, so the reader's
    // length follows the real data and not the stated figure.
    length = bufferLength = int(outLength);
    windowStart = 0;
    pos = 0;
}

void BinaryInput::setEndian(int byteOrder) {
    order = byteOrder;
    swap = byteOrder != System::machineByteOrder();
}

const std::uint8_t* BinaryInput::getCArray() const {
    if (windowStart != 0 || bufferLength < length)
        throw ReadError("Cannot getCArray for a huge file");
    return buffer;
}

void BinaryInput::readPastEnd(std::int64_t count) const {
    throw ReadError(format("Read past the end of \"%s\" (%lld bytes at %lld of %d).", filename.c_str(),
                           static_cast<long long>(count), static_cast<long long>(windowStart) + pos, length));
}

// Refills the buffer from file offset start and re-bases pos so that the absolute position stays
// the same. The buffer may be reallocated to hold minLength bytes, so callers must take pointers
// into it only afterwards.
void BinaryInput::loadWindow(std::int64_t start, std::int64_t minLength) {
    const std::int64_t absolute = std::int64_t(windowStart) + pos;
    if (minLength > bufferLength) {
        void* grown = System::realloc(buffer, std::size_t(minLength) + 1);
        if (grown == nullptr)
            throw std::runtime_error("Tried to read a larger memory chunk than could fit in memory. (2)");
        buffer = static_cast<std::uint8_t*>(grown);
        bufferLength = int(minLength);
    }
    FileCloser file{std::fopen(filename.c_str(), "rb")};
    if (!file.file || std::fseek(file.file, long(start), SEEK_SET) != 0)
        throw fileNotFound(filename);
    const std::int64_t wanted = std::min<std::int64_t>(bufferLength, length - start);
    if (wanted > 0 && std::fread(buffer, 1, std::size_t(wanted), file.file) != std::size_t(wanted))
        throw format("Could not read file: \"%s\"", filename.c_str());
    windowStart = int(start);
    pos = int(absolute - start);
}

// Must run before bytes are taken from buffer. With 1000 of 1500 bytes buffered and pos at 990, a
// count of 20 is within the file but not the window, so the window moves to 990 and pos becomes 0.
void BinaryInput::prepareToRead(std::int64_t count) {
    const std::int64_t absolute = std::int64_t(windowStart) + pos;
    if (count < 0 || absolute < 0 || absolute + count > length)
        readPastEnd(count);
    if (std::int64_t(pos) + count > bufferLength || pos < 0)
        loadWindow(absolute, count);
}

// A position outside the data is stored without complaint, and the next read throws. Otherwise pos
// has to be set before loadWindow, which works out the absolute position from it.
void BinaryInput::setPosition(int p) {
    pos = p - windowStart;
    if ((pos < 0 || pos > bufferLength) && p >= 0 && p < length)
        loadWindow(p, 0);
}

// A negative n steps back; the sum is made in 64 bits so that it cannot overflow before the check.
void BinaryInput::skip(int n) {
    const std::int64_t target = std::int64_t(windowStart) + pos + n;
    if (target < 0 || target > std::numeric_limits<int>::max())
        readPastEnd(n);
    setPosition(int(target));
}

std::uint8_t BinaryInput::readUInt8() {
    prepareToRead(1);
    return buffer[pos++];
}

std::uint16_t BinaryInput::readUInt16() {
    prepareToRead(2);
    const std::uint8_t* p = buffer + pos;
    pos += 2;
    if (swap)
        return std::uint16_t((p[0] << 8) | p[1]);
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t BinaryInput::readUInt32() {
    prepareToRead(4);
    const std::uint8_t* p = buffer + pos;
    pos += 4;
    return load32(p, swap);
}

void BinaryInput::readBytes(int n, void* destination) {
    prepareToRead(n);
    if (n > 0)
        std::memcpy(destination, buffer + pos, std::size_t(n));
    pos += n;
}

// Consumes n bytes however short the text is: a field of 8 bytes holding abc and zeros returns abc
// and moves on by 8.
std::string BinaryInput::readString(int n) {
    prepareToRead(n);
    const char* p = reinterpret_cast<const char*>(buffer + pos);
    std::string text(p, ::strnlen(p, std::size_t(n)));
    pos += n;
    return text;
}

// The closing zero is consumed but not returned. Running out of data also ends the string, without
// an error.
std::string BinaryInput::readString() {
    std::string text;
    while (hasMore()) {
        const std::uint8_t c = readUInt8();
        if (c == 0)
            break;
        text += char(c);
    }
    return text;
}

void BinaryInput::beginBits() {
    beginEndBits = 1;
    bitPos = 0;
    bitString = 0;
}

// Bits come lowest first, and a new byte is fetched only when bitPos is 0. From the byte 0xB5
// (10110101), readBits(3) gives 5 and readBits(5) then gives 22.
std::uint32_t BinaryInput::readBits(int numBits) {
    if (numBits < 0 || numBits > 32)
        throw ReadError(format("Cannot read %d bits at once.", numBits));
    std::uint32_t value = 0;
    for (int i = 0; i < numBits; ++i) {
        if (bitPos == 0)
            bitString = readUInt8();
        value |= ((bitString >> bitPos) & 1u) << i;
        bitPos = (bitPos + 1) & 7;
    }
    return value;
}

// Unread bits of the last byte are dropped: that byte is already consumed, so the next read starts
// at the one after it.
void BinaryInput::endBits() {
    beginEndBits = 0;
    bitPos = 0;
}

}  // namespace V3D
