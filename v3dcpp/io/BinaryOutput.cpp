/*
 * Collects written bytes in a growing buffer and turns them into a file at commit(). bufferLen is
 * the length of the data held, maxBufferLen the space allocated and pos the write position; the
 * write methods get their room from reserveBytes, which extends the data. When a file writer's
 * buffer cannot grow further, spill hands older bytes to an AtomicFileWriter and counts them in
 * alreadyWritten, so buffer offsets then lag the file's by that amount.
 */
#include "V3D/BinaryOutput.h"

#include "V3D/Array.h"
#include "V3D/Filename.h"
#include "V3D/FileUtil.h"
#include "V3D/StringUtils.h"
#include "V3D/System.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/AtomicFileWriter.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace V3D {

namespace {

// A file writer grows its buffer freely below this many bytes.
constexpr std::int64_t spillThreshold = 400000000;
// Bytes an early write leaves in memory.
constexpr int keptInMemory = 10485760;

}  // namespace

// Compared with filename by its text: a writer under this name does not spill, and its commit()
// writes no file.
const char* const BinaryOutput::memoryName = "<memory>";

BinaryOutput::BinaryOutput(const std::string& filename, int byteOrder) : filename(filename) { setEndian(byteOrder); }

// Only frees the buffer; it does not commit, so data still held here is discarded.
BinaryOutput::~BinaryOutput() { System::free(buffer); }

void BinaryOutput::setEndian(int byteOrder) { swap = byteOrder != System::machineByteOrder(); }

// Makes n bytes from pos writable without advancing over them. With pos 10 and bufferLen 20, n = 4
// leaves bufferLen at 20 and n = 15 makes it 25. The buffer may be reallocated or shifted, so
// pointers into it must be taken after this call.
void BinaryOutput::reserveBytes(int n) {
    if (n < 0)
        throw std::runtime_error("Cannot reserve a negative number of bytes in BinaryOutput.");
    const int oldBufferLen = bufferLen;
    const std::int64_t wanted = std::int64_t(pos) + n;
    if (wanted > std::numeric_limits<int>::max())
        throw std::runtime_error(filename == memoryName
                                     ? "Out of memory while writing to memory in BinaryOutput (no RAM left)."
                                     : "Out of memory while writing to disk in BinaryOutput (could not create a "
                                       "large enough buffer).");
    bufferLen = std::max(bufferLen, int(wanted));
    if (bufferLen > maxBufferLen)
        grow(n, oldBufferLen);
}

void BinaryOutput::grow(int needed, int oldBufferLen) {
    // bufferLen already counts the new bytes, so the capacity covers them: 200 bytes ask for 400.
    const std::int64_t capacity =
        std::min<std::int64_t>(100 + std::int64_t(1.5 * bufferLen), std::numeric_limits<int>::max());
    if (filename == memoryName || capacity < spillThreshold) {
        if (void* grown = System::realloc(buffer, std::size_t(capacity))) {
            buffer = static_cast<std::uint8_t*>(grown);
            maxBufferLen = int(capacity);
            return;
        }
    }
    // The reservation is undone because spill must see only bytes really written; it reserves
    // again once it has made room.
    bufferLen = oldBufferLen;
    if (filename == memoryName)
        throw std::runtime_error("Out of memory while writing to memory in BinaryOutput (no RAM left).");
    spill(needed);
}

void BinaryOutput::spill(int needed) {
    if (maxBufferLen < needed)
        throw std::runtime_error(
            "Out of memory while writing to disk in BinaryOutput (could not create a large enough buffer).");
    // The last 10485760 bytes stay if that still moves at least a third of the data: of 200000000
    // bytes 189514240 go out, but 12000000 would move only 1514240, so all of them are chosen.
    int count = bufferLen - keptInMemory;
    if (count < bufferLen / 3)
        count = bufferLen;
    // The write position may sit before the end; bytes it may still change
    // stay in memory.
    count = std::min(count, pos);
    // With pos at 0 nothing may leave the buffer, and reserving again would lead straight back
    // here.
    if (count <= 0)
        throw std::runtime_error(
            "Out of memory while writing to disk in BinaryOutput (could not create a large enough buffer).");

    if (!early) {
        createFolder();
        early = std::make_unique<win::AtomicFileWriter>(filename);
    }
    std::string error;
    if (!early->append(buffer, std::size_t(count), &error))
        throw std::runtime_error("Could not write \"" + filename + "\": " + error);
    std::memmove(buffer, buffer + count, std::size_t(bufferLen - count));
    bufferLen -= count;
    pos -= count;
    alreadyWritten += count;
    reserveBytes(needed);
}

