// The contact between a ball (the first primitive) and a block.
#pragma once

#include "physics/collision/SingleConnectorContact.h"

namespace VNT {

class BallBlockContact : public SingleConnectorContact {
public:
    using SingleConnectorContact::SingleConnectorContact;

    // The fuzzy extents overlap and the point of the block nearest to the
    // ball's centre lies closer than the radius less the margin.
    bool overlaps(float margin) override;
    bool restsApart() const override { return connectors.empty() && getLastTouchStep() == -1; }

private:
    // Acts on the block's corner, edge or face nearest to the ball's centre;
    // a centre inside the block acts on the nearest face.
    void aimConnector(ContactConnector& c) override;
};

}  // namespace VNT
