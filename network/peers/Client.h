// The service "NetworkClient": turns a game into a client of one server. It
// starts the transport peer with one connection, connects with the network
// version string as password and, once the server accepts, makes the
// replicator that keeps the game in step with the server. Outcomes are
// reported by printed lines and the reflected signals.
#pragma once

#include "core/reflection/SignalDescriptor.h"
#include "core/Service.h"
#include "core/ServiceProvider.h"
#include "network/peers/Peer.h"
#include "transport/net/PeerAddress.h"

#include <string>

namespace VNT {
namespace Network {

extern const char sNetworkClient[];

class Client : public DescribedCreatable<Client, Peer, sNetworkClient>,
               public Service,
               public Listener<ServiceProvider, Closing> {
public:
    static void registerClass();

    // "ConnectionAccepted" (peer, replicator), "ConnectionRejected" (peer)
    // and "ConnectionFailed" (peer, code, reason), for native code to
    // connect to with their types.
    static const Reflection::SignalDesc<Client, void(std::string, std::shared_ptr<Instance>)>&
    connectionAcceptedSignal();
    static const Reflection::SignalDesc<Client, void(std::string)>& connectionRejectedSignal();
    static const Reflection::SignalDesc<Client, void(std::string, int, std::string)>& connectionFailedSignal();
    // Why a connection failed, in words for the player, from the code
    // "ConnectionFailed" carries: the server not answering, refusing this
    // program's version (the network version is the connection's
    // password), full, or banning the address.
    static std::string failureCause(int code);

    Client();
    ~Client() override;

    // Starts the peer and asks the server for a connection. Anything but
    // "localhost" or a dotted address in 192.168.0.0/16 needs the
    // extranet permission (level 4). Throws "Failed to start network
    // client" or "Failed to connect to server".
    void connect(const std::string& server, int serverPort, int clientPort, int threadSleepTime);
    // Drops the replicators, closes the connection with a notice and shuts
    // the peer down, waiting up to the block duration for the notice.
    void disconnect(int blockDuration);

    const PeerAddress& getServerAddress() const { return serverAddress; }

    // The instance's game has a "NetworkClient".
    static bool clientIsPresent(const Instance* instance);

    int OnReceive(TransportPeerInterface* peer, Packet* packet) override;

    bool askAddChild(const Instance* child) const override;
    // Never written to a document.
    SavedForm savedForm() const override { return SavedForm::Nothing; }
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;
    void onEvent(ServiceProvider* source, const Closing& event) override;

private:
    void handle(Packet* packet);

    PeerAddress serverAddress = UnassignedAddress;
    ServiceProvider* provider = nullptr;  // whose Closing this client hears
};

}  // namespace Network
}  // namespace VNT
