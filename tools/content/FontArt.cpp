/*
 * Rasterises the stroke font into a single texture of 16 cells a row. For each character code the
 * polylines are measured to get an advance and a centring offset, then every texel of the cell is
 * shaded by its distance to the nearest stroke. Codes without strokes keep blank texels.
 */
#include "ContentArt.h"
#include "Glyphs.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

double distanceToSegment(double px, double py, const Point& a, const Point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // The projection onto the segment, clamped next to its ends, which gives strokes round caps. A
    // segment of zero length uses t = 0 and so measures the distance to a point.
    double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - px, ey = a.y + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

V3D::FontFile drawFont(int cell) {
    V3D::FontFile font;
    font.tag = 1;
    font.bitmapWidth = std::uint16_t(16 * cell);
    const int width = font.textureWidth();
    font.texels.assign(std::size_t(width) * std::size_t(font.textureHeight()), 0);

    // Grid units to texels: the glyphs span 8 units of height inside the
    // texel rows a quad shows (it skips the top row and two bottom rows).
    const double unit = cell * 3.0 / 32.0;
    // For a cell of 32 this gives unit 3, top 3 and radius 1.4: the glyph rows run from 3 to 27
    // and the baseline is 21.
    const double top = cell * 3.0 / 32.0;
    const double radius = cell * 1.4 / 32.0;
    font.baseline = std::uint16_t(std::lround(top + 6 * unit));

    for (int code = 0; code < V3D::FontFile::numGlyphs; ++code) {
        const std::vector<Polyline> lines = glyphStrokes(code);
        if (lines.empty()) {
            font.subWidth[code] = code == ' ' ? std::uint16_t(cell / 4) : 0;
            continue;
        }
        double minX = 1e9, maxX = -1e9;
        for (const Polyline& line : lines)
            for (const Point& p : line) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
            }
        const double ink = (maxX - minX) * unit + 2 * radius;
        // Capped at the cell width. With a cell of 32, strokes 4 units wide have 14.8 texels of
        // ink and advance 18.
        font.subWidth[code] = std::uint16_t(std::min<long>(cell, std::lround(ink + cell * 3.0 / 32.0)));
        // Centred in the cell, as drawing centres a glyph on its advance.
        const double left = (cell - (maxX - minX) * unit) / 2.0 - minX * unit;
        const int cellX = (code % 16) * cell, cellY = (code / 16) * cell;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                // The texel's centre, taken back to grid units to compare with the stroke points.
                const double px = (x + 0.5 - left) / unit, py = (y + 0.5 - top) / unit;
                double nearest = 1e9;
                for (const Polyline& line : lines) {
                    // A lone point has no segment for the loop below, so it is drawn as a dot.
                    if (line.size() == 1)
                        nearest = std::min(nearest, distanceToSegment(px, py, line[0], line[0]));
                    for (std::size_t i = 1; i < line.size(); ++i)
                        nearest = std::min(nearest, distanceToSegment(px, py, line[i - 1], line[i]));
                }
                // An edge ramp one texel wide: with radius 1.4, full up to 0.9 texels from the
                // stroke and nothing from 1.9.
                const double coverage = std::clamp(radius + 0.5 - nearest * unit, 0.0, 1.0);
                font.texels[std::size_t(cellY + y) * std::size_t(width) + std::size_t(cellX + x)] =
                    std::uint8_t(std::lround(coverage * 255));
            }
    }
    return font;
}

}  // namespace content
