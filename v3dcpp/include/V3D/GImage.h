// An image in memory: width x height pixels of 1 (gray), 3 (R, G, B) or 4
// (R, G, B, A) 8-bit channels, rows from the top. Decodes TGA, BMP, JPEG,
// PNG, PCX, ICO and PPM; encodes TGA, BMP, JPEG, PNG and PPM. The format is
// given, taken from the file name's extension or detected from the bytes.
//
// Image data are untrusted: decoders bound every read by the data's length,
// check sizes and palette indices and fail with GImage::Error, never with a
// read outside the data or an allocation the data cannot justify.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace V3D {

class BinaryInput;
class BinaryOutput;

class GImage {
public:
    class Error : public std::runtime_error {
    public:
        Error(const std::string& reason, const std::string& filename)
            : std::runtime_error(reason), reason(reason), filename(filename) {}
        std::string reason;
        std::string filename;
    };

    enum Format {
        JPEG = 0,
        BMP = 1,
        TGA = 2,
        PCX = 3,
        ICO = 4,
        PNG = 5,
        PPM_ASCII = 6,  // P1, P2, P3
        PPM = 7,        // P6
        AUTODETECT = 8,
        UNKNOWN = 9
    };

    // The most pixel bytes an image may hold (256 MiB).
    static constexpr std::int64_t maxBytes = std::int64_t(1) << 28;

    GImage() = default;
    // Zero-filled pixels.
    GImage(int width, int height, int channels = 3);
    GImage(const std::string& filename, int format = AUTODETECT);
    GImage(const std::uint8_t* data, int length, int format = AUTODETECT);
    GImage(const GImage& other);
    GImage& operator=(const GImage& other);
    virtual ~GImage();

    int width() const { return w; }
    int height() const { return h; }
    int channels() const { return c; }
    std::uint8_t* byte() { return pixels; }
    const std::uint8_t* byte() const { return pixels; }
    std::int64_t sizeInBytes() const { return std::int64_t(w) * h * c; }

    // Frees the pixels and allocates zero-filled ones. Throws Error for a
    // negative size, 0 or more than 4 channels, or more than maxBytes.
    void resize(int width, int height, int channels);

    void load(const std::string& filename, int format = AUTODETECT);
    void save(const std::string& filename, int format = AUTODETECT) const;
    void decode(BinaryInput& input, int format);
    void encode(int format, BinaryOutput& out) const;

    // The format of the named file, read as load reads it.
    static int resolveFormat(const std::string& filename);
    // From the requested format, the name's extension, then the first bytes.
    static int resolveFormat(const std::string& filename, const std::uint8_t* data, int dataLength, int maybeFormat);

    void convertToRGBA();
    void convertToRGB();
    // R, G, B of this image with the first channel of `alpha` (same size)
    // as A.
    GImage insertAlpha(const GImage& alpha) const;

    // Pixel operations on 4-channel images, for composing clothing.
    static void flipRGBAVertical(const std::uint8_t* in, std::uint8_t* out, int width, int height);
    // Copies a rectangle; false (copying nothing) when the channel counts
    // differ or the rectangle leaves either image.
    static bool pasteSubImage(GImage& dest, const GImage& src, int destX, int destY, int srcX, int srcY, int width,
                              int height);
    // angle 90 turns the rectangle a quarter to the left, -90 to the right,
    // 180 or -180 half a turn, 0 copies it. False unless both images have 4
    // channels and the rectangles lie inside them.
    static bool copyRotated(GImage& dest, const GImage& src, int destX, int destY, int srcX, int srcY, int width,
                            int height, int angle);
    // Fills the rectangle from its left column and bottom row (as seen
    // after turning it by the angle) with blends along the diagonals.
    static void smearFromEdges(GImage& image, int x, int y, int width, int height, int angle);

private:
    void clear();

    void decodeTGA(BinaryInput& input);
    void decodeBMP(BinaryInput& input);
    void decodePCX(BinaryInput& input);
    void decodeICO(BinaryInput& input);
    void decodePPM(BinaryInput& input);
    void decodePPMASCII(BinaryInput& input);
    void decodePNG(BinaryInput& input);
    void decodeJPEG(BinaryInput& input);

    void encodeTGA(BinaryOutput& out) const;
    void encodeBMP(BinaryOutput& out) const;
    void encodePPM(BinaryOutput& out) const;
    void encodePPMASCII(BinaryOutput& out) const;
    void encodePNG(BinaryOutput& out) const;
    void encodeJPEG(BinaryOutput& out) const;

    std::uint8_t* pixels = nullptr;
    int w = 0;
    int h = 0;
    int c = 0;
};

}  // namespace V3D
