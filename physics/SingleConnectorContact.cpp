/*
 * Gives up the contact's connector; deleteConnectors clears the pointer so that neither a second
 * call nor the destructor touches it again.
 */
#include "physics/SingleConnectorContact.h"

#include "physics/ContactConnector.h"

namespace VNT {

SingleConnectorContact::~SingleConnectorContact() { delete connector; }

void SingleConnectorContact::deleteConnectors() {
    if (connector) {
        destroyConnector(connector);
        connector = nullptr;
    }
}

}  // namespace VNT
