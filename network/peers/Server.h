// The service "NetworkServer": turns a game into a server for up to 64
// clients that present the network version string. Each accepted client
// gets a client proxy (a replicator child) that sends it the globals. The
// service also binds the game's players service to its transport peer and
// keeps the keys of every script source seen in the game, which decide the
// scripts a client may create.
#pragma once

#include "core/Service.h"
#include "network/peers/Peer.h"
#include "transport/net/PeerAddress.h"

#include <memory>
#include <set>
#include <string>

namespace VNT {
namespace Network {

class Players;

extern const char sNetworkServer[];

class Server : public DescribedCreatable<Server, Peer, sNetworkServer>,
               public Service,
               public Listener<Instance, DescendantAdded> {
public:
    class ClientProxy;

    static void registerClass();

    Server();
    ~Server() override;

    // Listens on the port (0: the system chooses) on every local interface.
    // Throws "Failed to start network server".
    void start(int port, int threadSleepTime);
    // Shuts the peer down (waiting up to the block duration for the
    // notices) and drops every proxy; the players stay.
    void stop(int blockDuration);
    // The replicator children, including ones whose connection has dropped
    // until the pump removes them.
    int getClientCount() const;
    int getPort() const { return port; }
    // The proxy of the connection to the address, or null.
    ClientProxy* findClientProxy(const PeerAddress& remote) const;

    // Records the key of a script (its "LinkedSource" text, else its
    // "Source"); keys stay for the life of the server.
    void recordScriptSource(Instance* instance);
    bool isKnownScriptSource(const std::string& key) const { return scriptSources.count(key) != 0; }
    // The key by which a script's source is known.
    static std::string scriptKey(const Instance* script);

    // The instance's game has a "NetworkServer".
    static bool serverIsPresent(const Instance* instance);

    int OnReceive(TransportPeerInterface* peer, Packet* packet) override;

    bool askAddChild(const Instance* child) const override;
    // Never written to a document.
    SavedForm savedForm() const override { return SavedForm::Nothing; }
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;
    void onEvent(Instance* source, const DescendantAdded& event) override;

private:
    int port = 0;
    std::shared_ptr<Players> players;
    Instance* watched = nullptr;  // the game whose new descendants are recorded
    std::set<std::string> scriptSources;
};

}  // namespace Network
}  // namespace VNT
