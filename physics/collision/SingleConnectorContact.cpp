#include "physics/collision/SingleConnectorContact.h"

#include "physics/collision/ContactConnector.h"
#include "physics/Primitive.h"

namespace VNT {

SingleConnectorContact::~SingleConnectorContact() = default;

void SingleConnectorContact::deleteConnectors() {
    if (connector)
        destroyConnector(std::move(connector));
}

bool SingleConnectorContact::computeContact() {
    if (!overlaps(0.0f)) {
        deleteConnectors();
        return false;
    }
    if (!inKernel())
        return true;
    if (!connector)
        connector = createConnector(primitive0->getBody(), primitive1->getBody());
    aimConnector(*connector);
    return true;
}

}  // namespace VNT
