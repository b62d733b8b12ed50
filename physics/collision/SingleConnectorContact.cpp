#include "physics/collision/SingleConnectorContact.h"

#include "physics/collision/ContactConnector.h"

namespace VNT {

SingleConnectorContact::~SingleConnectorContact() = default;

void SingleConnectorContact::deleteConnectors() {
    if (connector)
        destroyConnector(std::move(connector));
}

}  // namespace VNT
