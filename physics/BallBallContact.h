// The contact between two balls.
#pragma once

#include "physics/Contact.h"

namespace VNT {

class BallBallContact : public Contact {
public:
    using Contact::Contact;
    ~BallBallContact() override;

    void deleteConnectors() override;
    bool computeContact() override;
    // The radii's sum exceeds every axis distance of the centres, and exceeds
    // their distance by more than the margin.
    bool overlaps(float margin) override;
    std::int32_t numConnectors() const override { return connector ? 1 : 0; }
    ContactConnector* getConnector(std::int32_t i) const override { return connector; }

private:
    ContactConnector* connector = nullptr;
};

}  // namespace VNT
