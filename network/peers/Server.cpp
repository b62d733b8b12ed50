/*
 * Runs the listening end of a game: start opens the transport, OnReceive turns a new-connection
 * message into a proxy child, and stop or leaving the game shuts the transport down and drops the
 * proxies. Joining a game hands the transport to the players service and registers this object as
 * a listener on the game; both ties are undone on leaving or in the destructor. Script keys arrive
 * through that listener and survive both stop and a change of game.
 */
#include "network/peers/Server.h"

#include "network/peers/ClientProxy.h"
#include "network/NetworkModule.h"
#include "network/NetworkSettings.h"
#include "network/players/Players.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "core/xml/XmlElement.h"
#include "script/Script.h"
#include "transport/net/SocketBinding.h"
#include "transport/peer/TransportPeerInterface.h"
#include "transport/plugins/MessageIds.h"
#include "transport/plugins/Packet.h"

#include <algorithm>
#include <stdexcept>

namespace VNT {
namespace Network {

const char sNetworkServer[] = "NetworkServer";

namespace {

using namespace Reflection;

const SignalDesc<Server, void(std::string, std::shared_ptr<Instance>)>* eventIncommingConnection = nullptr;

}  // namespace

void Server::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    // There is no setter, because the value is known only once start has read it back from the
    // transport.
    property<Server>("Port", "Data", &Server::getPort, nullptr, PropertyFlags::Shown);
    function<Server, void(int, int)>(&Server::start, "Start", {{"port", Value(0)}, {"threadSleepTime", Value(20)}}, 1);
    function<Server, void(int)>(&Server::stop, "Stop", {{"blockDuration", Value(1000)}}, 1);
    function<Server, int()>(&Server::getClientCount, "GetClientCount", {}, 1);
    // OnReceive raises the signal through this pointer, so registration must come before the first
    // connection.
    eventIncommingConnection =
        &signal<Server, void(std::string, std::shared_ptr<Instance>)>("IncommingConnection", {"peer", "replicator"});
}

Server::Server() {
    setName("NetworkServer");
    TransportPeerInterface* transport = getTransport();
    // The same 64 is passed to Startup in start; change the two together.
    transport->SetIncomingLimit(64);
    const std::string& version = networkVersion();
    transport->SetConnectionPassword(version.data(), int(version.size()));
}

Server::~Server() {
    // The game and the players service can outlive this object, so both let go here, before the
    // base class destroys the transport.
    if (watched)
        watched->Notifier<Instance, DescendantAdded>::removeListener(this);
    if (players)
        players->setPeer(nullptr);
}

bool Server::askAddChild(const Instance* child) const { return dynamic_cast<const ClientProxy*>(child) != nullptr; }

bool Server::serverIsPresent(const Instance* instance) { return Players::serverIsPresent(instance); }

void Server::start(int listenPort, int threadSleepTime) {
    TransportPeerInterface* transport = getTransport();
    const int perAddress = NetworkSettings::singleton()->connectionsPerAddress;
    // Clamped to 1..64 before the cast: a setting of 0 gives 1 and a setting of 200 gives 64.
    transport->SetConnectionsPerAddressLimit(std::uint16_t(std::min(std::max(perAddress, 1), 64)));
    const SocketBinding binding(std::uint16_t(listenPort), "");
    if (!transport->Startup(64, threadSleepTime, &binding, 1))
        throw std::runtime_error("Failed to start network server");
    // Read back instead of copied from the argument: for port 0 the real number exists only after
    // the socket is bound.
    const PeerAddress local = transport->GetLocalAddress(UnassignedAddress);
    port = local.port;
    StandardOut::singleton()->print(MessageType::Info, "Started network server %s", local.ToString(true).c_str());
    applyNetworkSimulator();
}

void Server::stop(int blockDuration) {
    TransportPeerInterface* transport = getTransport();
    // A negative duration counts as 0; converted directly, -1 would become a wait of 4294967295.
    // The proxies below are dropped even if the transport was not active.
    if (transport->IsActive())
        transport->Shutdown(std::uint32_t(blockDuration < 0 ? 0 : blockDuration), 0);
    removeAllChildren();
}

int Server::getClientCount() const {
    int count = 0;
    if (auto children = getChildren())
        for (const auto& child : *children)
            if (dynamic_cast<Replicator*>(child.get()))
                ++count;
    return count;
}

Server::ClientProxy* Server::findClientProxy(const PeerAddress& remote) const {
    if (auto children = getChildren())
        for (const auto& child : *children)
            if (auto* proxy = dynamic_cast<ClientProxy*>(child.get()))
                if (proxy->getRemoteAddress() == remote)
                    return proxy;
    return nullptr;
}

std::string Server::scriptKey(const Instance* instance) {
    const auto* script = dynamic_cast<const Script*>(instance);
    if (!script)
        return std::string();
    // Linked text takes precedence: while a script has any, a change to its own source text leaves
    // the key as it was.
    const std::string& linked = script->getLinkedSource().toString();
    return linked.empty() ? script->getSourceText() : linked;
}

void Server::recordScriptSource(Instance* instance) {
    // Without this test, every other kind of instance added to the game would store the empty key
    // that scriptKey returns for it.
    if (dynamic_cast<Script*>(instance))
        scriptSources.insert(scriptKey(instance));
}

void Server::onEvent(Instance*, const DescendantAdded& event) { recordScriptSource(event.descendant.get()); }

void Server::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    TransportPeerInterface* transport = getTransport();
    // The old game is released before the base class handles the change and the new one is bound
    // after it, so a direct move between games runs both halves in one call.
    if (oldProvider) {
        if (players)
            players->setPeer(nullptr);
        if (transport->IsActive())
            transport->Shutdown(1000, 0);
        removeAllChildren();
        players.reset();
        if (watched)
            watched->Notifier<Instance, DescendantAdded>::removeListener(this);
        watched = nullptr;
    }
    Peer::onServiceProviderChanged(oldProvider, newProvider);
    if (newProvider) {
        players = std::static_pointer_cast<Players>(shared_from(newProvider->create<Players>()));
        players->setPeer(transport);
        // A new listener first hears every descendant already there, parents
        // before children, then every one added later.
        watched = dynamic_cast<Instance*>(newProvider);
        if (watched)
            watched->Notifier<Instance, DescendantAdded>::addListener(this);
    }
}

