// A bar whose top-left corner lies at an offset, given in percent of the
// 4:3 box, from the screen's left or right and top or bottom edge.
#pragma once

#include "gui/menus/TopMenuBar.h"

namespace VNT {

class PercentPanel : public TopMenuBar {
public:
    PercentPanel(int xAnchor, int yAnchor, float offsetX, float offsetY);

    V3D::Vector2 getPosition() const override;

    int xAnchor;
    int yAnchor;
    V3D::Vector2 offset;
};

}  // namespace VNT
