// The server's replicator of one client: it always may send, refuses what a
// client may not create (scripts whose source the server does not know,
// messages) or change (a Script or a Message it did not create, and what
// holds them), refuses
// the globals message from its client, answers the
// client's character request for a player that this connection created, and
// streams physics from its first marker answer on.
#pragma once

#include "network/peers/CreationAllowance.h"
#include "network/replication/Replicator.h"
#include "network/peers/Server.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace VNT {
namespace Network {

class Player;

class Server::ClientProxy : public Replicator {
public:
    // The longest text (in bytes) a client may give a property, in a new
    // instance or a change: longer ones are refused and logged, so that one
    // client cannot fill every other client's connection with its texts.
    // Script sources are judged by the server's known sources instead.
    static constexpr std::size_t maximumClientTextLength = 4096;

    ClientProxy(PeerAddress remote, Server* server);

    // The clock the creation allowance runs on (seconds); tests replace it.
    void setClock(std::function<double()> clock) { this->clock = std::move(clock); }

    bool acceptsRemote(Instance* instance) const override;
    Instance* remotePlayer() const override;
    bool canSendData() const override { return true; }
    // The client has everything queued before its marker: physics follows.
    void onMarkerSent(std::uint32_t marker) override { setPhysicsSending(true); }

    int OnReceive(TransportPeerInterface* peer, Packet* packet) override;

protected:
    // A change of a script's "Source" or "LinkedSource" is applied only when
    // the key it leads to is known to the server; any other text only up to
    // maximumClientTextLength.
    bool acceptsRemoteChange(Instance* instance, const Reflection::PropertyDescriptor& property,
                             BitStream& stream) override;
    // A Script or a Message (a LocalScript, a Hint) is the server's: the
    // client changes and removes none, only the Scripts it created itself,
    // which stay held to the known sources. The first refusal is logged with
    // the class and the name, once per client.
    bool acceptsRemoteEdit(Instance* instance) override;
    // New instances within the connection's CreationAllowance; the first
    // refusal is logged, once per client.
    bool acceptsRemoteCreation(const Reflection::ClassDescriptor& descriptor) override;
    // No move or removal of what holds a server's Script or Message either,
    // as the Script itself: only the client's own things (under its player or
    // its character) move, and only while each server Script in them keeps
    // its owner (a tool taken from the backpack into the hand or dropped into
    // the world runs on). The first refusal is logged, once per client.
    bool acceptsRemoteParent(Instance* instance, Instance* parent) override;

private:
    void readCharacterRequest(Packet* packet);
    // Under the client's player or its character.
    bool ownedByRemotePlayer(const Instance* instance) const;
    // The server's Script or Message in or below the instance that a move
    // under the parent would start, stop or move; null when there is none.
    const Instance* heldAgainstMove(Instance* instance, Instance* parent) const;

    std::shared_ptr<Player> remotePlayerRef;
    Server* server;
    bool editRefusalLogged = false;
    CreationAllowance creations;
    std::function<double()> clock;
    bool creationRefusalLogged = false;
    bool moveRefusalLogged = false;
};

}  // namespace Network
}  // namespace VNT
