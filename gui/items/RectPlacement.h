// Placing a rectangle or a point against the edges of another rectangle,
// by anchor codes: x 2 left, 3 right, 4 centre; y 0 top, 1 bottom, 4
// centre. Other codes give 0.
#pragma once

#include "V3D/Rect2D.h"
#include "V3D/Vector2.h"

namespace VNT {
namespace RectPlacement {

enum XAnchor { LEFT = 2, RIGHT = 3, X_CENTER = 4 };
enum YAnchor { TOP = 0, BOTTOM = 1, Y_CENTER = 4 };

// A rectangle of the size inside r against the anchored edges. The centre
// halves (x1 - w): exact only for a rectangle that starts at 0.
V3D::Rect2D placeInside(const V3D::Rect2D& r, const V3D::Vector2& size, int xAnchor, int yAnchor);
// The point at the offset from the anchored edges.
V3D::Vector2 offsetFromEdge(const V3D::Rect2D& r, const V3D::Vector2& offset, int xAnchor, int yAnchor);
// The anchored edge or corner; the centre on an axis without an edge.
V3D::Vector2 anchorPoint(const V3D::Rect2D& r, int xAnchor, int yAnchor);

}  // namespace RectPlacement
}  // namespace VNT
