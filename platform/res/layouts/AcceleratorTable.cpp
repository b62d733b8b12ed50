/*
 * Collects fixed-size entries up to the one marked last and hands them over only then, so a failed
 * read leaves the caller's list unchanged.
 */
#include "platform/res/layouts/AcceleratorTable.h"

#include "platform/res/layouts/ByteReader.h"

namespace win {

bool readAcceleratorTable(const BYTE* data, DWORD size, std::vector<ACCEL>* entries) {
    constexpr WORD kLast = 0x80;
    ByteReader in(data, size);
    std::vector<ACCEL> out;
    while (in.left() >= 8) {
        const WORD flags = in.u16();
        ACCEL a;
        // Drops the end mark: flags 0x83 give 0x03.
        a.fVirt = static_cast<BYTE>(flags & 0x7F);
        a.key = in.u16();
        a.cmd = in.u16();
        in.u16();
        out.push_back(a);
        if (flags & kLast) {
            *entries = std::move(out);
            return true;
        }
    }
    return false;
}

}  // namespace win
