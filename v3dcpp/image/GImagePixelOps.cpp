// Operations on 4-channel images that the clothing composer uses.
#include "V3D/Assertions.h"
#include "V3D/GImage.h"
#include "V3D/System.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace V3D {

namespace {

// Adds in 64 bits, so a large x plus width cannot wrap round to a small sum and pass. Empty
// rectangles are accepted, even when they start right at the far edge.
bool inside(const GImage& image, int x, int y, int width, int height) {
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && std::int64_t(x) + width <= image.width() &&
           std::int64_t(y) + height <= image.height();
}

struct Rgba {
    std::uint8_t v[4];
};

// Per channel trunc(trunc(x * a) + (1 - x) * b).
Rgba blend(const Rgba& a, const Rgba& b, float x) {
    Rgba result;
    for (int k = 0; k < 4; ++k) {
        // The inner truncation matters to the result: with x 0.5, a 101 and b 51 it gives 50 +
        // 25.5, stored as 75, where a plain mix would give 76.
        const float mixed = std::trunc(x * float(a.v[k])) + (1.0f - x) * float(b.v[k]);
        result.v[k] = std::uint8_t(std::min(255.0f, std::max(0.0f, std::trunc(mixed))));
    }
    return result;
}

}  // namespace

// Works both between two buffers and in place, with width * height * 4 bytes each. Rows are
// swapped in pairs from the outside in.
void GImage::flipRGBAVertical(const std::uint8_t* in, std::uint8_t* out, int width, int height) {
    const std::size_t rowBytes = std::size_t(width) * 4;
    std::uint8_t* temp = static_cast<std::uint8_t*>(System::malloc(rowBytes + 1));
    V3D_CHECK(temp != NULL, "Out of memory");
    if (temp == nullptr)
        return;
    for (int r = 0; r < height / 2; ++r) {
        // The upper row is saved first, because with in equal to out the next copy overwrites it.
        std::memcpy(temp, in + std::size_t(r) * rowBytes, rowBytes);
        std::memcpy(out + std::size_t(r) * rowBytes, in + std::size_t(height - 1 - r) * rowBytes, rowBytes);
        std::memcpy(out + std::size_t(height - 1 - r) * rowBytes, temp, rowBytes);
    }
    // An odd height leaves one row without a partner: with 5 rows, 0 and 1 swap with 4 and 3, and
    // row 2 stays. In place it is already where it belongs.
    if (in != out && height % 2 == 1) {
        const std::size_t middle = std::size_t(height / 2) * rowBytes;
        std::memcpy(out + middle, in + middle, rowBytes);
    }
    System::free(temp);
}

bool GImage::pasteSubImage(GImage& dest, const GImage& src, int destX, int destY, int srcX, int srcY, int width,
                           int height) {
    // Both rectangles must lie wholly inside their images; nothing is clipped, and on false dest
    // is unchanged.
    if (dest.c != src.c || !inside(dest, destX, destY, width, height) || !inside(src, srcX, srcY, width, height))
        return false;
    const std::size_t rowBytes = std::size_t(width) * std::size_t(src.c);
    for (int r = 0; r < height; ++r) {
        // memmove allows the source and target of a row to overlap, as when both images are the
        // same and the shift is sideways.
        std::memmove(dest.pixels + (std::size_t(destY + r) * dest.w + destX) * dest.c,
                     src.pixels + (std::size_t(srcY + r) * src.w + srcX) * src.c, rowBytes);
    }
    return true;
}

bool GImage::copyRotated(GImage& dest, const GImage& src, int destX, int destY, int srcX, int srcY, int width,
                         int height, int angle) {
    if (dest.c != 4 || src.c != 4)
        return false;
    const bool quarter = angle == 90 || angle == -90;
    if (!quarter && angle != 180 && angle != -180 && angle != 0)
        return false;
    // A quarter turn swaps the sides, so the target rectangle is checked with width and height
    // exchanged.
    const int outWidth = quarter ? height : width;
    const int outHeight = quarter ? width : height;
    if (!inside(src, srcX, srcY, width, height) || !inside(dest, destX, destY, outWidth, outHeight))
        return false;
    // Turning within one image would overwrite pixels still to be read, so the source is copied
    // first. The copy has another address, which ends the recursion.
    if (&dest == &src)
        return copyRotated(dest, GImage(src), destX, destY, srcX, srcY, width, height, angle);

    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            int x, y;
            if (angle == 90) {  // a quarter to the left
                // For a source 3 wide, the top right pixel (2, 0) lands at (0, 0) and the top left
                // (0, 0) at (0, 2).
                x = j;
                y = width - 1 - i;
            } else if (angle == -90) {  // a quarter to the right
                x = height - 1 - j;
                y = i;
            } else if (angle == 0) {
                x = i;
                y = j;
            } else {
                x = width - 1 - i;
                y = height - 1 - j;
            }
            std::memcpy(dest.pixels + (std::size_t(destY + y) * dest.w + destX + x) * 4,
                        src.pixels + (std::size_t(srcY + j) * src.w + srcX + i) * 4, 4);
        }
    }
    return true;
}

