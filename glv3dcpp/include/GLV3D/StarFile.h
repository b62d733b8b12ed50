// The star file of a sky folder: a compressed little-endian block (a 32-bit
// length of the content, then a zlib stream of it) whose content is five
// uninterpreted header bytes, a signed 16-bit star count and one record of
// four signed 16-bit values (x, y, z, brightness) per star.
#pragma once

#include "V3D/Vector4.h"

#include <cstdint>
#include <string>
#include <vector>

namespace V3D {

class BinaryInput;

class StarFile {
public:
    struct Record {
        std::int16_t x, y, z, brightness;
    };

    static constexpr int headerBytes = 7;
    static constexpr int recordBytes = 8;

    std::vector<Record> records;
    // The reason the content was refused, "" when it was read.
    std::string error;

    // Reads the uncompressed content from the reader's position. A count
    // that is negative or larger than the records that follow is refused:
    // `error` says why and no records are kept. The reader's own errors (a
    // header cut short) propagate.
    bool read(BinaryInput& in);

    // What a record means: a direction with every value mapped from
    // -32768..32767 to -1..1 as (2v + 1) / 65535, w = 0, and an intensity
    // of b^2 + 0.3 for the brightness b mapped the same way.
    static Vector4 direction(const Record& r);
    static float intensity(const Record& r);
    // The stored value nearest to v in -1..1 under that mapping.
    static std::int16_t quantize(float v);

    // The compressed file's bytes (at most 32767 records).
    std::vector<std::uint8_t> encode() const;
    // Writes encode() to the file, replacing it whole.
    void write(const std::string& filename) const;
};

}  // namespace V3D
