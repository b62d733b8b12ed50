/*
 * Checks V3D::GImage: reading and writing image formats, detecting them, refusing damaged data,
 * converting channels and moving pixels. Test images from card() go through encoded() and
 * decoded() in memory, or through files in a TempFolder, and pixelsOf() compares them byte by
 * byte. Palette bitmaps, icons, PCX files and a palette PNG are built by hand instead. Damaged
 * input comes mostly from changing or cutting a good file and must end in GImage::Error. Where
 * python3 and the file command are installed, they judge the written files too.
 */
#include "V3D/GImage.h"

#include "V3D/BinaryInput.h"
#include "V3D/BinaryOutput.h"

#include "support/TempFolder.h"
#include "v3dcpp/TempLog.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using testing_support::TempFolder;
using V3D::GImage;

namespace {

typedef std::vector<std::uint8_t> Bytes;

// A test card: every pixel and channel different.
GImage card(int width, int height, int channels) {
    GImage image(width, height, channels);
    // 37 shares no factor with 256, so the values 11, 48, 85 and so on repeat only after 256
    // bytes. The 60 bytes of a 5 x 3 RGBA card are all different, and a swapped row or channel
    // shows.
    for (int i = 0; i < width * height * channels; ++i)
        image.byte()[i] = std::uint8_t(i * 37 + 11);
    return image;
}

// Returns a copy, so it can be taken from a temporary image.
Bytes pixelsOf(const GImage& image) { return Bytes(image.byte(), image.byte() + image.sizeInBytes()); }

// Two lowercase digits per byte, high half first. The Python reader has to print pixels the same
// way, since its lines are compared as text.
std::string hex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

Bytes readFile(const std::string& path) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes) {
    // The unnamed stream is closed at the end of the statement, so the file is complete when the
    // next line reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes encoded(const GImage& image, int format) {
    V3D::BinaryOutput out;
    image.encode(format, out);
    // Copies the bytes while out still exists; it is gone when the function returns.
    return Bytes(out.getCArray(), out.getCArray() + out.bufferLength());
}

// The format is detected from the bytes unless one is named. Naming it sends damaged data straight
// to that decoder, even where detection would no longer recognise it.
GImage decoded(const Bytes& bytes, int format = GImage::AUTODETECT) {
    return GImage(bytes.data(), int(bytes.size()), format);
}