// Keeps the left column and bottom row of the turned rectangle and repaints the rest by blending
// between them along diagonals. Invalid arguments leave the image unchanged.
void GImage::smearFromEdges(GImage& image, int x, int y, int width, int height, int angle) {
    if (image.c != 4 || width <= 0 || height <= 0 || !inside(image, x, y, width, height))
        return;
    const bool quarter = angle == 90 || angle == -90;
    if (!quarter && angle != 0 && angle != 180 && angle != -180)
        return;

    // The rectangle as seen after turning it.
    const int turnedWidth = quarter ? height : width;
    const int turnedHeight = quarter ? width : height;
    GImage turned(turnedWidth, turnedHeight, 4);
    // Turning first lets the steps below handle one orientation only; the last call turns the
    // result back.
    copyRotated(turned, image, 0, 0, x, y, width, height, angle);

    // A working square of side s + 1, rows from the top, the turned
    // rectangle in its lower-left corner.
    const int s = std::max(width, height);
    const int side = s + 1;
    std::vector<Rgba> square(std::size_t(side) * std::size_t(side), Rgba{{0, 0, 0, 0}});
    const auto cell = [&](int row, int col) -> Rgba& { return square[std::size_t(row) * side + col]; };
    const int top = side - turnedHeight;
    const auto turnedPixel = [&](int row, int col) {
        Rgba p;
        std::memcpy(p.v, turned.pixels + (std::size_t(row) * turnedWidth + col) * 4, 4);
        return p;
    };
    for (int r = 0; r < turnedHeight; ++r)
        for (int col = 0; col < turnedWidth; ++col)
            cell(top + r, col) = turnedPixel(r, col);

    const Rgba topLeft = turnedPixel(0, 0);
    const Rgba bottomRight = turnedPixel(turnedHeight - 1, turnedWidth - 1);
    // Extends the left column upward and the bottom row to the right with their end pixels, so
    // that each diagonal has a colour at both ends.
    for (int r = 0; r < top; ++r)
        cell(r, 0) = topLeft;
    for (int col = turnedWidth; col <= s; ++col)
        cell(s, col) = bottomRight;

    const Rgba middle = blend(topLeft, bottomRight, 0.5f);
    // Overwrites everything but the left column and bottom row. The diagonals repaint the part on
    // and below the main diagonal, so this colour remains above it.
    for (int r = 0; r < s; ++r)
        for (int col = 1; col <= s; ++col)
            cell(r, col) = middle;

    // Each diagonal runs from (r, 0) down to (s, span). Its ends are never written here, so the
    // order of the diagonals does not matter. Spans below 2 have no cell in between.
    for (int r = 0; r <= s; ++r) {
        const int span = s - r;
        if (span < 2)
            continue;
        const Rgba left = cell(r, 0);
        const Rgba bottom = cell(s, span);
        for (int j = 1; j <= span - 1; ++j)
            cell(r + j, j) = blend(left, bottom, 1.0f - float(j) / float(span));
    }

    for (int r = 0; r < turnedHeight; ++r)
        for (int col = 0; col < turnedWidth; ++col)
            std::memcpy(turned.pixels + (std::size_t(r) * turnedWidth + col) * 4, cell(top + r, col).v, 4);
    // The opposite angle undoes the first turn. A half turn is its own inverse, so 180 stays as it
    // is and -180 becomes 180.
    copyRotated(image, turned, x, y, 0, 0, turnedWidth, turnedHeight, angle == 180 ? 180 : -angle);
}

}  // namespace V3D