int Server::OnReceive(TransportPeerInterface* peer, Packet* packet) {
    // The base class sees the packet first, and an answer other than PassOn ends the call. A new
    // connection is itself answered with PassOn after the proxy is made.
    const int base = Peer::OnReceive(peer, packet);
    if (base != PassOn)
        return base;
    // The length and the pointer are tested before the first byte is read, so an empty packet is
    // passed on untouched.
    if (!packet || packet->lengthBytes == 0 || !packet->data || packet->data[0] != ID_NEW_INCOMING_CONNECTION)
        return PassOn;
    const int id = packet->data[0];
    // A standard exception from setting up one connection is printed here and does not travel up
    // into the packet pump, which can go on to the next message.
    try {
        const std::string sender = packet->sender.ToString(true);
        StandardOut::singleton()->print(MessageType::Info, "New connection from %s\n", sender.c_str());
        std::shared_ptr<ClientProxy> proxy = Instance::createInstance<ClientProxy>(packet->sender, this);
        // Parented before the globals are sent and the signal is raised, so a handler of the
        // signal already finds the proxy with findClientProxy.
        proxy->setParent(this);
        proxy->sendGlobals();
        eventIncommingConnection->raise(this, sender, proxy);
    } catch (const std::exception& e) {
        StandardOut::singleton()->print(MessageType::Error, "Server::OnReceive packet %d: %s", id, e.what());
    }
    return PassOn;
}

}  // namespace Network
}  // namespace VNT
