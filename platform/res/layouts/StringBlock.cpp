/*
 * Reads sixteen counted strings straight into the caller's array, which a failed read may have
 * partly overwritten.
 */
#include "platform/res/layouts/StringBlock.h"

#include "platform/res/layouts/ByteReader.h"

namespace win {

bool readStringBlock(const BYTE* data, DWORD size, std::array<std::string, 16>* strings) {
    ByteReader in(data, size);
    for (std::string& s : *strings)
        s = in.counted16();
    return in.ok();
}

}  // namespace win
