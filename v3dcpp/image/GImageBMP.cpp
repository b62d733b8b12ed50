// Uncompressed Windows bitmaps: 1, 4 and 8 bits through a palette, or 24
// bits. The result always has 3 channels.
#include "V3D/BinaryInput.h"
#include "V3D/BinaryOutput.h"
#include "V3D/GImage.h"

#include "v3dcpp/image/ImageData.h"

#include <limits>
#include <vector>

namespace V3D {

using imagedata::fail;

void GImage::decodeBMP(BinaryInput& input) {
    if (input.readUInt8() != 'B' || input.readUInt8() != 'M')
        fail("Not a BMP file", input);
    // The 2 signature bytes and these 16 cover the 14-byte file header and the size field of the
    // bitmap header, so the width is read at byte 18.
    input.skip(16);
    const std::int32_t width = input.readInt32();
    std::int32_t height = input.readInt32();
    input.skip(2);  // layer count
    const int bits = input.readUInt16();
    if (input.readUInt32() != 0)
        fail("BMP images must be uncompressed", input);

    switch (bits) {
    case 1:
    case 4:
    case 8:
    case 24: break;
    case 16: fail("16-bit bitmaps not supported", input);
    case 32: fail("32 bit bitmaps not supported", input);
    default: fail("Not a bitmap!", input);
    }

    std::uint8_t palette[256][3] = {};
    int paletteSize = 0;
    if (bits <= 8) {
        // Both branches end at byte 54, just past a 40-byte bitmap header: 34 bytes are read by
        // now, then 12 + 4 + 4 here or 20 in the other branch.
        input.skip(12);
        std::uint32_t count = input.readUInt32();
        input.skip(4);
        // A count of 0 means the full palette of the bit depth.
        if (count == 0)
            count = 1u << bits;
        if (count > (1u << bits))
            fail("Invalid BMP palette size.", input);
        paletteSize = int(count);
        imagedata::requireRemaining(input, std::int64_t(paletteSize) * 4);
        for (int i = 0; i < paletteSize; ++i) {
            std::uint8_t entry[4];
            input.readBytes(4, entry);
            // Entries are stored as blue, green, red and a spare byte; the image wants red first.
            palette[i][0] = entry[2];
            palette[i][1] = entry[1];
            palette[i][2] = entry[0];
        }
    } else {
        input.skip(20);  // the rest of the header
    }

    bool topDown = false;
    // A negative height marks rows stored top to bottom. The smallest 32-bit value has no positive
    // counterpart, so it is refused before the negation.
    if (height < 0) {
        if (height == std::numeric_limits<std::int32_t>::min())
            fail("Invalid BMP size.", input);
        height = -height;
        topDown = true;
    }
    if (width < 0)
        fail("Invalid BMP size.", input);

    // The size is checked before the row arithmetic, and the remaining bytes before the
    // allocation, so a header cannot claim pixels that the data do not hold. Rows are padded to 4
    // bytes: 5 pixels of 24 bits take 15, stored as 16.
    imagedata::checkSize(width, height, 3, input);
    const std::int64_t rowBytes = imagedata::paddedRowBytes(width, bits);
    imagedata::requireRemaining(input, rowBytes * height);
    resize(width, height, 3);
    // An empty image has no rows worth reading (and a height of 2^31 rows
    // of no bytes would take long).
    if (width == 0 || height == 0)
        return;

    std::vector<std::uint8_t> row(std::size_t(rowBytes) + 1);
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        input.readBytes(int(rowBytes), row.data());
        // In a bottom-up file of 3 rows, file row 0 lands in image row 2.
        const int y = topDown ? fileRow : height - 1 - fileRow;
        std::uint8_t* dest = pixels + std::int64_t(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* d = dest + x * 3;
            if (bits == 24) {
                d[0] = row[std::size_t(x) * 3 + 2];
                d[1] = row[std::size_t(x) * 3 + 1];
                d[2] = row[std::size_t(x) * 3];
                continue;
            }
            int index;
            // Within a byte the leftmost pixel has the highest bits. At 1 bit, x = 10 is in byte
            // 1, shifted right by 5; at 4 bits, x = 5 is the low half of byte 2.
            if (bits == 1)
                index = (row[std::size_t(x) >> 3] >> (7 - (x & 7))) & 1;
            else if (bits == 4)
                index = (x & 1) ? (row[std::size_t(x) >> 1] & 0x0F) : (row[std::size_t(x) >> 1] >> 4);
            else
                index = row[std::size_t(x)];
            // A palette may be shorter than the bit depth allows, so a pixel can point past its
            // end.
            if (index >= paletteSize)
                fail("BMP palette index out of range.", input);
            d[0] = palette[index][0];
            d[1] = palette[index][1];
            d[2] = palette[index][2];
        }
    }
}

void GImage::encodeBMP(BinaryOutput& out) const {
    out.setEndian(1);
    const int rowBytes = w * 3;
    // The outer remainder turns 4 into 0: w = 5 gives 15 bytes and 1 of padding, w = 4 gives 12
    // and none.
    const int padding = (4 - rowBytes % 4) % 4;
    out.writeUInt8('B');
    out.writeUInt8('M');
    // 54 is the 14-byte file header plus the 40-byte bitmap header, and so also the offset of the
    // pixels.
    out.writeUInt32(std::uint32_t(54 + std::int64_t(h) * (rowBytes + padding)));
    out.writeUInt16(0);
    out.writeUInt16(0);
    out.writeUInt32(54);
    out.writeUInt32(40);
    out.writeUInt32(std::uint32_t(w));
    out.writeUInt32(std::uint32_t(h));
    out.writeUInt16(1);
    out.writeUInt16(24);
    // Compression, image size, resolutions and color counts: 24 bytes that may be zero for
    // uncompressed pixels.
    for (int i = 0; i < 6; ++i)
        out.writeUInt32(0);

    std::vector<std::uint8_t> row(std::size_t(rowBytes + padding) + 1, 0);
    // A positive height means bottom-up rows, so the last row goes out first. The padding bytes
    // keep the zeros they were created with.
    for (int y = h - 1; y >= 0; --y) {
        const std::uint8_t* src = pixels + std::int64_t(y) * w * c;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* s = src + x * c;
            std::uint8_t* d = row.data() + x * 3;
            if (c >= 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            } else {
                d[0] = d[1] = d[2] = s[0];
            }
        }
        out.writeBytes(row.data(), rowBytes + padding);
    }
}

}  // namespace V3D
