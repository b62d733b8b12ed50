// A contact that acts through at most one connector: the ball-ball and the
// ball-block contacts, which each push at one point.
#pragma once

#include "physics/collision/Contact.h"
#include "physics/collision/ContactConnector.h"

#include <memory>

namespace VNT {

class SingleConnectorContact : public Contact {
public:
    using Contact::Contact;
    ~SingleConnectorContact() override;

    void deleteConnectors() override;
    std::int32_t numConnectors() const override { return connector ? 1 : 0; }
    ContactConnector* getConnector(std::int32_t i) const override { return connector.get(); }

protected:
    std::unique_ptr<ContactConnector> connector;
};

}  // namespace VNT
