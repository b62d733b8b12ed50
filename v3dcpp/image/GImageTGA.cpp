// Uncompressed true-colour TGA with the "TRUEVISION-XFILE" footer.
#include "V3D/BinaryInput.h"
#include "V3D/BinaryOutput.h"
#include "V3D/GImage.h"

#include "v3dcpp/image/ImageData.h"

#include <cstring>
#include <vector>

namespace V3D {

using imagedata::fail;

// Converts between an image's pixel buffer and uncompressed TGA bytes. Decoding identifies the
// file by its footer, then reads the header from the start, checks the stated size against the
// limits and the remaining data, and only then resizes the image and fills it. Encoding writes
// header, rows and footer in one forward pass. Both directions reverse the row order and swap red
// with blue, because the file stores the bottom row and the blue byte first.
void GImage::decodeTGA(BinaryInput& input) {
    const int length = input.getLength();
    char signature[16];
    if (length < 18)
        fail("Not a TGA file", input);
    // The footer ends with two more bytes after the 16 compared here, hence 18.
    input.setPosition(length - 18);
    input.readBytes(16, signature);
    if (std::memcmp(signature, "TRUEVISION-XFILE", 16) != 0)
        fail("Not a TGA file", input);

    input.setPosition(0);
    const int idLength = input.readUInt8();
    input.readUInt8();  // colour map type
    if (input.readUInt8() != 2)
        fail("TGA images must be type 2 (Uncompressed truecolor)", input);
    input.skip(5);  // colour map description
    input.skip(4);  // origin
    const int width = input.readInt16();
    const int height = input.readInt16();
    const int bits = input.readUInt8();
    int channels;
    if (bits == 24)
        channels = 3;
    else if (bits == 32)
        channels = 4;
    else
        fail("TGA files must be 24 or 32 bit.", input);
    input.skip(1);  // descriptor; its origin bit is not consulted
    input.skip(idLength);

    // The sizes are read as signed 16-bit values, so a stored 40000 arrives as -25536 and is
    // refused here.
    if (width < 0 || height < 0)
        fail("Invalid TGA size.", input);
    imagedata::checkSize(width, height, channels, input);
    const std::int64_t rowBytes = std::int64_t(width) * channels;
    // Must precede resize, so that a short file cannot cause a large allocation: 100 x 50 at 24
    // bits needs 300 * 50 = 15000 bytes.
    imagedata::requireRemaining(input, rowBytes * height);
    resize(width, height, channels);
    if (width == 0 || height == 0)
        return;

    std::vector<std::uint8_t> row(std::size_t(rowBytes) + 1);
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        input.readBytes(int(rowBytes), row.data());
        // With height 3, file row 0 lands in image row 2.
        std::uint8_t* dest = pixels + std::int64_t(height - 1 - fileRow) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* s = row.data() + x * channels;
            std::uint8_t* d = dest + x * channels;
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            if (channels == 4)
                d[3] = s[3];
        }
    }
}

void GImage::encodeTGA(BinaryOutput& out) const {
    if (c != 3 && c != 4) {
        // Gray (or two-channel) images are written as RGB: the format's
        // pixels have 3 or 4 bytes.
        GImage rgb(*this);
        rgb.convertToRGB();
        // Ends the recursion: the copy is encoded only if it really has three channels.
        if (rgb.c == 3)
            rgb.encodeTGA(out);
        return;
    }
    out.setEndian(1);
    out.writeUInt8(0);  // no identification
    out.writeUInt8(0);  // no colour map
    out.writeUInt8(2);  // uncompressed true colour
    for (int i = 0; i < 5; ++i)
        out.writeUInt8(0);
    out.writeUInt16(0);
    out.writeUInt16(0);
    out.writeUInt16(std::uint16_t(w));
    out.writeUInt16(std::uint16_t(h));
    out.writeUInt8(std::uint8_t(c * 8));
    // The low bits give the alpha depth; the clear origin bit means bottom row first, matching the
    // loop below.
    out.writeUInt8(c == 3 ? 0 : 8);

    std::vector<std::uint8_t> row(std::size_t(w) * std::size_t(c) + 1);
    for (int y = h - 1; y >= 0; --y) {
        const std::uint8_t* src = pixels + std::int64_t(y) * w * c;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* s = src + x * c;
            std::uint8_t* d = row.data() + x * c;
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            if (c == 4)
                d[3] = s[3];
        }
        out.writeBytes(row.data(), w * c);
    }
    // 17 characters plus the terminating zero make the 18 bytes decodeTGA steps back over.
    out.writeString("TRUEVISION-XFILE ");
}

}  // namespace V3D