// The standard output of a command, or nothing when it cannot run.
std::string run(const std::string& command) {
    // A command that ends with a nonzero status yields an empty string even if it printed
    // something. Line ends at the end are cut off, so an expected text must not finish with one.
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        // Output may be longer than the buffer, so it is gathered until fread returns 0.
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        if (pclose(pipe) != 0)
            return std::string();
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

bool haveCommand(const char* name) {
    // The shell looks the name up without running the program, and status 0 means that it was
    // found.
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// ---- Builders of files in formats we only read ----

void put16(Bytes& b, int v) {
    // Low byte first: 0x1234 becomes 34, 12.
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    // Low byte first, as bitmaps and icons need it; the PNG test below has its own code for the
    // opposite order.
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

// An uncompressed bitmap through a palette.
Bytes paletteBMP(int width, int height, int bits, const std::vector<std::uint32_t>& palette,
                 const std::vector<int>& indices, std::uint32_t statedColours) {
    // A palette entry is 0x00RRGGBB, which put32 stores as blue, green, red, 0. indices needs
    // width * height elements, rows from the top. statedColours goes into the header as given and
    // may differ from the palette's real size.
    Bytes b = {'B', 'M'};
    // Rows are padded to whole groups of 32 bits: 5 pixels of 4 bits take 20 bits and so 4 bytes.
    const int rowBytes = ((width * bits + 31) / 32) * 4;
    // 54 is the file header of 14 bytes plus the information header of 40. The palette follows
    // with 4 bytes per entry, then the rows.
    put32(b, 54 + std::uint32_t(palette.size()) * 4 + std::uint32_t(rowBytes * height));
    put32(b, 0);
    put32(b, 54 + std::uint32_t(palette.size()) * 4);
    put32(b, 40);
    put32(b, std::uint32_t(width));
    put32(b, std::uint32_t(height));
    put16(b, 1);
    put16(b, bits);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, statedColours);
    put32(b, 0);
    for (std::uint32_t bgr : palette)
        put32(b, bgr);
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        Bytes row(std::size_t(rowBytes), 0);
        // A bitmap stores its bottom row first, so the file's row 0 is the last row of indices.
        const int y = height - 1 - fileRow;
        for (int x = 0; x < width; ++x) {
            const int index = indices[std::size_t(y * width + x)];
            const int bit = x * bits;
            // Pixels fill a byte from its high end: at 4 bits the first pixel is shifted by 4 and
            // the second by 0. The row starts out as zeros, so setting bits is enough.
            row[std::size_t(bit / 8)] |= std::uint8_t(index << (8 - bits - bit % 8));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// One picture for icon(). indices and transparent need size * size elements each, and a palette
// may be shorter than colors, as the rest is filled with zeros.
struct IconEntry {
    int size;    // width and height
    int colors;  // 2 or 16
    std::vector<std::uint32_t> palette;
    std::vector<int> indices;  // rows from the top
    std::vector<bool> transparent;
};

Bytes icon(const std::vector<IconEntry>& entries) {
    Bytes b;
    put16(b, 0);
    put16(b, 1);
    put16(b, int(entries.size()));
    // The pictures are built before the directory is written, because the directory states the
    // length and the position of each.
    std::vector<Bytes> images;
    for (const IconEntry& e : entries) {
        const int bits = e.colors == 2 ? 1 : 4;
        Bytes img;
        put32(img, 40);
        put32(img, std::uint32_t(e.size));
        // The height in the header is twice the real one, because it counts the colour rows and
        // the mask rows together.
        put32(img, std::uint32_t(2 * e.size));
        put16(img, 1);
        put16(img, bits);
        for (int i = 0; i < 6; ++i)
            put32(img, 0);
        // Writes the full number of entries even for a short palette, so that the pixel rows begin
        // where the colour count says.
        for (int i = 0; i < e.colors; ++i)
            put32(img, i < int(e.palette.size()) ? e.palette[std::size_t(i)] : 0);
        const int rowBytes = ((e.size * bits + 31) / 32) * 4;
        // The mask has one bit per pixel with the same padding: at size 16 a mask row takes 4
        // bytes, and a row of 4-bit pixels takes 8.
        const int maskBytes = ((e.size + 31) / 32) * 4;
        for (int fileRow = 0; fileRow < e.size; ++fileRow) {
            Bytes row(std::size_t(rowBytes), 0);
            const int y = e.size - 1 - fileRow;
            for (int x = 0; x < e.size; ++x) {
                const int bit = x * bits;
                row[std::size_t(bit / 8)] |=
                    std::uint8_t(e.indices[std::size_t(y * e.size + x)] << (8 - bits - bit % 8));
            }
            img.insert(img.end(), row.begin(), row.end());
        }
        // The mask follows the colours, again bottom row first, with the leftmost pixel in the
        // highest bit. A set bit makes the pixel transparent.
        for (int fileRow = 0; fileRow < e.size; ++fileRow) {
            Bytes row(std::size_t(maskBytes), 0);
            const int y = e.size - 1 - fileRow;
            for (int x = 0; x < e.size; ++x)
                if (e.transparent[std::size_t(y * e.size + x)])
                    row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
            img.insert(img.end(), row.begin(), row.end());
        }
        images.push_back(img);
    }
    // The file starts with 6 bytes and has 16 per directory entry, so with two entries the first
    // picture begins at 38. Each further one begins where the picture before it ends.
    std::uint32_t offset = 6 + 16 * std::uint32_t(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        b.push_back(std::uint8_t(entries[i].size));
        b.push_back(std::uint8_t(entries[i].size));
        b.push_back(std::uint8_t(entries[i].colors));
        b.push_back(0);
        put16(b, 1);
        put16(b, entries[i].colors == 2 ? 1 : 4);
        put32(b, std::uint32_t(images[i].size()));
        put32(b, offset);
        offset += std::uint32_t(images[i].size());
    }
    for (const Bytes& img : images)
        b.insert(b.end(), img.begin(), img.end());
    return b;
}

// Run-length codes values the way PCX writers do.
void pcxRuns(Bytes& b, const std::vector<std::uint8_t>& values) {
    std::size_t i = 0;
    while (i < values.size()) {
        // The count has six bits, so a run stops at 63: 70 equal values become runs of 63 and 7.
        std::size_t run = 1;
        while (i + run < values.size() && values[i + run] == values[i] && run < 63)
            ++run;
        // A byte of 192 or more is read as a count, so even a single such value needs a run of its
        // own: 200 is written as 193, 200.
        if (run > 1 || values[i] >= 192) {
            b.push_back(std::uint8_t(192 | run));
            b.push_back(values[i]);
        } else {
            b.push_back(values[i]);
        }
        i += run;
    }
}

Bytes pcxHeader(int width, int height, int planes, int paletteInfo) {
    Bytes b = {10, 5, 1, 8};
    put16(b, 0);
    put16(b, 0);
    // The header holds the last column and row rather than the size, so a width of 6 is stored as
    // 5.
    put16(b, width - 1);
    put16(b, height - 1);
    put16(b, 72);
    put16(b, 72);
    // Room for the 16-colour palette in the header, left at zero; the colours come from the
    // palette at the file's end or from the layers.
    b.resize(b.size() + 48, 0);
    b.push_back(0);
    b.push_back(std::uint8_t(planes));
    // Bytes per row of one layer. It equals the width, so callers can code their rows without
    // padding.
    put16(b, width);
    put16(b, paletteInfo);
    b.resize(128, 0);
    return b;
}

// ---- Round trips and outside readers ----

struct WritableCase {
    const char* extension;
    int format;
    int channels;          // of the image saved
    int readChannels;      // of the image read back
    const char* reader;    // read_image.py kind, or null
    const char* fileSays;  // text the file command prints, or null
};

// The next two tests go through this table. JPEG is not in it, because its pixels do not come back
// unchanged; it has tests of its own.
const WritableCase writable[] = {
    {"tga", GImage::TGA, 3, 3, "tga", "Targa image data"},
    {"tga", GImage::TGA, 4, 4, "tga", "Targa image data"},
    {"bmp", GImage::BMP, 3, 3, "bmp", "PC bitmap"},
    {"png", GImage::PNG, 1, 1, "png", "PNG image data, 5 x 3, 8-bit grayscale"},
    {"png", GImage::PNG, 3, 3, "png", "PNG image data, 5 x 3, 8-bit/color RGB"},
    {"png", GImage::PNG, 4, 4, "png", "PNG image data, 5 x 3, 8-bit/color RGBA"},
    {"ppm", GImage::PPM, 3, 3, "ppm", "Netpbm image data, size = 5 x 3, rawbits, pixmap"},
    {"txt", GImage::PPM_ASCII, 3, 3, nullptr, "Netpbm image data, size = 5 x 3, pixmap, ASCII text"},
};

TEST(GImage, EveryWritableFormatReadsBackPixelForPixel) {
    TempFolder temp;
    for (const WritableCase& c : writable) {
        const GImage image = card(5, 3, c.channels);
        // The channel count in the name keeps the two TGA files and the three PNG files apart.
        const std::string name = temp.path + "/card" + std::to_string(c.channels) + "." + c.extension;
        // Text PPM has to be asked for, while the other formats follow from the extension. On
        // reading, the file with the extension txt is recognised by its contents.
        image.save(name, c.format == GImage::PPM_ASCII ? GImage::PPM_ASCII : GImage::AUTODETECT);
        GImage back(name, c.format == GImage::PPM_ASCII ? GImage::AUTODETECT : GImage::AUTODETECT);
        ASSERT_EQ(back.width(), 5) << name;
        ASSERT_EQ(back.height(), 3) << name;
        ASSERT_EQ(back.channels(), c.readChannels) << name;
        EXPECT_EQ(pixelsOf(back), pixelsOf(image)) << name;
        EXPECT_EQ(GImage::resolveFormat(name), c.format) << name;
    }
}

TEST(GImage, OutsideReadersAgreeWithTheFilesWritten) {
    TempFolder temp;
    const std::string reader = std::string(VANTOR_FIXTURES) + "/images/read_image.py";
    const bool python = haveCommand("python3");
    const bool file = haveCommand("file");
    if (!python && !file)
        GTEST_SKIP() << "neither python3 nor file is installed";
    // One Python process reads the whole set: each image with a reader adds its kind and name to
    // the command and one line to expected.
    std::string command = "python3 '" + reader + "'";
    std::string expected;
    for (const WritableCase& c : writable) {
        const GImage image = card(5, 3, c.channels);
        const std::string name = temp.path + "/outside" + std::to_string(c.channels) + "." + c.extension;
        image.save(name, c.format);
        if (c.reader) {
            command += std::string(" ") + c.reader + " '" + name + "'";
            std::ostringstream line;
            // A line holds width, height, channels and the pixels in hex, for example "5 3 3
            // 0b3055" and so on.
            line << "5 3 " << c.readChannels << " " << hex(pixelsOf(image)) << "\n";
            expected += line.str();
        }
        if (file && c.fileSays) {
            const std::string says = run("file -b '" + name + "'");
            EXPECT_NE(says.find(c.fileSays), std::string::npos) << name << ": " << says;
        }
    }
    if (python) {
        // run() cuts the last line end off the real output, so it has to go here too.
        expected.pop_back();
        EXPECT_EQ(run(command), expected);
    }
    if (file) {
        const std::string jpeg = temp.path + "/outside.jpg";
        card(5, 3, 3).save(jpeg);
        EXPECT_NE(run("file -b '" + jpeg + "'").find("JPEG image data"), std::string::npos);
    }
}

TEST(GImage, JpegRoundTripIsClose) {
    // Smooth content: JPEG keeps it within a few steps per channel.
    GImage image(32, 16, 3);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* p = image.byte() + (y * 32 + x) * 3;
            // Red climbs to 248 and green to 240, so neither wraps around and makes a sharp edge
            // that JPEG would blur.
            p[0] = std::uint8_t(x * 8);
            p[1] = std::uint8_t(y * 16);
            p[2] = 128;
        }
    const Bytes bytes = encoded(image, GImage::JPEG);
    ASSERT_GE(bytes.size(), 4u);
    // FF D8 is the marker that opens a JPEG stream.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    const GImage back = decoded(bytes);
    ASSERT_EQ(back.width(), 32);
    ASSERT_EQ(back.height(), 16);
    ASSERT_EQ(back.channels(), 3);
    // JPEG is lossy, so the largest difference of a single channel is measured instead of asking
    // for equality.
    int worst = 0;
    for (int i = 0; i < 32 * 16 * 3; ++i)
        worst = std::max(worst, std::abs(int(back.byte()[i]) - int(image.byte()[i])));
    EXPECT_LE(worst, 12);

    // Gray and RGBA images are written as RGB.
    EXPECT_EQ(decoded(encoded(card(8, 8, 1), GImage::JPEG)).channels(), 3);
    EXPECT_EQ(decoded(encoded(card(8, 8, 4), GImage::JPEG)).channels(), 3);
}

TEST(GImage, JpegEncoderGrowsItsDestination) {
    // The compressed bytes of tiny and of noisy images exceed width x
    // height x 3 + 200 bytes, the room a fixed buffer would have had.
    for (int size : {1, 2, 64}) {
        GImage noise(size, size, 3);
        std::uint32_t seed = 12345;
        for (int i = 0; i < size * size * 3; ++i) {
            // A linear congruential sequence with a fixed seed, so each run tests the same noise.
            // The top byte is used because the low bits of such a sequence repeat quickly.
            seed = seed * 1664525u + 1013904223u;
            noise.byte()[i] = std::uint8_t(seed >> 24);
        }
        const Bytes bytes = encoded(noise, GImage::JPEG);
        if (size < 64) {
            // The limits are 203 bytes for one pixel and 212 for four; at these sizes the headers
            // and tables outweigh the pixels.
            EXPECT_GT(bytes.size(), std::size_t(size * size * 3 + 200)) << size;
        }
        const GImage back = decoded(bytes);
        EXPECT_EQ(back.width(), size);
        EXPECT_EQ(back.height(), size);
    }
}

TEST(GImage, BmpRowsArePaddedToFourBytes) {
    TempFolder temp;
    struct Case {
        int width;
        int padding;
    };
    // A row of 5 pixels takes 15 bytes and gets 1 more to reach 16. The four widths go through the
    // possible remainders.
    const Case cases[] = {{4, 0}, {5, 1}, {6, 2}, {7, 3}};
    for (const Case& c : cases) {
        const GImage image = card(c.width, 2, 3);
        const std::string name = temp.path + "/w" + std::to_string(c.width) + ".bmp";
        image.save(name);
        const Bytes bytes = readFile(name);
        // For width 5 that is 54 + 2 * 16 = 86 bytes.
        EXPECT_EQ(bytes.size(), std::size_t(54 + 2 * (3 * c.width + c.padding))) << c.width;
        EXPECT_EQ(pixelsOf(GImage(name)), pixelsOf(image)) << c.width;
    }
    // Alpha is dropped, gray is written three times.
    EXPECT_EQ(pixelsOf(decoded(encoded(card(3, 2, 4), GImage::BMP))), [] {
        // The expected pixels take the other route, the same card with its alpha removed by
        // convertToRGB, so encoder and conversion have to agree.
        GImage rgb = card(3, 2, 4);
        rgb.convertToRGB();
        return pixelsOf(rgb);
    }());
    GImage gray = card(3, 2, 1);
    const GImage grayBack = decoded(encoded(gray, GImage::BMP));
    // Converted only after encoding, so that the encoder was given the one-channel image.
    gray.convertToRGB();
    EXPECT_EQ(pixelsOf(grayBack), pixelsOf(gray));
}

TEST(GImage, BmpPaletteImages) {
    const std::vector<std::uint32_t> palette = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00808080};
    const std::vector<int> indices = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1};
    for (int bits : {4, 8}) {
        for (std::uint32_t stated : {4u, 0u}) {
            std::vector<std::uint32_t> stored = palette;
            // A stated count of 0 stands for the full palette of the depth, 16 or 256 entries, so
            // the palette is filled up to that size.
            if (stated == 0)
                stored.resize(std::size_t(1) << bits, 0);
            const GImage image = decoded(paletteBMP(5, 2, bits, stored, indices, stated));
            ASSERT_EQ(image.channels(), 3);
            const std::uint8_t* p = image.byte();
            EXPECT_EQ(p[0], 0);  // entry 0 is B, G, R = FF, 00, 00 stored as blue
            EXPECT_EQ(p[2], 255);
            EXPECT_EQ(p[3 * 1 + 1], 255);
            EXPECT_EQ(p[3 * 2 + 0], 255);
            // The last pixel of the lower row has index 1, pure green. With the rows upside down
            // index 3 would stand here and give 128.
            EXPECT_EQ(p[3 * 9 + 1], 255);
        }
    }
    // At one bit per pixel the two pixels of a row share the top bits of one byte.
    const std::vector<int> bitsOnly = {1, 0, 0, 1};
    const GImage mono = decoded(paletteBMP(2, 2, 1, {0x00000000, 0x00FFFFFF}, bitsOnly, 2));
    EXPECT_EQ(mono.byte()[0], 255);
    EXPECT_EQ(mono.byte()[3], 0);
}

TEST(GImage, TgaNeedsItsFooter) {
    const GImage image = card(4, 3, 4);
    Bytes bytes = encoded(image, GImage::TGA);
    // 18 bytes of header, 48 of pixels and 18 of footer make 84.
    ASSERT_EQ(bytes.size(), 18 + 4 * 3 * 4 + 18u);
    // The footer is 16 letters and two more bytes, which are left out of the comparison.
    EXPECT_EQ(std::string(bytes.end() - 18, bytes.end() - 2), "TRUEVISION-XFILE");
    EXPECT_EQ(GImage::resolveFormat("", bytes.data(), int(bytes.size()), GImage::AUTODETECT), GImage::TGA);
    EXPECT_EQ(pixelsOf(decoded(bytes)), pixelsOf(image));

    // Spoils one letter of the signature. The format is named in the call below, so the decoder
    // itself has to check the footer.
    bytes[bytes.size() - 10] = 'x';
    try {
        decoded(bytes, GImage::TGA);
        FAIL() << "no exception";
    } catch (const GImage::Error& e) {
        EXPECT_EQ(e.reason, "Not a TGA file");
        // Data from memory has no file name, and the error carries this text in its place.
        EXPECT_EQ(e.filename, "<memory>");
    }
}

TEST(GImage, IconsChooseTheLargestEntryAndReadTheMask) {
    IconEntry small{16, 16, {0x00112233}, std::vector<int>(256, 0), std::vector<bool>(256, false)};
    // The larger picture has fewer colours and comes second in the second file, so a choice by
    // colour depth or by position would pick the wrong one.
    IconEntry large{32, 2, {0x000000FF, 0x0000FF00}, std::vector<int>(1024, 0), std::vector<bool>(1024, false)};
    for (int i = 0; i < 1024; ++i) {
        // Colours repeat by 3 and the mask by 5, so the two patterns cannot be mistaken for each
        // other. Pixel 15 is in both: green and transparent.
        large.indices[std::size_t(i)] = (i % 3 == 0) ? 1 : 0;
        large.transparent[std::size_t(i)] = (i % 5 == 0);
    }
    for (const Bytes& bytes : {icon({large}), icon({small, large})}) {
        EXPECT_EQ(GImage::resolveFormat("", bytes.data(), int(bytes.size()), GImage::AUTODETECT), GImage::ICO);
        const GImage image = decoded(bytes);
        ASSERT_EQ(image.width(), 32);
        ASSERT_EQ(image.height(), 32);
        ASSERT_EQ(image.channels(), 4);
        for (int i = 0; i < 1024; ++i) {
            const std::uint8_t* p = image.byte() + 4 * i;
            if (i % 3 == 0) {
                EXPECT_EQ(p[1], 255) << i;
                EXPECT_EQ(p[2], 0) << i;
            } else {
                EXPECT_EQ(p[2], 255) << i;
            }
            // The mask sets alpha alone; the checks above expect the colour of a transparent pixel
            // to survive.
            EXPECT_EQ(p[3], i % 5 == 0 ? 0 : 255) << i;
        }
    }
}

TEST(GImage, PcxPaletteAndTrueColour) {
    // Gives the test a log to read, since a damaged palette is reported there and not by an
    // exception.
    TempLog log;
    std::vector<std::uint8_t> indices;
    // The first 12 pixels share index 7 and are coded as one run. Rows are 6 pixels wide, so the
    // run crosses a row end and must carry on into the second row.
    for (int i = 0; i < 6 * 4; ++i)
        indices.push_back(std::uint8_t(i < 12 ? 7 : i));
    Bytes palette8 = pcxHeader(6, 4, 1, 1);
    pcxRuns(palette8, indices);
    // The marker byte 12 and 768 bytes of palette end the file, so the marker is found 769 bytes
    // before the end.
    palette8.push_back(12);
    for (int i = 0; i < 256; ++i) {
        // Entry i is (i, 255 - i, i / 2), so the red value of a decoded pixel is its index.
        palette8.push_back(std::uint8_t(i));
        palette8.push_back(std::uint8_t(255 - i));
        palette8.push_back(std::uint8_t(i / 2));
    }
    const GImage image = decoded(palette8);
    ASSERT_EQ(image.width(), 6);
    ASSERT_EQ(image.height(), 4);
    ASSERT_EQ(image.channels(), 3);
    for (int i = 0; i < 24; ++i) {
        const int index = indices[std::size_t(i)];
        EXPECT_EQ(image.byte()[3 * i], index) << i;
        EXPECT_EQ(image.byte()[3 * i + 1], 255 - index) << i;
        EXPECT_EQ(image.byte()[3 * i + 2], index / 2) << i;
    }
    EXPECT_EQ(log.contents().find("Corrupted PCX"), std::string::npos);

    // Without its marker byte the palette is used anyway, with a warning.
    Bytes unmarked = palette8;
    unmarked[unmarked.size() - 769] = 0;
    EXPECT_EQ(pixelsOf(decoded(unmarked)), pixelsOf(image));
    EXPECT_NE(log.contents().find("*********************\nWarning: Corrupted PCX file (palette marker byte was "
                                  "missing) \"<memory>\"\nLoading anyway"),
              std::string::npos);

    // Three layers per row, runs ending at the row's end.
    const GImage colour = card(5, 2, 3);
    Bytes layered = pcxHeader(5, 2, 3, 1);
    // A row is stored as its red values, then its green, then its blue, whereas card() keeps the
    // three channels of a pixel side by side.
    for (int y = 0; y < 2; ++y)
        for (int ch = 0; ch < 3; ++ch) {
            std::vector<std::uint8_t> values;
            for (int x = 0; x < 5; ++x)
                values.push_back(colour.byte()[(y * 5 + x) * 3 + ch]);
            pcxRuns(layered, values);
        }
    EXPECT_EQ(pixelsOf(decoded(layered)), pixelsOf(colour));

    Bytes unsupported = pcxHeader(5, 2, 3, 2);
    // The zeros supply more than the 30 samples needed, so the data is not short and the refusal
    // has to come from the palette information 2.
    unsupported.resize(200, 0);
    EXPECT_THROW(decoded(unsupported), GImage::Error);
}

TEST(GImage, TextPpm) {
    // Comments may stand between the header fields and also between samples. Gray is read into
    // three equal channels.
    const std::string p2 = "P2\n# a comment\n2 2\n255\n10 20 # another\n30 40\n";
    const GImage gray = decoded(Bytes(p2.begin(), p2.end()));
    EXPECT_EQ(pixelsOf(gray), (Bytes{10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40}));

    // Samples are scaled to 255 and cut, not rounded: 32768 * 255 / 65535 is about 127.5 and gives
    // 127, while 1, 2 and 3 give 0.
    const std::string p3 = "P3 1 2 65535 65535 0 32768 1 2 3";
    const GImage colour = decoded(Bytes(p3.begin(), p3.end()));
    EXPECT_EQ(pixelsOf(colour), (Bytes{255, 0, 127, 0, 0, 0}));

    // In a P1 bitmap 1 is black and 0 is white, the reverse of the gray formats.
    const std::string p1 = "P1 3 1 1 0 1";
    EXPECT_EQ(pixelsOf(decoded(Bytes(p1.begin(), p1.end()))), (Bytes{0, 0, 0, 255, 255, 255, 0, 0, 0}));

    // Samples beyond the maximum are clamped instead of wrapping.
    const std::string over = "P3 1 1 255 300 -4 7";
    EXPECT_EQ(pixelsOf(decoded(Bytes(over.begin(), over.end()))), (Bytes{255, 0, 7}));

    const std::string written = [] {
        const Bytes b = encoded(card(2, 2, 3), GImage::PPM_ASCII);
        return std::string(b.begin(), b.end());
    }();
    EXPECT_EQ(written.substr(0, 11), "P3\n2 2\n255\n");
    // The encoder ends the text with a zero byte, which counts towards the length of the data.
    EXPECT_EQ(written.back(), '\0');
}

TEST(GImage, SavingWithoutAnEncoderWritesAnEmptyFile) {
    TempFolder temp;
    // These two formats can be read but not written. save() must not throw for them, and no bytes
    // come out.
    for (const char* name : {"/a.pcx", "/a.ico"}) {
        card(2, 2, 3).save(temp.path + name);
        EXPECT_TRUE(readFile(temp.path + name).empty()) << name;
    }
}

TEST(GImage, FormatDetection) {
    const Bytes pngBytes = encoded(card(2, 2, 3), GImage::PNG);
    const Bytes tgaBytes = encoded(card(4, 4, 3), GImage::TGA);
    // Twelve bytes are the least that detection accepts as JPEG; the row that cuts one off expects
    // UNKNOWN.
    const Bytes jpegStart = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        std::string name;
        Bytes data;
        int requested;
        int expected;
    };
    // The rows show the order of precedence. A requested format wins over name and data, and a
    // known extension wins over the data, so photo.jpeg starting with BM is JPEG. The data decides
    // when the name has no known extension, and it also tells the two kinds of PPM apart.
    const Case cases[] = {
        {"anything", {}, GImage::BMP, GImage::BMP},
        {"photo.jpeg", {'B', 'M'}, GImage::AUTODETECT, GImage::JPEG},
        {"photo.JPG", {}, GImage::AUTODETECT, GImage::JPEG},
        {"image.bmp", {}, GImage::AUTODETECT, GImage::BMP},
        {"image.Tga", {}, GImage::AUTODETECT, GImage::TGA},
        {"image.pcx", {}, GImage::AUTODETECT, GImage::PCX},
        {"image.ico", {}, GImage::AUTODETECT, GImage::ICO},
        {"image.png", {}, GImage::AUTODETECT, GImage::PNG},
        {"image.ppm", {'P', '6', ' ', '1'}, GImage::AUTODETECT, GImage::PPM},
        {"image.ppm", {'P', '3', ' ', '1'}, GImage::AUTODETECT, GImage::PPM_ASCII},
        {"image.ppm", {}, GImage::AUTODETECT, GImage::PPM},
        {"image", pngBytes, GImage::AUTODETECT, GImage::PNG},
        {"dir.x/file", {'P', '2', ' ', '1'}, GImage::AUTODETECT, GImage::PPM_ASCII},
        {"", {'P', '1', '\n', '1'}, GImage::AUTODETECT, GImage::PPM_ASCII},
        {"", {'P', '6', '\n', '1'}, GImage::AUTODETECT, GImage::PPM},
        {"", {'P', '6', '\n'}, GImage::AUTODETECT, GImage::UNKNOWN},
        {"", {'B'}, GImage::AUTODETECT, GImage::BMP},
        {"", jpegStart, GImage::AUTODETECT, GImage::JPEG},
        {"", Bytes(jpegStart.begin(), jpegStart.end() - 1), GImage::AUTODETECT, GImage::UNKNOWN},
        {"", tgaBytes, GImage::AUTODETECT, GImage::TGA},
        {"", {0, 0, 1, 0, 1}, GImage::AUTODETECT, GImage::ICO},
        {"", {0, 0, 1, 0}, GImage::AUTODETECT, GImage::UNKNOWN},
        {"", {10, 5, 1, 8}, GImage::AUTODETECT, GImage::PCX},
        {"", {}, GImage::AUTODETECT, GImage::UNKNOWN},
        {"a.gif", {'G', 'I', 'F'}, GImage::AUTODETECT, GImage::UNKNOWN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GImage::resolveFormat(c.name, c.data.data(), int(c.data.size()), c.requested), c.expected)
            << "'" << c.name << "' with " << c.data.size() << " bytes";
    }

    TempFolder temp;
    // Holds PNG bytes under a JPEG name: the extension decides although the file could be
    // examined.
    writeFile(temp.path + "/photo.jpeg", pngBytes);
    EXPECT_EQ(GImage::resolveFormat(temp.path + "/photo.jpeg"), GImage::JPEG);
    // Without an extension the file's own bytes are used, both to resolve the format and to load
    // the image below.
    writeFile(temp.path + "/abcde", pngBytes);
    EXPECT_EQ(GImage::resolveFormat(temp.path + "/abcde"), GImage::PNG);
    EXPECT_EQ(pixelsOf(GImage(temp.path + "/abcde")), pixelsOf(card(2, 2, 3)));
}

