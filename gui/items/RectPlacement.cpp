/*
 * Works out x and y independently from their anchor codes, as plain arithmetic without shared
 * state.
 */
#include "gui/items/RectPlacement.h"

namespace VNT {
namespace RectPlacement {

// In a rectangle from 0 to 100, a width of 20 starts at 0, 80 or 40 for left, right and centre.
// Nothing is clamped: a width of 120 anchored right starts at -20.
V3D::Rect2D placeInside(const V3D::Rect2D& r, const V3D::Vector2& size, int xAnchor, int yAnchor) {
    float x = 0.0f;
    if (xAnchor == LEFT)
        x = r.x0;
    else if (xAnchor == RIGHT)
        x = r.x1 - size.x;
    else if (xAnchor == X_CENTER)
        x = (r.x1 - size.x) * 0.5f;
    float y = 0.0f;
    if (yAnchor == TOP)
        y = r.y0;
    else if (yAnchor == BOTTOM)
        y = r.y1 - size.y;
    else if (yAnchor == Y_CENTER)
        y = (r.y1 - size.y) * 0.5f;
    return V3D::Rect2D(x, y, x + size.x, y + size.y);
}

// Offsets count inwards from either side: 10 from a right edge at 800 gives 790.
V3D::Vector2 offsetFromEdge(const V3D::Rect2D& r, const V3D::Vector2& offset, int xAnchor, int yAnchor) {
    float x = 0.0f;
    if (xAnchor == LEFT)
        x = r.x0 + offset.x;
    else if (xAnchor == RIGHT)
        x = r.x1 - offset.x;
    float y = 0.0f;
    if (yAnchor == TOP)
        y = r.y0 + offset.y;
    else if (yAnchor == BOTTOM)
        y = r.y1 - offset.y;
    return V3D::Vector2(x, y);
}

V3D::Vector2 anchorPoint(const V3D::Rect2D& r, int xAnchor, int yAnchor) {
    // Starts at the centre, and an edge code replaces its own axis only, so LEFT with Y_CENTER
    // gives the middle of the left edge.
    V3D::Vector2 p((r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f);
    if (xAnchor == LEFT)
        p.x = r.x0;
    else if (xAnchor == RIGHT)
        p.x = r.x1;
    if (yAnchor == TOP)
        p.y = r.y0;
    else if (yAnchor == BOTTOM)
        p.y = r.y1;
    return p;
}

}  // namespace RectPlacement
}  // namespace VNT
