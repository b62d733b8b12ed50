#include "V3D/Rect2D.h"

namespace V3D {

Rect2D Rect2D::fromCorners(const Vector2& a, const Vector2& b) {
    return Rect2D(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y);
}

void Rect2D::unionWith(const Rect2D& o) {
    if (o.x0 < x0)
        x0 = o.x0;
    if (o.y0 < y0)
        y0 = o.y0;
    if (o.x1 > x1)
        x1 = o.x1;
    if (o.y1 > y1)
        y1 = o.y1;
}

Vector2 Rect2D::corner(int i) const {
    // Taken modulo 4 in the mathematical sense, so negative indices stay
    // within the four corners.
    switch (((i % 4) + 4) % 4) {
    case 0: return Vector2(x0, y0);
    case 1: return Vector2(x1, y0);
    case 2: return Vector2(x1, y1);
    default: return Vector2(x0, y1);
    }
}

}  // namespace V3D
