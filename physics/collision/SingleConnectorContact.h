// A contact that acts through at most one connector: the ball-ball and the
// ball-block contacts, which each push at one point.
#pragma once

#include "physics/collision/Contact.h"
#include "physics/collision/ContactConnector.h"

namespace VNT {

class SingleConnectorContact : public Contact {
public:
    using Contact::Contact;
    ~SingleConnectorContact() override;

    void deleteConnectors() override;
    // Apart: no connector. In the kernel stage: the connector, made when
    // missing and aimed at the feature the shapes touch at now.
    bool computeContact() final;
    std::int32_t numConnectors() const override { return connectors.size(); }
    ContactConnector* getConnector(std::int32_t i) const override {
        return connectors.empty() ? nullptr : connectors[0];
    }

protected:
    // Sets the connector's record to the touching feature.
    virtual void aimConnector(ContactConnector& c) = 0;
};

}  // namespace VNT
