// A region: a set of pixels kept as y-x banded rectangles (pixman).
#pragma once

#include "platform/gdi/objects/GdiObject.h"

#include <pixman.h>
#include <vector>

namespace win {

class Region : public GdiObject {
public:
    Region();
    explicit Region(const RECT& r);
    ~Region() override;

    void setRect(const RECT& r);
    void copyFrom(const Region& other);
    // Combines a and b (either may be this region) with an RGN_ mode.
    bool combine(const Region& a, const Region* b, int mode);
    void intersectRect(const RECT& r);
    void offset(int dx, int dy);
    bool contains(int x, int y) const;
    bool overlaps(const RECT& r) const;
    bool equals(const Region& other) const;
    bool empty() const;
    RECT box() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int complexity() const;
    std::vector<RECT> rects() const;

    pixman_region32_t region;
};

}  // namespace win
