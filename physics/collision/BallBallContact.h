// The contact between two balls.
#pragma once

#include "physics/collision/SingleConnectorContact.h"

namespace VNT {

class BallBallContact : public SingleConnectorContact {
public:
    using SingleConnectorContact::SingleConnectorContact;

    // The radii's sum exceeds every axis distance of the centres, and exceeds
    // their distance by more than the margin.
    bool overlaps(float margin) override;

private:
    void aimConnector(ContactConnector& c) override;
};

}  // namespace VNT
