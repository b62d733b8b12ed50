// A set of pixels as a banded list of rectangles, used for update regions,
// visible regions, window regions and island shapes.
#pragma once

#include "platform/window/WinTypes.h"

#include <memory>
#include <vector>

namespace win {

class BandRegion {
public:
    BandRegion();
    explicit BandRegion(const RECT& rect);
    BandRegion(const BandRegion& other);
    BandRegion(BandRegion&& other) noexcept;
    BandRegion& operator=(const BandRegion& other);
    BandRegion& operator=(BandRegion&& other) noexcept;
    ~BandRegion();

    bool empty() const;
    // Smallest rectangle holding every pixel; all zero when empty.
    RECT box() const;
    // The bands, top to bottom and left to right within a band.
    std::vector<RECT> rects() const;
    bool contains(POINT point) const;
    bool intersects(const RECT& rect) const;

    void clear();
    void unite(const BandRegion& other);
    void unite(const RECT& rect);
    void intersect(const BandRegion& other);
    void intersect(const RECT& rect);
    void subtract(const BandRegion& other);
    void subtract(const RECT& rect);
    void offset(int dx, int dy);

    bool operator==(const BandRegion& other) const;
    bool operator!=(const BandRegion& other) const { return !(*this == other); }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Rectangle helpers with Win32's exclusive right and bottom edges.
bool isRectEmpty(const RECT& r);
RECT intersectRects(const RECT& a, const RECT& b);
bool ptInRect(const RECT& r, POINT p);
RECT offsetRect(RECT r, int dx, int dy);

}  // namespace win
