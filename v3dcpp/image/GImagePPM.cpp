// The PPM family: binary P6, and the text forms P1 (bits), P2 (gray) and
// P3 (colour) read through the tokenizer.
#include "V3D/BinaryInput.h"
#include "V3D/BinaryOutput.h"
#include "V3D/GImage.h"
#include "V3D/TextInput.h"
#include "V3D/TextOutput.h"

#include "v3dcpp/image/ImageData.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace V3D {

using imagedata::fail;

namespace {

// A decimal number after optional white space; false when there is none.
bool readDecimal(BinaryInput& input, std::int64_t& value) {
    // -1 stands for the end of the input; it ends the white space loop and fails the digit test,
    // so nothing is read past the end.
    int c = input.hasMore() ? input.readUInt8() : -1;
    while (c >= 0 && std::isspace(c))
        c = input.hasMore() ? input.readUInt8() : -1;
    if (c < '0' || c > '9')
        return false;
    value = 0;
    while (c >= '0' && c <= '9') {
        // Further digits are still consumed but no longer added. The value therefore stays below
        // 10000000000, which 64 bits hold easily.
        if (value < 1000000000)  // beyond this every size is refused anyway
            value = value * 10 + (c - '0');
        // With the input ending on a digit there is no separator to put back, so the position must
        // not be moved.
        if (!input.hasMore())
            return true;
        c = input.readUInt8();
    }
    // The character after the digits is a separator, not part of the next
    // field.
    input.setPosition(input.getPosition() - 1);
    return true;
}

// A sample scaled to 0..255; values outside the range are clamped.
std::uint8_t sample(double value, double scale) {
    const double v = std::trunc(value * scale);
    // Written as a negation so that a NaN, which fails every comparison, also gives 0 and never
    // reaches the cast.
    if (!(v >= 0))
        return 0;
    return v > 255 ? 255 : std::uint8_t(v);
}

}  // namespace

void GImage::decodePPM(BinaryInput& input) {
    if (input.readUInt8() != 'P' || input.readUInt8() != '6')
        fail("Invalid PPM Header.", input);
    std::int64_t width = 0, height = 0, maximum = 0;
    if (!readDecimal(input, width) || !readDecimal(input, height) || !readDecimal(input, maximum))
        fail("Invalid PPM Header.", input);
    // Limiting both sides to 100000 keeps width * height * 3 at 30000000000 or less, well inside
    // 64 bits.
    if (width < 0 || width > 100000 || height < 0 || height > 100000)
        fail("Invalid PPM size in header.", input);
    imagedata::checkSize(width, height, 3, input);
    // Consumes the single separator that readDecimal put back after the maximum. The pixel bytes
    // start right behind it, so skipping more would eat a sample that happens to look like white
    // space.
    input.skip(1);
    // Checks that the pixels are really there before memory is allocated for them.
    imagedata::requireRemaining(input, width * height * 3);
    resize(int(width), int(height), 3);
    input.readBytes(int(width * height * 3), pixels);
}

void GImage::encodePPM(BinaryOutput& out) const {
    if (c != 3) {
        // The format holds R, G, B; other images are converted first.
        GImage rgb(*this);
        rgb.convertToRGB();
        // The recursion goes one level deep at most, since it is entered only with 3 channels. If
        // the conversion did not give 3, nothing is written.
        if (rgb.c == 3)
            rgb.encodePPM(out);
        return;
    }
    // The space after 255 is the one separator decodePPM skips before the pixels.
    const std::string header = "P6 " + std::to_string(w) + " " + std::to_string(h) + " 255 ";
    out.writeBytes(header.data(), int(header.size()));
    out.writeBytes(pixels, int(sizeInBytes()));
}

void GImage::decodePPMASCII(BinaryInput& input) {
    imagedata::requireRemaining(input, 0);
    const int start = input.getPosition();
    const int remaining = input.getLength() - start;
    // The extra zero byte ends the text even when the input holds none. The string below stops at
    // the first zero byte, so anything after an embedded one is ignored.
    std::vector<char> bytes(std::size_t(remaining) + 1, 0);
    input.readBytes(remaining, bytes.data());
    const std::string text(bytes.data(), std::strlen(bytes.data()));

    TextInput::Settings settings;
    settings.blockComments = true;
    settings.escapeSequences = true;
    settings.signedNumbers = true;
    settings.lineComments = false;
    settings.singleQuotedStrings = false;
    settings.commentCharacter = '#';
    settings.sourceName = input.getFilename();
    TextInput tokens(text, settings);

    const std::string magic = tokens.readSymbol();
    if (magic != "P1" && magic != "P2" && magic != "P3")
        fail("Invalid PPM Header.", input);
    const double width = tokens.readNumber();
    const double height = tokens.readNumber();
    double maximum = 255;
    if (magic != "P1")
        maximum = tokens.readNumber();
    // The negated tests also refuse NaN. A maximum of zero is refused because the scale divides by
    // it.
    if (!(width >= 0) || !(height >= 0) || !(maximum > 0))
        fail("Invalid PPM Header.", input);
    if (maximum <= 255)
        maximum = 255;

    // Every sample takes at least one character of the text, which bounds
    // the size before anything is allocated.
    const int perPixel = magic == "P3" ? 3 : 1;
    // The 1e9 limits come first and keep the later conversions to int in range. floor matches what
    // those conversions keep: a P3 of 10.7 by 10 counts as 10 * 10 * 3 = 300 samples and needs at
    // least 300 characters.
    if (width > 1e9 || height > 1e9 || std::floor(width) * std::floor(height) * perPixel > double(text.size()))
        fail("Invalid PPM size in header.", input);
    resize(int(width), int(height), 3);

    // With a maximum of 65535 a sample of 32768 scales to about 127.5 and is stored as 127. For
    // maximums up to 255 the scale is 1.
    const double scale = 255.0 / maximum;
    const std::int64_t count = std::int64_t(w) * h;
    for (std::int64_t i = 0; i < count; ++i) {
        std::uint8_t* d = pixels + 3 * i;
        if (magic == "P3") {
            for (int k = 0; k < 3; ++k)
                d[k] = sample(tokens.readNumber(), scale);
        } else if (magic == "P2") {
            d[0] = d[1] = d[2] = sample(tokens.readNumber(), scale);
        } else {
            // In P1 a 1 is black, so it becomes 0; any other number gives white.
            d[0] = d[1] = d[2] = tokens.readNumber() == 1 ? 0 : 255;
        }
    }
}

void GImage::encodePPMASCII(BinaryOutput& out) const {
    if (c != 3) {
        GImage rgb(*this);
        rgb.convertToRGB();
        if (rgb.c == 3)
            rgb.encodePPMASCII(out);
        return;
    }
    TextOutput::Settings settings;
    settings.wrapMode = 1;
    settings.columnCount = 70;
    settings.indentWidth = 4;
    settings.newlineStyle = 0;
    settings.convertNewlines = false;
    TextOutput text(settings);
    // The samples are written unscaled, so the stated maximum is 255.
    text.printf("P3\n%d %d\n255\n", w, h);
    const std::int64_t count = std::int64_t(w) * h;
    const std::int64_t lineEvery = std::int64_t(3) * w - 1;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint8_t* s = pixels + 3 * i;
        const char separator = (lineEvery == 0 || i % lineEvery == 0) ? '\n' : ' ';
        text.printf("%d %d %d%c", s[0], s[1], s[2], separator);
    }
    std::string result;
    // The text is built up in memory and reaches the output in one write.
    text.commitString(result);
    out.writeString(result);
}

}  // namespace V3D
