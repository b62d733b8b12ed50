/*
 * Keeps the list of a game's players and carries their chat and abuse reports over the transport.
 * Packets enter through OnReceive(), which hands chat and reports to their readers; accepted lines
 * end in appendChat(), which keeps the history and tells the listeners. On a client, a line whose
 * speaker has not arrived waits in heldChat until onChildAdded() brings that player.
 * onChildAdded() and onChildRemoving() keep the list, the CharacterAdded listener and the
 * PlayerAdded and PlayerRemoving signals in step with the children. Which side of a game does what
 * rests on the service lookups at the end.
 */
#include "network/players/Players.h"

#include "network/players/AbuseReporter.h"
#include "network/peers/ClientProxy.h"
#include "network/replication/IdSerializer.h"
#include "network/peers/Server.h"
#include "network/replication/WireFormat.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "physics/StepRegions.h"
#include "transport/BitStream.h"
#include "V3D/System.h"
#include "transport/peer/TransportPeerInterface.h"
#include "transport/plugins/Packet.h"
#include "world/model/GameSettings.h"
#include "world/parts/ModelInstance.h"
#include "world/services/Teams.h"

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace VNT {
namespace Network {

const char sPlayers[] = "Players";

namespace {

using namespace Reflection;

const PropertyDescriptor* propMaxPlayers = nullptr;
const PropertyDescriptor* propLocalPlayer = nullptr;
const SignalDesc<Players, void(std::shared_ptr<Instance>)>* eventPlayerAdded = nullptr;
const SignalDesc<Players, void(std::shared_ptr<Instance>)>* eventPlayerRemoving = nullptr;

// Chat and reports travel on their own ordering channel.
const std::uint8_t chatChannel = 2;

// False as well when the context belongs to no game, so a false answer alone does not tell the
// sides of a game apart.
bool hasService(const Instance* context, const char* className) {
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    return provider && provider->findServiceByName(Name::declare(className)) != nullptr;
}

}  // namespace

const Reflection::SignalDesc<Players, void(std::shared_ptr<Instance>)>& Players::playerAddedSignal() {
    return Reflection::registeredSignal(eventPlayerAdded, "PlayerAdded");
}

const Reflection::SignalDesc<Players, void(std::shared_ptr<Instance>)>& Players::playerRemovingSignal() {
    return Reflection::registeredSignal(eventPlayerRemoving, "PlayerRemoving");
}

void Players::registerClass() {
    using namespace Reflection;
    classDescriptor();
    property<Players>("NumPlayers", "Data", &Players::getNumPlayers, nullptr, PropertyFlags::Shown);
    propMaxPlayers = &property<Players>("MaxPlayers", "Data", &Players::getMaxPlayers, &Players::setMaxPlayers,
                                        PropertyFlags::Standard);
    propLocalPlayer =
        &property<Players>("LocalPlayer", "Data", &Players::getLocalPlayerObject, nullptr, PropertyFlags::Shown);
    function<Players, std::shared_ptr<Instance>(int)>(&Players::getPlayerByID, "GetPlayerByID", {{"userID"}}, 1);
    function<Players, std::shared_ptr<const Instances>()>(&Players::getPlayers, "GetPlayers", {});
    function<Players, std::shared_ptr<const Instances>()>(&Players::getPlayers, "players", {});
    function<Players, std::shared_ptr<Instance>(std::shared_ptr<Instance>)>(
        [](Players* p, std::shared_ptr<Instance> character) { return p->getPlayerFromCharacter(character.get()); },
        "GetPlayerFromCharacter", {{"character"}});
    function<Players, std::shared_ptr<Instance>(std::shared_ptr<Instance>)>(
        [](Players* p, std::shared_ptr<Instance> character) { return p->getPlayerFromCharacter(character.get()); },
        "playerFromCharacter", {{"character"}});
    function<Players, std::shared_ptr<Instance>(int)>(&Players::createLocalPlayer, "CreateLocalPlayer", {{"userId"}},
                                                      1);
    function<Players, void(std::string)>([](Players* p, std::string message) { p->chat(message); }, "Chat",
                                         {{"message"}}, 1);
    function<Players, void(std::shared_ptr<Instance>, std::string)>(
        [](Players* p, std::shared_ptr<Instance> player, std::string message) { p->reportAbuse(player, message); },
        "ReportAbuse", {{"player"}, {"message"}}, 4);
    function<Players, void(std::string)>([](Players* p, std::string url) { p->setAbuseReportUrl(url); },
                                         "SetAbuseReportUrl", {{"url"}}, 4);
    // onChildAdded() and onChildRemoving() raise through these two pointers, so the class has to
    // be registered before a player enters a game.
    eventPlayerAdded = &signal<Players, void(std::shared_ptr<Instance>)>("PlayerAdded", {"player"});
    eventPlayerRemoving = &signal<Players, void(std::shared_ptr<Instance>)>("PlayerRemoving", {"player"});
}

Players::Players() : plugin(new Plugin(this)) {
    setName("Players");
    players.write();
}

// Players and the peer may outlive this service while holding plain pointers to its listener and
// its plugin, so both are taken back here.
Players::~Players() {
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

std::shared_ptr<Instance> Players::getPlayerByID(int userId) const {
    // The static casts on list entries, here and below, hold because onChildAdded() puts nothing
    // but Player objects into the list. The search runs in order of arrival and returns the first
    // match.
    if (auto list = players.read())
        for (const auto& entry : *list)
            if (static_cast<Player*>(entry.get())->getUserId() == userId)
                return entry;
    return nullptr;
}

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
        // Player's constructor demands a permission that the caller may lack. The braces end the
        // borrowed identity right after the creation, so the steps below run under the caller's
        // own.
        Security::Impersonator identity(6);
        localPlayer = Instance::createInstance<Player>();
    }
    // The id comes before the parent because onChildAdded() looks for an older player with the
    // same id at that moment. localPlayer is also set by then, which is how onChildAdded() knows
    // to leave its default name alone.
    localPlayer->setUserId(userId);
    localPlayer->setParent(this);
    raisePropertyChanged(propLocalPlayer);
    Notifier<Players, SuperSafeChanged>::notify(SuperSafeChanged{localPlayer->superSafeChat});
    return localPlayer;
}

// The plugin leaves the old peer before the pointer changes, so it is attached to one peer at a
// time. Null takes the service off the network. The peer is not owned and has to stay alive until
// it is replaced or this service is destroyed.
void Players::setPeer(TransportPeerInterface* newPeer) {
    if (peer)
        peer->DetachPlugin(plugin.get());
    peer = newPeer;
    if (peer)
        peer->AttachPlugin(plugin.get());
}

void Players::chat(const std::string& message) {
    if (!localPlayer)
        throw std::runtime_error("No local Player to chat from");
    // The size counts bytes, so text with multi-byte characters reaches the limit sooner.
    // receiveChat() applies the same limit to what arrives.
    if (message.size() > maximumChatLength)
        throw std::runtime_error("Chat message longer than " + std::to_string(maximumChatLength) + " characters");
    // The speaker by its full id: the scope text and the whole serial.
    localPlayer->registerGuid();
    const Guid& id = localPlayer->getGuid();
    // The layout is the packet id, the scope text, the serial and the message. receiveChat() reads
    // the fields in this order, so the two have to change together.
    BitStream stream;
    stream.Write(ID_CHAT_ALL);
    WireFormat::writeString(stream, id.getScope()->toString());
    stream.Write(std::int32_t(id.getSerial()));
    WireFormat::writeString(stream, message);
    // A solo game has nobody to send to.
    if (peer)
        peer->Send(stream, HighPriority, Reliable, chatChannel, UnassignedAddress, true);
    // A server passes a line on to everybody but its sender, so the speaker's own line does not
    // come back and is shown from here.
    Notifier<Players, ChatMessage>::notify(ChatMessage(message, localPlayer));
}

// With a reporter set, the report is filed from this process together with the chat history.
// Otherwise it goes out through the peer, and without a peer it throws. An instance that is null
// or not a Player is reported as id 0.
void Players::reportAbuse(const std::shared_ptr<Instance>& player, const std::string& message) {
    auto* abuser = dynamic_cast<Player*>(player.get());
    AbuseReport report;
    report.submitterId = localPlayer ? localPlayer->getUserId() : 0;
    report.abuserId = abuser ? abuser->getUserId() : 0;
    report.comment = message;
    if (abuseReporter) {
        StandardOut::singleton()->print(MessageType::Info, "Submitting abuse report from %s",
                                        abuser ? abuser->getName().c_str() : "[[[anonymous]]]");
        abuseReporter->add(std::move(report), chatHistory);
        return;
    }
    StandardOut::singleton()->print(MessageType::Info, "Sending abuse report to game server via the transport");
    if (!peer)
        throw std::runtime_error("Can't report abuse: Not in a networked game");
    // receiveAbuseReport() reads the same order: submitter, abuser, comment. A server replaces the
    // submitter's id with the one it knows for the connection.
    BitStream stream;
    stream.Write(ID_REPORT_ABUSE);
    stream.Write(report.submitterId);
    stream.Write(report.abuserId);
    WireFormat::writeString(stream, report.comment);
    peer->Send(stream, HighPriority, Reliable, chatChannel, UnassignedAddress, true);
}

// An empty address turns reporting off. The new reporter is built before the swap, so an exception
// from building it leaves the old one working, and the old one is destroyed when this method
// returns.
void Players::setAbuseReportUrl(const std::string& url) {
    std::unique_ptr<AbuseReporter> reporter;
    if (!url.empty())
        reporter.reset(new AbuseReporter(url));
    abuseReporter.swap(reporter);
}

bool Players::canReportAbuse() const { return abuseReporter || clientIsPresent(this); }

// Both lines from the network and lines released from heldChat pass through here. ChatMessage
// listeners hear a line before the speaker's own "Chatted" is raised.
void Players::appendChat(const ChatMessage& line) {
    chatHistory.push_back(line);
    // Compared unsigned: a negative setting keeps every line.
    const auto limit = static_cast<std::uint32_t>(GameSettings::singleton()->chatHistory);
    while (chatHistory.size() > limit)
        chatHistory.pop_front();
    Notifier<Players, ChatMessage>::notify(line);
    if (auto* speaker = dynamic_cast<Player*>(line.source.get()))
        speaker->raiseChatted(line.message);
}

// Returns true for packets left to other readers and false for the two ids handled here, even when
// handling them failed.
bool Players::OnReceive(TransportPeerInterface* from, Packet* packet) {
    if (!packet || packet->lengthBytes == 0 || !packet->data)
        return true;
    // Chat and abuse reports are this service's own; nothing else reads
    // them.
    const std::uint8_t id = packet->data[0];
    if (id != ID_CHAT_ALL && id != ID_REPORT_ABUSE)
        return true;
    // An exception from either reader ends here as a log entry, so one bad packet does not disturb
    // the code that delivers packets.
    try {
        if (id == ID_CHAT_ALL)
            receiveChat(from, packet);
        else
            receiveAbuseReport(packet);
    } catch (const std::exception& e) {
        StandardOut::singleton()->print(MessageType::Error, "Players::OnReceive packet %d: %s", int(id), e.what());
    }
    return false;
}

void Players::receiveChat(TransportPeerInterface* from, Packet* packet) {
    BitStream stream(static_cast<const std::uint8_t*>(packet->data), packet->lengthBytes, false);
    // Steps over the id byte that OnReceive() has already looked at.
    stream.SkipBits(8);
    const std::string scope = WireFormat::readString(stream);
    const std::int32_t serial = WireFormat::readInt(stream);
    const std::string message = WireFormat::readString(stream);
    // The sender's check in chat() says nothing about what really arrives, so the length is tested
    // again before the line can be stored or passed on.
    if (message.size() > maximumChatLength) {
        StandardOut::singleton()->print(MessageType::Warning, "Chat message from %s dropped: longer than %d characters",
                                        packet->sender.ToString(true).c_str(), int(maximumChatLength));
        return;
    }
    // The mask is applied to the unsigned value. onChildAdded() masks the player's serial in the
    // same way, and without that a held line would not find its speaker.
    const std::int32_t speakerSerial = std::int32_t(std::uint32_t(serial) & IdSerializer::serialMask);
    // Ids are found by the text of their scope; a scope the process does not
    // know is looked up through a name of its own, declaring nothing.
    std::shared_ptr<Instance> speaker;
    if (!scope.empty()) {
        const Name& known = Name::lookup(scope);
        // The shared pointer owns the temporary name and has to live through the lookup, since the
        // Guid is given a plain pointer to it.
        const std::shared_ptr<const Name> unlisted = known.isNull() ? Name::makeUnlisted(scope) : nullptr;
        speaker = GuidItem<Instance>::lookup(Guid(unlisted ? unlisted.get() : &known, speakerSerial));
    }
    // A server takes a line only from the connection that made the speaker:
    // nobody speaks for another player.
    Server* server = ServiceProvider::find<Server>(this);
    if (speaker && server) {
        // A sender without a known connection is treated like one that names a foreign player: the
        // speaker is cleared, and the line ends in the unknown-speaker warning below.
        const Replicator* connection = server->findClientProxy(packet->sender);
        if (!connection || !connection->createdByConnection(speaker.get()))
            speaker.reset();
    }
    const double now = V3D::System::getLocalTime();
    // There is no timer for held lines. Those that waited too long are logged when the next chat
    // packet is read or the next player arrives.
    warnUnknownSpeaker(heldChat.expire(now));
    // A server does not hold lines, and one with an empty scope has no speaker to wait for; both
    // go to the warning below. Whatever hold() gives back is logged as unknown too.
    if (!speaker && !server && !scope.empty()) {
        // A client hears lines of players that have not reached it yet: the
        // line waits for its speaker (onChildAdded).
        warnUnknownSpeaker(heldChat.hold({scope, speakerSerial, message, packet->sender.ToString(true), now}));
        return;
    }
    if (!speaker) {
        warnUnknownSpeaker({{scope, speakerSerial, message, packet->sender.ToString(true), now}});
        return;
    }
    // Drops the line of a speaker that still exists but has left the game. It also settles the
    // type, as askAddChild() admits nothing but Player objects as children.
    if (speaker->getParent() != this)
        return;
    if (server) {
        // Counted per sender and after the speaker checks, so lines refused above use up none of
        // the allowance. A client applies no limit to what its server sends.
        const ChatRateLimit::Verdict verdict = chatRate.take(packet->sender, now);
        // The count is printed before the verdict is acted on, so it shows up whether this line
        // itself is accepted or not.
        if (verdict.droppedToLog > 0)
            StandardOut::singleton()->print(MessageType::Warning, "Dropped %d chat lines from %s: over the rate limit",
                                            verdict.droppedToLog, packet->sender.ToString(true).c_str());
        if (!verdict.accepted)
            return;
    }
    appendChat(ChatMessage(message, speaker));
    // Everybody but the sender hears it too; a client's only connection is
    // the sender.
    if (from)
        from->Send(packet->data, int(packet->lengthBytes), HighPriority, Reliable, chatChannel, packet->sender, true);
}

void Players::warnUnknownSpeaker(const std::vector<HeldChatLine>& lines) {
    for (const HeldChatLine& line : lines)
        StandardOut::singleton()->print(MessageType::Warning, "Chat message from unknown Player %s %s",
                                        line.sender.c_str(), line.message.c_str());
}

// Without a reporter the message is ignored without a log entry, yet OnReceive() still counts it
// as handled.
void Players::receiveAbuseReport(Packet* packet) {
    if (!abuseReporter)
        return;
    BitStream stream(static_cast<const std::uint8_t*>(packet->data), packet->lengthBytes, false);
    stream.SkipBits(8);
    AbuseReport report;
    report.submitterId = WireFormat::readInt(stream);
    report.abuserId = WireFormat::readInt(stream);
    report.comment = WireFormat::readString(stream);
    // A server files a client's report in the name of the player that the
    // client's connection made, whatever the message claims.
    if (Server* server = ServiceProvider::find<Server>(this)) {
        const Replicator* connection = server->findClientProxy(packet->sender);
        // If a message claims submitter 42 but its connection made the player with id 7, the
        // report is filed under 7. A connection that has made no player gives 0.
        Player* submitter = connection ? playerCreatedBy(*connection) : nullptr;
        report.submitterId = submitter ? submitter->getUserId() : 0;
    }
    abuseReporter->add(std::move(report), chatHistory);
}

Player* Players::playerCreatedBy(const Replicator& connection) const {
    if (auto list = players.read())
        for (const auto& entry : *list)
            if (connection.createdByConnection(entry.get()))
                return static_cast<Player*>(entry.get());
    return nullptr;
}

// Uses the stored whole-number corners of the players, whose y is the world's z.
// fillLocalStepRegions() has the local player's region computed afresh instead.
void Players::appendSimulationRegions(StepRegions& regions) const {
    regions.first = true;
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (auto* player = dynamic_cast<Player*>(child.get()))
                regions.rects.push_back(
                    StepRegions::Rect{float(player->clientSimulateLow.x), float(player->clientSimulateLow.y),
                                      float(player->clientSimulateHigh.x), float(player->clientSimulateHigh.y)});
}

void Players::fillLocalStepRegions(StepRegions& regions) {
    if (localPlayer)
        localPlayer->computeClientSimulateRegion(regions);
}

void Players::noteUserInput() {
    if (ServiceProvider* game = ServiceProvider::findServiceProvider(this))
        Player::resetLocalPlayerIdleTime(game);
}

// Runs inside Player::setCharacter(), so the player has its new Backpack before LoadCharacter()
// puts the model into the Workspace.
void Players::CharacterWatch::onEvent(Player* player, const CharacterAdded&) {
    if (backendProcessing(player))
        player->rebuildBackpack();
}

bool Players::isSuperSafeChat() const { return localPlayer && localPlayer->superSafeChat; }

ModelInstance* Players::getLocalCharacter() { return localPlayer ? localPlayer->getCharacter() : nullptr; }

Instance* Players::getLocalBackpack() { return localPlayer ? localPlayer->findFirstChildByName("Backpack") : nullptr; }

// The static casts on the players list and the parent check in receiveChat() rely on this
// restriction.
bool Players::askAddChild(const Instance* child) const { return dynamic_cast<const Player*>(child) != nullptr; }

// On a back end the name, the Backpack and the team are settled before "PlayerAdded" is raised, so
// its handlers meet a finished player. Held chat comes after that.
void Players::onChildAdded(Instance* child) {
    auto* player = dynamic_cast<Player*>(child);
    if (!player)
        return;
    // A newer player with the same (positive) user id replaces the older.
    if (player->getUserId() > 0)
        if (auto older = getPlayerByID(player->getUserId()))
            if (older.get() != player)
                older->setParent(nullptr);
    // Entered after the duplicate check, so getPlayerByID() above can find just the older player.
    // That one's removal edits the same list through onChildRemoving(). Ids of 0 and below are not
    // compared, so several players may share them.
    players.write().push_back(shared_from(player));
    if (backendProcessing(this)) {
        // A player that joined without a name of its own (a client's player
        // keeps the default "Player") gets the first free "PlayerN", so that
        // the players, and their characters, are told apart.
        if (player != localPlayer.get() && player->getName() == Player::defaultName) {
            // setName() checks a permission too, so the renaming borrows an identity, which is
            // given back at the end of this block.
            Security::Impersonator identity(6);
            player->setName(freeDefaultName());
        }
        // The listener hears of later characters alone, so the first Backpack is built directly.
        // This also serves a player that arrives with its character already set.
        player->Notifier<Player, CharacterAdded>::addListener(&characterWatch);
        player->rebuildBackpack();
        if (auto* teams = ServiceProvider::find<Teams>(this))
            teams->assignToTeam(player);
    }
    // Every side of a game hears of its players: a client's scripts learn
    // of the other players (and can listen to their "Chatted") as they
    // arrive from the server.
    if (ServiceProvider::findServiceProvider(this))
        eventPlayerAdded->raise(this, shared_from(player));
    // Lines that waited for this speaker come after "PlayerAdded", whose
    // handlers may listen to the player's "Chatted".
    if (heldChat.size() != 0) {
        // Lines that are too old are taken out first, so they are logged as unknown and not
        // delivered late to a player that has just arrived.
        warnUnknownSpeaker(heldChat.expire(V3D::System::getLocalTime()));
        const Guid& id = player->getGuid();
        // A player without a scope cannot match, because receiveChat() holds no line with an empty
        // one. The others are matched by scope text and masked serial, the same pair the line was
        // stored under.
        if (id.getScope())
            for (const HeldChatLine& line : heldChat.takeFor(
                     id.getScope()->toString(), std::int32_t(std::uint32_t(id.getSerial()) & IdSerializer::serialMask)))
                appendChat(ChatMessage(line.message, shared_from(player)));
    }
}

// With "Player", "Player1" and "Player3" taken, n = 1 is refused and "Player2" is returned, so a
// number becomes free again when its player leaves. The loop ends because the set of taken names
// is finite.
std::string Players::freeDefaultName() const {
    std::set<std::string> taken;
    if (auto list = players.read())
        for (const auto& entry : *list)
            taken.insert(entry->getName());
    for (int n = 1;; ++n) {
        std::string name = Player::defaultName + std::to_string(n);
        if (!taken.count(name))
            return name;
    }
}

void Players::onChildRemoving(Instance* child) {
    auto* player = dynamic_cast<Player*>(child);
    if (!player)
        return;
    // The player leaves the list before "PlayerRemoving" is raised, so a handler that asks for the
    // players or their number no longer finds it. The loop stops at once after erase(), which
    // invalidates the iterator.
    Instances& list = players.write();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == player) {
            list.erase(it);
            break;
        }
    // From here on, a character set on the departed player no longer rebuilds a Backpack through
    // this service.
    player->Notifier<Player, CharacterAdded>::removeListener(&characterWatch);
    if (ServiceProvider::findServiceProvider(this))
        eventPlayerRemoving->raise(this, shared_from(player));
}

