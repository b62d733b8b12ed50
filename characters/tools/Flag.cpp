/*
 * Brings a flag back to a stand by two routes. A touch on the handle by a teammate moves the flag
 * itself, while leaving the data model of a running game places the stored snapshot instead. That
 * snapshot comes from a delayed poll started on entry, and the visit counter ties each pending
 * poll to one stay. Both routes end in placeOnFreeStand(), which does nothing when a stand already
 * holds the flag.
 */
#include "characters/tools/Flag.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/ServiceProvider.h"
#include "world/gameplay/CharacterLookup.h"
#include "world/gameplay/FlagStand.h"
#include "world/gameplay/FlagStandService.h"
#include "world/gameplay/TimerService.h"
#include "world/model/RunService.h"
#include "world/parts/PartInstance.h"
#include "world/parts/PartSignals.h"

namespace VNT {

const char sFlag[] = "Flag";

namespace {

using namespace Reflection;

const PropertyDescriptor* propTeamColor = nullptr;

constexpr double snapshotDelay = 2.0;

// Puts the flag on a free stand of the context's game, unless a stand
// holds it already.
void placeOnFreeStand(const Instance* context, Instance* flag) {
    FlagStandService* service = FlagStandService::findOrCreateFor(context);
    if (!service || service->findStandHolding(flag))
        return;
    if (FlagStand* stand = service->findFreeStand(flag))
        stand->placeFlag(flag);
}

}  // namespace

void Flag::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propTeamColor =
        &property<Flag>("TeamColor", "Data", &Flag::getTeamColor, &Flag::setTeamColor, PropertyFlags::Standard);
}

Flag::Flag() : DescribedCreatable("Flag"), teamColor(194) {}

void Flag::setTeamColor(BrickColor value) {
    teamColor = value;
    raisePropertyChanged(propTeamColor);
}

// Neutral players are refused whatever the flag's colour.
bool Flag::canBePickedUpBy(Instance* player) const {
    return !CharacterLookup::isNeutral(player) && !(CharacterLookup::teamColorOf(player) == teamColor);
}

void Flag::onChildAdded(Instance* child) {
    Instance::onChildAdded(child);
    if (!dynamic_cast<PartInstance*>(child))
        return;
    PartInstance* handle = getHandle();
    if (!handle)
        return;
    // Each added part rebinds the touch signal to the current handle; dropping the old connection
    // first keeps one touch from being handled twice.
    handleTouchedConnection.disconnect();
    // The handler holds the flag weakly, so the connection does not keep it alive.
    std::weak_ptr<Instance> self = shared_from(this);
    handleTouchedConnection = PartSignals::touched().connect(handle, [self](std::shared_ptr<Instance> other) {
        if (auto flag = std::static_pointer_cast<Flag>(self.lock()))
            flag->onTouchedByOwnTeam(other);
    });
}

void Flag::scheduleSnapshot() {
    std::shared_ptr<TimerService> timer = timerService.lock();
    if (!timer)
        return;
    std::weak_ptr<Instance> self = shared_from(this);
    const std::uint32_t current = visit;
    timer->delay([self, current] { snapshotStep(self, current); }, snapshotDelay);
}

void Flag::snapshotStep(const std::weak_ptr<Instance>& weak, std::uint32_t visit) {
    auto flag = std::static_pointer_cast<Flag>(weak.lock());
    // A flag that is gone, or has left the data model it was polled for,
    // polls no more.
    if (!flag || flag->visit != visit || !ServiceProvider::findServiceProvider(flag.get()))
        return;
    // The copy is taken before the child check, so an empty one is replaced later: if children
    // arrive 3 s after entry, the copy from 2 s is empty, the one from 4 s has them, and polling
    // stops.
    flag->snapshot = flag->clone();
    if (flag->numChildren() == 0)
        flag->scheduleSnapshot();
}

void Flag::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    Instance::onServiceProviderChanged(oldProvider, newProvider);
    if (!oldProvider && newProvider) {
        // Raised before scheduling, so the new poll carries the new number. Entering, leaving and
        // entering again gives 1, 2 and 3, and a callback still holding 1 then does nothing.
        ++visit;
        TimerService* timer = newProvider->create<TimerService>();
        timerService = timer ? std::static_pointer_cast<TimerService>(shared_from(timer)) : nullptr;
        scheduleSnapshot();
    } else if (oldProvider && !newProvider) {
        ++visit;  // ends the polling of this stay
        handleTouchedConnection.disconnect();
        RunService* run = oldProvider->find<RunService>();
        // Outside a running game, or before the first poll has made a copy, a departing flag is
        // not replaced.
        if (!run || run->getRunState() != RS_RUNNING || !snapshot)
            return;
        // A local reference keeps the copy alive while it is being placed, even if the member
        // changes.
        std::shared_ptr<Instance> copy = snapshot;
        placeOnFreeStand(this, copy.get());
    }
}

void Flag::onTouchedByOwnTeam(const std::shared_ptr<Instance>& other) {
    if (!other)
        return;
    Instance* model = other->getParent();
    // Touches by objects that are not part of a character are ignored.
    if (!CharacterLookup::humanoidOfCharacter(model))
        return;
    Instance* player = CharacterLookup::getPlayerFromCharacter(model);
    if (!player || CharacterLookup::isNeutral(player) || !(CharacterLookup::teamColorOf(player) == teamColor))
        return;
    // Keeps the flag alive while placing it changes its parent.
    std::shared_ptr<Instance> self = shared_from(this);
    placeOnFreeStand(this, this);
}

}  // namespace VNT
