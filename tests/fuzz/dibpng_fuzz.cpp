// Pictures other programs put on the clipboard as image/png become DIBs;
// DIBs we serve become PNG. Any input must give a bounded bitmap or a
// refusal, and a DIB made from a PNG must convert back.
#include "platform/window/x11/DibPng.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> dib, png;
    if (win::pngToDib(data, size, &dib) && !win::dibToPng(dib, &png))
        std::abort();  // our own bitmap must convert back
    win::dibToPng(std::vector<unsigned char>(data, data + size), &png);
    return 0;
}
