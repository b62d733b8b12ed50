/*
 * Paints one cell of an icon or image list into a device context, pixel by pixel. drawCell first
 * asks cellHasAlpha whether the cell is to be blended, then goes through the destination rows; for
 * each span the device context hands back it maps the pixel to its source, fetches mask and image,
 * and combines them as the mode says. Alpha, when present, takes the place of the mask in the
 * modes that show the image.
 */
#include "platform/gdi/images/ImageDrawing.h"

#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/drawing/Raster.h"

namespace win {

// Looks only inside the cell's own rectangle, so a neighbour in the same strip does not affect the
// answer.
bool cellHasAlpha(const ImageCell& cell) {
    if (!cell.color)
        return false;
    const Surface s = cell.color->surface();
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            if (s.at(cell.x + x, cell.y + y) >> 24)
                return true;
    return false;
}

void drawCell(DeviceContext& dc, const ImageCell& cell, int x, int y, int width, int height, CellMode mode,
              COLORREF background, COLORREF blendColor, int blendPercent, bool turned) {
    // The sizes are divisors further down, so empty rectangles must leave here.
    if (width <= 0 || height <= 0 || cell.width <= 0 || cell.height <= 0)
        return;
    const bool alpha = mode != CellMode::MaskOnly && mode != CellMode::MaskCopy && cellHasAlpha(cell);
    const Surface color = cell.color ? cell.color->surface() : Surface{};
    const Surface mask = cell.mask ? cell.mask->surface() : Surface{};
    const bool mono = dc.surface.monochrome;
    const std::uint32_t bk = background == CLR_NONE ? 0 : raster::pixelOf(background);
    const std::uint32_t blend = raster::pixelOf(blendColor);
    // Tints each channel separately: 200 mixed with 100 at 25 percent gives (200 * 75 + 100 * 25)
    // / 100 = 175. The percentage must stay within 0 to 100, as the arithmetic is unsigned.
    auto mix = [&](std::uint32_t p) {
        if (blendPercent <= 0)
            return p;
        std::uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t a = (p >> (8 * c)) & 0xff, b = (blend >> (8 * c)) & 0xff;
            out |= ((a * std::uint32_t(100 - blendPercent) + b * std::uint32_t(blendPercent)) / 100) << (8 * c);
        }
        return out;
    };
    for (int dy = 0; dy < height; ++dy) {
        const int cy = int(std::int64_t(dy) * cell.height / height);
        dc.spans(y + dy, x, x + width, [&](std::uint32_t* row, int a, int b, int) {
            for (int px = a; px < b; ++px) {
                // Measured from x, not from the span's start, so a span that begins later still
                // reads the right column. Turned over with x = 10 and width 4, px = 10 reads
                // offset 3.
                const int ox = int(std::int64_t(turned ? x + width - 1 - px : px - x) * cell.width / width);
                const int cx = ox;
                std::uint32_t& d = row[px];
                // Without a mask, m is 0, and the AND step then clears the destination so that the
                // image replaces it.
                const std::uint32_t m = cell.mask ? (mask.at(cell.x + cx, cell.maskY + cy) & raster::rgbMask) : 0;
                std::uint32_t image = 0;
                if (cell.color)
                    image = color.at(cell.x + cx, cell.y + cy);
                else if (cell.xorY >= 0)
                    image = mask.at(cell.x + cx, cell.xorY + cy) & raster::rgbMask;
                if (mode == CellMode::MaskOnly) {
                    d = (d & m) & raster::rgbMask;
                    continue;
                }
                if (mode == CellMode::MaskCopy) {
                    d = mono ? raster::monoOf(raster::colorOf(m)) : m;
                    continue;
                }
                if (alpha) {
                    // Straight alpha: source 200 at alpha 128 over 100 gives (200 * 128 + 100 *
                    // 127) / 255 = 150.
                    const std::uint32_t ia = image >> 24, inv = 255 - ia;
                    const std::uint32_t src = mix(image & raster::rgbMask);
                    std::uint32_t out = 0;
                    for (int c = 0; c < 3; ++c)
                        out |= ((((src >> (8 * c)) & 0xff) * ia + ((d >> (8 * c)) & 0xff) * inv) / 255) << (8 * c);
                    d = mono ? raster::monoOf(raster::colorOf(out)) : out;
                    continue;
                }
                const std::uint32_t img = mix(image & raster::rgbMask);
                std::uint32_t out;
                switch (mode) {
                case CellMode::ImageOnly: out = img; break;
                case CellMode::Transparent: out = m ? d & raster::rgbMask : img; break;
                default:
                    // With a background colour, masked pixels are filled with it. Otherwise a set
                    // mask keeps the destination where the image is black and inverts it where the
                    // image is white.
                    if (background != CLR_NONE && cell.mask)
                        out = m ? bk : img;
                    else
                        out = ((d & m) ^ img) & raster::rgbMask;
                }
                d = mono ? raster::monoOf(raster::colorOf(out)) : out;
            }
        });
    }
}

}  // namespace win