void Players::onDescendantChanged(Instance* descendant, const PropertyChanged& event) {
    // Changes below the players service stop here.
    static const Name& superSafe = Name::declare("SuperSafeChat");
    // Names are compared by address, which relies on a text having a single declared Name object.
    // Changes of other players' flags are ignored, since isSuperSafeChat() depends on the local
    // player alone.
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

// The temporary shared pointer ends with this call. The players list keeps the object alive, so
// the returned pointer should not be held beyond the player's stay in the game.
Instance* Players::getPlayerFromCharacterOf(const Instance* context, Instance* character) {
    Players* players = find(context);
    return players ? players->getPlayerFromCharacter(character).get() : nullptr;
}

bool Players::clientIsPresent(const Instance* context) { return hasService(context, "NetworkClient"); }

bool Players::serverIsPresent(const Instance* context) { return hasService(context, "NetworkServer"); }

// A solo game has neither network service and counts as both back end and front end. A client is
// front end alone, a server back end alone, and an instance outside a game is neither, which is
// why the provider is tested separately.
bool Players::backendProcessing(const Instance* context) {
    return ServiceProvider::findServiceProvider(context) && !clientIsPresent(context);
}

bool Players::frontendProcessing(const Instance* context) {
    return ServiceProvider::findServiceProvider(context) && !serverIsPresent(context);
}

}  // namespace Network
}  // namespace VNT
