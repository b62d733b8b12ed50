// Writes 8-bit RGB pixels (rows top to bottom, three bytes a pixel) as a PNG
// file: through a temporary file, then renamed over the old one.
#pragma once

#include <string>

namespace diag {

bool writeRgbPng(const std::string& path, int width, int height, const unsigned char* rgb, std::string* error);

}  // namespace diag
