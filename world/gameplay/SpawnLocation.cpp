/*
 * Lists a spawn part in the spawner service of its data model and, when allowed, hands its team
 * settings to players who touch it. onServiceProviderChanged drives both the listing and the touch
 * connection. onTouched finds the player behind the touching part and copies the colour and the
 * neutral flag to it. The properties can change at any time, since they are read at the moment of
 * the touch.
 */
#include "world/gameplay/SpawnLocation.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/ServiceProvider.h"
#include "world/gameplay/CharacterLookup.h"
#include "world/gameplay/SpawnerService.h"
#include "world/parts/PartSignals.h"

namespace VNT {

const char sSpawnLocation[] = "SpawnLocation";

namespace {

using namespace Reflection;

// These stay null until registerClass fills them. The setters name the changed property through
// them, so registration has to come first.
const PropertyDescriptor* propTeamColor = nullptr;
const PropertyDescriptor* propNeutral = nullptr;
const PropertyDescriptor* propAllowTeamChange = nullptr;
const PropertyDescriptor* propDuration = nullptr;

}  // namespace

void SpawnLocation::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propTeamColor = &property<SpawnLocation>("TeamColor", "Teams", &SpawnLocation::getTeamColor,
                                             &SpawnLocation::setTeamColor, PropertyFlags::Standard);
    propNeutral = &property<SpawnLocation>("Neutral", "Teams", &SpawnLocation::getNeutral, &SpawnLocation::setNeutral,
                                           PropertyFlags::Standard);
    propAllowTeamChange =
        &property<SpawnLocation>("AllowTeamChangeOnTouch", "Teams", &SpawnLocation::getAllowTeamChangeOnTouch,
                                 &SpawnLocation::setAllowTeamChangeOnTouch, PropertyFlags::Standard);
    propDuration = &property<SpawnLocation>("Duration", "Forcefield", &SpawnLocation::getDuration,
                                            &SpawnLocation::setDuration, PropertyFlags::Standard);
}

SpawnLocation::SpawnLocation() : teamColor(194) { setName("SpawnLocation"); }

void SpawnLocation::setTeamColor(BrickColor value) {
    teamColor = value;
    raisePropertyChanged(propTeamColor);
}

void SpawnLocation::setNeutral(bool value) {
    // An unchanged value raises no event, unlike in setTeamColor. The two setters below keep the
    // same rule.
    if (value == neutral)
        return;
    neutral = value;
    raisePropertyChanged(propNeutral);
}

void SpawnLocation::setAllowTeamChangeOnTouch(bool value) {
    if (value == allowTeamChangeOnTouch)
        return;
    // Stored before the announcement, so a listener that reads the property back gets the new
    // value.
    allowTeamChangeOnTouch = value;
    raisePropertyChanged(propAllowTeamChange);
}

void SpawnLocation::setDuration(std::int32_t value) {
    if (value == forcefieldDuration)
        return;
    forcefieldDuration = value;
    raisePropertyChanged(propDuration);
}

void SpawnLocation::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    PartInstance::onServiceProviderChanged(oldProvider, newProvider);
    if (oldProvider) {
        // Entering from outside connects, leaving for nowhere disconnects, and a direct move
        // between data models keeps the connection. Connecting in that last case too would need a
        // disconnect first.
        if (!newProvider)
            touchedConnection.disconnect();
        // Uses find and not create: a data model without a spawner service has no list to leave,
        // and none should be made on the way out.
        if (SpawnerService* spawner = oldProvider->find<SpawnerService>())
            spawner->unregisterSpawnLocation(this);
    }
    if (newProvider) {
        if (!oldProvider) {
            touchedConnection =
                PartSignals::touched().connect(this, [this](std::shared_ptr<Instance> other) { onTouched(other); });
        }
        // Made here when missing, so the order in which spawn locations and the service appear
        // does not matter.
        newProvider->create<SpawnerService>()->registerSpawnLocation(this);
    }
}

void SpawnLocation::onTouched(const std::shared_ptr<Instance>& other) {
    // Tested on each touch and not when connecting, so switching the property takes effect without
    // a new connection.
    if (!allowTeamChangeOnTouch || !other)
        return;
    Instance* model = other->getParent();
    if (!CharacterLookup::humanoidOfCharacter(model))
        return;
    // A character without a player, such as one run by a script, has no team to change.
    if (Instance* player = CharacterLookup::getPlayerFromCharacter(model)) {
        // Both values are written together, so a neutral location makes the player neutral and
        // still passes on its colour. The player's earlier team is not compared.
        CharacterLookup::setTeamColor(player, teamColor);
        CharacterLookup::setNeutral(player, neutral);
    }
}

}  // namespace VNT
