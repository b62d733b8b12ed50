/*
 * Combines the surface parameters of two primitives, makes and destroys connectors with them, and
 * runs the touch test of each step. Stiffness and bounce class are stored when the contact enters
 * a stage, while friction is read anew for each connector. The remembered touch step tells a touch
 * that starts from one that goes on.
 */
#include "physics/collision/Contact.h"

#include "physics/collision/ContactConnector.h"
#include "physics/kernel/Kernel.h"
#include "physics/Primitive.h"
#include "physics/stages/IStage.h"

#include <algorithm>

namespace VNT {

void Contact::putInStage(IStage* s) {
    Edge::putInStage(s);
    updateParams();
}

void Contact::removeFromStage() {
    deleteConnectors();
    Edge::removeFromStage();
}

void Contact::setPrimitive(std::int32_t i, Primitive* p) {
    if (i == 0)
        primitive0 = p;
    else
        primitive1 = p;
}

bool Contact::inKernel() const { return getStageType() == IStage::KERNEL_STAGE; }

std::uint8_t Contact::bounceClassOf(float e) {
    if (e < 0.05f)
        return 0;
    if (e < 0.26f)
        return 1;
    if (e < 0.51f)
        return 2;
    if (e < 0.76f)
        return 3;
    return 4;
}

void Contact::updateParams() {
    stiffness = std::min(primitive0->getContactStiffness(), primitive1->getContactStiffness());
    bounceClass = bounceClassOf(std::min(primitive0->getElasticity(), primitive1->getElasticity()));
}

float Contact::getFriction() const { return std::min(primitive0->getFriction(), primitive1->getFriction()); }

float Contact::getElasticStiffness() const { return stiffness * ContactConnector::kBounces[bounceClass]; }

std::unique_ptr<ContactConnector> Contact::createConnector(Body* bodyA, Body* bodyB) {
    auto c = std::make_unique<ContactConnector>(stiffness, static_cast<std::uint8_t>(bounceClass), getFriction());
    c->geoPair.bodyA = bodyA;
    c->geoPair.bodyB = bodyB;
    // The kernel gets a plain pointer and the caller keeps ownership, so the connector must leave
    // through destroyConnector.
    getKernel()->insertConnector(c.get());
    return c;
}

// The connector is deleted when c goes out of scope, after the kernel has let go of it.
void Contact::destroyConnector(std::unique_ptr<ContactConnector> c) { getKernel()->removeConnector(c.get()); }

bool Contact::step(std::int32_t stepId, std::uint8_t ahead, const ConnectorPlan* plan, const ConnectorClaim* claims) {
    const bool touching = ahead ? finishContact(ahead, plan, claims) : computeContact();
    if (touching) {
        if (getLastTouchStep() == -1)
            Primitive::reportTouch(primitive0, primitive1);
        connectors.setTouchStep(stepId);
    } else if (getLastTouchStep() < stepId) {
        // Forgetting the touch lets the next one be reported: touched at step 7 and apart at 8,
        // the pair reports again at 9. A touch already recorded for this same stepId stays.
        connectors.setTouchStep(-1);
    }
    return touching;
}

}  // namespace VNT
