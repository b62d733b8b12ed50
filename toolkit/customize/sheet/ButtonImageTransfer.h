// Button images through the clipboard as plain pictures, beside the image
// manager's own format: Copy Button Image also leaves a device-independent
// bitmap that any program can paste, and Paste Button Image takes such a
// bitmap from any program. A 32-bit picture marked by the format "Alpha
// Bitmap Image" keeps its alpha; any other picture is opaque except where
// its pixels have the button-face colour, which become transparent.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/window/WinTypes.h"

#include <cstdint>
#include <vector>

namespace VNT {

class CSTKImageManagerIcon;

// The registered name of the marker of a picture with alpha.
constexpr const char* kSTKAlphaBitmapClipboardFormatName = "Alpha Bitmap Image";
// The largest side of a pasted picture; larger ones are refused.
constexpr int kSTKPastedButtonImageMaxSide = 256;

// Puts the icon's normal image on the (open, emptied) clipboard as a DIB:
// an alpha image as its own pixels with the alpha marker, any other drawn
// over the button-face colour. FALSE when there is nothing to copy.
win::BOOL STKCopyButtonImageToClipboard(const CSTKImageManagerIcon& icon);
// A picture on the (open) clipboard as a new 32-bit bitmap with straight
// alpha (the caller owns it); null when there is none, it cannot be read,
// or a side is larger than kSTKPastedButtonImageMaxSide.
win::HBITMAP STKPasteButtonImageFromClipboard();
// A picture read from the clipboard: top row first, words 0xAARRGGBB with
// straight alpha (without alpha the button-face pixels are transparent,
// the others opaque).
struct STKClipboardPicture {
    int width = 0;
    int height = 0;
    bool alpha = false;
    std::vector<std::uint32_t> argb;
};
// Reads the (open) clipboard's picture; false when there is none, it
// cannot be read or a side is larger than kSTKPastedButtonImageMaxSide.
// With dib32Names a registered format whose name holds "DIB32" after its
// first character also marks alpha.
bool STKReadClipboardPicture(STKClipboardPicture* out, bool dib32Names);
// Puts 32-bit pixels (bottom row first, bytes blue, green, red, alpha) on
// the (open, emptied) clipboard as a DIB, with the alpha marker when asked.
win::BOOL STKPutClipboardPicture(const std::uint8_t* bottomUpBgra, int width, int height, bool alpha);
// Whether the clipboard holds a picture Paste could take.
win::BOOL STKClipboardHasButtonPicture();

}  // namespace VNT
