// Device-independent bitmaps (the clipboard's CF_DIB: a 40-byte header,
// then the pixels) to PNG and back, for the image/png selection target.
// Both directions read outside data: sizes are checked and bounded.
#pragma once

#include <cstddef>
#include <vector>

namespace win {

// The largest width or height taken either way.
constexpr int kLargestImageSide = 16384;

// An uncompressed 24- or 32-bit DIB (bottom-up or top-down) as an RGB PNG;
// false for other or malformed bitmaps.
bool dibToPng(const std::vector<unsigned char>& dib, std::vector<unsigned char>* png);
// A PNG as a 32-bit bottom-up DIB (the top bytes 0, as GDI leaves them);
// false for malformed or oversized pictures.
bool pngToDib(const unsigned char* data, std::size_t size, std::vector<unsigned char>* dib);

}  // namespace win
