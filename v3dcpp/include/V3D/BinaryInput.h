// Reads little- or big-endian values from a file or a memory block. A file
// is held whole when it has at most 50,000,000 bytes, otherwise in windows
// read on demand. A block may be compressed: a 32-bit uncompressed length in
// the stream's byte order followed by a zlib stream.
//
// The data are untrusted: every read is checked against the data's length
// and fails with ReadError instead of reading past it, and a compressed
// block whose stated length is impossible for its size is refused before
// anything is allocated for it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace V3D {

class BinaryInput {
public:
    // A read outside the data, or data that cannot be what they claim.
    class ReadError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Bytes a file reader keeps in memory at once.
    static constexpr int maxWindowLength = 50000000;

    // Reads the file. A file that is missing or cannot be sized throws the
    // std::string "File not found: \"<name>\"".
    BinaryInput(const std::string& filename, int byteOrder, bool compressed = false);
    // Reads a memory block, named "<memory>". Without `copyMemory` the
    // caller's bytes are used in place and must outlive the reader.
    BinaryInput(const std::uint8_t* data, int dataLength, int byteOrder, bool compressed = false,
                bool copyMemory = true);
    virtual ~BinaryInput();
    BinaryInput(const BinaryInput&) = delete;
    BinaryInput& operator=(const BinaryInput&) = delete;

    std::string getFilename() const { return filename; }
    int getLength() const { return length; }
    // Absolute read position.
    int getPosition() const { return windowStart + pos; }
    bool hasMore() const { return getPosition() < length; }
    int byteOrder() const { return order; }

    void setEndian(int byteOrder);
    void setPosition(int p);
    void skip(int n);

    // The whole data; throws ReadError "Cannot getCArray for a huge file"
    // when only a window of it is in memory.
    const std::uint8_t* getCArray() const;

    std::uint8_t readUInt8();
    std::int8_t readInt8() { return std::int8_t(readUInt8()); }
    std::uint16_t readUInt16();
    std::int16_t readInt16() { return std::int16_t(readUInt16()); }
    std::uint32_t readUInt32();
    std::int32_t readInt32() { return std::int32_t(readUInt32()); }
    void readBytes(int n, void* destination);
    // n bytes; the text ends at the first zero byte among them.
    std::string readString(int n);
    // Up to and including the next zero byte (or the end); the text before it.
    std::string readString();

    // Bit access, least significant bit of each byte first. endBits drops
    // the unread rest of a started byte.
    void beginBits();
    std::uint32_t readBits(int numBits);
    void endBits();

private:
    // Makes sure `count` bytes from the read position are in the buffer.
    void prepareToRead(std::int64_t count);
    void loadWindow(std::int64_t start, std::int64_t minLength);
    void decompress(const std::uint8_t* data, std::int64_t dataLength);
    [[noreturn]] void readPastEnd(std::int64_t count) const;

    int order;
    std::string filename;
    bool swap;
    // Bit-reading state: bits taken from the current byte, the byte, and
    // whether bit access is on.
    std::uint32_t bitPos = 0;
    std::uint32_t bitString = 0;
    std::uint32_t beginEndBits = 0;
    int windowStart = 0;
    int length = 0;
    int bufferLength = 0;
    std::uint8_t* buffer = nullptr;
    int pos = 0;
    bool freeBuffer = false;
};

}  // namespace V3D