TEST(GImage, LoadErrorsNameTheFile) {
    TempFolder temp;
    const std::string missing = temp.path + "/missing.png";
    try {
        GImage image(missing);
        // Reached only when the constructor did not throw.
        FAIL() << "no exception";
    } catch (const GImage::Error& e) {
        EXPECT_EQ(e.reason, "File not found: \"" + missing + "\"");
        EXPECT_EQ(e.filename, missing);
    }
    // An empty file exists but has nothing to decode, and its reason text differs from that of a
    // missing one.
    writeFile(temp.path + "/empty.png", {});
    try {
        GImage image(temp.path + "/empty.png");
        FAIL() << "no exception";
    } catch (const GImage::Error& e) {
        EXPECT_EQ(e.reason, "File not found.");
    }
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    writeFile(temp.path + "/a.gif", gif);
    try {
        GImage image(temp.path + "/a.gif");
        FAIL() << "no exception";
    } catch (const GImage::Error& e) {
        EXPECT_EQ(e.reason, "invalid format");
        EXPECT_EQ(e.filename, temp.path + "/a.gif");
    }
}

TEST(GImage, PngTransparencyAddsAnAlphaChannel) {
    // A palette PNG with a transparency chunk, built by hand: 2 x 1 pixels,
    // entry 0 opaque red, entry 1 half-transparent green.
    auto chunk = [](Bytes& out, const char* type, const Bytes& body) {
        // A chunk is the length of its body, four letters, the body and a checksum, with numbers
        // stored high byte first. The length leaves out the letters but the checksum covers them,
        // which is why both are joined in typed.
        const std::uint32_t n = std::uint32_t(body.size());
        for (int i = 3; i >= 0; --i)
            out.push_back(std::uint8_t(n >> (8 * i)));
        Bytes typed(type, type + 4);
        typed.insert(typed.end(), body.begin(), body.end());
        out.insert(out.end(), typed.begin(), typed.end());
        const uLong crc = crc32(0, typed.data(), uInt(typed.size()));
        for (int i = 3; i >= 0; --i)
            out.push_back(std::uint8_t(crc >> (8 * i)));
    };
    const Bytes raw = {0, 0, 1};  // filter byte, two indices
    // On the way in this is the room available; compress replaces it with the bytes used, and
    // packed is then cut to that.
    uLongf packedLength = 64;
    Bytes packed(packedLength);
    compress(packed.data(), &packedLength, raw.data(), uLong(raw.size()));
    packed.resize(packedLength);
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width 2, height 1, 8 bits per pixel and colour type 3, which means indices into a palette.
    chunk(png, "IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, 3, 0, 0, 0});
    chunk(png, "PLTE", {255, 0, 0, 0, 255, 0});
    // One alpha value per palette entry, in the order of PLTE.
    chunk(png, "tRNS", {255, 128});
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    const GImage image = decoded(png);
    ASSERT_EQ(image.channels(), 4);
    EXPECT_EQ(pixelsOf(image), (Bytes{255, 0, 0, 255, 0, 255, 0, 128}));
}

// ---- Hostile and truncated data ----

Bytes withBytes(Bytes b, std::size_t at, const Bytes& replacement) {
    // b is a copy, so the good file can be used again. It grows with zeros when the replacement
    // reaches past its end.
    if (b.size() < at + replacement.size())
        b.resize(at + replacement.size(), 0);
    std::copy(replacement.begin(), replacement.end(), b.begin() + std::ptrdiff_t(at));
    return b;
}

TEST(GImage, HostileImagesFailWithTheImageError) {
    // Small good files to start from. Most cases below spoil one or two fields of such a file, so
    // that the rest of it still makes sense to the decoder.
    const Bytes bmp = encoded(card(5, 3, 3), GImage::BMP);
    const Bytes tga = encoded(card(5, 3, 3), GImage::TGA);
    const Bytes png = encoded(card(5, 3, 3), GImage::PNG);
    const Bytes jpeg = encoded(card(16, 16, 3), GImage::JPEG);
    const Bytes ppm = encoded(card(5, 3, 3), GImage::PPM);
    const Bytes palette = paletteBMP(4, 2, 8, {0x00FF0000, 0x0000FF00}, {0, 1, 1, 0, 0, 1, 1, 0}, 2);
    const Bytes ico = icon({IconEntry{16, 2, {0, 0xFFFFFF}, std::vector<int>(256, 1), std::vector<bool>(256, false)}});
    Bytes pcx = pcxHeader(4, 4, 1, 1);
    // 128 bytes of header, 16 pixels, then the marker with 768 bytes of palette. A zero byte is
    // below 192 and stands for one pixel.
    pcx.resize(128 + 16 + 769, 0);
    pcx[128 + 16] = 12;

    // The height field sits 22 bytes into a BMP, the width 18.
    const Bytes huge32 = {0xFF, 0xFF, 0xFF, 0x7F};
    // JPEG frame header: the size follows FF C0 (or C2), length and precision.
    Bytes jpegHuge = jpeg;
    // Looks for the first frame header, and i + 8 must lie inside because the loop body writes
    // that far. The size fields hold the high byte first, so FF F0 is 65520.
    for (std::size_t i = 0; i + 8 < jpegHuge.size(); ++i)
        if (jpegHuge[i] == 0xFF && (jpegHuge[i + 1] == 0xC0 || jpegHuge[i + 1] == 0xC2)) {
            jpegHuge[i + 5] = 0xFF, jpegHuge[i + 6] = 0xF0;  // height
            jpegHuge[i + 7] = 0xFF, jpegHuge[i + 8] = 0xF0;  // width
            break;
        }
    // PNG header: width and height at 16 and 20 (the chunk checksum then
    // fails too; both are refused).
    const Bytes pngHuge = withBytes(png, 16, {0, 1, 0, 0, 0, 1, 0, 0});
    // A well-formed header with no pixels after it. It announces 3 * 10^10 bytes, more than 32
    // bits can count.
    std::string bigPpm = "P6 100000 100000 255 ";
    std::string bigText = "P3 100000000 100000000 255 1 2 3";
    std::string badText = "P3 2 2 255 1 2 3 4 x";
    std::string negative = "P2 -2 2 255 1 2";

    struct Case {
        const char* name;
        Bytes data;
        int format;
    };
    // In a BMP byte 28 holds the depth, 30 the compression and 46 the colour count. Pixels start
    // at 54 plus the palette, so 54 + 8 is the first index after two entries. In an ICO with one
    // entry the colour count is at 8, the picture's position at 18 and the picture at 22, with its
    // depth 14 bytes further on. In a PCX the first column and row are at 4 and the last at 8.
    const Case cases[] = {
        {"BMP of 2^31 x 2^31", withBytes(withBytes(bmp, 18, huge32), 22, huge32), GImage::BMP},
        {"BMP of negative width", withBytes(bmp, 18, {0xFB, 0xFF, 0xFF, 0xFF}), GImage::BMP},
        {"BMP of height -2^31", withBytes(bmp, 22, {0, 0, 0, 0x80}), GImage::BMP},
        {"BMP palette index out of range", withBytes(palette, 54 + 8, {5}), GImage::BMP},
        {"BMP palette larger than its depth", withBytes(palette, 46, {0, 2, 0, 0}), GImage::BMP},
        {"BMP compressed", withBytes(bmp, 30, {1}), GImage::BMP},
        {"BMP of 16 bits", withBytes(bmp, 28, {16}), GImage::BMP},
        {"BMP of 32 bits", withBytes(bmp, 28, {32}), GImage::BMP},
        {"BMP of 3 bits", withBytes(bmp, 28, {3}), GImage::BMP},
        {"TGA of 32767 x 32767", withBytes(tga, 12, {0xFF, 0x7F, 0xFF, 0x7F}), GImage::TGA},
        {"TGA of negative size", withBytes(tga, 12, {0xFF, 0xFF}), GImage::TGA},
        {"TGA with a long identification", withBytes(tga, 0, {0xFF}), GImage::TGA},
        {"TGA compressed", withBytes(tga, 2, {10}), GImage::TGA},
        {"TGA of 16 bits", withBytes(tga, 16, {16}), GImage::TGA},
        {"PNG of 65536 x 65536", pngHuge, GImage::PNG},
        {"JPEG of 65520 x 65520", jpegHuge, GImage::JPEG},
        {"P6 of 100000 x 100000", Bytes(bigPpm.begin(), bigPpm.end()), GImage::PPM},
        {"P6 too large for its header", withBytes(ppm, 3, {'9', '9', '9', '9', '9', '9'}), GImage::PPM},
        {"P6 without numbers", Bytes{'P', '6', ' ', 'x'}, GImage::PPM},
        {"P3 of 10^8 x 10^8", Bytes(bigText.begin(), bigText.end()), GImage::PPM_ASCII},
        {"P3 with a symbol for a sample", Bytes(badText.begin(), badText.end()), GImage::PPM_ASCII},
        {"P2 of negative width", Bytes(negative.begin(), negative.end()), GImage::PPM_ASCII},
        {"P7", Bytes{'P', '7', ' ', '1', ' ', '1'}, GImage::PPM_ASCII},
        {"ICO with its image outside the file", withBytes(ico, 18, {0xFF, 0xFF, 0, 0}), GImage::ICO},
        {"ICO of 8 colours", withBytes(ico, 8, {8}), GImage::ICO},
        {"ICO whose header disagrees with its colour count", withBytes(ico, 22 + 14, {32}), GImage::ICO},
        {"ICO without images", Bytes{0, 0, 1, 0, 0, 0}, GImage::ICO},
        {"PCX of 65536 x 65536", withBytes(pcx, 8, {0xFF, 0xFF, 0xFF, 0xFF}), GImage::PCX},
        {"PCX with an empty size", withBytes(pcx, 4, {5, 0, 0, 0, 0, 0}), GImage::PCX},
        {"PCX of 4 bits", withBytes(pcx, 3, {4}), GImage::PCX},
        {"PCX without its palette", Bytes(pcx.begin(), pcx.begin() + 200), GImage::PCX},
        {"nothing at all", Bytes{}, GImage::PNG},
    };
    for (const Case& c : cases) {
        try {
            decoded(c.data, c.format);
            // ADD_FAILURE notes the failure and goes on, so one bad row does not hide the rows
            // after it.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const GImage::Error& e) {
            EXPECT_FALSE(e.reason.empty()) << c.name;
        } catch (...) {
            ADD_FAILURE() << c.name << ": an exception other than GImage::Error";
        }
    }
}

TEST(GImage, TruncatedImagesFailWithTheImageError) {
    IconEntry entry{16, 16, {0x00FF0000}, std::vector<int>(256, 0), std::vector<bool>(256, true)};
    Bytes pcx = pcxHeader(5, 3, 3, 1);
    // 45 is 5 * 3 * 3 samples. The values stay below 192, so each byte stands for itself and no
    // run coding is needed.
    for (int i = 0; i < 45; ++i)
        pcx.push_back(std::uint8_t(i));
    const std::string text = "P3 2 2 255 1 2 3 4 5 6 7 8 9 10 11 12";
    struct Case {
        const char* name;
        Bytes data;
        int format;
        // Up to this length the cut moves by one byte, because header fields and tables fail in
        // more ways than pixels; after it a step is about a fiftieth of the data.
        std::size_t header;  // prefixes shorter than this are all tried
    };
    const Case cases[] = {
        {"BMP", encoded(card(5, 3, 3), GImage::BMP), GImage::BMP, 60},
        {"TGA", encoded(card(5, 3, 4), GImage::TGA), GImage::TGA, 40},
        {"PNG", encoded(card(5, 3, 4), GImage::PNG), GImage::PNG, 100},
        {"JPEG", encoded(card(16, 16, 3), GImage::JPEG), GImage::JPEG, 700},
        {"PPM", encoded(card(5, 3, 3), GImage::PPM), GImage::PPM, 20},
        {"PPM text", Bytes(text.begin(), text.end()), GImage::PPM_ASCII, 40},
        {"ICO", icon({entry}), GImage::ICO, 120},
        {"PCX", pcx, GImage::PCX, 140},
    };
    for (const Case& c : cases) {
        // Every short prefix, then a spread of longer ones.
        for (std::size_t n = 0; n < c.data.size(); n += (n < c.header ? 1 : 1 + c.data.size() / 50)) {
            const Bytes prefix(c.data.begin(), c.data.begin() + std::ptrdiff_t(n));
            try {
                decoded(prefix, c.format);
                // PCX's trailing palette makes a few cut files valid again,
                // and so does cutting the last digit off a text PPM;
                // everything else must be refused.
                if (c.format != GImage::PCX && !(c.format == GImage::PPM_ASCII && n + 1 == c.data.size()))
                    ADD_FAILURE() << c.name << " cut to " << n << " bytes was accepted";
            } catch (const GImage::Error&) {
            } catch (...) {
                ADD_FAILURE() << c.name << " cut to " << n << " bytes: an exception other than GImage::Error";
            }
        }
        // Shows that the data is good as a whole; otherwise the refusals above would prove
        // nothing.
        EXPECT_NO_THROW(decoded(c.data, c.format)) << c.name << " whole";
    }
}

TEST(GImage, DecodingFromAPositionPastTheEndFails) {
    const Bytes png = encoded(card(2, 2, 3), GImage::PNG);
    for (int format : {GImage::JPEG, GImage::BMP, GImage::TGA, GImage::PCX, GImage::ICO, GImage::PNG, GImage::PPM_ASCII,
                       GImage::PPM}) {
        V3D::BinaryInput in(png.data(), int(png.size()), 1);
        // The position lies ten bytes beyond the data, so size minus position is negative. A
        // decoder has to treat that as too little data before it reads.
        in.setPosition(int(png.size()) + 10);
        GImage image;
        EXPECT_THROW(image.decode(in, format), GImage::Error) << format;
    }
}

// ---- Conversions and pixel operations ----

TEST(GImage, ChannelConversions) {
    GImage gray(2, 1, 1);
    gray.byte()[0] = 10;
    gray.byte()[1] = 20;
    GImage rgba = gray;
    rgba.convertToRGBA();
    // Gray goes into the three colour channels and the new alpha is 255, fully opaque.
    EXPECT_EQ(pixelsOf(rgba), (Bytes{10, 10, 10, 255, 20, 20, 20, 255}));
    GImage rgb = rgba;
    rgb.convertToRGB();
    EXPECT_EQ(pixelsOf(rgb), (Bytes{10, 10, 10, 20, 20, 20}));
    rgb.convertToRGBA();
    EXPECT_EQ(pixelsOf(rgb), pixelsOf(rgba));

    GImage alpha(2, 1, 1);
    alpha.byte()[0] = 7;
    alpha.byte()[1] = 9;
    // Takes the colours from the card and the alpha from the one-channel image, pixel by pixel, so
    // both must have the same size; the last check passes widths 2 and 3.
    const GImage combined = card(2, 1, 3).insertAlpha(alpha);
    const Bytes source = pixelsOf(card(2, 1, 3));
    EXPECT_EQ(pixelsOf(combined), (Bytes{source[0], source[1], source[2], 7, source[3], source[4], source[5], 9}));
    EXPECT_THROW(card(2, 1, 3).insertAlpha(GImage(3, 1, 1)), GImage::Error);
}

TEST(GImage, SizesAreChecked) {
    EXPECT_THROW(GImage(-1, 2, 3), GImage::Error);
    EXPECT_THROW(GImage(2, 2, 5), GImage::Error);
    // 2^15 * 2^15 * 4 is 2^32, which wraps to 0 in 32 bits, so the size has to be worked out in a
    // wider type before it is checked.
    EXPECT_THROW(GImage(1 << 15, 1 << 15, 4), GImage::Error);  // 4 GiB
    EXPECT_THROW(GImage(0x7FFFFFFF, 0x7FFFFFFF, 4), GImage::Error);
    // Zero pixels are allowed: an empty image is built without an exception.
    GImage empty(0, 0, 3);
    EXPECT_EQ(empty.sizeInBytes(), 0);
}

TEST(GImage, FlipVertical) {
    // Height 3 has a middle row that stays where it is, height 4 has none. Both are tried with
    // separate memory and in place.
    for (int height : {3, 4}) {
        const GImage image = card(2, height, 4);
        GImage flipped(2, height, 4);
        GImage::flipRGBAVertical(image.byte(), flipped.byte(), 2, height);
        GImage inPlace = image;
        // Source and destination are the same memory here, so a row must not be overwritten before
        // it has been moved.
        GImage::flipRGBAVertical(inPlace.byte(), inPlace.byte(), 2, height);
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(flipped.byte()[y * 8 + i], image.byte()[(height - 1 - y) * 8 + i]) << height;
                EXPECT_EQ(inPlace.byte()[y * 8 + i], image.byte()[(height - 1 - y) * 8 + i]) << height;
            }
    }
}

