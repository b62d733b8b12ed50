// Windows icons of 1, 4 or 8 bits per pixel with their transparency mask;
// the largest image of the directory is read. The result has 4 channels.
#include "V3D/BinaryInput.h"
#include "V3D/GImage.h"

#include "v3dcpp/image/ImageData.h"

#include <vector>

namespace V3D {

using imagedata::fail;

void GImage::decodeICO(BinaryInput& input) {
    // The whole file must be in memory.
    input.getCArray();

    input.readUInt16();  // reserved
    input.readUInt16();  // type
    const int count = input.readUInt16();
    if (count == 0)
        fail("ICO file has no images.", input);
    imagedata::requireRemaining(input, std::int64_t(count) * 16);

    // A width or height byte of 0 stands for 256.
    const auto size = [](int b) { return b == 0 ? 256 : b; };
    const int directory = input.getPosition();
    int best = 0;
    // Starting below any real area lets the first entry win; the strict comparison then keeps the
    // earlier of two equal ones.
    int bestArea = -1;
    for (int i = 0; i < count; ++i) {
        input.setPosition(directory + 16 * i);
        // The two reads may run in either order, which makes no difference to the product.
        const int area = size(input.readUInt8()) * size(input.readUInt8());
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }

    input.setPosition(directory + 16 * best);
    const int width = size(input.readUInt8());
    const int height = size(input.readUInt8());
    const int colors = input.readUInt8();
    int bits;
    switch (colors) {
    // 256 colors do not fit in the byte, so 0 stands for them.
    case 0: bits = 8; break;
    case 2: bits = 1; break;
    case 16: bits = 4; break;
    default: fail("Unsupported ICO color count.", input);
    }
    // After the 3 bytes read above, 5 and 4 more lead to the offset at byte 12 of the 16-byte
    // entry.
    input.skip(5);
    input.skip(4);
    const std::uint32_t offset = input.readUInt32();
    // Compared as unsigned before the cast to int, so a huge offset cannot turn negative.
    if (offset >= std::uint32_t(input.getLength()))
        fail("Image data are truncated.", input);
    input.setPosition(int(offset));
    // The bitmap header's bit count must agree with the directory: icons of
    // more bits (and embedded PNG images) are not read as palette images.
    imagedata::requireRemaining(input, 40);
    // 14 + 2 + 24 make up the 40-byte bitmap header. In icons its height field counts colors and
    // mask together, so the directory's height is used instead.
    input.skip(14);
    const int headerBits = input.readUInt16();
    input.skip(24);
    if (headerBits != bits)
        fail("Unsupported ICO color count.", input);

    // The palette is read in full, 2, 16 or 256 entries, so an index of that many bits cannot fall
    // outside it and needs no range test.
    const int paletteSize = 1 << bits;
    const std::int64_t rowBytes = imagedata::paddedRowBytes(width, bits);
    const std::int64_t maskRowBytes = imagedata::paddedRowBytes(width, 1);
    // Color and mask rows are padded separately: at width 16 and 4 bits a color row takes 8 bytes,
    // and its mask 2, padded to 4. The total is checked before any pixels are allocated.
    imagedata::requireRemaining(input, std::int64_t(paletteSize) * 4 + (rowBytes + maskRowBytes) * height);

    std::uint8_t palette[256][3];
    for (int i = 0; i < paletteSize; ++i) {
        std::uint8_t entry[4];
        input.readBytes(4, entry);
        palette[i][0] = entry[2];
        palette[i][1] = entry[1];
        palette[i][2] = entry[0];
    }

    resize(width, height, 4);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        input.readBytes(int(rowBytes), row.data());
        // Rows are stored bottom-up, and those of the mask likewise.
        std::uint8_t* dest = pixels + std::int64_t(height - 1 - fileRow) * width * 4;
        for (int x = 0; x < width; ++x) {
            int index;
            if (bits == 1)
                index = (row[std::size_t(x) >> 3] >> (7 - (x & 7))) & 1;
            else if (bits == 4)
                index = (x & 1) ? (row[std::size_t(x) >> 1] & 0x0F) : (row[std::size_t(x) >> 1] >> 4);
            else
                index = row[std::size_t(x)];
            // Alpha is left for the second pass, as the mask follows all the color rows in the
            // file.
            dest[x * 4] = palette[index][0];
            dest[x * 4 + 1] = palette[index][1];
            dest[x * 4 + 2] = palette[index][2];
        }
    }

    std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskRowBytes));
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        input.readBytes(int(maskRowBytes), mask.data());
        std::uint8_t* dest = pixels + std::int64_t(height - 1 - fileRow) * width * 4;
        // A set mask bit means transparent, so it gives alpha 0.
        for (int x = 0; x < width; ++x)
            dest[x * 4 + 3] = ((mask[std::size_t(x) >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;
    }
}

}  // namespace V3D
