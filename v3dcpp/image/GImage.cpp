/*
 * Manages a buffer of 8-bit pixels with 1 to 4 interleaved channels and routes it to and from
 * image file formats. Loading reads the file, settles the format from the caller's choice, the
 * extension or the contents, and hands the input to one decoder. Saving runs the matching encoder
 * into an output that is committed at the end. Strings, token errors and standard exceptions
 * thrown while decoding are turned into an Error that names the input. The object owns its pixels,
 * and resize is where they are allocated.
 */
#include "V3D/GImage.h"

#include "V3D/Assertions.h"
#include "V3D/BinaryInput.h"
#include "V3D/BinaryOutput.h"
#include "V3D/StringUtils.h"
#include "V3D/System.h"
#include "V3D/TextInput.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace V3D {

GImage::GImage(int width, int height, int channels) { resize(width, height, channels); }

// A constructor that throws runs no destructor: the pixels of a failed
// decode are freed here.
GImage::GImage(const std::string& filename, int format) {
    try {
        load(filename, format);
    } catch (...) {
        clear();
        throw;
    }
}

GImage::GImage(const std::uint8_t* data, int length, int format) {
    try {
        BinaryInput input(data, length, 1, false, true);
        decode(input, resolveFormat("", data, length, format));
    } catch (const std::exception& e) {
        clear();
        if (dynamic_cast<const Error*>(&e))
            throw;
        throw Error(e.what(), "<memory>");
    }
}

GImage::GImage(const GImage& other) { *this = other; }

GImage& GImage::operator=(const GImage& other) {
    // Without this test resize would free the very pixels that are about to be copied.
    if (this == &other)
        return *this;
    resize(other.w, other.h, other.c);
    if (other.pixels != nullptr && sizeInBytes() > 0)
        std::memcpy(pixels, other.pixels, std::size_t(sizeInBytes()));
    return *this;
}

GImage::~GImage() { clear(); }

// Nulling the pointer lets clear run again, as when a failed constructor or a later resize calls
// it. The channel count keeps its old value.
void GImage::clear() {
    System::free(pixels);
    pixels = nullptr;
    w = h = 0;
}

void GImage::resize(int width, int height, int channels) {
    if (width < 0 || height < 0 || channels < 1 || channels > 4)
        throw Error("Invalid image size.", "");
    // Dividing the limit by the channels keeps the full product from overflowing, and both sides
    // are at most maxBytes before the 64-bit multiplication. The size tests come before clear, so
    // a refused size leaves the old image intact, while a failed allocation leaves an empty one.
    if (width > maxBytes || height > maxBytes || std::int64_t(width) * height > maxBytes / channels)
        throw Error("Image is too large.", "");
    const std::int64_t bytes = std::int64_t(width) * height * channels;
    if (bytes > maxBytes)
        throw Error("Image is too large.", "");
    clear();
    // The extra byte makes the request nonzero for an empty image, so null can be read as out of
    // memory.
    pixels = static_cast<std::uint8_t*>(System::calloc(std::size_t(bytes) + 1, 1));
    if (pixels == nullptr)
        throw Error("Out of memory for the image.", "");
    w = width;
    h = height;
    c = channels;
}

