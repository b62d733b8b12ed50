// A bar placed against the screen's edges or corners, a pixel margin away
// from them, whatever its parent.
#pragma once

#include "gui/menus/TopMenuBar.h"

#include "V3D/Vector2int16.h"

namespace VNT {

class RelativePanel : public TopMenuBar {
public:
    struct Description {
        int xAnchor = 2;
        int yAnchor = 0;
        V3D::Vector2int16 margin;
        int orientation = 0;
        V3D::Color4 backgroundColor;
    };

    RelativePanel() : RelativePanel(Description()) {}
    explicit RelativePanel(const Description& description);

    V3D::Vector2 getPosition() const override;

    int xAnchor;
    int yAnchor;
    V3D::Vector2int16 margin;
};

}  // namespace VNT
