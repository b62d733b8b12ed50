// The contact between a ball (the first primitive) and a block.
#pragma once

#include "physics/Contact.h"

namespace VNT {

class BallBlockContact : public Contact {
public:
    using Contact::Contact;
    ~BallBlockContact() override;

    void deleteConnectors() override;
    // Acts on the block's corner, edge or face nearest to the ball's centre;
    // a centre inside the block acts on the nearest face.
    bool computeContact() override;
    // The fuzzy extents overlap and the point of the block nearest to the
    // ball's centre lies closer than the radius less the margin.
    bool overlaps(float margin) override;
    std::int32_t numConnectors() const override { return connector ? 1 : 0; }
    ContactConnector* getConnector(std::int32_t i) const override { return connector; }

private:
    ContactConnector* connector = nullptr;
};

}  // namespace VNT
