/*
 * Creates a connector when an overlapping pair in the kernel stage has none, re-aims it on later
 * calls, and destroys it once the shapes separate.
 */
#include "physics/collision/SingleConnectorContact.h"

#include "physics/collision/ContactConnector.h"
#include "physics/kernel/Kernel.h"
#include "physics/Primitive.h"

namespace VNT {

SingleConnectorContact::~SingleConnectorContact() = default;

void SingleConnectorContact::deleteConnectors() {
    if (!connectors.empty())
        destroyConnector(connectors.takeBack());
}

bool SingleConnectorContact::computeContact() {
    if (!overlaps(0.0f)) {
        deleteConnectors();
        return false;
    }
    if (!inKernel())
        return true;
    if (connectors.empty()) {
        // With the budget spent the contact still counts as touching; it has no connector to aim.
        if (getKernel()->connectorBudgetSpent())
            return true;
        connectors.pushBack(createConnector(primitive0->getBody(), primitive1->getBody()), 1);
    }
    aimConnector(*connectors[0]);
    return true;
}

}  // namespace VNT
