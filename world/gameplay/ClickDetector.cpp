/*
 * Turns clicks on parts into "MouseClick" on the hosting side. tryClick finds the detector that
 * takes the click, and click flips a replicated toggle, raising the signal directly if this side
 * hosts the game. Otherwise the flip is what carries the click: its arrival calls
 * setFrontendMouseClick on the host, which raises the signal there. The toggle's value has no
 * meaning of its own; only the change does.
 */
#include "world/gameplay/ClickDetector.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "world/gameplay/CharacterLookup.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

namespace VNT {

const char sClickDetector[] = "ClickDetector";

namespace {

using namespace Reflection;

const PropertyDescriptor* propMaxActivationDistance = nullptr;
const PropertyDescriptor* propFrontendMouseClick = nullptr;
const SignalDesc<ClickDetector, void()>* eventMouseClick = nullptr;

// The identity under which changes replicated from peers are applied.
constexpr int replicationIdentity = 6;

// False when no security context is current, so plain native calls count as local changes.
bool changeFromPeer() {
    Security::Context* context = Security::Context::current();
    return context && context->getIdentity() == replicationIdentity;
}

}  // namespace

const Reflection::SignalDesc<ClickDetector, void()>& ClickDetector::mouseClickSignal() {
    return Reflection::registeredSignal(eventMouseClick, "MouseClick");
}

void ClickDetector::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propMaxActivationDistance =
        &property<ClickDetector>("MaxActivationDistance", "Data", &ClickDetector::getMaxActivationDistance,
                                 &ClickDetector::setMaxActivationDistance, PropertyFlags::Standard);
    propFrontendMouseClick =
        &property<ClickDetector>("FrontendMouseClick", "Behavior", &ClickDetector::getFrontendMouseClick,
                                 &ClickDetector::setFrontendMouseClick, PropertyFlags::Streamed);
    eventMouseClick = &signal<ClickDetector, void()>("MouseClick");
}

ClickDetector::ClickDetector() { setName("ClickDetector"); }

bool ClickDetector::askSetParent(const Instance* parent) const {
    return dynamic_cast<const PartInstance*>(parent) || dynamic_cast<const ModelInstance*>(parent);
}

void ClickDetector::setMaxActivationDistance(float value) {
    if (value == maxActivationDistance)
        return;
    maxActivationDistance = value;
    raisePropertyChanged(propMaxActivationDistance);
}

bool ClickDetector::tryClick(PartInstance* part, float distance, bool fire) {
    for (Instance* node = part; node && !dynamic_cast<Workspace*>(node); node = node->getParent()) {
        ClickDetector* detector = node->findFirstChildOfType<ClickDetector>();
        // A detector that is out of range does not end the walk. With a limit of 10 on the part
        // and 32 on its model, a click from 20 is taken by the model's detector.
        if (detector && distance < detector->maxActivationDistance) {
            if (fire)
                detector->click(distance);
            return true;
        }
    }
    return false;
}

void ClickDetector::click(float distance) {
    // Checked here too, since click can be called without tryClick. The negated form also refuses
    // a NaN distance.
    if (!(distance < maxActivationDistance))
        return;
    // The field is flipped directly, not through the setter, which would raise "MouseClick" a
    // second time on the hosting side. Flipping makes every click a change of value.
    clickToggle = !clickToggle;
    raisePropertyChanged(propFrontendMouseClick);
    if (CharacterLookup::backendProcessing(this))
        raiseMouseClick();
}

void ClickDetector::setFrontendMouseClick(bool) {
    if (!ServiceProvider::findServiceProvider(this))
        return;
    // On a network client the change is ignored, so the signal is raised only by the host.
    if (!CharacterLookup::backendProcessing(this))
        return;
    // Only peer changes need this distance check; a detector without a parent has nothing to
    // measure from, so its click is dropped.
    if (changeFromPeer()) {
        Instance* target = getParent();
        if (!target || !CharacterLookup::anyPlayerHeadWithin(target, maxActivationDistance))
            return;
    }
    raiseMouseClick();
}

void ClickDetector::raiseMouseClick() { eventMouseClick->raise(this); }

}  // namespace VNT