TEST(GImage, PasteSubImage) {
    const GImage src = card(3, 3, 4);
    GImage dest(4, 4, 4);
    // The position in the destination (2, 1) comes first, then the one in the source (1, 0), then
    // the size 2 x 2. The rectangle just reaches the right edge of both images.
    ASSERT_TRUE(GImage::pasteSubImage(dest, src, 2, 1, 1, 0, 2, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(dest.byte()[((1 + y) * 4 + 2 + x) * 4 + k], src.byte()[(y * 3 + 1 + x) * 4 + k]);
    // Pixels outside the rectangle keep the zeros that a new image starts with.
    EXPECT_EQ(dest.byte()[0], 0);

    GImage untouched(4, 4, 4);
    EXPECT_FALSE(GImage::pasteSubImage(untouched, src, 3, 0, 0, 0, 2, 2));            // leaves the destination
    EXPECT_FALSE(GImage::pasteSubImage(untouched, src, 0, 0, 2, 2, 2, 2));            // leaves the source
    EXPECT_FALSE(GImage::pasteSubImage(untouched, src, -1, 0, 0, 0, 1, 1));           // negative
    EXPECT_FALSE(GImage::pasteSubImage(untouched, card(3, 3, 3), 0, 0, 0, 0, 1, 1));  // channels differ
    // A refused paste must not have copied part of the rectangle.
    EXPECT_EQ(pixelsOf(untouched), pixelsOf(GImage(4, 4, 4)));
}

TEST(GImage, CopyRotated) {
    // Source 3 x 2, pixels numbered by their first byte.
    GImage src(3, 2, 4);
    for (int i = 0; i < 6; ++i)
        src.byte()[4 * i] = std::uint8_t(i + 1);
    // The pixel numbers sit in the first byte of each four, so this lists the pixels in reading
    // order.
    const auto firstBytes = [](const GImage& image) {
        Bytes b;
        for (int i = 0; i < image.width() * image.height(); ++i)
            b.push_back(image.byte()[4 * i]);
        return b;
    };
    // Angles are in degrees and positive ones turn to the left: 90 brings the right column 3, 6 to
    // the top. Quarter turns swap width and height, so the destination is 2 x 3.
    struct Case {
        int angle;
        int width, height;
        Bytes expected;  // rows from the top
    };
    // 1 2 3
    // 4 5 6
    const Case cases[] = {
        {90, 2, 3, {3, 6, 2, 5, 1, 4}},   {-90, 2, 3, {4, 1, 5, 2, 6, 3}}, {180, 3, 2, {6, 5, 4, 3, 2, 1}},
        {-180, 3, 2, {6, 5, 4, 3, 2, 1}}, {0, 3, 2, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        GImage dest(c.width, c.height, 4);
        ASSERT_TRUE(GImage::copyRotated(dest, src, 0, 0, 0, 0, 3, 2, c.angle)) << c.angle;
        EXPECT_EQ(firstBytes(dest), c.expected) << c.angle;
    }
    GImage rgb(2, 3, 3);
    EXPECT_FALSE(GImage::copyRotated(rgb, src, 0, 0, 0, 0, 3, 2, 90));
    GImage small(2, 2, 4);
    // The turned rectangle needs three rows and the destination has two.
    EXPECT_FALSE(GImage::copyRotated(small, src, 0, 0, 0, 0, 3, 2, 90));
}

TEST(GImage, SmearFromEdges) {
    // A 2 x 2 rectangle: its top-right pixel becomes the half blend of the
    // top-left and bottom-right ones; the left column and bottom row stay.
    const auto set = [](GImage& image, int x, int y, Bytes rgba) {
        std::copy(rgba.begin(), rgba.end(), image.byte() + (y * image.width() + x) * 4);
    };
    const auto get = [](const GImage& image, int x, int y) {
        const std::uint8_t* p = image.byte() + (y * image.width() + x) * 4;
        return Bytes(p, p + 4);
    };
    GImage image(3, 3, 4);
    set(image, 1, 1, {200, 100, 0, 255});
    set(image, 2, 1, {9, 9, 9, 9});
    set(image, 1, 2, {1, 2, 3, 4});
    set(image, 2, 2, {0, 50, 100, 255});
    // Alpha shows both cuts: half of 255 is 127.5, cut to 127, and 127 + 127.5 = 254.5 is cut to
    // 254. Green is 50 + 25 = 75.
    GImage::smearFromEdges(image, 1, 1, 2, 2, 0);
    // trunc(trunc(0.5 a) + 0.5 b) per channel.
    EXPECT_EQ(get(image, 2, 1), (Bytes{100, 75, 50, 254}));
    EXPECT_EQ(get(image, 1, 1), (Bytes{200, 100, 0, 255}));
    EXPECT_EQ(get(image, 1, 2), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(get(image, 2, 2), (Bytes{0, 50, 100, 255}));
    // Lies outside the rectangle, which starts at (1, 1), and must stay untouched.
    EXPECT_EQ(get(image, 0, 0), (Bytes{0, 0, 0, 0}));

    // Turned a quarter to the left, the rectangle's top-right corner lies
    // at its bottom-right: that pixel becomes the blend of the top-right
    // and bottom-left ones.
    GImage turned(2, 2, 4);
    set(turned, 0, 0, {5, 5, 5, 5});
    set(turned, 1, 0, {200, 100, 0, 255});
    set(turned, 0, 1, {0, 50, 100, 255});
    set(turned, 1, 1, {9, 9, 9, 9});
    GImage::smearFromEdges(turned, 0, 0, 2, 2, 90);
    EXPECT_EQ(get(turned, 1, 1), (Bytes{100, 75, 50, 254}));
    EXPECT_EQ(get(turned, 0, 0), (Bytes{5, 5, 5, 5}));

    // Diagonals of a larger square blend by their distance from the left
    // column: the weights are 1 - j / (s - r).
    GImage wide(3, 3, 4);
    // Only the left column has red and only the bottom row has blue, so each channel of a blended
    // pixel shows the weight of one end of its diagonal.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            set(wide, x, y, {std::uint8_t(x == 0 ? 90 : 0), 0, std::uint8_t(y == 2 ? 180 : 0), 255});
    GImage::smearFromEdges(wide, 0, 0, 3, 3, 0);
    // Square side 4; the rectangle fills rows 1..3. Cell (row 1, col 1) is
    // on the diagonal from (0, 0) (the top-left pixel) to (3, 3) (the
    // bottom-right), weight 2/3; cell (2, 1) is on the one from (1, 0) to
    // (3, 2), weight 1/2.
    const float weight = 1.0f - 1.0f / 3.0f;
    // Two thirds of 90 lies so close to 60 that float rounding decides what the cut leaves, so the
    // expected value is computed with the same steps instead of being written as a number.
    EXPECT_EQ(get(wide, 1, 0)[0], std::uint8_t(std::trunc(std::trunc(weight * 90) + (1 - weight) * 0)));
    EXPECT_EQ(get(wide, 1, 0)[2], std::uint8_t(std::trunc(std::trunc(weight * 0) + (1 - weight) * 180)));
    // With weight 1/2 the products are exact: 45 from the red 90 and 90 from the blue 180.
    EXPECT_EQ(get(wide, 1, 1)[0], 45);
    EXPECT_EQ(get(wide, 1, 1)[2], 90);
    // Above the diagonals the half blend of the two corners stays.
    EXPECT_EQ(get(wide, 2, 0)[0], 45);
    EXPECT_EQ(get(wide, 2, 0)[2], 90);

    // Other channel counts and rectangles outside the image do nothing.
    GImage rgb = card(2, 2, 3);
    GImage::smearFromEdges(rgb, 0, 0, 2, 2, 0);
    EXPECT_EQ(pixelsOf(rgb), pixelsOf(card(2, 2, 3)));
    GImage outside = card(2, 2, 4);
    // Starting at (1, 1), a 2 x 2 rectangle reaches past the image's 2 x 2 pixels.
    GImage::smearFromEdges(outside, 1, 1, 2, 2, 0);
    EXPECT_EQ(pixelsOf(outside), pixelsOf(card(2, 2, 4)));
}

}  // namespace
