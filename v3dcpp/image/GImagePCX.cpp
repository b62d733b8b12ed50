// Run-length coded PCX: 8-bit with a 256-colour palette at the end of the
// file, or 24-bit as three colour layers per row.
#include "V3D/BinaryInput.h"
#include "V3D/GImage.h"
#include "V3D/Log.h"

#include "v3dcpp/image/ImageData.h"

namespace V3D {

using imagedata::fail;

namespace {

// One run-length coded stream: a byte of 192 or more repeats the next byte
// (its low 6 bits) times; any other byte is one value.
class RunReader {
public:
    explicit RunReader(BinaryInput& input) : input(input) {}

    // Fills `count` values `stride` bytes apart; a run stops at the end.
    void read(std::uint8_t* dest, std::int64_t count, int stride) {
        std::int64_t i = 0;
        while (i < count) {
            std::uint8_t value = input.readUInt8();
            int run = 1;
            if (value >= 192) {
                run = value & 0x3F;
                value = input.readUInt8();
            }
            for (; run > 0 && i < count; --run, ++i)
                dest[i * stride] = value;
        }
    }

private:
    BinaryInput& input;
};

}  // namespace

void GImage::decodePCX(BinaryInput& input) {
    const int manufacturer = input.readUInt8();
    input.readUInt8();  // version
    const int encoding = input.readUInt8();
    const int bits = input.readUInt8();
    const int xmin = input.readUInt16();
    const int ymin = input.readUInt16();
    const int xmax = input.readUInt16();
    const int ymax = input.readUInt16();
    input.skip(4);   // resolutions
    input.skip(48);  // 16-colour palette
    input.skip(1);   // reserved
    const int planes = input.readUInt8();
    input.skip(2);  // bytes per line
    const int paletteInfo = input.readUInt16();
    input.skip(58);

    if (manufacturer != 10 || encoding != 1)
        fail("PCX file is corrupted", input);
    if (bits != 8 || (planes != 1 && planes != 3))
        fail("Only 8-bit paletted and 24-bit PCX files supported.", input);
    const int width = xmax - xmin + 1;
    const int height = ymax - ymin + 1;
    if (width <= 0 || height <= 0)
        fail("PCX file is corrupted", input);
    imagedata::checkSize(width, height, 3, input);
    // Every two bytes give at most 63 values.
    const std::int64_t values = std::int64_t(width) * height * planes;
    const std::int64_t remaining = std::int64_t(input.getLength()) - input.getPosition();
    if (values > 63 * (remaining / 2) + remaining % 2)
        fail("Image data are truncated.", input);

    RunReader runs(input);
    if (planes == 3 && paletteInfo == 1) {
        resize(width, height, 3);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = pixels + std::int64_t(y) * width * 3;
            for (int channel = 0; channel < 3; ++channel)
                runs.read(row + channel, width, 3);
        }
    } else if (planes == 1) {
        const int dataStart = input.getPosition();
        const int paletteStart = input.getLength() - 769;
        if (paletteStart < dataStart)
            fail("Image data are truncated.", input);
        input.setPosition(paletteStart);
        if (input.readUInt8() != 12) {
            Log::common()->println("\n*********************");
            Log::common()->printf(
                "Warning: Corrupted PCX file (palette marker byte was missing) \"%s\"\nLoading anyway\n\n",
                input.getFilename().c_str());
        }
        std::uint8_t palette[768];
        input.readBytes(768, palette);
        input.setPosition(dataStart);

        resize(width, height, 3);
        const std::int64_t count = std::int64_t(width) * height;
        // Indices are decoded into the last third of the pixels, then
        // expanded in place from the front.
        std::uint8_t* indices = pixels + 2 * count;
        runs.read(indices, count, 1);
        for (std::int64_t i = 0; i < count; ++i) {
            const int index = indices[i];
            pixels[3 * i] = palette[3 * index];
            pixels[3 * i + 1] = palette[3 * index + 1];
            pixels[3 * i + 2] = palette[3 * index + 2];
        }
    } else {
        fail("Unsupported PCX file type.", input);
    }
}

}  // namespace V3D
