// Feeds arbitrary bytes to the star file reader as a star file (a
// compressed block): a count that does not match the records is refused
// with a reason, never a read past the data or a list longer than it holds.
#include "GLV3D/StarFile.h"
#include "V3D/BinaryInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 24))
        return 0;
    std::unique_ptr<V3D::BinaryInput> in;
    try {
        in = std::make_unique<V3D::BinaryInput>(data, int(size), 1, true);
    } catch (const V3D::BinaryInput::ReadError&) {
        return 0;
    }
    V3D::StarFile stars;
    try {
        if (stars.read(*in)) {
            if (!stars.error.empty() ||
                stars.records.size() * V3D::StarFile::recordBytes > std::size_t(in->getLength()))
                __builtin_trap();
            for (const V3D::StarFile::Record& r : stars.records) {
                const float intensity = V3D::StarFile::intensity(r);
                if (!(intensity >= 0.3f && intensity <= 1.3f))
                    __builtin_trap();
            }
        } else if (stars.error.empty() || !stars.records.empty()) {
            __builtin_trap();
        }
    } catch (const V3D::BinaryInput::ReadError&) {
    }
    return 0;
}
