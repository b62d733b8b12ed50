#include "programs/vnthost/host/NetworkGame.h"

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "network/peers/Client.h"
#include "network/peers/Server.h"
#include "network/replication/Replicator.h"
#include "script/ScriptContext.h"
#include "world/effects/Message.h"
#include "world/model/Workspace.h"
#include "core/Creatable.h"
#include "world/model/DataModel.h"

#include <ostream>
#include <stdexcept>

namespace VNT {

namespace {

// The server has gone: printed, and shown across the game's window.
void showEnded(DataModel& game, std::ostream& out, const std::string& server) {
    out << "disconnected " << server << std::endl;
    auto message = Creatable<Instance>::createInstance<Message>();
    message->setText("The connection to " + server + " has ended");
    message->setParent(game.getWorkspace());
}

// The shipped game server's character rules (gameserver.lua): a spawner
// service, a character for every joining player (at a spawn location when
// the place has some) and a new one five seconds after it died.
const char serverCharacters[] = "local giveCharacter = assert(loadfile('vntasset://scripts/characters.lua'))()\n"
                                "game:GetService('SpawnerService')\n"
                                "game:GetService('Players').PlayerAdded:connect(function(player)\n"
                                "    giveCharacter(player)\n"
                                "end)\n";

}  // namespace

int NetworkGame::serve(DataModel& game, int port) {
    // The rules come first: a player who joins at once gets a character too.
    game.ServiceProvider::create<ScriptContext>()->execute(1, serverCharacters, "=vnthost characters");
    Network::Server* server = game.ServiceProvider::create<Network::Server>();
    server->start(port, 20);
    return server->getPort();
}

std::shared_ptr<NetworkGame> NetworkGame::join(DataModel& game, const std::string& host, int port, std::ostream& out) {
    auto state = std::make_shared<NetworkGame>();
    Network::Client* client = game.ServiceProvider::create<Network::Client>();
    const std::string server = host + ":" + std::to_string(port);
    std::weak_ptr<NetworkGame> weak = state;
    Network::Client::connectionAcceptedSignal().connect(
        client, [&out, &game, server, weak](std::string, std::shared_ptr<Instance> replicator) {
            out << "connected " << server << std::endl;
            if (auto s = weak.lock())
                s->acceptedFlag = true;
            if (auto* r = dynamic_cast<Network::Replicator*>(replicator.get()))
                Network::Replicator::disconnectionSignal().connect(
                    r, [&out, &game, server](std::string, bool) { showEnded(game, out, server); });
        });
    Network::Client::connectionFailedSignal().connect(client, [&out, weak](std::string, int code, std::string reason) {
        out << "connection failed " << code << " " << reason << ": " << Network::Client::failureCause(code)
            << std::endl;
        if (auto s = weak.lock())
            s->failedFlag = true;
    });
    Security::Impersonator automation(4);
    client->connect(host, port, 0, 30);
    return state;
}

}  // namespace VNT
