// Screen rectangle in pixels: (x0, y0) is the corner with the smaller
// coordinates, (x1, y1) the opposite one.
#pragma once

#include "V3D/Vector2.h"
#include "V3D/Vector2int16.h"

namespace V3D {

class Rect2D {
public:
    float x0, y0, x1, y1;

    Rect2D() : x0(0.0f), y0(0.0f), x1(0.0f), y1(0.0f) {}
    Rect2D(float x0, float y0, float x1, float y1) : x0(x0), y0(y0), x1(x1), y1(y1) {}

    // The rectangle spanned by two corners given in any order.
    static Rect2D fromCorners(const Vector2& a, const Vector2& b);

    bool operator==(const Rect2D& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    bool operator!=(const Rect2D& o) const { return !(*this == o); }

    // Points on the edges are inside.
    bool contains(const Vector2int16& p) const {
        const float px = p.x;
        const float py = p.y;
        return x0 <= px && px <= x1 && y0 <= py && py <= y1;
    }

    // Grows this rectangle to cover the other one as well.
    void unionWith(const Rect2D& o);

    // Corner i modulo 4: 0 (x0, y0), 1 (x1, y0), 2 (x1, y1), 3 (x0, y1).
    Vector2 corner(int i) const;
};

}  // namespace V3D