// An explicit format wins, then a known extension, then the contents, so a PNG file named .jpg is
// treated as JPEG.
int GImage::resolveFormat(const std::string& filename, const std::uint8_t* data, int n, int maybeFormat) {
    if (maybeFormat != AUTODETECT)
        return maybeFormat;
    if (data == nullptr)
        n = 0;

    std::string extension;
    const int length = int(filename.size());
    // The scan runs backward to the last dot. "a.png" has 5 characters and its dot at 1, giving
    // PNG; shorter names count as having no extension. A dot in a folder, as in "v1.2/photo",
    // yields "2/PHOTO", which matches nothing and falls through to the contents.
    if (length >= 5) {
        const int count = std::max(length - 1, 5);
        for (int i = 0; i < count; ++i) {
            const int p = length - 1 - i;
            if (p < 0)
                break;
            if (filename[std::size_t(p)] == '.') {
                extension = toUpper(filename.substr(std::size_t(p) + 1));
                break;
            }
        }
    }

    const auto startsWith = [&](const char* magic) {
        const int m = int(std::strlen(magic));
        return n >= m && std::memcmp(data, magic, std::size_t(m)) == 0;
    };

    // With data at hand the magic tells binary P6 from the text variants; with none, as in save,
    // the later PPM test picks the binary form.
    if (extension == "PPM" && n >= 4)
        return startsWith("P6") ? PPM : PPM_ASCII;
    if (extension == "JPG" || extension == "JPEG")
        return JPEG;
    if (extension == "BMP")
        return BMP;
    if (extension == "TGA")
        return TGA;
    if (extension == "PCX")
        return PCX;
    if (extension == "ICO")
        return ICO;
    if (extension == "PNG")
        return PNG;
    if (extension == "PPM")
        return PPM;

    if (n >= 4 && (startsWith("P3") || startsWith("P2") || startsWith("P1")))
        return PPM_ASCII;
    if (n >= 4 && startsWith("P6"))
        return PPM;
    if (n >= 9 && png_sig_cmp(const_cast<png_bytep>(data), 0, 8) == 0)
        return PNG;
    if (n >= 1 && data[0] == 'B')
        return BMP;
    if (n >= 12 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return JPEG;
    // A TGA file may end in a footer whose last 18 bytes are this 16-character signature, a period
    // and a zero byte; the contents of a file without it do not match here.
    if (n > 40 && std::memcmp(data + n - 18, "TRUEVISION-XFILE", 16) == 0)
        return TGA;
    if (n >= 5 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0)
        return ICO;
    if (n >= 1 && data[0] == 10)
        return PCX;
    return UNKNOWN;
}

namespace {

// Reads a whole file for decoding; the errors of reading become
// GImage::Error with the file's name.
std::unique_ptr<BinaryInput> readImageFile(const std::string& filename) {
    std::unique_ptr<BinaryInput> input;
    try {
        input = std::make_unique<BinaryInput>(filename, 1, false);
    } catch (const std::string& text) {
        throw GImage::Error(text, filename);
    } catch (const std::exception& e) {
        throw GImage::Error(e.what(), filename);
    }
    // A length of 0 is reported as a missing file, so an empty file gets the same message.
    if (input->getLength() == 0)
        throw GImage::Error("File not found.", filename);
    if (input->getLength() > BinaryInput::maxWindowLength)
        throw GImage::Error("Cannot getCArray for a huge file", filename);
    return input;
}

}  // namespace

int GImage::resolveFormat(const std::string& filename) {
    std::unique_ptr<BinaryInput> input = readImageFile(filename);
    return resolveFormat(filename, input->getCArray(), input->getLength(), AUTODETECT);
}

void GImage::load(const std::string& filename, int format) {
    // The old image is dropped first, so a load that fails does not bring it back.
    clear();
    std::unique_ptr<BinaryInput> input = readImageFile(filename);
    decode(*input, resolveFormat(filename, input->getCArray(), input->getLength(), format));
}

void GImage::save(const std::string& filename, int format) const {
    BinaryOutput out(filename, 1);
    // With no data the format follows from the argument or the extension alone. An encoder that
    // throws skips the commit.
    encode(resolveFormat(filename, nullptr, 0, format), out);
    out.commit(true);
}

void GImage::decode(BinaryInput& input, int format) {
    try {
        switch (format) {
        case JPEG: decodeJPEG(input); break;
        case BMP: decodeBMP(input); break;
        case TGA: decodeTGA(input); break;
        case PCX: decodePCX(input); break;
        case ICO: decodeICO(input); break;
        case PNG: decodePNG(input); break;
        case PPM_ASCII: decodePPMASCII(input); break;
        case PPM: decodePPM(input); break;
        default: throw Error("invalid format", input.getFilename());
        }
    } catch (const Error& e) {
        // Errors may arrive without a file name, as those of resize do; the name is added here. An
        // Error that already has one passes unchanged.
        if (!e.filename.empty())
            throw;
        throw Error(e.reason, input.getFilename());
    } catch (const TextInput::TokenException& e) {
        throw Error(e.message, input.getFilename());
    } catch (const std::string& text) {
        throw Error(text, input.getFilename());
    } catch (const std::exception& e) {
        // Reads past the end, impossible sizes and memory failures all reach
        // the caller as the image error.
        throw Error(e.what(), input.getFilename());
    }
}

void GImage::encode(int format, BinaryOutput& out) const {
    switch (format) {
    case JPEG: encodeJPEG(out); break;
    case BMP: encodeBMP(out); break;
    case TGA: encodeTGA(out); break;
    case PNG: encodePNG(out); break;
    case PPM_ASCII: encodePPMASCII(out); break;
    case PPM: encodePPM(out); break;
    default: break;  // PCX, ICO and the rest have no encoder
    }
}

void GImage::convertToRGBA() {
    if (c == 4)
        return;
    if (c != 1 && c != 3) {
        V3D_CHECK(false, "Bad number of channels in input image");
        return;
    }
    // Converting into a temporary and swapping buffers means a failed allocation leaves this image
    // as it was; the temporary's destructor then frees the old pixels. c changes last, since the
    // loop reads it to know the source layout. A gray 200 becomes 200, 200, 200, 255.
    GImage result(w, h, 4);
    const std::int64_t count = std::int64_t(w) * h;
    for (std::int64_t i = 0; i < count; ++i) {
        std::uint8_t* d = result.pixels + 4 * i;
        if (c == 1) {
            d[0] = d[1] = d[2] = pixels[i];
        } else {
            std::memcpy(d, pixels + 3 * i, 3);
        }
        d[3] = 255;
    }
    std::swap(pixels, result.pixels);
    c = 4;
}

void GImage::convertToRGB() {
    if (c == 3)
        return;
    if (c != 1 && c != 4) {
        V3D_CHECK(false, "Bad number of channels in input image");
        return;
    }
    // Same temporary and swap as in convertToRGBA; from 4 channels the alpha byte is dropped.
    GImage result(w, h, 3);
    const std::int64_t count = std::int64_t(w) * h;
    for (std::int64_t i = 0; i < count; ++i) {
        std::uint8_t* d = result.pixels + 3 * i;
        if (c == 1)
            d[0] = d[1] = d[2] = pixels[i];
        else
            std::memcpy(d, pixels + 4 * i, 3);
    }
    std::swap(pixels, result.pixels);
    c = 3;
}

// Builds a new image and leaves both sources as they are. Alpha comes from the first channel of
// the other image, whatever its channel count, so a gray mask and an RGB one both work. A source
// of 1 or 2 channels has its first channel spread over red, green and blue.
GImage GImage::insertAlpha(const GImage& alpha) const {
    if (alpha.w != w || alpha.h != h)
        throw Error("The alpha image differs in size.", "");
    GImage result(w, h, 4);
    const std::int64_t count = std::int64_t(w) * h;
    for (std::int64_t i = 0; i < count; ++i) {
        std::uint8_t* d = result.pixels + 4 * i;
        if (c >= 3) {
            std::memcpy(d, pixels + c * i, 3);
        } else {
            d[0] = d[1] = d[2] = pixels[c * i];
        }
        d[3] = alpha.pixels[alpha.c * i];
    }
    return result;
}

}  // namespace V3D
