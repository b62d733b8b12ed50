/*
 * Lets a stand hold a flag and turns a carrier's touch into a capture. Entering a data model lists
 * the stand in the flag stand service and connects it to touches. onTouched goes from the touching
 * part to its character, the carried flag and the player, compares the colours, raises the event
 * and asks the service for a free stand, whose placeFlag puts the flag down. There is no stored
 * "occupied" state: getFlag works it out from the physics joints each time.
 */
#include "world/gameplay/FlagStand.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/reflection/Value.h"
#include "core/ServiceProvider.h"
#include "physics/Primitive.h"
#include "physics/stages/Edge.h"
#include "world/gameplay/CharacterLookup.h"
#include "world/gameplay/FlagStandService.h"
#include "world/model/Workspace.h"
#include "world/parts/GroupMover.h"
#include "world/parts/PartSignals.h"

#include <vector>

namespace VNT {

const char sFlagStand[] = "FlagStand";

namespace {

using namespace Reflection;

const PropertyDescriptor* propTeamColor = nullptr;
// Null until registerClass has run. onTouched dereferences it directly, so registration has to
// come before any capture.
const SignalDesc<FlagStand, void(std::shared_ptr<Instance>)>* eventFlagCaptured = nullptr;

}  // namespace

const Reflection::SignalDesc<FlagStand, void(std::shared_ptr<Instance>)>& FlagStand::flagCapturedSignal() {
    return Reflection::registeredSignal(eventFlagCaptured, "FlagCaptured");
}

void FlagStand::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propTeamColor = &property<FlagStand>("TeamColor", "Data", &FlagStand::getTeamColor, &FlagStand::setTeamColor,
                                         PropertyFlags::Standard);
    eventFlagCaptured = &signal<FlagStand, void(std::shared_ptr<Instance>)>("FlagCaptured", {"Player"});
}

// The same number that flagTeamColor gives for a flag without a "TeamColor", so such a flag
// matches a stand left at its default.
FlagStand::FlagStand() : teamColor(194) { setName("FlagStand"); }

void FlagStand::setTeamColor(BrickColor value) {
    teamColor = value;
    raisePropertyChanged(propTeamColor);
}

// Null counts as no flag, which lets getFlag pass a part's parent unchecked.
bool FlagStand::isFlag(const Instance* instance) { return instance && instance->getClassName().toString() == "Flag"; }

// Reads the colour through reflection, so the flag's class need not be known here. The flag must
// not be null.
BrickColor FlagStand::flagTeamColor(Instance* flag) {
    const auto& properties = flag->getDescriptor().properties;
    auto it = properties.findDescriptor("TeamColor");
    if (it == properties.end())
        return BrickColor(194);
    Reflection::Value v;
    (*it)->getValue(flag, v);
    return v.read<BrickColor>();
}

Instance* FlagStand::getFlag() {
    Primitive* primitive = getPrimitive();
    for (int i = 0; i < primitive->getNumJoints(); ++i) {
        Edge* joint = primitive->getJointAt(i);
        // The stand can be either end of a joint, so both ends are tested. The stand's own end is
        // passed over as long as its parent is not a flag.
        for (int end = 0; end < 2; ++end)
            if (PartInstance* part = PartInstance::fromPrimitive(joint->getPrimitive(end)))
                if (isFlag(part->getParent()))
                    return part->getParent();
    }
    return nullptr;
}

void FlagStand::placeFlag(Instance* flag) {
    if (!flag || getFlag())
        return;
    // The flag changes parent before the handle is looked up, so a flag without a "Handle" still
    // moves in the tree but is not positioned. The workspace search below also depends on this new
    // parent.
    flag->setParent(getParent());
    auto* handle = dynamic_cast<PartInstance*>(flag->findFirstChildByName("Handle"));
    if (!handle)
        return;
    // Clears the handle's rotation, so the flag stands upright whatever way it was carried. The
    // move below then just shifts it: for a stand at (10, 2, 5) the target is (10, 2.5, 5).
    handle->setCoordinateFrame(V3D::CoordinateFrame());
    const V3D::Vector3 target = getCoordinateFrame().translation + V3D::Vector3(0.0f, 0.5f, 0.0f);
    if (Workspace* workspace = Workspace::findWorkspace(handle)) {
        const std::vector<std::shared_ptr<PartInstance>> parts{
            std::static_pointer_cast<PartInstance>(shared_from(handle))};
        GroupMover mover(parts, workspace);
        mover.moveBy(target - handle->getPosition(), GroupMover::LIFT);
        mover.finish();
    } else {
        handle->setCoordinateFrame(V3D::CoordinateFrame(target));
    }
    // Joining comes last, at the final position. This joint is what makes getFlag report the flag
    // and the stand count as taken.
    handle->makeJoints();
}

void FlagStand::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    PartInstance::onServiceProviderChanged(oldProvider, newProvider);
    if (oldProvider) {
        if (FlagStandService* service = oldProvider->find<FlagStandService>())
            service->unregisterStand(this);
        // The touch connection belongs to the stand and not to a data model: a direct move from
        // one to another keeps it, and so avoids a second connection.
        if (!newProvider)
            touchedConnection.disconnect();
    }
    if (newProvider) {
        newProvider->create<FlagStandService>()->registerStand(this);
        if (!oldProvider) {
            touchedConnection =
                PartSignals::touched().connect(this, [this](std::shared_ptr<Instance> other) { onTouched(other); });
        }
    }
}

void FlagStand::onTouched(const std::shared_ptr<Instance>& other) {
    if (!other)
        return;
    Instance* model = other->getParent();
    if (!CharacterLookup::humanoidOfCharacter(model))
        return;
    // A shared reference, so the flag outlives whatever the event's handlers do to the character
    // before placeFlag needs it.
    std::shared_ptr<Instance> flag;
    if (auto children = model->getChildren())
        for (const auto& child : *children)
            if (isFlag(child.get())) {
                flag = child;
                break;
            }
    if (!flag)
        return;
    Instance* player = CharacterLookup::getPlayerFromCharacter(model);
    if (!player || CharacterLookup::isNeutral(player))
        return;
    const BrickColor playerColor = CharacterLookup::teamColorOf(player);
    // The player must be of the stand's colour and the flag of another. With stand and player at
    // 21, a flag of 23 is captured, while one of 21 is ignored.
    if (!(teamColor == playerColor) || flagTeamColor(flag.get()) == teamColor)
        return;
    // Keeps this stand alive while the handlers run, because it is used again after the event.
    std::shared_ptr<Instance> self = shared_from(this);
    // Raised before the flag is moved, so handlers start with the flag still in the character. If
    // no stand is free afterwards, this method leaves the flag where it is.
    eventFlagCaptured->raise(this, shared_from(player));
    if (FlagStandService* service = FlagStandService::findOrCreateFor(this))
        if (FlagStand* stand = service->findFreeStand(flag.get()))
            stand->placeFlag(flag.get());
}

}  // namespace VNT
