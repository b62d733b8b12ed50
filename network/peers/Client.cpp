/*
 * Starts the transport peer, asks one server for a connection and turns the transport's answers
 * into a Replicator child, printed lines and signals. connect only begins the attempt; the outcome
 * arrives later as a packet in OnReceive, which hands it to handle. The server's address is stored
 * there on acceptance, and disconnect, the destructor, a change of provider and the provider's
 * Closing use it to close the connection. registerClass has to run before a result arrives,
 * because handle raises the signals through pointers that it fills.
 */
#include "network/peers/Client.h"

#include "network/NetworkModule.h"
#include "network/players/Players.h"
#include "network/replication/Replicator.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "core/StandardOut.h"
#include "core/xml/XmlElement.h"
#include "transport/net/SocketBinding.h"
#include "transport/peer/TransportPeerInterface.h"
#include "transport/plugins/MessageIds.h"
#include "transport/plugins/Packet.h"
#include "transport/plugins/PacketLogger.h"

#include <cstdlib>
#include <stdexcept>

namespace VNT {
namespace Network {

const char sNetworkClient[] = "NetworkClient";

namespace {

using namespace Reflection;

const SignalDesc<Client, void(std::string, std::shared_ptr<Instance>)>* eventConnectionAccepted = nullptr;
const SignalDesc<Client, void(std::string)>* eventConnectionRejected = nullptr;
const SignalDesc<Client, void(std::string, int, std::string)>* eventConnectionFailed = nullptr;

// Reads a dotted address a.b.c.d of four decimal numbers up to 255; false
// for anything else (a host name never is one, whatever it begins with).
bool readDottedAddress(const std::string& text, int (&octets)[4]) {
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != '.')
                return false;
            ++at;
        }
        const std::size_t start = at;
        int value = 0;
        // At most three digits are taken, so value stays below 1000. A fourth digit is left for
        // the next test: "1270.0.0.1" reads 127 and then finds 0 where the dot must be.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 3)
            value = value * 10 + (text[at++] - '0');
        if (at == start || value > 255)
            return false;
        octets[i] = value;
    }
    // Text left over refuses the whole: "127.0.0.1.example" stops at index 9 of 17.
    return at == text.size();
}

// The addresses a script may connect to without the extranet permission:
// this machine ("localhost" or a loopback address 127.x.y.z) and the
// private 192.168.x.y network.
bool isLocalServer(const std::string& text) {
    if (text == "localhost")
        return true;
    int octets[4];
    return readDottedAddress(text, octets) && (octets[0] == 127 || (octets[0] == 192 && octets[1] == 168));
}

}  // namespace

const SignalDesc<Client, void(std::string, std::shared_ptr<Instance>)>& Client::connectionAcceptedSignal() {
    return registeredSignal(eventConnectionAccepted, "ConnectionAccepted");
}

const SignalDesc<Client, void(std::string)>& Client::connectionRejectedSignal() {
    return registeredSignal(eventConnectionRejected, "ConnectionRejected");
}

const SignalDesc<Client, void(std::string, int, std::string)>& Client::connectionFailedSignal() {
    return registeredSignal(eventConnectionFailed, "ConnectionFailed");
}

void Client::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    function<Client, void(std::string, int, int, int)>(
        [](Client* c, std::string server, int serverPort, int clientPort, int threadSleepTime) {
            c->connect(server, serverPort, clientPort, threadSleepTime);
        },
        "Connect", {{"server"}, {"serverPort"}, {"clientPort", Value(0)}, {"threadSleepTime", Value(30)}}, 1);
    function<Client, void(int)>(&Client::disconnect, "Disconnect", {{"blockDuration", Value(3000)}}, 1);
    eventConnectionAccepted =
        &signal<Client, void(std::string, std::shared_ptr<Instance>)>("ConnectionAccepted", {"peer", "replicator"});
    eventConnectionRejected = &signal<Client, void(std::string)>("ConnectionRejected", {"peer"});
    eventConnectionFailed =
        &signal<Client, void(std::string, int, std::string)>("ConnectionFailed", {"peer", "code", "reason"});
}

Client::Client() { setName("NetworkClient"); }

Client::~Client() {
    if (provider)
        provider->Notifier<ServiceProvider, Closing>::removeListener(this);
    // The transport still exists here: Peer's destructor, which frees it, runs after this body.
    getTransport()->CloseConnection(serverAddress, true, 0);
}

bool Client::clientIsPresent(const Instance* instance) { return Players::clientIsPresent(instance); }

bool Client::askAddChild(const Instance* child) const { return dynamic_cast<const Replicator*>(child) != nullptr; }

void Client::connect(const std::string& server, int serverPort, int clientPort, int threadSleepTime) {
    // Asked before the transport is touched. The test is on the text alone, so a host name other
    // than "localhost" needs the permission even when it resolves to this machine.
    if (!isLocalServer(server))
        Security::Context::requirePermission(4, " connect to an extranet game");
    TransportPeerInterface* transport = getTransport();
    const SocketBinding binding(std::uint16_t(clientPort), "");
    if (!transport->Startup(1, threadSleepTime, &binding, 1))
        throw std::runtime_error("Failed to start network client");
    const std::string& version = networkVersion();
    // The version is passed with its length as the password; a refusal comes back later as
    // ID_INVALID_PASSWORD, which handle prints as an invalid version.
    if (!transport->Connect(server.c_str(), std::uint16_t(serverPort), version.data(), int(version.size()), 0))
        throw std::runtime_error("Failed to connect to server");
    StandardOut::singleton()->print(MessageType::Info, "Connecting to %s:%d", server.c_str(), serverPort);
    applyNetworkSimulator();
}

