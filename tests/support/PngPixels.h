// A PNG picture's pixels as RGB rows, top first, for the X11 cases that
// read snapshots (`vntui snapshot`). The including test links libpng.
#pragma once

#include <png.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct PngPixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    // Decodes a PNG held in memory; false (and empty) when it does not.
    bool decode(const std::string& bytes) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        width = height = 0;
        rgb.clear();
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
            return false;
        image.format = PNG_FORMAT_RGB;
        rgb.assign(PNG_IMAGE_SIZE(image), 0);
        if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
            rgb.clear();
            return false;
        }
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
        return true;
    }
    // Reads and decodes a PNG file.
    bool read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return decode(bytes.str());
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The pixel at (x, y), which must be inside.
    const std::uint8_t* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
    }
    // The mean colour of the square of side 2 * radius + 1 around (x, y),
    // each channel 0-255; the part outside the picture is left out.
    std::array<double, 3> mean(int x, int y, int radius) const {
        std::array<double, 3> sum{0, 0, 0};
        int count = 0;
        for (int v = y - radius; v <= y + radius; ++v)
            for (int u = x - radius; u <= x + radius; ++u)
                if (inside(u, v)) {
                    for (int c = 0; c < 3; ++c)
                        sum[c] += at(u, v)[c];
                    ++count;
                }
        for (double& c : sum)
            c = count ? c / count : 0;
        return sum;
    }
};

}  // namespace testing_support
