/*
 * Tests a ball against a block and aims the contact's connector at the nearest block feature. Both
 * methods take the ball's centre into the block's frame, where the box is axis-aligned. The ball
 * must be primitive0 and the block primitive1, since the geometry is cast unchecked.
 */
#include "physics/collision/BallBlockContact.h"

#include "physics/collision/ContactConnector.h"
#include "physics/geometry/Block.h"
#include "physics/kernel/Body.h"
#include "physics/Primitive.h"

namespace VNT {

bool BallBlockContact::overlaps(float margin) {
    // The margin is left to the exact test below.
    if (!primitive0->getFastFuzzyExtents().intersectsWithMargin(primitive1->getFastFuzzyExtents(), 0.0f))
        return false;
    const V3D::Vector3 centre = primitive0->getCoordinateFrame().translation;
    const V3D::CoordinateFrame& blockFrame = primitive1->getCoordinateFrame();
    V3D::Vector3 local = blockFrame.pointToObjectSpace(centre);
    int sign[3];
    static_cast<const Block*>(primitive1->getGeometry())->clampToBox(local, sign);
    // Back in world space, to be measured against the untransformed centre.
    const V3D::Vector3 nearest = blockFrame.pointToWorldSpace(local);
    return primitive0->getRadius() - margin > (nearest - centre).length();
}

void BallBlockContact::aimConnector(ContactConnector& c) {
    const Block* block = static_cast<const Block*>(primitive1->getGeometry());
    const V3D::Vector3 local =
        primitive1->getCoordinateFrame().pointToObjectSpace(primitive0->getCoordinateFrame().translation);
    // Chosen afresh from the current frames on each call, so the kind can change as the ball
    // rolls.
    const Block::ClosestFeature f = block->getClosestFeature(local);
    // Corner 1, edge 2 and face 3 are the ball-corner, ball-edge and
    // ball-face kinds of the record.
    c.geoPair.setBallBlock(f.kind, primitive0->getBody(), primitive1->getBody(), &block->getVertices()[f.corner],
                           primitive0->getRadius(), f.index);
}

}  // namespace VNT
