// Builds a byte buffer of little- or big-endian values and writes it to a
// file on commit, creating the file's folders. The file is replaced whole:
// readers never see half of it. Past 400,000,000 bytes a file writer moves
// the older part of its buffer to a temporary file beside the target early
// and keeps only the newest 10,485,760 bytes in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace win {
class AtomicFileWriter;
}

namespace V3D {

class BinaryOutput {
public:
    // The file name of output that never goes to a file.
    static const char* const memoryName;

    explicit BinaryOutput(const std::string& filename = memoryName, int byteOrder = 1);
    virtual ~BinaryOutput();
    BinaryOutput(const BinaryOutput&) = delete;
    BinaryOutput& operator=(const BinaryOutput&) = delete;

    std::string getFilename() const { return filename; }
    void setEndian(int byteOrder);
    bool committed() const { return isCommitted; }

    // Bytes in the whole stream, including those already written early.
    std::int64_t length() const { return std::int64_t(bufferLen) + alreadyWritten; }
    // The bytes still in memory (all of them unless some were written early).
    const std::uint8_t* getCArray() const { return buffer; }
    int bufferLength() const { return bufferLen; }
    // Write position within the bytes in memory.
    int position() const { return pos; }

    // Buffer length = max(buffer length, position + n), growing the buffer.
    void reserveBytes(int n);
    // Cuts or extends the stream to n bytes in all; the write position moves
    // to the new end when cutting. Throws "Cannot resize huge files to be
    // shorter." below what was already written early.
    void setLength(std::int64_t n);

    void writeUInt8(std::uint8_t v);
    void writeInt8(std::int8_t v) { writeUInt8(std::uint8_t(v)); }
    void writeUInt16(std::uint16_t v);
    void writeInt16(std::int16_t v) { writeUInt16(std::uint16_t(v)); }
    void writeUInt32(std::uint32_t v);
    void writeInt32(std::int32_t v) { writeUInt32(std::uint32_t(v)); }
    void writeBytes(const void* bytes, int n);
    // The text and its terminating zero byte.
    void writeString(const char* text);
    void writeString(const std::string& text);

    // Bit access, least significant bit of each byte first; endBits writes
    // a started byte.
    void beginBits();
    void writeBits(std::uint32_t value, int numBits);
    void endBits();

    // Writes the stream to the file, replacing it whole, after creating its
    // folder with every missing parent. Output named "<memory>" writes
    // nothing. Throws std::runtime_error when the file cannot be written.
    void commit(bool flush = true);

private:
    void grow(int needed, int oldBufferLen);
    void spill(int needed);
    // Creates the file's folder with every missing parent.
    void createFolder() const;

    std::string filename;
    bool isCommitted = false;
    // Bit-writing state: bits used in the current byte, the byte, and
    // whether bit access is on.
    int bitPos = 0;
    int bitString = 0;
    int beginEndBits = 0;
    bool swap = false;
    std::uint8_t* buffer = nullptr;
    int bufferLen = 0;
    int maxBufferLen = 0;
    int pos = 0;
    // Bytes already moved to the file's temporary by early writes.
    std::int64_t alreadyWritten = 0;
    std::unique_ptr<win::AtomicFileWriter> early;
};

}  // namespace V3D
