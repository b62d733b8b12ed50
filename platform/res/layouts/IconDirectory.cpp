/*
 * Parses an icon or cursor group directory into entries and picks the entry closest to a wanted
 * size. The caller's vector is replaced only after the whole directory has been read.
 */
#include "platform/res/layouts/IconDirectory.h"

#include "platform/res/layouts/ByteReader.h"

#include <utility>

namespace win {

bool readIconDirectory(const BYTE* data, DWORD size, bool icon, std::vector<IconDirectoryEntry>* entries) {
    constexpr std::size_t kEntryBytes = 14;
    ByteReader in(data, size);
    const WORD reserved = in.u16();
    const WORD type = in.u16();
    const WORD count = in.u16();
    if (!in.ok() || reserved != 0 || type != (icon ? 1 : 2) || in.left() / kEntryBytes < count)
        return false;
    std::vector<IconDirectoryEntry> out(count);
    for (IconDirectoryEntry& e : out) {
        if (icon) {
            // Two byte fields read as one little-endian word: 0x2010 is width 16 and height 32.
            const WORD size16 = in.u16();
            e.width = (size16 & 0xFF) ? (size16 & 0xFF) : 256;
            e.height = (size16 >> 8) ? (size16 >> 8) : 256;
            e.colorCount = in.u16() & 0xFF;
        } else {
            e.width = in.u16();
            e.height = in.u16() / 2;
        }
        e.planes = in.u16();
        e.bitCount = in.u16();
        e.bytes = in.u32();
        e.id = in.u16();
    }
    if (!in.ok())
        return false;
    *entries = std::move(out);
    return true;
}

int bestIconEntry(const std::vector<IconDirectoryEntry>& entries, int cx, int cy) {
    int best = -1;
    auto rank = [&](const IconDirectoryEntry& e) {
        // Lower is better: exact, then larger by the least, then smaller by
        // the least.
        const long dw = long(e.width) - cx, dh = long(e.height) - cy;
        const long distance = (dw < 0 ? -dw : dw) + (dh < 0 ? -dh : dh);
        // One side too small is enough for band 2. For 32 x 32, a 48 x 48 entry ranks (1, 32) and
        // beats a 24 x 24 one at (2, 16), though the latter is nearer.
        const int band = distance == 0 ? 0 : (dw >= 0 && dh >= 0 ? 1 : 2);
        return std::make_pair(band, distance);
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (best < 0) {
            best = static_cast<int>(i);
            continue;
        }
        const auto a = rank(entries[i]), b = rank(entries[static_cast<std::size_t>(best)]);
        // Both comparisons are strict, so of entries equal in rank and depth the earliest stays.
        if (a < b || (a == b && entries[i].bitCount > entries[static_cast<std::size_t>(best)].bitCount))
            best = static_cast<int>(i);
    }
    return best;
}

}  // namespace win
