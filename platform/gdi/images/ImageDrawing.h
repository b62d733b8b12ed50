// Drawing of icon and image-list cells: a colour cell with an optional
// monochrome mask cell, scaled by nearest pixel into a destination
// rectangle of a device context.
#pragma once

#include "platform/gdi/objects/Bitmap.h"

namespace win {

class DeviceContext;

struct ImageCell {
    const Bitmap* color = nullptr;  // 32 bits; null for a monochrome icon
    const Bitmap* mask = nullptr;   // monochrome; may be null
    int x = 0;                      // the cell in the colour and mask bitmaps
    int y = 0;
    int maskY = 0;  // the cell's row in the mask
    int width = 0;
    int height = 0;
    int xorY = -1;  // a monochrome icon: the XOR half's row in the mask
};

enum class CellMode {
    Normal,       // alpha when the colour cell has any, else mask AND, image XOR
    MaskOnly,     // the AND mask, ANDed onto the destination
    MaskCopy,     // the AND mask, copied over the destination
    ImageOnly,    // the image, without the mask
    Transparent,  // masked pixels keep the destination, others take the image
};

// True when some pixel of the cell has a non-zero alpha byte.
bool cellHasAlpha(const ImageCell& cell);
// Draws the cell into the device rectangle (x, y, width, height), turned
// over left to right when `turned`.
void drawCell(DeviceContext& dc, const ImageCell& cell, int x, int y, int width, int height, CellMode mode,
              COLORREF background, COLORREF blendColor, int blendPercent, bool turned = false);

}  // namespace win
