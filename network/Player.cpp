/*
 * Holds the state of one participant and announces its changes. The property setters ignore an
 * equal value, store a new one and then raise a change through descriptors that registerClass must
 * have filled in first. A character change also notifies listeners about the old and the new
 * model, and the role reported by Players decides whether the old model is detached.
 */
#include "network/Player.h"

#include "core/reflection/SignalDescriptor.h"

#include "network/Players.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "world/parts/ModelInstance.h"

namespace VNT {
namespace Network {

const char sPlayer[] = "Player";

namespace {

using namespace Reflection;

const PropertyDescriptor* propCharacter = nullptr;
const PropertyDescriptor* propCharacterAppearance = nullptr;
const PropertyDescriptor* propUserId = nullptr;
const PropertyDescriptor* propTeamColor = nullptr;
const PropertyDescriptor* propNeutral = nullptr;

// The corners of a unit box around the origin, rounded by floor(v + 0.5).
const V3D::Vector2int16 unitLow(0, 0);
// The box runs from -0.5 to 0.5 on each axis: floor(-0.5 + 0.5) = 0 and floor(0.5 + 0.5) = 1.
const V3D::Vector2int16 unitHigh(1, 1);

}  // namespace

void Player::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propCharacter = &property<Player>("Character", "Data", &Player::getCharacter, &Player::setCharacter,
                                      PropertyFlags::Standard);
    propCharacterAppearance = &property<Player>("CharacterAppearance", "Data", &Player::getCharacterAppearance,
                                                &Player::setCharacterAppearance, PropertyFlags::Standard);
    propUserId = &property<Player>("userId", "Data", &Player::getUserId, &Player::setUserId, PropertyFlags::Standard);
    // These bind to public fields, so a plain C++ assignment raises no change event, in contrast
    // to the properties with setters.
    property<Player>("Under13", "Data", &Player::under13, PropertyFlags::Streamed);
    property<Player>("SuperSafeChat", "Data", &Player::superSafeChat, PropertyFlags::Streamed);
    property<Player>("ServerRequestLow", "DPHYS", &Player::serverRequestLow, PropertyFlags::Streamed);
    property<Player>("ServerRequestHigh", "DPHYS", &Player::serverRequestHigh, PropertyFlags::Streamed);
    property<Player>("ServerDemandLow", "DPHYS", &Player::serverDemandLow, PropertyFlags::Streamed);
    property<Player>("ServerDemandHigh", "DPHYS", &Player::serverDemandHigh, PropertyFlags::Streamed);
    property<Player>("ClientSimulateLow", "DPHYS", &Player::clientSimulateLow, PropertyFlags::Streamed);
    property<Player>("ClientSimulateHigh", "DPHYS", &Player::clientSimulateHigh, PropertyFlags::Streamed);
    propTeamColor =
        &property<Player>("TeamColor", "Team", &Player::getTeamColor, &Player::setTeamColor, PropertyFlags::Standard);
    propNeutral = &property<Player>("Neutral", "Team", &Player::getNeutral, &Player::setNeutral, PropertyFlags::Standard);
    signal<Player, void(std::string, std::shared_ptr<Instance>)>("Chatted", {"message", "recipient"});
    signal<Player, void(float)>("Idled", {"time"});
}

// The comma operator runs the permission check and then yields unitLow. A refused caller thus
// throws inside the initialiser list: the body never runs, and neither does ~Player, since the
// object was not completed.
Player::Player()
    : serverRequestLow((Security::Context::requirePermission(3, "create a Player"), unitLow)),
      serverRequestHigh(unitHigh),
      serverDemandLow(unitLow),
      serverDemandHigh(unitHigh),
      clientSimulateLow(unitLow),
      clientSimulateHigh(unitHigh),
      teamColor(1) {
    Security::Context::requirePermission(3, "set a Player's name");
    // The qualified call goes past this class's own setName, which asks for level 0 instead of 3.
    Instance::setName("Player");
}

void Player::setName(const std::string& name) {
    Security::Context::requirePermission(0, "set a Player's name");
    Instance::setName(name);
}

void Player::setCharacter(ModelInstance* model) {
    if (model == character.get())
        return;
    // The local copy keeps the model alive through the notification and the detaching. Listeners
    // run before the reset, so getCharacter() still gives them the old model.
    if (std::shared_ptr<ModelInstance> old = character) {
        Notifier<Player, CharacterRemoving>::notify(CharacterRemoving{old});
        // A front end leaves the old model alone: its removal arrives by
        // replication.
        if (Players::backendProcessing(this))
            old->setParent(nullptr);
        character.reset();
    }
    if (model) {
        // Assigned before the notification, so a listener that calls getCharacter() gets the new
        // model.
        character = std::dynamic_pointer_cast<ModelInstance>(shared_from(model));
        Notifier<Player, CharacterAdded>::notify(CharacterAdded{character});
    }
    // Reached for a null model too: going from A to B gives removing A, added B and one property
    // change; going from A to null gives removing A and one property change.
    raisePropertyChanged(propCharacter);
}

void Player::setCharacterAppearance(const std::string& value) {
    if (value == characterAppearance)
        return;
    characterAppearance = value;
    raisePropertyChanged(propCharacterAppearance);
}

void Player::setUserId(int value) {
    if (value == userId)
        return;
    userId = value;
    raisePropertyChanged(propUserId);
}

void Player::setTeamColor(BrickColor value) {
    if (value == teamColor)
        return;
    teamColor = value;
    raisePropertyChanged(propTeamColor);
}

void Player::setNeutral(bool value) {
    if (value == neutral)
        return;
    neutral = value;
    raisePropertyChanged(propNeutral);
}

// The role is asked of the provider being left. A player entering its first game has no old
// provider and so keeps its character.
void Player::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    Instance::onServiceProviderChanged(oldProvider, newProvider);
    // A player leaving a server or a solo game loses its character, which
    // leaves the world with it.
    if (oldProvider && Players::backendProcessing(dynamic_cast<Instance*>(oldProvider)))
        setCharacter(nullptr);
}

Player::~Player() {
    if (character) {
        // Destruction announces the removal but raises no property change and leaves the model's
        // parent alone. The copy holds the model until the block ends, after the member is reset.
        std::shared_ptr<ModelInstance> old = character;
        Notifier<Player, CharacterRemoving>::notify(CharacterRemoving{old});
        character.reset();
    }
}

}  // namespace Network
}  // namespace VNT
