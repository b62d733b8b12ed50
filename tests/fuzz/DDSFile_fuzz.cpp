// Feeds arbitrary bytes to the DDS reader: every refusal is a logged text,
// never a read past the data or an allocation beyond its size.
#include "GLV3D/DDSFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 24))
        return 0;
    V3D::DDSFile file("fuzz.dds", data, size);
    if (!file.error.empty() && !file.bytes.empty())
        __builtin_trap();
    if (file.bytes.size() > size)
        __builtin_trap();
    return 0;
}
