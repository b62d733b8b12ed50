/*
 * Judges what one client sends before the server's game takes it. New instances are judged by
 * their rate and their content, changes by the instance and the incoming value, and moves by what
 * the moved tree holds. The answers rest on three things: whether this connection created the
 * instance, which script sources the server knows, and which player the client owns. That player
 * is set only by a character request, so before one succeeds the client owns nothing. The first
 * refused edit, move and creation are each logged, and later ones are dropped silently.
 */
#include "network/peers/ClientProxy.h"

#include "network/NetworkSettings.h"
#include "network/players/Player.h"
#include "network/replication/SharedStringDictionary.h"
#include "network/replication/WireFormat.h"

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/StandardOut.h"
#include "script/Script.h"
#include "transport/BitStream.h"
#include "transport/peer/TransportPeerInterface.h"
#include "transport/plugins/Packet.h"
#include "V3D/System.h"
#include "world/interfaces/IScriptOwner.h"
#include "world/parts/ModelInstance.h"

#include <stdexcept>
#include <vector>

namespace VNT {
namespace Network {

namespace {

// Follows the base classes, so a class derived from Message counts too. Names are compared by
// address, which relies on Name keeping one object for each text.
bool isMessage(const Instance* instance) {
    static const Name& message = Name::declare("Message");
    for (const Reflection::ClassDescriptor* c = &instance->getDescriptor(); c; c = c->getBase())
        if (&c->getName() == &message)
            return true;
    return false;
}

// A property whose value travels as text.
bool isTextProperty(const Reflection::PropertyDescriptor& property) {
    using Reflection::ValueKind;
    switch (property.getKind()) {
    case ValueKind::String:
    case ValueKind::Content:
    case ValueKind::MeshContent:
    case ValueKind::TextureContent:
    case ValueKind::SoundContent: return true;
    default: return false;
    }
}

// The owner a script would run under once the moved instance (the script or
// one that holds it) stands under the parent: the one Script's own search
// from its parent up would find after the move.
IScriptOwner* ownerAfterMove(Instance* script, Instance* moved, Instance* parent) {
    // The walk goes up from the script's parent and steps to the new parent once it reaches the
    // moved instance; when the script itself moves, it starts at the new parent. For a script in a
    // tool moved into a character it visits the tool, the character and what is above that. A null
    // parent ends the walk, so a removal leaves just the owners inside the moved instance.
    for (Instance* a = script == moved ? parent : script->getParent(); a; a = a == moved ? parent : a->getParent())
        if (auto* candidate = dynamic_cast<IScriptOwner*>(a))
            if (IScriptOwner* owner = candidate->owns(script))
                return owner;
    return nullptr;
}

}  // namespace

Server::ClientProxy::ClientProxy(PeerAddress remote, Server* server)
    : Replicator(remote, server->getTransport()), server(server), clock(&V3D::System::getLocalTime) {}

bool Server::ClientProxy::acceptsRemote(Instance* instance) const {
    // Comes first, so a Script is judged by its key alone and the text limit below does not apply
    // to it.
    if (dynamic_cast<Script*>(instance))
        return server->isKnownScriptSource(Server::scriptKey(instance));
    if (isMessage(instance))
        return false;
    // What an instance of the client's brought with it.
    if (createdByConnection(instance))
        for (const Reflection::PropertyDescriptor* property : instance->getDescriptor().properties)
            if (isTextProperty(*property) && property->isStreaming() &&
                property->toString(instance).size() > maximumClientTextLength)
                return false;
    return true;
}

Instance* Server::ClientProxy::remotePlayer() const { return remotePlayerRef.get(); }

bool Server::ClientProxy::acceptsRemoteEdit(Instance* instance) {
    const bool script = dynamic_cast<Script*>(instance) != nullptr;
    if (!script && !isMessage(instance))
        return true;
    // The new text of such a Script is still judged in acceptsRemoteChange. A Message gets no such
    // exception.
    if (script && createdByConnection(instance))
        return true;
    if (!editRefusalLogged) {
        editRefusalLogged = true;
        StandardOut::singleton()->print(MessageType::Warning,
                                        "Replication: %s may not change %s \"%s\"; its changes of Scripts and "
                                        "Messages are dropped",
                                        getRemoteAddress().ToString(true).c_str(), instance->getClassName().c_str(),
                                        instance->getName().c_str());
    }
    return false;
}

bool Server::ClientProxy::ownedByRemotePlayer(const Instance* instance) const {
    if (!remotePlayerRef)
        return false;
    const Instance* character = remotePlayerRef->getCharacter();
    return instance->isDescendantOf(remotePlayerRef.get()) || (character && instance->isDescendantOf(character));
}

const Instance* Server::ClientProxy::heldAgainstMove(Instance* instance, Instance* parent) const {
    const bool own = ownedByRemotePlayer(instance);
    // A work list in place of recursion, so a deep tree does not use up the call stack. The order
    // does not matter, as one find is enough to refuse the move.
    std::vector<Instance*> pending{instance};
    while (!pending.empty()) {
        Instance* at = pending.back();
        pending.pop_back();
        if (isMessage(at) && !createdByConnection(at))
            return at;
        // A server Script lets the move pass only when the client owns the tree and the script's
        // owner stays the same. On removal the parent is null, so a script that runs under an
        // owner above the moved instance would get null instead and holds it in place.
        if (auto* script = dynamic_cast<Script*>(at))
            if (!createdByConnection(at) && (!own || ownerAfterMove(script, instance, parent) != script->getOwner()))
                return at;
        if (auto children = at->getChildren())
            for (const auto& child : *children)
                pending.push_back(child.get());
    }
    return nullptr;
}

// An unchanged parent passes without a search, as nothing would start, stop or move. Otherwise the
// move stands or falls as a whole: one held instance anywhere below refuses it.
bool Server::ClientProxy::acceptsRemoteParent(Instance* instance, Instance* parent) {
    // A move under itself is refused by the tree.
    if (!instance || instance->getParent() == parent ||
        (parent && (parent == instance || parent->isDescendantOf(instance))))
        return true;
    const Instance* held = heldAgainstMove(instance, parent);
    if (!held)
        return true;
    if (!moveRefusalLogged) {
        moveRefusalLogged = true;
        StandardOut::singleton()->print(MessageType::Warning,
                                        "Replication: %s may not move %s \"%s\", which holds the server's %s "
                                        "\"%s\"; such moves are dropped",
                                        getRemoteAddress().ToString(true).c_str(), instance->getClassName().c_str(),
                                        instance->getName().c_str(), held->getClassName().c_str(),
                                        held->getName().c_str());
    }
    return false;
}

bool Server::ClientProxy::acceptsRemoteCreation(const Reflection::ClassDescriptor& descriptor) {
    // From a full allowance 256 creations pass at once and the 257th is refused; half a second
    // later 0.5 * 64 = 32 more pass. A refused one takes nothing from the allowance.
    if (creations.take(clock()))
        return true;
    if (!creationRefusalLogged) {
        creationRefusalLogged = true;
        StandardOut::singleton()->print(MessageType::Warning,
                                        "Replication: %s makes new instances faster than %d a second (a %s first); "
                                        "the rest are dropped",
                                        getRemoteAddress().ToString(true).c_str(),
                                        static_cast<int>(CreationAllowance::instancesPerSecond),
                                        descriptor.getName().c_str());
    }
    return false;
}

bool Server::ClientProxy::acceptsRemoteChange(Instance* instance, const Reflection::PropertyDescriptor& property,
                                              BitStream& stream) {
    auto* script = dynamic_cast<Script*>(instance);
    const std::string& name = property.getName().toString();
    const bool source = script && name == "Source";
    if (!source && !(script && name == "LinkedSource")) {
        // Values that are not text have no length to limit here and pass unread.
        if (!isTextProperty(property))
            return true;
        const int start = stream.GetReadOffset();
        const std::size_t length = property.getKind() == Reflection::ValueKind::String
                                       ? stringCache(property).read(stream).size()
                                       : WireFormat::readString(stream).size();
        stream.SetReadOffset(start);
        return length <= maximumClientTextLength;
    }
    // Read the incoming text ahead and go back: the base reads it again.
    const int start = stream.GetReadOffset();
    const std::string text = source ? stringCache(property).read(stream) : WireFormat::readString(stream);
    stream.SetReadOffset(start);
    // The key after the change: the link when there is one, else the text.
    const std::string linked = source ? script->getLinkedSource().toString() : text;
    // Setting LinkedSource to nothing makes the script's present text the key, so clearing a link
    // is judged by the source it uncovers. While a link is set, a new Source leaves the key
    // unchanged.
    const std::string key = !linked.empty() ? linked : source ? text : script->getSourceText();
    return server->isKnownScriptSource(key);
}

int Server::ClientProxy::OnReceive(TransportPeerInterface* peer, Packet* packet) {
    // Packets from other addresses and empty ones are left to the base; past this test data[0] can
    // be read.
    if (!packet || !(packet->sender == getRemoteAddress()) || packet->lengthBytes == 0 || !packet->data)
        return Replicator::OnReceive(peer, packet);
    const int id = packet->data[0];
    if (id == ID_SET_GLOBALS) {
        // Applied, it would give the server's globals the ids of the
        // client's, under every other client too.
        markForRemoval();
        StandardOut::singleton()->print(MessageType::Error, "Replicator::OnReceive packet %d: %s", id,
                                        "Replication: globals from a client");
        // Can be null after forgetTransport, which Peer's destructor calls on its replicators
        // because they may outlive it.
        if (TransportPeerInterface* transport = getTransport())
            transport->CloseConnection(getRemoteAddress(), true, 0);
        // Consumed, so neither the base nor a later plug-in gets to apply the globals.
        return ReleaseAndStop;
    }
    if (id != ID_REQUEST_CHARACTER)
        return Replicator::OnReceive(peer, packet);
    try {
        readCharacterRequest(packet);
    } catch (const std::exception& e) {
        StandardOut::singleton()->print(MessageType::Error, "Replicator::ClientProxy::OnReceive packet %d: %s", id,
                                        e.what());
    }
    return ReleaseAndStop;
}

void Server::ClientProxy::readCharacterRequest(Packet* packet) {
    BitStream stream(static_cast<const std::uint8_t*>(packet->data), packet->lengthBytes, false);
    stream.SkipBits(8);
    const Guid id = deserializeId(stream);
    bool found = false;
    std::shared_ptr<Instance> instance = findInstance(id, found);
    const std::string sender = packet->sender.ToString(true);
    // An unknown id stops here. One that resolves to null or to something other than a Player gets
    // further and ends as "remotePlayer is NULL".
    if (!found)
        throw std::runtime_error("Couldn't resolve remotePlayer " + id.toString(4) + " from " + sender);
    if (NetworkSettings::singleton()->printInstances)
        StandardOut::singleton()->print(MessageType::Info, "Received remotePlayer %s from %s", id.toString(4).c_str(),
                                        sender.c_str());
    // Only a player that this client made itself: no client may respawn
    // another client's player.
    std::shared_ptr<Player> player = std::dynamic_pointer_cast<Player>(instance);
    if (player && !createdByConnection(player.get()))
        player.reset();
    // Set before the test, so a request that names anything but the client's own player also
    // clears the earlier one, and with it the ownership that heldAgainstMove asks for.
    remotePlayerRef = player;
    if (!remotePlayerRef)
        throw std::runtime_error("remotePlayer is NULL");
    // The client asked for its character: a new one for the game.
    player->LoadCharacter(true);
}

}  // namespace Network
}  // namespace VNT
