// Executable files as the version reader reads them: the ELF section table
// searched for the version section, then the block decoded, all with
// bounds.
#include "version/VersionBlock.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

using namespace VNT;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream file(bytes);
    if (const auto section = readElfSection(file, VersionBlock::kSectionName, VersionBlock::kLargestBlock)) {
        if (const auto block = VersionBlock::decode(*section)) {
            std::string value;
            block->queryString("\\StringFileInfo\\040904e4\\FileVersion", value);
            // A decoded block encodes back to the same bytes.
            if (block->encode() != *section)
                __builtin_trap();
        }
    }
    // The block alone, as it would sit in the section.
    if (const auto block = VersionBlock::decode(bytes))
        if (block->encode() != bytes)
            __builtin_trap();
    return 0;
}
