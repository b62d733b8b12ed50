#include "physics/collision/SingleConnectorContact.h"

#include "physics/collision/ContactConnector.h"

namespace VNT {

SingleConnectorContact::~SingleConnectorContact() { delete connector; }

void SingleConnectorContact::deleteConnectors() {
    if (connector) {
        destroyConnector(connector);
        connector = nullptr;
    }
}

}  // namespace VNT
