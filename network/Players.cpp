/*
 * Keeps a list of players in step with the service's children and does the back end's work for
 * them. A player parented here passes through onChildAdded, which may oust an older player, lists
 * the new one and, on a back end, prepares it before raising PlayerAdded; onChildRemoving takes
 * back the listing and the character watch. The static helpers start from a context instance and
 * derive the game's role from which network services it has. The service is also attached to the
 * transport peer as a plugin.
 */
#include "network/Players.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "physics/StepRegions.h"
#include "transport/peer/TransportPeerInterface.h"
#include "transport/plugins/Packet.h"
#include "world/parts/ModelInstance.h"
#include "world/services/Teams.h"

#include <stdexcept>

namespace VNT {
namespace Network {

const char sPlayers[] = "Players";

namespace {

using namespace Reflection;

const PropertyDescriptor* propMaxPlayers = nullptr;
const PropertyDescriptor* propLocalPlayer = nullptr;
// Filled in by registerClass and dereferenced without a test, so registration must come before the
// first player is added on a back end.
const SignalDesc<Players, void(std::shared_ptr<Instance>)>* eventPlayerAdded = nullptr;
const SignalDesc<Players, void(std::shared_ptr<Instance>)>* eventPlayerRemoving = nullptr;

// The message ids this service takes off the wire.
const std::uint8_t ID_CHAT_ALL = 81;
const std::uint8_t ID_REPORT_ABUSE = 82;

// An instance outside a game has no provider, which counts as the service being absent.
bool hasService(const Instance* context, const char* className) {
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    return provider && provider->findServiceByName(Name::declare(className)) != nullptr;
}

}  // namespace

void Players::registerClass() {
    using namespace Reflection;
    classDescriptor();
    property<Players>("NumPlayers", "Data", &Players::getNumPlayers, nullptr, PropertyFlags::Shown);
    propMaxPlayers =
        &property<Players>("MaxPlayers", "Data", &Players::getMaxPlayers, &Players::setMaxPlayers, PropertyFlags::Standard);
    propLocalPlayer = &property<Players>("LocalPlayer", "Data", &Players::getLocalPlayerObject, nullptr, PropertyFlags::Shown);
    function<Players, std::shared_ptr<Instance>(int)>(&Players::getPlayerByID, "GetPlayerByID", {{"userID"}}, 1);
    function<Players, std::shared_ptr<const Instances>()>(&Players::getPlayers, "GetPlayers", {});
    // A second name for the same method, as with playerFromCharacter below; a change to the method
    // shows under both names.
    function<Players, std::shared_ptr<const Instances>()>(&Players::getPlayers, "players", {});
    function<Players, std::shared_ptr<Instance>(std::shared_ptr<Instance>)>(
        [](Players* p, std::shared_ptr<Instance> character) { return p->getPlayerFromCharacter(character.get()); },
        "GetPlayerFromCharacter", {{"character"}});
    function<Players, std::shared_ptr<Instance>(std::shared_ptr<Instance>)>(
        [](Players* p, std::shared_ptr<Instance> character) { return p->getPlayerFromCharacter(character.get()); },
        "playerFromCharacter", {{"character"}});
    function<Players, std::shared_ptr<Instance>(int)>(&Players::createLocalPlayer, "CreateLocalPlayer", {{"userId"}}, 1);
    eventPlayerAdded = &signal<Players, void(std::shared_ptr<Instance>)>("PlayerAdded", {"player"});
    eventPlayerRemoving = &signal<Players, void(std::shared_ptr<Instance>)>("PlayerRemoving", {"player"});
}

Players::Players() : plugin(new Plugin(this)) {
    setName("Players");
    players.write();
}

Players::~Players() {
    // characterWatch is a member of this object, so players that outlive the service must not keep
    // a pointer to it.
    if (auto list = players.read())
        for (const auto& child : *list)
            if (auto* player = dynamic_cast<Player*>(child.get()))
                player->Notifier<Player, CharacterAdded>::removeListener(&characterWatch);
    if (peer)
        peer->DetachPlugin(plugin.get());
}

int Players::getNumPlayers() const {
    auto list = players.read();
    return list ? int(list->size()) : 0;
}

void Players::setMaxPlayers(int value) {
    if (value == maxPlayers)
        return;
    maxPlayers = value;
    raisePropertyChanged(propMaxPlayers);
}

// The static_cast relies on onChildAdded listing nothing but Player objects. The first match wins,
// which matters for ids of 0 or less, as several players may share those.
std::shared_ptr<Instance> Players::getPlayerByID(int userId) const {
    if (auto list = players.read())
        for (const auto& entry : *list)
            if (static_cast<Player*>(entry.get())->getUserId() == userId)
                return entry;
    return nullptr;
}

// Compares addresses, so the character model itself matches, while a part inside it does not.
std::shared_ptr<Instance> Players::getPlayerFromCharacter(Instance* character) const {
    if (auto list = players.read())
        for (const auto& entry : *list)
            if (static_cast<Instance*>(static_cast<Player*>(entry.get())->getCharacter()) == character)
                return entry;
    return nullptr;
}

std::shared_ptr<Instance> Players::createLocalPlayer(int userId) {
    if (localPlayer)
        throw std::runtime_error("Local player already exists");
    {
        // Creating a Player demands a permission level that the caller may lack. The raised
        // identity ends with this block, so the calls below run under the caller's own.
        Security::Impersonator identity(6);
        localPlayer = Instance::createInstance<Player>();
    }
    // The id must be set before the parent: onChildAdded looks for an older player with the same
    // id at the moment of parenting, and setUserId makes no such check later.
    localPlayer->setUserId(userId);
    localPlayer->setParent(this);
    raisePropertyChanged(propLocalPlayer);
    // Sent even when the flag is still false, so listeners learn the new local player's starting
    // value.
    Notifier<Players, SuperSafeChanged>::notify(SuperSafeChanged{localPlayer->superSafeChat});
    return localPlayer;
}

// The plugin is attached to one peer at a time, and null just detaches it. The pointer is not
// owned and is used again on the next call or in the destructor, so a peer that goes away earlier
// has to be cleared with setPeer(nullptr) first.
void Players::setPeer(TransportPeerInterface* newPeer) {
    if (peer)
        peer->DetachPlugin(plugin.get());
    peer = newPeer;
    if (peer)
        peer->AttachPlugin(plugin.get());
}

// The length and data tests come before the first byte is read as the message id. A first byte of
// 81 or 82 gives false; 80, or an empty packet, gives true.
bool Players::OnReceive(TransportPeerInterface*, Packet* packet) {
    if (!packet || packet->lengthBytes == 0 || !packet->data)
        return true;
    // Chat and abuse reports are this service's own; nothing else reads
    // them.
    const std::uint8_t id = packet->data[0];
    return id != ID_CHAT_ALL && id != ID_REPORT_ABUSE;
}

// Adds one rectangle per player to those already in the list. A player whose corners were never
// changed contributes (0, 0) to (1, 1).
void Players::appendSimulationRegions(StepRegions& regions) const {
    regions.first = true;
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (auto* player = dynamic_cast<Player*>(child.get()))
                regions.rects.push_back(StepRegions::Rect{float(player->clientSimulateLow.x),
                                                          float(player->clientSimulateLow.y),
                                                          float(player->clientSimulateHigh.x),
                                                          float(player->clientSimulateHigh.y)});
}

// Without a local player the regions stay as the caller passed them.
void Players::fillLocalStepRegions(StepRegions& regions) {
    if (localPlayer)
        localPlayer->computeClientSimulateRegion(regions);
}

void Players::noteUserInput() {
    if (ServiceProvider* game = ServiceProvider::findServiceProvider(this))
        Player::resetLocalPlayerIdleTime(game);
}

// onChildAdded subscribes this watch on a back end, but the role is asked again here because a
// client service may have appeared since.
void Players::CharacterWatch::onEvent(Player* player, const CharacterAdded&) {
    if (backendProcessing(player))
        player->rebuildBackpack();
}

bool Players::isSuperSafeChat() const { return localPlayer && localPlayer->superSafeChat; }

ModelInstance* Players::getLocalCharacter() { return localPlayer ? localPlayer->getCharacter() : nullptr; }

// Looked up by name on each call, so the result is null while the player has no such child.
Instance* Players::getLocalBackpack() {
    return localPlayer ? localPlayer->findFirstChildByName("Backpack") : nullptr;
}

bool Players::askAddChild(const Instance* child) const { return dynamic_cast<const Player*>(child) != nullptr; }

// Ids of 0 or less skip the replacement, so two players with id 0 can stay side by side, while a
// second player with id 7 removes the first. The older one leaves before the newer is listed.
void Players::onChildAdded(Instance* child) {
    auto* player = dynamic_cast<Player*>(child);
    if (!player)
        return;
    // A newer player with the same (positive) user id replaces the older.
    if (player->getUserId() > 0)
        if (auto older = getPlayerByID(player->getUserId()))
            if (older.get() != player)
                older->setParent(nullptr);
    players.write().push_back(shared_from(player));
    // The backpack and the team come before PlayerAdded, so its listeners meet a player that is
    // already set up. A front end does the listing alone.
    if (backendProcessing(this)) {
        player->Notifier<Player, CharacterAdded>::addListener(&characterWatch);
        player->rebuildBackpack();
        if (auto* teams = ServiceProvider::find<Teams>(this))
            teams->assignToTeam(player);
        eventPlayerAdded->raise(this, shared_from(player));
    }
}

void Players::onChildRemoving(Instance* child) {
    auto* player = dynamic_cast<Player*>(child);
    if (!player)
        return;
    // Erased before PlayerRemoving is raised, so a listener that counts or searches the players no
    // longer finds this one.
    Instances& list = players.write();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == player) {
            list.erase(it);
            break;
        }
    // Done whatever the role is now, as it may differ from the role when the player was added.
    player->Notifier<Player, CharacterAdded>::removeListener(&characterWatch);
    if (backendProcessing(this))
        eventPlayerRemoving->raise(this, shared_from(player));
}

void Players::onDescendantChanged(Instance* descendant, const PropertyChanged& event) {
    // Changes below the players service stop here.
    static const Name& superSafe = Name::declare("SuperSafeChat");
    // Names are compared by address, which relies on Name::declare giving the same object for the
    // same text. The descriptor is tested first because an event may come without one.
    if (descendant == localPlayer.get() && event.descriptor && &event.descriptor->getName() == &superSafe)
        Notifier<Players, SuperSafeChanged>::notify(SuperSafeChanged{localPlayer->superSafeChat});
}

Players* Players::find(const Instance* context) { return ServiceProvider::find<Players>(context); }

Player* Players::findLocalPlayerOf(const Instance* context) {
    Players* players = find(context);
    return players ? players->localPlayer.get() : nullptr;
}

ModelInstance* Players::findLocalCharacterOf(const Instance* context) {
    Player* player = findLocalPlayerOf(context);
    return player ? player->getCharacter() : nullptr;
}

Instance* Players::getPlayerFromCharacterOf(const Instance* context, Instance* character) {
    Players* players = find(context);
    return players ? players->getPlayerFromCharacter(character).get() : nullptr;
}

bool Players::clientIsPresent(const Instance* context) { return hasService(context, "NetworkClient"); }

bool Players::serverIsPresent(const Instance* context) { return hasService(context, "NetworkServer"); }

// A game with NetworkServer is back end only, one with NetworkClient front end only, and a solo
// game with neither is both. An instance outside a game is neither, so both functions return
// false.
bool Players::backendProcessing(const Instance* context) {
    return ServiceProvider::findServiceProvider(context) && !clientIsPresent(context);
}

bool Players::frontendProcessing(const Instance* context) {
    return ServiceProvider::findServiceProvider(context) && !serverIsPresent(context);
}

}  // namespace Network
}  // namespace VNT
