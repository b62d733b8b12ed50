// The selection boxes of a workspace's selected objects, drawn as one batch:
// each frame the boxes the objects ask for (their frames and sizes) are
// compared with the last frame's, and the batch is rebuilt only when the
// selection or a selected object's frame or size has changed, so that an
// unchanged selection of thousands of parts costs one comparison per
// object and one draw call. Objects that draw another selection figure
// draw it themselves, after the batch.
#pragma once

#include "world/interfaces/AdornBoxBatch.h"

#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"

#include <vector>

namespace VNT {

class Adorn;
class IRenderable;

class SelectionBoxes {
public:
    // Draws the selection figures of the objects, in order.
    void draw(Adorn* adorn, const std::vector<IRenderable*>& selected);

    // What tests look at.
    const AdornBoxBatch& batch() const { return batch_; }
    // How many times the batch has been rebuilt.
    int rebuilds() const { return rebuilds_; }

private:
    struct Key {
        V3D::CoordinateFrame frame;
        V3D::Vector3 size;
        bool operator==(const Key& other) const;
        bool operator!=(const Key& other) const { return !(*this == other); }
    };

    AdornBoxBatch batch_;
    std::vector<Key> keys_;
    std::vector<Key> scratch_;
    std::vector<IRenderable*> others_;
    int rebuilds_ = 0;
};

}  // namespace VNT