// n is the length of the whole output, spilled bytes included, and those can no longer be cut off.
// Shrinking puts pos at the new end; growing leaves it at the old end, so the next write goes over
// the added zeros.
void BinaryOutput::setLength(std::int64_t n) {
    const std::int64_t l = n - alreadyWritten;
    if (l < 0)
        throw std::runtime_error("Cannot resize huge files to be shorter.");
    if (l < bufferLen) {
        pos = int(l);
        bufferLen = int(l);
    } else if (l > bufferLen) {
        if (l > std::numeric_limits<int>::max())
            throw std::runtime_error("Out of memory while writing to memory in BinaryOutput (no RAM left).");
        const int extra = int(l) - bufferLen;
        pos = bufferLen;
        reserveBytes(extra);
        // Counted back from the new end, because a spill inside reserveBytes may have shifted the
        // data. Growing from 10 to 16 bytes clears bytes 10 to 15.
        std::memset(buffer + bufferLen - extra, 0, std::size_t(extra));
    }
}

void BinaryOutput::writeUInt8(std::uint8_t v) {
    reserveBytes(1);
    buffer[pos++] = v;
}

void BinaryOutput::writeUInt16(std::uint16_t v) {
    reserveBytes(2);
    std::uint8_t* p = buffer + pos;
    if (swap) {
        p[0] = std::uint8_t(v >> 8);
        p[1] = std::uint8_t(v);
    } else {
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
    }
    pos += 2;
}

void BinaryOutput::writeUInt32(std::uint32_t v) {
    reserveBytes(4);
    std::uint8_t* p = buffer + pos;
    for (int i = 0; i < 4; ++i)
        p[swap ? 3 - i : i] = std::uint8_t(v >> (8 * i));
    pos += 4;
}

void BinaryOutput::writeBytes(const void* bytes, int n) {
    reserveBytes(n);
    if (n > 0)
        std::memcpy(buffer + pos, bytes, std::size_t(n));
    pos += n;
}

void BinaryOutput::writeString(const char* text) {
    const std::size_t n = std::strlen(text);
    if (n >= std::size_t(std::numeric_limits<int>::max()))
        throw std::runtime_error("Out of memory while writing to memory in BinaryOutput (no RAM left).");
    writeBytes(text, int(n) + 1);
}

// Zero bytes inside the text are copied too, but BinaryInput::readString() without a length stops
// at the first one.
void BinaryOutput::writeString(const std::string& text) {
    if (text.size() >= std::size_t(std::numeric_limits<int>::max()))
        throw std::runtime_error("Out of memory while writing to memory in BinaryOutput (no RAM left).");
    reserveBytes(int(text.size()) + 1);
    if (!text.empty())
        std::memcpy(buffer + pos, text.data(), text.size());
    pos += int(text.size());
    buffer[pos++] = 0;
}

void BinaryOutput::beginBits() {
    beginEndBits = 1;
    bitPos = 0;
    bitString = 0;
}

// Fills each byte from its lowest bit, the order in which BinaryInput::readBits takes them: 5 in 3
// bits and then 22 in 5 bits make the byte 0xB5.
void BinaryOutput::writeBits(std::uint32_t value, int numBits) {
    if (numBits < 0 || numBits > 32)
        throw std::runtime_error("Cannot write more than 32 bits at once.");
    for (int i = 0; i < numBits; ++i) {
        bitString |= int((value >> i) & 1u) << bitPos;
        if (++bitPos == 8) {
            writeUInt8(std::uint8_t(bitString));
            bitPos = 0;
            bitString = 0;
        }
    }
}

// Pads the last byte with zero bits, so 5 in 3 bits alone goes out as 0x05. Until this call, bits
// short of a full byte are not in the buffer.
void BinaryOutput::endBits() {
    if (bitPos > 0)
        writeUInt8(std::uint8_t(bitString));
    bitPos = 0;
    bitString = 0;
    beginEndBits = 0;
}

void BinaryOutput::createFolder() const {
    std::string root, base, ext;
    Array<std::string> parts;
    parseFilename(filename, root, parts, base, ext);
    const std::string dir = root + stringJoin(parts, '/');
    if (!dir.empty() && !fileExists(dir) && !createDirectory(dir))
        throw std::runtime_error("Could not create the folder \"" + dir + "\" for \"" + filename + "\".");
}

void BinaryOutput::commit(bool flush) {
    isCommitted = true;
    if (filename == memoryName)
        return;

    createFolder();
    // The file is replaced whole; every write syncs it, so `flush` asks for
    // nothing more.
    (void)flush;
    std::string error;
    // After a spill the buffer holds only the tail, which is appended before the file is
    // committed. The writer is dropped on failure as well, so a further commit() ends in the throw
    // below.
    if (early) {
        const bool ok = early->append(buffer, std::size_t(bufferLen), &error) && early->commit(&error);
        early.reset();
        if (!ok)
            throw std::runtime_error("Could not write \"" + filename + "\": " + error);
        return;
    }
    if (alreadyWritten > 0)
        // The older part now lives only in the committed file.
        throw std::runtime_error("\"" + filename + "\" was already committed in parts and cannot be written again.");
    if (!win::WriteFileAtomically(filename, buffer, std::size_t(bufferLen), &error))
        throw std::runtime_error("Could not write \"" + filename + "\": " + error);
}

}  // namespace V3D
