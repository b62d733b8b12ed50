/*
 * Decodes uncompressed bitmaps into top-down 32-bit pixels, from a bare resource or a whole bitmap
 * file. Both entry points lead to one decoder, which checks the header, colour table and rows
 * against the byte count before it allocates pixels. The output is assigned only on success, so a
 * failed read leaves the caller's object untouched.
 */
#include "platform/res/layouts/DibResource.h"

#include "platform/res/layouts/ByteReader.h"

namespace win {

namespace {

// The header at `data`; the rows follow the colour table, or start at
// `rowsAt` (counted from `data`) when it is not npos.
bool readDib(const BYTE* data, std::size_t size, std::size_t rowsAt, DibResource* out) {
    ByteReader in(data, size);
    const DWORD headerSize = in.u32();
    const auto width = static_cast<std::int32_t>(in.u32());
    const auto height = static_cast<std::int32_t>(in.u32());
    const WORD planes = in.u16();
    const WORD bits = in.u16();
    const DWORD compression = in.u32();
    in.skip(12);
    const DWORD used = in.u32();
    if (!in.ok() || headerSize < 40 || planes != 1 || compression != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    const bool topDown = height < 0;
    // Negated in 64 bits, because the lowest 32-bit height has no positive 32-bit counterpart.
    const std::int64_t h = topDown ? -std::int64_t(height) : height;
    if (width <= 0 || width > kDibResourceMaxSide || h <= 0 || h > kDibResourceMaxSide)
        return false;
    in = ByteReader(data, size);
    // Starts over and skips by the stated size, since a header longer than 40 bytes pushes the
    // table further back.
    in.skip(headerSize);
    // A count of 0 or one too large for the depth means a full table: at 4 bits, both 0 and 20
    // give 16 entries.
    const std::uint32_t entries = bits <= 8 ? (used && used <= (1u << bits) ? used : (1u << bits)) : 0;
    if (!in.ok() || in.left() / 4 < entries)
        return false;
    const BYTE* table = data + in.offset();
    in.skip(std::size_t(entries) * 4);
    if (rowsAt != std::size_t(-1)) {
        // The rows may not overlap the header and its table.
        if (!in.ok() || rowsAt < in.offset() || rowsAt > size)
            return false;
        in.skip(rowsAt - in.offset());
    }
    // Rounds a row up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, so 151 / 32 * 4
    // gives 16 bytes.
    const std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;
    if (in.left() / stride < std::size_t(h))
        return false;
    const BYTE* rows = data + in.offset();
    DibResource r;
    r.width = width;
    r.height = static_cast<int>(h);
    r.bitCount = bits;
    r.pixels.resize(std::size_t(width) * std::size_t(h));
    for (std::int64_t y = 0; y < h; ++y) {
        const BYTE* row = rows + stride * std::size_t(topDown ? y : h - 1 - y);
        std::uint32_t* dst = &r.pixels[std::size_t(y) * std::size_t(width)];
        for (int x = 0; x < width; ++x) {
            std::uint32_t v = 0;
            if (bits == 32) {
                v = row[x * 4] | (row[x * 4 + 1] << 8) | (row[x * 4 + 2] << 16) | (std::uint32_t(row[x * 4 + 3]) << 24);
            } else if (bits == 24) {
                v = row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16);
            } else {
                const int perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const unsigned index = (row[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & ((1u << bits) - 1);
                // An index past a short table leaves the pixel 0 instead of reading into the rows.
                if (index < entries)
                    v = table[index * 4] | (table[index * 4 + 1] << 8) | (table[index * 4 + 2] << 16);
            }
            dst[x] = v;
        }
    }
    *out = std::move(r);
    return true;
}

}  // namespace

bool readDibResource(const BYTE* data, DWORD size, DibResource* out) {
    return readDib(data, size, std::size_t(-1), out);
}

bool readBitmapFile(const BYTE* data, std::size_t size, DibResource* out) {
    constexpr std::size_t kFileHeader = 14;
    if (!data || size < kFileHeader || data[0] != 'B' || data[1] != 'M')
        return false;
    const std::size_t rowsAt = data[10] | (data[11] << 8) | (data[12] << 16) | (std::size_t(data[13]) << 24);
    if (rowsAt < kFileHeader)
        return false;
    return readDib(data + kFileHeader, size - kFileHeader, rowsAt - kFileHeader, out);
}

}  // namespace win
