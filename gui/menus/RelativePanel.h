// A bar placed against the screen's edges or corners, a pixel margin away
// from them, whatever its parent. A panel against the top edge may be told
// to stay below other items where they share columns of the screen, so that
// panels stacked on one side never cover each other whatever the others'
// sizes.
#pragma once

#include "gui/menus/TopMenuBar.h"

#include "V3D/Vector2int16.h"

#include <memory>
#include <vector>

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

    // From now on the panel's top stays `gap` pixels below the item's
    // bottom while the two overlap across the screen and the item has an
    // area (panels against the top edge only). The item is not kept alive.
    void stayBelow(GuiItem* item, float gap);

    int xAnchor;
    int yAnchor;
    V3D::Vector2int16 margin;

private:
    struct Above {
        std::weak_ptr<Instance> item;
        float gap;
    };
    std::vector<Above> above;
};

}  // namespace VNT
