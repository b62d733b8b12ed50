/*
 * Reads and writes star catalogues and converts their 16-bit fields to directions and intensities.
 * read() fills records after checking the count against the bytes that remain; encode() writes the
 * same layout and compresses it. unit() and quantize() are inverse mappings and must change
 * together.
 */
#include "GLV3D/StarFile.h"

#include "V3D/BinaryInput.h"
#include "V3D/BinaryOutput.h"
#include "glv3dcpp/CompressedBlock.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace V3D {

namespace {

// Maps -32768 to -1 and 32767 to 1 symmetrically; 0 becomes 1/65535, so no field decodes to
// exactly zero.
float unit(std::int16_t v) { return float(2 * int(v) + 1) / 65535.0f; }

}  // namespace

bool StarFile::read(BinaryInput& in) {
    error.clear();
    records.clear();
    // Steps over the five-byte tag that encode() writes.
    in.skip(5);
    const int count = in.readInt16();
    const std::int64_t left = std::int64_t(in.getLength()) - in.getPosition();
    // Checked before the resize, in 64 bits, so a refused file leaves records empty and the reason
    // in error.
    if (count < 0 || std::int64_t(count) * recordBytes > left) {
        error =
            "star count " + std::to_string(count) + " does not match the " + std::to_string(left) + " bytes of records";
        return false;
    }
    records.resize(std::size_t(count));
    for (Record& r : records) {
        r.x = in.readInt16();
        r.y = in.readInt16();
        r.z = in.readInt16();
        r.brightness = in.readInt16();
    }
    return true;
}

Vector4 StarFile::direction(const Record& r) { return Vector4(unit(r.x), unit(r.y), unit(r.z), 0.0f); }

float StarFile::intensity(const Record& r) {
    const float b = unit(r.brightness);
    return b * b + 0.3f;
}

std::int16_t StarFile::quantize(float v) {
    // Solves unit() for v and rounds: 1 gives 32767, -1 gives -32768, 0 gives 0. The clamp catches
    // values outside that range.
    const double stored = std::floor((double(v) * 65535.0 - 1.0) / 2.0 + 0.5);
    return std::int16_t(std::clamp(stored, -32768.0, 32767.0));
}

std::vector<std::uint8_t> StarFile::encode() const {
    // The count is stored as a signed 16-bit number.
    if (records.size() > 32767)
        throw std::invalid_argument("a star file holds at most 32767 stars");
    BinaryOutput content(BinaryOutput::memoryName, 1);
    content.writeBytes("stars", 5);
    content.writeInt16(std::int16_t(records.size()));
    for (const Record& r : records) {
        content.writeInt16(r.x);
        content.writeInt16(r.y);
        content.writeInt16(r.z);
        content.writeInt16(r.brightness);
    }
    return compressBlock(content);
}

void StarFile::write(const std::string& filename) const { writeWholeFile(filename, encode()); }

}  // namespace V3D
