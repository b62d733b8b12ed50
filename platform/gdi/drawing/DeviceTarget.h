// A device that takes drawing as shapes instead of pixels: printer DCs
// hand their pages to one. A device context with a target sends its pixel
// primitives (spans, rectangles, points, lines, text lines and images) to
// it, in device points, after clipping has been worked out; the DC keeps
// its state as for any other device. Colours are surface words 0x00RRGGBB.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win {

struct FontFace;

class DeviceTarget {
public:
    virtual ~DeviceTarget() = default;

    // The drawable part of the device in device points: drawing outside it
    // is clipped away.
    virtual RECT bounds() const = 0;
    // Answers GetDeviceCaps for the device; false for an index it leaves
    // to the DC's defaults.
    virtual bool deviceCaps(int index, int* value) const = 0;

    // Each call draws inside `clip` (device points, none when empty).
    virtual void fill(const RECT& rect, std::uint32_t color, const std::vector<RECT>& clip) = 0;
    virtual void line(POINT a, POINT b, int width, std::uint32_t color, const std::vector<RECT>& clip) = 0;
    // A line of text whose box's top-left corner is (x, y), with the face's
    // pixel size as device points. `background` paints the box first.
    virtual void text(int x, int y, const std::string& utf8, FontFace& face, std::uint32_t color,
                      const std::uint32_t* background, const std::vector<RECT>& clip) = 0;
    // Rows of 32-bit pixels (width * height, top row first) scaled to `to`.
    virtual void image(const RECT& to, const std::uint32_t* pixels, int width, int height,
                       const std::vector<RECT>& clip) = 0;
};

}  // namespace win
