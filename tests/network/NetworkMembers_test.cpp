// The reflected members of the networking classes, pinned: the names,
// argument names and defaults, categories, flags and security levels that
// scripts, the property editor, files and peers see.
#include "core/Creatable.h"
#include "core/Instance.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "network/peers/Client.h"
#include "network/replication/Marker.h"
#include "network/peers/Peer.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "network/registerNetwork.h"
#include "network/replication/Replicator.h"
#include "network/peers/Server.h"
#include "world/services/PhysicsService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::Reflection;

namespace {

// The result has the form "(name: type = default, ...) -> result", so Stop of the server gives
// "(blockDuration: int = 1000) -> void". The tables below compare this text letter by letter, so a
// change of punctuation here breaks every expected row that has a signature.
std::string signature(const Signature& s) {
    std::string text = "(";
    for (std::size_t i = 0; i < s.arguments.size(); ++i) {
        if (i)
            text += ", ";
        text += s.arguments[i].name->toString() + ": " + s.arguments[i].type->name.toString();
        // A void default value marks an argument that the caller must supply, and it gets no " = "
        // part. Other defaults are read as text, so an int default of 30 shows as "30".
        if (!s.arguments[i].defaultValue.isVoid())
            text += " = " + s.arguments[i].defaultValue.read<std::string>();
    }
    return text + ") -> " + s.resultType->name.toString();
}

// "name signature level" of each own function, and "name signature" of
// each own signal, sorted.
std::vector<std::string> functionsOf(const ClassDescriptor& cls) {
    // The owner is compared by address, which keeps out descriptors that the list holds but
    // another class declared. LogPackets is therefore expected in the row of Peer alone and is
    // absent from those of Client and Server.
    std::vector<std::string> rows;
    for (const FunctionDescriptor* f : cls.functions)
        if (&f->owner == &cls)
            rows.push_back(f->name.toString() + signature(f->signature) + " level " + std::to_string(f->security));
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::string> signalsOf(const ClassDescriptor& cls) {
    // The rows follow the same owner rule as functionsOf but carry no level, so the security of a
    // signal is not pinned by these tests.
    std::vector<std::string> rows;
    for (const SignalDescriptor* s : cls.signals)
        if (&s->owner == &cls)
            rows.push_back(s->name.toString() + signature(s->signature));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// "name: type, category, flags" of each own property, sorted.
std::vector<std::string> propertiesOf(const ClassDescriptor& cls) {
    // The last number adds 1 for a public property and 4 for a streaming one. LocalPlayer gives 1
    // (public only), Under13 gives 4 (streaming only) and MaxPlayers gives 5 (both). Only these
    // two flags enter the sum, so a change in another attribute passes unnoticed.
    std::vector<std::string> rows;
    for (const PropertyDescriptor* p : cls.properties)
        if (&p->owner == &cls)
            rows.push_back(p->name.toString() + ": " + p->getType().name.toString() + ", " + p->category.toString() +
                           ", " + std::to_string((p->isPublic() ? 1 : 0) | (p->isStreaming() ? 4 : 0)));
    // Sorting takes the order of registration out of the comparison. Moving a declaration within
    // its class leaves the tests green, while a renamed, added or doubled member still fails.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A call without arguments.
struct NoArguments : FunctionDescriptor::Arguments {
    // False tells the caller that there is no argument at that index, and the value is left as it
    // was. That is enough for SendMarker, whose signature is empty.
    bool getArgument(int, Value&) override { return false; }
};

// Expected lists pass through here so that they can be written in a readable order. Both sides are
// compared by character code, which puts capitals first: "GetPlayers" comes before
// "playerFromCharacter". The list is taken by value, so the caller's rows stay as they are.
std::vector<std::string> sorted(std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace

// Each row gives the complete set of a class's own functions and signals, not a sample. A new
// member fails here until it is added to its row, and an empty list states that the class has none
// of that kind.
TEST(NetworkMembers, FunctionsAndSignalsOfEachClass) {
    // Every test here registers the classes itself, so each can run alone. In a full run the call
    // is repeated within one process and has to bear that.
    registerNetwork();
    const struct {
        const ClassDescriptor* cls;
        std::vector<std::string> functions;
        std::vector<std::string> signals;
    } rows[] = {
        {&Network::Client::classDescriptor(),
         {"Connect(server: string, serverPort: int, clientPort: int = 0, threadSleepTime: int = 30) -> void level 1",
          "Disconnect(blockDuration: int = 3000) -> void level 1"},
         {"ConnectionAccepted(peer: string, replicator: Instance) -> void",
          "ConnectionFailed(peer: string, code: int, reason: string) -> void",
          "ConnectionRejected(peer: string) -> void"}},
        {&Network::Server::classDescriptor(),
         {"GetClientCount() -> int level 1", "Start(port: int = 0, threadSleepTime: int = 20) -> void level 1",
          "Stop(blockDuration: int = 1000) -> void level 1"},
         {"IncommingConnection(peer: string, replicator: Instance) -> void"}},
        {&Network::Replicator::classDescriptor(),
         {"CloseConnection() -> void level 1", "GetPlayer() -> Instance level 1", "RequestCharacter() -> void level 1",
          "SendMarker() -> Object level 1"},
         {"Disconnection(peer: string, lostConnection: bool) -> void"}},
        {&Network::Peer::classDescriptor(), {"LogPackets(value: bool) -> void level 1"}, {}},
        {&Network::Marker::classDescriptor(), {}, {"Received() -> void"}},
        {&PhysicsService::classDescriptor(),
         {},
         {"AssemblyAdded(part: Instance) -> void", "AssemblyRemoved(part: Instance) -> void"}},
    };
    // The class name goes into the failure message because the loop reports all the classes from
    // the same two lines.
    for (const auto& row : rows) {
        EXPECT_EQ(sorted(row.functions), functionsOf(*row.cls)) << row.cls->name.toString();
        EXPECT_EQ(sorted(row.signals), signalsOf(*row.cls)) << row.cls->name.toString();
    }
}

// Players and Player also have their properties pinned, with category and flags. The region
// corners of Player are expected with flag value 4, so they are streamed without being public.
TEST(NetworkMembers, PlayersAndPlayer) {
    registerNetwork();
    // LocalPlayer is shown only: streaming it would have each end write a
    // value the other cannot set.
    EXPECT_EQ(sorted({"LocalPlayer: Object, Data, 1", "MaxPlayers: int, Data, 5", "NumPlayers: int, Data, 1"}),
              propertiesOf(Network::Players::classDescriptor()));
    // Any trusted caller may chat; reports and their address need the
    // automation identity.
    EXPECT_EQ(sorted({"Chat(message: string) -> void level 1", "CreateLocalPlayer(userId: int) -> Instance level 1",
                      "GetPlayerByID(userID: int) -> Instance level 1",
                      "GetPlayerFromCharacter(character: Instance) -> Instance level 0",
                      "GetPlayers() -> Objects level 0", "playerFromCharacter(character: Instance) -> Instance level 0",
                      "players() -> Objects level 0", "ReportAbuse(player: Instance, message: string) -> void level 4",
                      "SetAbuseReportUrl(url: string) -> void level 4"}),
              functionsOf(Network::Players::classDescriptor()));
    EXPECT_EQ(sorted({"PlayerAdded(player: Instance) -> void", "PlayerRemoving(player: Instance) -> void"}),
              signalsOf(Network::Players::classDescriptor()));

    EXPECT_EQ(sorted({"Character: Object, Data, 5", "CharacterAppearance: string, Data, 5", "userId: int, Data, 5",
                      "Under13: bool, Data, 4", "SuperSafeChat: bool, Data, 4",
                      "ServerRequestLow: Vector2int16, DPHYS, 4", "ServerRequestHigh: Vector2int16, DPHYS, 4",
                      "ServerDemandLow: Vector2int16, DPHYS, 4", "ServerDemandHigh: Vector2int16, DPHYS, 4",
                      "ClientSimulateLow: Vector2int16, DPHYS, 4", "ClientSimulateHigh: Vector2int16, DPHYS, 4",
                      "TeamColor: BrickColor, Team, 5", "Neutral: bool, Team, 5"}),
              propertiesOf(Network::Player::classDescriptor()));
    EXPECT_EQ(sorted({"Chatted(message: string, recipient: Instance) -> void", "Idled(time: float) -> void"}),
              signalsOf(Network::Player::classDescriptor()));
}

TEST(NetworkMembers, FactoryNames) {
    registerNetwork();
    // A name counts as creatable when the factory returns an object for it. The last four classes
    // exist but must not be made by name, so the factory has to return an empty pointer for them.
    const struct {
        const char* name;
        bool creatable;
    } rows[] = {{"NetworkClient", true},      {"NetworkServer", true}, {"NetworkSettings", true},
                {"NetworkReplicator", false}, {"NetworkPeer", false},  {"PhysicsService", false},
                {"NetworkMarker", false}};
    for (const auto& row : rows) {
        bool made = false;
        // Only std::runtime_error counts as "exists already". Any other exception leaves the test
        // and fails it.
        try {
            made = static_cast<bool>(Creatable<Instance>::create(&Name::lookup(row.name)));
        } catch (const std::runtime_error&) {
            made = true;  // a settings item that exists already refuses a second one
        }
        EXPECT_EQ(row.creatable, made) << row.name;
    }
}

TEST(NetworkMembers, SendMarkerNeedsAnIdentityOfLevelOne) {
    registerNetwork();
    // The iterator from findDescriptor is dereferenced without a check, so the name must be one
    // that FunctionsAndSignalsOfEachClass also finds.
    const FunctionDescriptor* send = *Network::Replicator::classDescriptor().functions.findDescriptor("SendMarker");
    // The replicator gets no transport, so nothing can be sent. The test looks only at the count
    // of markers that it holds as pending.
    auto replicator = Instance::createInstance<Network::Replicator>(PeerAddress(0x0100007F, 9), nullptr);
    // Identities are not ranked by number: 2 is refused although it is greater than the level 1 of
    // SendMarker, while 1 and 4 pass.
    const struct {
        int identity;
        bool allowed;
    } rows[] = {{2, false}, {0, false}, {1, true}, {4, true}};
    for (const auto& row : rows) {
        // The impersonator lives for one turn of the loop, so each row calls under its own
        // identity.
        Security::Impersonator identity(row.identity);
        NoArguments arguments;
        bool allowed = true;
        try {
            // The call goes through the descriptor, as a script's would, because the level belongs
            // to the descriptor. A refusal arrives as an exception.
            send->call(replicator.get(), arguments);
        } catch (const std::exception&) {
            allowed = false;
        }
        EXPECT_EQ(row.allowed, allowed) << row.identity;
    }
    // Identities 1 and 4 leave one marker each, which makes 2. A refused call that had still
    // reached the method would raise the count.
    EXPECT_EQ(replicator->pendingMarkerCount(), 2u) << "only the allowed calls asked";
}
