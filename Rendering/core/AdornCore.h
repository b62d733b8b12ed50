// What the adornment surfaces of every back end share: the object frame the
// 3D operations are drawn through, the faces of a box, and the frame
// bracket and current colour, which a back end without per-frame state or
// without a device colour leaves alone.
#pragma once

#include "world/interfaces/Adorn.h"

#include "V3D/AABox.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"

namespace VNT {

class AdornCore : public Adorn {
public:
    // One face of a box: its outward normal and its four corners,
    // counter-clockwise seen from outside.
    struct BoxFace {
        V3D::Vector3 normal;
        V3D::Vector3 corners[4];
    };
    // Faces 0 to 5 face +X, +Y, +Z, -X, -Y and -Z.
    static constexpr int kBoxFaces = 6;

    // The face of the box from (-1, -1, -1) to (1, 1, 1); face below 6.
    static const BoxFace& unitBoxFace(int face);
    // The same face of the box: each corner takes the box's high or low
    // coordinate where the unit box has 1 or -1.
    static BoxFace boxFace(const V3D::AABox& box, int face);
    // Corner k (below 8) of the box through the frame: the box's high x
    // where bit 0 of k is set, else its low x; bit 1 picks y, bit 2 z.
    static V3D::Vector3 boxCorner(const V3D::CoordinateFrame& frame, const V3D::AABox& box, int k);
    // The numbers, as boxCorner counts them, of the unit box face's four
    // corners in the face's order; face below 6.
    static const int* faceCornerNumbers(int face);

    void preRender() override {}
    void postRender() override {}
    void setColor(const V3D::Color4&) override {}
    // Keeps the frame for the 3D operations that follow.
    void setObjectToWorldMatrix(const V3D::CoordinateFrame& frame) override { objectFrame_ = frame; }

protected:
    const V3D::CoordinateFrame& objectFrame() const { return objectFrame_; }

private:
    V3D::CoordinateFrame objectFrame_;
};

}  // namespace VNT
