// Boxes an adornment surface draws together: each an axis-aligned box in
// its own frame, solid in its colour, exactly as Adorn::box draws it through
// that frame. A back end may turn a batch into one vertex buffer and one
// draw call and keep them while the batch's revision stays the same; every
// change of the boxes gives the batch a new revision.
#pragma once

#include "V3D/AABox.h"
#include "V3D/Color4.h"
#include "V3D/CoordinateFrame.h"

#include <cstdint>
#include <vector>

namespace VNT {

// Bit f stands for face f of a box: +X, +Y, +Z, -X, -Y, -Z.
constexpr std::uint8_t kAllBoxFaces = 0x3f;

struct AdornBox {
    V3D::CoordinateFrame frame;
    V3D::AABox box;
    V3D::Color4 color;
    // The faces a back end must draw. A face may be left out only where
    // faces of the same colour and direction in the same batch cover it, so
    // that drawing every face gives the same pixels.
    std::uint8_t faces = kAllBoxFaces;
};

class AdornBoxBatch {
public:
    // A batch with no boxes and a process-wide unique id (never reused, so
    // what a back end keeps under an id cannot be mistaken for a later
    // batch's).
    AdornBoxBatch();
    // A copy is another batch: it gets an id of its own.
    AdornBoxBatch(const AdornBoxBatch& other);
    AdornBoxBatch& operator=(const AdornBoxBatch& other);

    std::uint64_t id() const { return id_; }
    // Changes with every clear and add.
    std::uint64_t revision() const { return revision_; }
    const std::vector<AdornBox>& boxes() const { return boxes_; }
    bool empty() const { return boxes_.empty(); }

    void clear();
    void add(const V3D::CoordinateFrame& frame, const V3D::AABox& box, const V3D::Color4& color,
             std::uint8_t faces = kAllBoxFaces);

private:
    std::uint64_t id_;
    std::uint64_t revision_ = 0;
    std::vector<AdornBox> boxes_;
};

}  // namespace VNT
