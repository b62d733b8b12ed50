// Writes the six images of the default sky ("null_plainsky512_*.jpg"): a
// plain blue sky that pales towards the horizon, over a grey-green ground.
//   g++ -O2 tools/content/make-default-sky.cpp -ljpeg -o make-default-sky
//   ./make-default-sky content/sky
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// Width and height of each face in pixels; the loops, the buffer and the JPEG header all use it,
// so it can change in this one place.
const int size = 512;

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

const Rgb zenith{0.33, 0.55, 0.86};
const Rgb horizon{0.80, 0.88, 0.96};
const Rgb ground{0.45, 0.49, 0.44};

// Colour at a direction's height above the horizon, -1 (down) to 1 (up).
Rgb skyAt(double height) {
    // The ground colour is reached at a height of -1/6 and min() holds it there, since mix would
    // otherwise run past it: -0.1 gives t = 0.6, and -0.5 gives 1 instead of 3.
    if (height < 0.0)
        return mix(horizon, ground, std::min(1.0, -height * 6.0));
    // The full zenith colour is reached at 1 / 1.6 = 0.625, so a height of 0.25 lies 0.4 of the
    // way. Both branches give the horizon colour at 0, which leaves no seam.
    return mix(horizon, zenith, std::min(1.0, height * 1.6));
}

void write(const std::string& path, const std::vector<unsigned char>& pixels) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        std::exit(1);
    }
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler must be in place before jpeg_create_compress, which already reports
    // through it. The standard handler ends the process on a fatal error, so no return codes are
    // checked below.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = size;
    info.image_height = size;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; the quality follows because the
    // defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(&pixels[info.next_scanline * size * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    const char* faces[] = {"ft", "bk", "lf", "rt", "up", "dn"};
    for (const char* face : faces) {
        std::vector<unsigned char> pixels(size * size * 3);
        const std::string name(face);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // A cube face spans -1..1; its height is the direction's y.
                const double u = (x + 0.5) / size * 2.0 - 1.0;
                // Row 0 is the top of the picture, so v falls from 511/512 to -511/512; the half
                // pixel samples at pixel centres.
                const double v = 1.0 - (y + 0.5) / size * 2.0;
                double height;
                // The direction's vertical part is divided by its length. The side faces share one
                // formula, so their four pictures are equal.
                if (name == "up")
                    height = 1.0 / std::sqrt(1.0 + u * u + v * v);
                else if (name == "dn")
                    height = -1.0 / std::sqrt(1.0 + u * u + v * v);
                else
                    height = v / std::sqrt(1.0 + u * u + v * v);
                const Rgb c = skyAt(height);
                unsigned char* p = &pixels[(y * size + x) * 3];
                // Adding 0.5 rounds to nearest: the horizon's blue, 0.96 * 255 = 244.8, becomes
                // 245. No clamp is needed, as mix stays between colours within 0..1.
                p[0] = static_cast<unsigned char>(c.r * 255.0 + 0.5);
                p[1] = static_cast<unsigned char>(c.g * 255.0 + 0.5);
                p[2] = static_cast<unsigned char>(c.b * 255.0 + 0.5);
            }
        write(folder + "/null_plainsky512_" + name + ".jpg", pixels);
    }
    return 0;
}
