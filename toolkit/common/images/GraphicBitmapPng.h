// PNG images (a file, a resource or any file object) as 32-bit top-down
// DIB sections: bytes blue, green, red, alpha per pixel, alpha 0 for images
// without an alpha channel. Images larger than kMaxPngBytes (width times
// height times 4) are refused before anything is allocated.
#pragma once

#include "platform/mfc/window/CGdiObject.h"
#include "platform/res/Resources.h"

#include <cstdint>
#include <vector>

namespace win {
class CFile;
}

namespace VNT {

class CSTKGraphicBitmapPng : public win::CBitmap {
public:
    static constexpr std::uint64_t kMaxPngBytes = 64ull << 20;

    // Each deletes the bitmap held and answers FALSE, holding none, on
    // failure.
    win::BOOL LoadFromFile(const char* path);
    // A resource of 9 bytes or less is refused before decoding.
    win::BOOL LoadFromResource(win::HINSTANCE module, win::HRSRC resource);
    win::BOOL LoadFromStream(win::CFile& file);

    // TRUE when the last image loaded had an alpha channel.
    win::BOOL IsAlphaPng() const { return m_bAlpha; }

    struct Decoded {
        std::vector<std::uint8_t> pixels;  // rows of width * channels bytes
        unsigned width = 0;
        unsigned height = 0;
        int channels = 0;
        win::COLORREF background = win::RGB(127, 127, 127);
    };
    // Decodes with the loader's transformations; false on any failure.
    static bool DecodePng(win::CFile& file, Decoded* out);

private:
    win::BOOL m_bAlpha = win::FALSE;
};

}  // namespace VNT