void Client::disconnect(int blockDuration) {
    removeAllChildren();
    TransportPeerInterface* transport = getTransport();
    transport->CloseConnection(serverAddress, true, 0);
    // A negative duration becomes 0, since the unsigned conversion would turn -1 into a wait of
    // 4294967295.
    transport->Shutdown(std::uint32_t(blockDuration < 0 ? 0 : blockDuration), 0);
}

// Returns PassOn in every case, so this client consumes no packet and the replicators and the
// packet logger can still be offered it.
int Client::OnReceive(TransportPeerInterface*, Packet* packet) {
    if (!packet || packet->lengthBytes == 0 || !packet->data)
        return PassOn;
    const int id = packet->data[0];
    switch (id) {
    case ID_CONNECTION_REQUEST_ACCEPTED:
    case ID_CONNECTION_ATTEMPT_FAILED:
    case ID_NO_FREE_INCOMING_CONNECTIONS:
    case ID_CONNECTION_BANNED:
    // An exception from handle, for instance while the replicator is made, is printed here and
    // does not travel up into the transport's dispatch.
    case ID_INVALID_PASSWORD: try { handle(packet);
        } catch (const std::exception& e) {
            StandardOut::singleton()->print(MessageType::Error, "Client::OnReceive packet %d: %s", id, e.what());
        }
        break;
    case ID_DISCONNECTION_NOTIFICATION:
    case ID_CONNECTION_LOST: serverAddress = UnassignedAddress; break;
    default: break;
    }
    return PassOn;
}

void Client::handle(Packet* packet) {
    const int id = packet->data[0];
    const std::string sender = packet->sender.ToString(true);
    if (id == ID_CONNECTION_REQUEST_ACCEPTED) {
        StandardOut::singleton()->print(MessageType::Info, "Connection accepted from %s\n", sender.c_str());
        // Stored before the signal is raised, so a handler that asks for the server's address or
        // disconnects already finds it.
        serverAddress = packet->sender;
        std::shared_ptr<Replicator> replicator = Instance::createInstance<Replicator>(packet->sender, getTransport());
        replicator->setParent(this);
        eventConnectionAccepted->raise(this, sender, replicator);
    } else if (id == ID_INVALID_PASSWORD) {
        StandardOut::singleton()->print(MessageType::Error, "Invalid version from %s", sender.c_str());
        // A refused version raises both signals, the failure with its code first and then the
        // plain rejection; the other failures raise only the first.
        eventConnectionFailed->raise(this, sender, id, std::string("ID_INVALID_PASSWORD"));
        eventConnectionRejected->raise(this, sender);
    } else {
        const char* name = PacketLogger::BaseIDTOString(std::uint8_t(id));
        StandardOut::singleton()->print(MessageType::Error, "Failed to connect to %s. %s\n", sender.c_str(), name);
        eventConnectionFailed->raise(this, sender, id, std::string(name));
    }
}

std::string Client::failureCause(int code) {
    switch (code) {
    case ID_CONNECTION_ATTEMPT_FAILED: return "the server is not answering";
    case ID_INVALID_PASSWORD: return "the server refused this program's version or password";
    case ID_NO_FREE_INCOMING_CONNECTIONS: return "the server is full";
    case ID_CONNECTION_BANNED: return "the server has banned this address";
    default: return "the connection failed";
    }
}

void Client::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    TransportPeerInterface* transport = getTransport();
    // The old game is left in full before the base and the new provider are handled: the
    // replicators go first, while the transport still runs, then the connection is closed.
    if (oldProvider) {
        if (provider)
            provider->Notifier<ServiceProvider, Closing>::removeListener(this);
        provider = nullptr;
        removeAllChildren();
        transport->CloseConnection(serverAddress, true, 0);
        transport->Shutdown(3000, 0);
        // Players was given this client's transport on entry, so the pointer is taken back when
        // the client leaves.
        if (Players* players = oldProvider->find<Players>())
            players->setPeer(nullptr);
    }
    // The base moves the Heartbeat listener, so incoming packets are dispatched by the new game's
    // heartbeat from here on.
    Peer::onServiceProviderChanged(oldProvider, newProvider);
    if (newProvider) {
        newProvider->create<Players>()->setPeer(transport);
        provider = newProvider;
        provider->Notifier<ServiceProvider, Closing>::addListener(this);
    }
}

// The game is closing with the client still in it. provider is kept, so the listener is removed
// later, by onServiceProviderChanged or the destructor.
void Client::onEvent(ServiceProvider*, const Closing&) {
    removeAllChildren();
    TransportPeerInterface* transport = getTransport();
    transport->CloseConnection(serverAddress, true, 0);
    transport->Shutdown(3000, 0);
}

}  // namespace Network
}  // namespace VNT
