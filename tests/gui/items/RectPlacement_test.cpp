/*
 * Checks the edge arithmetic for placing things in a rectangle, using one that is 100 by 200 and
 * starts at (10, 20).
 */
#include "gui/items/RectPlacement.h"

#include <gtest/gtest.h>

using namespace VNT;

TEST(RectPlacement, PlaceInsideOffsetAndAnchor) {
    const V3D::Rect2D r(10.0f, 20.0f, 110.0f, 220.0f);
    EXPECT_EQ(RectPlacement::placeInside(r, V3D::Vector2(20.0f, 40.0f), 3, 1),
              V3D::Rect2D(90.0f, 180.0f, 110.0f, 220.0f));
    // The centre halves (x1 - w): off centre for a rectangle not at 0.
    EXPECT_EQ(RectPlacement::placeInside(r, V3D::Vector2(20.0f, 40.0f), 4, 4),
              V3D::Rect2D(45.0f, 90.0f, 65.0f, 130.0f));
    // Offsets point inwards: 110 - 5 = 105 from the right and 20 + 6 = 26 from the top.
    EXPECT_EQ(RectPlacement::offsetFromEdge(r, V3D::Vector2(5.0f, 6.0f), 3, 0), V3D::Vector2(105.0f, 26.0f));
    EXPECT_EQ(RectPlacement::offsetFromEdge(r, V3D::Vector2(5.0f, 6.0f), 4, 4), V3D::Vector2(0.0f, 0.0f));
    EXPECT_EQ(RectPlacement::anchorPoint(r, 2, 1), V3D::Vector2(10.0f, 220.0f));
    // Unknown anchors give the middle of the rectangle.
    EXPECT_EQ(RectPlacement::anchorPoint(r, 9, 9), V3D::Vector2(60.0f, 120.0f));
}
