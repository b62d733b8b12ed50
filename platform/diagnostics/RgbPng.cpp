/*
 * Writes packed RGB rows as an 8-bit PNG, first to a temporary file that is renamed to the wanted
 * path once it is complete.
 */
#include "platform/diagnostics/RgbPng.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace diag {

namespace {

// libpng reports an error by a long jump back to the setjmp: the jump lands
// in this frame, which changes no local after it, so nothing it reads can
// have been clobbered.
bool writeRows(png_structp png, png_infop info, FILE* file, int width, int height, const unsigned char* rgb) {
    // Must come before the libpng calls below, as their errors jump back here.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // With a width of 4, row 2 starts at byte 24.
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool writeRgbPng(const std::string& path, int width, int height, const unsigned char* rgb, std::string* error) {
    if (width <= 0 || height <= 0) {
        *error = "there are no pixels";
        return false;
    }
    // Being in the same directory keeps the rename on one file system; the process id keeps two
    // programs apart.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        *error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && writeRows(png, info, file, width, height, rgb);
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Closing comes first in the expression so that it happens even after a failure. It also
    // flushes, so a full disk may show only here.
    ok = std::fclose(file) == 0 && ok;
    // On failure the temporary is removed and an existing file at path is left as it was.
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace diag
