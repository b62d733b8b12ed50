// Feeds arbitrary bytes to the image decoders. The first byte picks the
// format (values beyond the formats let the bytes decide); the rest is the
#include "V3D/GImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1u << 24))
        return 0;
    int format = data[0] % 10;
    if (format == V3D::GImage::UNKNOWN)
        format = V3D::GImage::AUTODETECT;
    try {
        V3D::GImage image(data + 1, int(size - 1), format);
        // Whatever decoded must convert and encode again.
        image.convertToRGBA();
        V3D::GImage copy(image);
        copy.convertToRGB();
    } catch (const V3D::GImage::Error&) {
    }
    return 0;
}
