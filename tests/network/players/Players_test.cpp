/*
 * Exercises the Players service and the chat, team, simulation and abuse-report rules around it,
 * plus script ownership in a Backpack. A model's side is set by asking it for a network service by
 * name; without one it is a solo game. Observer structs record the signals and chat lines the
 * service fires, while SentMessages captures outgoing packets and deliverTo feeds incoming ones,
 * so the tests compare exact bytes and event order. ChatEvents has to be destroyed while its
 * service is alive, and a test that attaches a local transport detaches it before the transport
 * goes out of scope.
 */
#include "network/players/Players.h"

#include "network/ChatTestSupport.h"
#include "network/peers/Client.h"
#include "network/players/Player.h"
#include "network/SentMessages.h"
#include "network/peers/Server.h"

#include "characters/backpack/Backpack.h"

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Name.h"
#include "core/Security.h"
#include "physics/StepRegions.h"
#include "script/LocalScript.h"
#include "script/Script.h"
#include "transport/plugins/Packet.h"
#include "support/LoopbackHttpServer.h"
#include "world/model/DataModel.h"
#include "world/model/GameSettings.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/services/Team.h"
#include "world/services/Teams.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace VNT;
using VNT::Network::ChatMessage;
using VNT::Network::Player;
using VNT::Network::Players;
using testing_support::chatPacket;
using testing_support::deliverTo;
using testing_support::newPlayer;
using testing_support::PrintedMessages;
using testing_support::reportPacket;
using testing_support::SentMessages;

namespace {

// Records "added <userId>" and "removing <userId>" as the service fires them.
struct PlayerEvents {
    explicit PlayerEvents(Players* players) {
        // Pairs each signal with the word it is logged under, so that both share one handler and
        // land in one list. The shared list is what lets a test check the order of joins against
        // leaves.
        const std::pair<const Reflection::TSignalDesc<std::shared_ptr<Instance>>*, const char*> signals[] = {
            {&Players::playerAddedSignal(), "added "}, {&Players::playerRemovingSignal(), "removing "}};
        for (const auto& [signal, word] : signals) {
            const std::string tag = word;
            // The handler captures this and is not disconnected here, so the recorder must stay in
            // place, neither moved nor destroyed, for as long as the service can still fire. The
            // cast is unchecked and relies on these signals passing Player instances.
            signal->connect(players, [this, tag](std::shared_ptr<Instance> p) {
                events.push_back(tag + std::to_string(static_cast<Player*>(p.get())->getUserId()));
            });
        }
    }
    std::vector<std::string> events;
};

// Gives each test a fresh game with no network service, which therefore behaves as a solo game.
// Tests that need a client or server build their own model and must close it themselves, because
// TearDown closes only this one.
class PlayersTest : public ::testing::Test {
protected:
    void SetUp() override { game = DataModel::create(false); }
    void TearDown() override { DataModel::close(game, false); }

    Players* players() { return game->ServiceProvider::create<Players>(); }

    std::shared_ptr<DataModel> game;
};

}  // namespace

// The slot for the local player is used up by the first call and is not freed when that player
// leaves. User id 3 takes it, 4 is refused while 3 is in the service, and 5 is still refused after
// 3 has left and the player count is back to 0.
TEST_F(PlayersTest, OnlyOneLocalPlayerEver) {
    Players* service = players();
    auto first = service->createLocalPlayer(3);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getParent(), service);
    EXPECT_EQ(service->getLocalPlayer(), first.get());
    EXPECT_EQ(static_cast<Player*>(first.get())->getUserId(), 3);
    // A try block rather than EXPECT_THROW, because the message text is checked as well. FAIL
    // returns from the test instead of throwing, so the handler below cannot swallow it.
    try {
        service->createLocalPlayer(4);
        FAIL() << "a second local player was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Local player already exists");
    }
    // Also once the first has left the service.
    first->setParent(nullptr);
    EXPECT_EQ(service->getNumPlayers(), 0);
    EXPECT_THROW(service->createLocalPlayer(5), std::runtime_error);
    EXPECT_EQ(service->getLocalPlayer(), first.get());
}

// Joins players one by one and compares both the final list and the order of events. For joins 5,
// 6, 5 the second 5 first pushes out the older one, so "removing 5" comes before the last "added
// 5" and the list ends as 6, 5.
TEST_F(PlayersTest, JoinAndLeaveRulesOnEachSide) {
    struct Case {
        const char* name;
        const char* networkService;  // null: a solo game
        std::vector<int> joining;
        std::vector<int> expectedIds;
        std::vector<std::string> expectedEvents;
    };
    const std::vector<Case> cases = {
        {"solo, a repeated user id replaces the older player",
         nullptr,
         {5, 6, 5},
         {6, 5},
         {"added 5", "added 6", "removing 5", "added 5"}},
        {"solo, user ids of 0 or below never replace",
         nullptr,
         {0, 0, -1, -1},
         {0, 0, -1, -1},
         {"added 0", "added 0", "added -1", "added -1"}},
        {"server fires like a solo game", "NetworkServer", {5, 5}, {5}, {"added 5", "removing 5", "added 5"}},
        // A client's scripts hear of the players the server sends.
        {"client fires too", "NetworkClient", {5, 6, 5}, {6, 5}, {"added 5", "added 6", "removing 5", "added 5"}},
    };
    for (const Case& c : cases) {
        auto model = DataModel::create(false);
        // The returned service is not used; the call is made for its effect on the model, which
        // makes it a client or a server for the rest of the case.
        if (c.networkService)
            model->getService(c.networkService);
        Players* service = model->ServiceProvider::create<Players>();
        PlayerEvents events(service);
        // Keeps a reference to every player made, so one that was replaced stays alive. What the
        // checks see is therefore its removal from the service, not its destruction.
        std::vector<std::shared_ptr<Player>> made;
        for (int id : c.joining) {
            made.push_back(newPlayer(id));
            made.back()->setParent(service);
        }
        std::vector<int> ids;
        for (const auto& p : *service->getPlayers())
            ids.push_back(static_cast<Player*>(p.get())->getUserId());
        EXPECT_EQ(ids, c.expectedIds) << c.name;
        // Compared before the model is closed, so nothing that closing might fire can get into the
        // recorded list.
        EXPECT_EQ(events.events, c.expectedEvents) << c.name;
        EXPECT_EQ(service->getNumPlayers(), int(c.expectedIds.size())) << c.name;
        DataModel::close(model, false);
    }
}

// Players that join the back end without a name of their own get distinct
// default names, the lowest free number first; named players, a client's
// copies and the local player keep theirs.
TEST_F(PlayersTest, PlayersWithoutANameGetDistinctDefaults) {
    struct Case {
        const char* name;
        const char* networkService;
        std::vector<std::string> expected;  // "Bob" joins second, the rest unnamed
    };
    // On the server the four joins give Player1, Bob, Player2 and Player3. The first then leaves
    // and frees number 1, which the fifth player takes. Player1 is listed twice because the names
    // are read from every player made, and the one that left keeps its name.
    const Case cases[] = {
        {"server", "NetworkServer", {"Player1", "Bob", "Player2", "Player3", "Player1"}},
        {"client", "NetworkClient", {"Player", "Bob", "Player", "Player", "Player"}},
    };
    for (const Case& c : cases) {
        auto model = DataModel::create(false);
        model->getService(c.networkService);
        Players* service = model->ServiceProvider::create<Players>();
        std::vector<std::shared_ptr<Player>> made;
        for (int i = 0; i < 4; ++i) {
            made.push_back(newPlayer(10 + i));
            if (i == 1) {
                // The identity is impersonated only around setName, inside this block. The
                // setParent below, where a default name would be given, runs without it for named
                // and unnamed players alike.
                Security::Impersonator identity(6);
                made.back()->setName("Bob");
            }
            made.back()->setParent(service);
        }
        // The first leaves; the next unnamed player takes its name.
        made[0]->setParent(nullptr);
        made.push_back(newPlayer(20));
        made.back()->setParent(service);
        std::vector<std::string> names;
        for (const auto& p : made)
            names.push_back(p->getName());
        EXPECT_EQ(names, c.expected) << c.name;
        DataModel::close(model, false);
    }
    // A solo game's local player is the host's own.
    EXPECT_EQ(players()->createLocalPlayer(1)->getName(), "Player");
}

// A list handed out by getPlayers is a snapshot. After b joins and a leaves, the earlier list
// still holds just a, while a new call returns just b, so a caller can go on using its list while
// the membership changes.
TEST_F(PlayersTest, HandedOutListKeepsItsContent) {
    Players* service = players();
    auto a = newPlayer(1);
    a->setParent(service);
    std::shared_ptr<const Instances> before = service->getPlayers();
    auto b = newPlayer(2);
    b->setParent(service);
    a->setParent(nullptr);
    ASSERT_EQ(before->size(), 1u);
    EXPECT_EQ((*before)[0], a);
    ASSERT_EQ(service->getPlayers()->size(), 1u);
    EXPECT_EQ((*service->getPlayers())[0], b);
}

// Two players can share user id 0, since ids of 0 or below do not replace each other; the lookup
// then returns the one that joined first. An id nobody has, here 4, gives null.
TEST_F(PlayersTest, LookupsByUserIdAndCharacter) {
    Players* service = players();
    auto a = newPlayer(0);
    auto b = newPlayer(0);
    auto c = newPlayer(9);
    for (auto& p : {a, b, c})
        p->setParent(service);
    auto model = Instance::createInstance<ModelInstance>();
    model->setParent(game->getWorkspace());
    // Only a gets a character. That leaves b and c without one, which is why the lookup with null
    // further down finds b, the earlier of the two.
    a->setCharacter(model.get());
    EXPECT_EQ(service->getPlayerByID(0), a);
    EXPECT_EQ(service->getPlayerByID(9), c);
    EXPECT_EQ(service->getPlayerByID(4), nullptr);
    EXPECT_EQ(service->getPlayerFromCharacter(model.get()), a);
    // Null finds the first player without a character.
    EXPECT_EQ(service->getPlayerFromCharacter(nullptr), b);
}

// A solo game counts as the back end, so the service itself assigns the team. The team has to be
// in Teams before the player joins, as the assignment is expected to be done by the time setParent
// returns.
TEST_F(PlayersTest, NewPlayersOfTheBackEndJoinATeam) {
    auto* teams = game->ServiceProvider::create<Teams>();
    auto team = Instance::createInstance<Team>();
    team->setTeamColor(BrickColor(21));
    team->setParent(teams);
    auto p = newPlayer(1);
    p->setParent(players());
    EXPECT_FALSE(p->getNeutral());
    EXPECT_EQ(p->getTeamColor(), BrickColor(21));
}

// A solo game is neither client nor server, yet it does both back-end and front-end processing. A
// client does only the front end and a server only the back end. An instance outside any game gets
// false for all four questions.
TEST_F(PlayersTest, SidesOfAGame) {
    struct Case {
        const char* networkService;
        bool inGame, client, server, backend, frontend;
    };
    const Case cases[] = {
        {nullptr, true, false, false, true, true},
        {"NetworkClient", true, true, false, false, true},
        {"NetworkServer", true, false, true, true, false},
        {nullptr, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        auto model = DataModel::create(false);
        if (c.networkService)
            model->getService(c.networkService);
        auto part = Instance::createInstance<ModelInstance>();
        // In the last row the part is left without a parent, so the static queries cannot reach a
        // game from it, although a model exists beside it.
        if (c.inGame)
            part->setParent(model->getWorkspace());
        // Labels the row in failure output. Two rows have no network service, so inGame decides
        // between "solo" and "outside".
        const std::string name = c.networkService ? c.networkService : c.inGame ? "solo" : "outside";
        EXPECT_EQ(Players::clientIsPresent(part.get()), c.client) << name;
        EXPECT_EQ(Players::serverIsPresent(part.get()), c.server) << name;
        EXPECT_EQ(Players::backendProcessing(part.get()), c.backend) << name;
        EXPECT_EQ(Players::frontendProcessing(part.get()), c.frontend) << name;
        DataModel::close(model, false);
    }
}

// A return of true leaves the packet for others and false means it was consumed. Every possible
// first byte is tried, and only 81 (chat) and 82 (abuse report) are consumed, even though these
// one-byte packets carry no body at all.
TEST_F(PlayersTest, PluginTakesOnlyChatAndAbuseReports) {
    Players* service = players();
    for (int id = 0; id < 256; ++id) {
        std::uint8_t byte = std::uint8_t(id);
        Packet packet;
        packet.data = &byte;
        packet.lengthBytes = 1;
        EXPECT_EQ(service->OnReceive(nullptr, &packet), id != 81 && id != 82) << id;
    }
}

// One region per player is appended, in the order they joined. The integer corners of b, (-3, 4)
// and (7, 8), come back as floats, while a was given none and shows the default extent from 0 to
// 1.
TEST_F(PlayersTest, SimulationRegionsOfEveryPlayer) {
    Players* service = players();
    auto a = newPlayer(1);
    auto b = newPlayer(2);
    a->setParent(service);
    b->setParent(service);
    b->clientSimulateLow = V3D::Vector2int16(-3, 4);
    b->clientSimulateHigh = V3D::Vector2int16(7, 8);
    StepRegions regions;
    service->appendSimulationRegions(regions);
    EXPECT_TRUE(regions.first);
    ASSERT_EQ(regions.rects.size(), 2u);
    EXPECT_EQ(regions.rects[0].x0, 0.0f);
    EXPECT_EQ(regions.rects[0].x1, 1.0f);
    EXPECT_EQ(regions.rects[1].x0, -3.0f);
    EXPECT_EQ(regions.rects[1].y0, 4.0f);
    EXPECT_EQ(regions.rects[1].x1, 7.0f);
    EXPECT_EQ(regions.rects[1].y1, 8.0f);
}

// A backpack speaks for the Workspace as the owner of the scripts it holds:
// LocalScripts only in the local player's backpack, Scripts whenever the
// game does back-end processing.
TEST(BackpackScripts, TheWorkspaceOwnsWhatTheBackpackAccepts) {
    struct Case {
        const char* networkService;  // null: a solo game
        bool localPlayers;           // the backpack is the local player's
        bool localScript;
        bool owned;
    };
    // The third flag tells a LocalScript from a Script. A LocalScript depends only on whose
    // backpack it is. A Script depends only on the side: owned in a solo game and on a server, but
    // not on a client, even in the local player's backpack as in the last row.
    const Case cases[] = {
        {nullptr, true, true, true},           {nullptr, false, true, false}, {"NetworkClient", true, true, true},
        {"NetworkClient", false, true, false}, {nullptr, false, false, true}, {"NetworkServer", false, false, true},
        {"NetworkClient", true, false, false},
    };
    for (const Case& c : cases) {
        auto model = DataModel::create(false);
        if (c.networkService)
            model->getService(c.networkService);
        Players* players = model->ServiceProvider::create<Players>();
        // Both branches end with a Player inside the service, made under different impersonated
        // identities. The difference that matters to the backpack is whether that player is the
        // service's local player.
        std::shared_ptr<Instance> owner;
        if (c.localPlayers) {
            Security::Impersonator identity(4);
            owner = players->createLocalPlayer(7);
        } else {
            Security::Impersonator identity(6);
            owner = Instance::createInstance<Network::Player>();
            owner->setParent(players);
        }
        auto backpack = Instance::createInstance<Backpack>();
        backpack->setParent(owner.get());
        std::shared_ptr<Instance> script;
        if (c.localScript)
            script = Instance::createInstance<LocalScript>();
        else
            script = Instance::createInstance<Script>();
        const std::string name = std::string(c.networkService ? c.networkService : "solo") +
                                 (c.localPlayers ? " local " : " other ") + (c.localScript ? "LocalScript" : "Script");
        // The script is never put into the backpack; owns is only asked whether it would speak for
        // it. The answer is the Workspace or null, so the Workspace is cast to the IScriptOwner
        // base before the comparison.
        EXPECT_EQ(backpack->owns(script.get()), c.owned ? static_cast<IScriptOwner*>(model->getWorkspace()) : nullptr)
            << name;
        // This backpack has no parent, so there is no game whose Workspace it could name, whatever
        // kind of script it is asked about.
        auto outside = Instance::createInstance<Backpack>();
        EXPECT_EQ(outside->owns(script.get()), nullptr) << name << ": a backpack outside a game owns nothing";
        DataModel::close(model, false);
    }
}

namespace {

// Every chat line a players service announces, and every "Chatted" of the
// players it was told about.
struct ChatEvents final : Listener<Players, ChatMessage> {
    // Registers with the service at once, and the destructor undoes that through the stored
    // pointer. The service must therefore outlive this object, and tests destroy it before closing
    // the model.
    explicit ChatEvents(Players* players) : players(players) { players->addListener(this); }
    ~ChatEvents() {
        players->removeListener(this);
        for (const auto& connection : connections)
            connection.disconnect();
    }
    void onEvent(Players*, const ChatMessage& line) override { lines.push_back(line); }
    // Subscribes to one player, which must outlive this object because the callback holds a raw
    // pointer to it. A line becomes "<userId>: <message>", for example "1: hello". A recipient
    // would add " to someone", so a line wrongly sent as private would fail the comparisons.
    void watch(Player* player) {
        connections.push_back(testing_support::onChatted(
            player, [this, player](std::string message, std::shared_ptr<Instance> recipient) {
                this->chatted.push_back(std::to_string(player->getUserId()) + ": " + message +
                                        (recipient ? " to someone" : ""));
            }));
    }
    Players* players;
    std::vector<Reflection::Connection> connections;
    std::vector<ChatMessage> lines;
    std::vector<std::string> chatted;
};

// A player whose id is the one a replicated copy would carry.
std::shared_ptr<Player> remotePlayer(int userId, const std::string& scope, std::int32_t serial) {
    // Received chat names its speaker by scope and serial, so the id has to be assigned before the
    // caller puts the player into a service, where waiting lines are matched to it. The player is
    // returned without a parent.
    auto player = newPlayer(userId);
    player->assignGuid(Guid(&Name::declare(scope.c_str()), serial));
    return player;
}

// Accepts the braced, upper-case form only: 38 characters, of which the inner 36 are hexadecimal
// groups of 8, 4, 4, 4 and 12.
bool isRegistryGuidText(const std::string& text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return false;
    for (std::size_t i = 1; i < 37; ++i) {
        const char c = text[i];
        // With the opening brace at index 0 the first group fills 1 to 8, which puts the hyphens
        // at 9, 14, 19 and 24.
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (c != '-')
                return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The sender of every packet the tests deliver. It turns up again as the address of a relayed
// packet, where it names the one connection to leave out.
const PeerAddress serverAddress(0x0100007F, 53640);

// Restores the "ChatHistory" setting after a test that changes it.
struct ChatHistorySetting {
    // The setting belongs to a process-wide singleton, so a changed value would leak into later
    // tests. Restoring it in the destructor also covers an early return from a failed ASSERT.
    ChatHistorySetting() : saved(GameSettings::singleton()->chatHistory) {}
    ~ChatHistorySetting() { GameSettings::singleton()->chatHistory = saved; }
    std::int32_t saved;
};

}  // namespace

// No transport is attached either, but the missing local player is the failure that is reported.
TEST_F(PlayersTest, ChatNeedsALocalPlayer) {
    try {
        players()->chat("hi");
        FAIL() << "chat without a local player";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No local Player to chat from");
    }
}

// Follows a line spoken by the local player. It is announced to listeners with and without a
// transport, yet it neither enters the local history nor fires the player's Chatted signal; lines
// received from elsewhere do both.
TEST_F(PlayersTest, OwnLineIsSentAndAnnouncedButNeitherKeptNorChatted) {
    Players* service = players();
    Player* me;
    {
        Security::Impersonator identity(4);
        me = static_cast<Player*>(service->createLocalPlayer(3).get());
    }
    // A serial beyond 24 bits travels whole.
    const std::int32_t serial = (1 << 24) + 3;
    me->assignGuid(Guid(&Name::declare("VNTOWNLINESCOPE"), serial));
    // Attached after the player has its final id and before the first line, so both lines are
    // recorded.
    ChatEvents events(service);
    events.watch(me);

    // A solo game has no transport peer: the line is only announced.
    service->chat("alone");
    SentMessages transport;
    service->setPeer(&transport);
    service->chat("hi");
    // Only "hi" was sent: "alone" was spoken before the transport was attached and is not sent
    // later.
    ASSERT_EQ(transport.sent.size(), 1u);
    const auto& sent = transport.sent[0];
    EXPECT_EQ(sent.bytes, chatPacket("VNTOWNLINESCOPE", serial, "hi"));
    EXPECT_EQ(sent.priority, HighPriority);
    EXPECT_EQ(sent.reliability, Reliable);
    EXPECT_EQ(sent.channel, 2);
    // With broadcast set, the address names the connection to skip. The unassigned address skips
    // none, so the line goes to every connection.
    EXPECT_EQ(sent.address, UnassignedAddress);
    EXPECT_TRUE(sent.broadcast);

    ASSERT_EQ(events.lines.size(), 2u);
    EXPECT_EQ(events.lines[0].message, "alone");
    EXPECT_EQ(events.lines[1].message, "hi");
    for (const ChatMessage& line : events.lines) {
        EXPECT_EQ(line.source.get(), me);
        EXPECT_EQ(line.destination, nullptr);
        EXPECT_TRUE(isRegistryGuidText(line.guid)) << line.guid;
    }
    // Each line gets a guid of its own, even from the same speaker, so the guid identifies the
    // line and not the player.
    EXPECT_NE(events.lines[0].guid, events.lines[1].guid);
    EXPECT_TRUE(service->getChatHistory().empty());
    EXPECT_TRUE(events.chatted.empty());

    // A line too long for the wire leaves before anything happens.
    EXPECT_THROW(service->chat(std::string(200001, 'a')), std::runtime_error);
    // Both counts are those from before the call: the 200001 characters are refused before
    // anything is sent or announced.
    EXPECT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(events.lines.size(), 2u);
    // The transport is a local of this test and is destroyed before TearDown closes the game, so
    // the service must let go of it here.
    service->setPeer(nullptr);
}

// Delivers one packet per row to a client. A line whose speaker is known is announced, recorded
// and relayed at once; any other line leaves no trace and gives no warning.
TEST_F(PlayersTest, ReceivedLinesAreResolvedRecordedAndRelayed) {
    auto model = DataModel::create(false);
    model->getService("NetworkClient");
    Players* service = model->ServiceProvider::find<Players>();
    const std::string scope = "VNTRECEIVEDLINESSCOPE";
    auto speaker = remotePlayer(1, scope, 5);
    auto far = remotePlayer(2, scope, 6);
    speaker->setParent(service);
    far->setParent(service);
    auto part = Instance::createInstance<ModelInstance>();
    part->assignGuid(Guid(&Name::declare(scope.c_str()), 7));
    part->setParent(model->getWorkspace());

    struct Case {
        const char* what;
        std::string scope;
        std::int32_t serial;
        const char* chatted;  // null: nobody spoke
        bool warned;
    };
    // Serial (1 << 24) + 6 is 16777222, whose low 24 bits are 6, so it resolves to the player with
    // user id 2. Serial 7 does belong to an existing instance, but that is a model in the
    // Workspace and not a player of the service, so the line is treated like one from an unknown
    // speaker.
    const Case cases[] = {
        {"a player of the service", scope, 5, "1: line", false},
        // Replicated copies carry the low 24 bits of the speaker's serial.
        {"a speaker whose serial needs more than 24 bits", scope, (1 << 24) + 6, "2: line", false},
        // A client holds a line whose speaker has not arrived, unannounced.
        {"an unknown serial", scope, 99, nullptr, false},
        {"a scope never seen", "VNTNEVERSEENSCOPE", 5, nullptr, false},
        {"an instance that is no player of the service", scope, 7, nullptr, false},
    };
    for (const Case& c : cases) {
        // New recorders for each row, so the checks see only what this packet caused.
        ChatEvents events(service);
        events.watch(speaker.get());
        events.watch(far.get());
        PrintedMessages messages;
        SentMessages transport;
        const auto bytes = chatPacket(c.scope, c.serial, "line");
        // All rows share one service and its history keeps growing, so the check is on growth by
        // one rather than on an absolute size.
        const std::size_t kept = service->getChatHistory().size();
        EXPECT_FALSE(deliverTo(service, &transport, bytes, serverAddress)) << c.what;
        if (c.chatted) {
            EXPECT_EQ(events.chatted, std::vector<std::string>{c.chatted}) << c.what;
            ASSERT_EQ(events.lines.size(), 1u) << c.what;
            EXPECT_EQ(service->getChatHistory().size(), kept + 1) << c.what;
            // The recorded and the announced line carry the same guid: they are one line, not two
            // built from the same packet.
            EXPECT_EQ(service->getChatHistory().back().guid, events.lines[0].guid) << c.what;
            // Passed on as received to every connection but the sender's.
            ASSERT_EQ(transport.sent.size(), 1u) << c.what;
            EXPECT_EQ(transport.sent[0].bytes, bytes) << c.what;
            EXPECT_EQ(transport.sent[0].address, serverAddress) << c.what;
            EXPECT_TRUE(transport.sent[0].broadcast) << c.what;
            EXPECT_EQ(transport.sent[0].channel, 2) << c.what;
            EXPECT_EQ(transport.sent[0].reliability, Reliable) << c.what;
            EXPECT_EQ(transport.sent[0].priority, HighPriority) << c.what;
        } else {
            EXPECT_TRUE(events.chatted.empty()) << c.what;
            EXPECT_TRUE(events.lines.empty()) << c.what;
            EXPECT_EQ(service->getChatHistory().size(), kept) << c.what;
            EXPECT_TRUE(transport.sent.empty()) << c.what;
        }
        // The flag is false in every row, so this checks that even a line without a known speaker
        // is not reported while it may still be waiting.
        EXPECT_EQ(messages.has(MessageType::Warning,
                               "Chat message from unknown Player " + serverAddress.ToString(true) + " line"),
                  c.warned)
            << c.what;
    }
    // Reading a line declares no scope.
    EXPECT_TRUE(Name::lookup("VNTNEVERSEENSCOPE").isNull());
    DataModel::close(model, false);
}

// Players arrive after the world: a client holds a line until its speaker's
// Player arrives, then announces and records it as if it came then.
TEST_F(PlayersTest, AClientHoldsALineUntilItsSpeakerArrives) {
    auto model = DataModel::create(false);
    model->getService("NetworkClient");
    Players* service = model->ServiceProvider::find<Players>();
    const std::string scope = "VNTLATESPEAKERSCOPE";
    // Held by pointer so that it can be destroyed before the model is closed at the end, while the
    // service it unregisters from still exists.
    auto events = std::make_unique<ChatEvents>(service);
    PrintedMessages messages;
    SentMessages transport;
    EXPECT_FALSE(deliverTo(service, &transport, chatPacket(scope, 5, "hello"), serverAddress));
    // 16777221 has the low 24 bits 5, so this line waits for the same speaker as "hello". Serial 6
    // below belongs to another one.
    EXPECT_FALSE(deliverTo(service, &transport, chatPacket(scope, (1 << 24) + 5, "again"), serverAddress));
    EXPECT_FALSE(deliverTo(service, &transport, chatPacket(scope, 6, "other"), serverAddress));
    EXPECT_TRUE(events->lines.empty());
    EXPECT_TRUE(service->getChatHistory().empty());

    auto speaker = remotePlayer(1, scope, 5);
    // Watching has to start before setParent, because joining the service is what releases the
    // held lines, in the order they were received.
    events->watch(speaker.get());
    speaker->setParent(service);
    EXPECT_EQ(events->chatted, (std::vector<std::string>{"1: hello", "1: again"}));
    ASSERT_EQ(service->getChatHistory().size(), 2u);
    EXPECT_EQ(service->getChatHistory()[0].source, speaker);
    // A line released later is not passed on, whereas one whose speaker is known on arrival is
    // relayed at once, as the test before this one expects.
    EXPECT_TRUE(transport.sent.empty()) << "a client relays nothing";
    EXPECT_TRUE(messages.of(MessageType::Warning).empty());

    // The line of another speaker still waits, and is heard once only.
    auto late = remotePlayer(2, scope, 6);
    events->watch(late.get());
    late->setParent(service);
    speaker->setParent(nullptr);
    speaker->setParent(service);
    // The speaker left and joined again without "hello" or "again" being repeated: a line stops
    // being held once it has been released.
    EXPECT_EQ(events->chatted, (std::vector<std::string>{"1: hello", "1: again", "2: other"}));
    events.reset();
    DataModel::close(model, false);
}

// Held lines are bounded in count (the oldest goes) and in age; a line given
// up is handed back so that its loss is reported.
TEST(HeldChatLines, BoundedInCountAndAge) {
    using Network::HeldChatLine;
    using Network::HeldChatLines;
    // Line i is held with serial i, text i and time i, so later checks can tell from the numbers
    // which lines went. hold returns the lines it had to give up, which is none until the limit is
    // reached.
    HeldChatLines held;
    for (std::size_t i = 0; i < HeldChatLines::maxLines; ++i)
        EXPECT_TRUE(held.hold({"S", std::int32_t(i), std::to_string(i), "peer", double(i)}).empty());
    // One line more than the limit: the oldest, with text "0", is handed back and the size stays
    // at the limit. The oldest line left is now the one from time 1.
    const auto dropped = held.hold({"S", 1000, "newest", "peer", 100.0});
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].message, "0");
    EXPECT_EQ(held.size(), HeldChatLines::maxLines);

    // A line expires only when it is older than maxSeconds. In the first step the line from time 1
    // is exactly that old and stays. In the second the lines from times 1, 2 and 3 are past the
    // limit. The last step clears the rest, including the newest, which takeFor below can then no
    // longer find.
    const struct {
        double now;
        std::size_t expired;
    } steps[] = {
        {1.0 + HeldChatLines::maxSeconds, 0}, {3.5 + HeldChatLines::maxSeconds, 3}, {1e9, HeldChatLines::maxLines - 3}};
    for (const auto& step : steps)
        EXPECT_EQ(held.expire(step.now).size(), step.expired) << step.now;
    EXPECT_EQ(held.size(), 0u);
    EXPECT_TRUE(held.takeFor("S", 1000).empty());
}

// A connection may say a burst of ten lines, then two a second; what it
// says beyond that is dropped, and the drops are counted into one log line
// a second at most. Each connection has its own allowance.
TEST(ChatRateLimit, ABurstThenTwoLinesASecondEach) {
    // The time is passed in by the caller, so the test steps through it without waiting. The ten
    // lines at time 0 use up the whole burst.
    Network::ChatRateLimit limit;
    const PeerAddress first(0x0100007F, 1), second(0x0100007F, 2);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(limit.take(first, 0.0).accepted) << i;
    // At two lines a second the first sender has 0.2 at 0.1 s and 0.4 at 0.2 s, too little for a
    // line. At 0.6 s it has 1.2, spends one and keeps 0.2; at 1.1 s it is back to 1.2 and spends
    // one again. At 1.2 s it has 0.4, and this drop is logged with those at 0.1 and 0.2, which
    // makes 3.
    const struct {
        const PeerAddress* sender;
        double now;
        bool accepted;
        int logged;
    } steps[] = {
        {&first, 0.0, false, 1},                           // the first drop is logged at once
        {&first, 0.1, false, 0},                           // the next ones wait for the log interval
        {&first, 0.2, false, 0}, {&first, 0.6, true, 0},   // 1.2 lines came back
        {&first, 1.1, true, 0},  {&first, 1.2, false, 3},  // a second after the last log line
        {&second, 1.2, true, 0},
    };
    for (const auto& step : steps) {
        const Network::ChatRateLimit::Verdict verdict = limit.take(*step.sender, step.now);
        EXPECT_EQ(verdict.accepted, step.accepted) << step.now;
        EXPECT_EQ(verdict.droppedToLog, step.logged) << step.now;
    }
}

// A packet that cannot be read is still consumed. The failure is printed as one error naming the
// packet type, and nothing is relayed or recorded.
TEST_F(PlayersTest, BrokenMessagesAreReportedAndConsumed) {
    Players* service = players();
    auto speaker = remotePlayer(1, "VNTBROKENSCOPE", 5);
    speaker->setParent(service);
    // Gives the service a reporter, since without one it drops received reports instead of acting
    // on them.
    service->setAbuseReportUrl("http://127.0.0.1:9/r");
    auto chat = chatPacket("VNTBROKENSCOPE", 5, "line");
    auto report = reportPacket(1, 2, "text");
    // A line longer than any line may be.
    BitStream tooLong;
    tooLong.Write(std::uint8_t(81));
    Network::WireFormat::writeString(tooLong, "VNTBROKENSCOPE");
    tooLong.Write(std::int32_t(5));
    // Only the length is written, with no characters after it. The expected error is about a bad
    // length, so the claimed length itself is refused, before any attempt to read that much text.
    tooLong.Write(std::uint32_t(200001));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    // A report is one type byte, two 4-byte ids and the comment. Keeping 9 bytes therefore leaves
    // both ids whole and nothing of the comment, while keeping 3 ends inside the first id.
    const Case cases[] = {
        {"chat cut in its serial", std::vector<std::uint8_t>(chat.begin(), chat.end() - 8),
         "Players::OnReceive packet 81: BitStream >> int failed"},
        {"chat with a bad line length", testing_support::bytesOf(tooLong),
         "Players::OnReceive packet 81: BitStream >> std::string: Bad string length"},
        {"a report without its comment", std::vector<std::uint8_t>(report.begin(), report.begin() + 9),
         "Players::OnReceive packet 82: BitStream >> std::string: failed to read length"},
        {"a report cut in its ids", std::vector<std::uint8_t>(report.begin(), report.begin() + 3),
         "Players::OnReceive packet 82: BitStream >> int failed"},
    };
    for (const Case& c : cases) {
        PrintedMessages messages;
        SentMessages transport;
        EXPECT_FALSE(deliverTo(service, &transport, c.bytes, serverAddress)) << c.what;
        EXPECT_EQ(messages.of(MessageType::Error), std::vector<std::string>{c.error}) << c.what;
        EXPECT_TRUE(transport.sent.empty()) << c.what;
    }
    EXPECT_TRUE(service->getChatHistory().empty());
}

TEST_F(PlayersTest, HistoryKeepsAsManyLinesAsTheSettingAllows) {
    struct Case {
        std::int32_t setting;
        int received;
        std::vector<std::string> kept;
    };
    std::vector<std::string> all;
    for (int i = 1; i <= 51; ++i)
        all.push_back(std::to_string(i));
    const Case cases[] = {
        {50, 51, std::vector<std::string>(all.begin() + 1, all.end())},
        {2, 3, {"2", "3"}},
        {0, 3, {}},
        // Compared unsigned: a negative setting keeps every line.
        {-1, 51, all},
    };
    ChatHistorySetting restore;
    for (const Case& c : cases) {
        GameSettings::singleton()->chatHistory = c.setting;
        auto model = DataModel::create(false);
        Players* service = model->ServiceProvider::create<Players>();
        auto speaker = remotePlayer(1, "VNTHISTORYSCOPE" + std::to_string(c.setting), 5);
        speaker->setParent(service);
        {
            // Lives in a block of its own so that it unregisters before the model is closed below.
            ChatEvents events(service);
            events.watch(speaker.get());
            // appendChat takes the finished line with its speaker, so no packet or transport is
            // involved. Unlike the local player's own chat call, it records the line and fires
            // Chatted.
            for (int i = 1; i <= c.received; ++i)
                service->appendChat(ChatMessage(std::to_string(i), speaker));
            std::vector<std::string> kept;
            for (const ChatMessage& line : service->getChatHistory())
                kept.push_back(line.message);
            EXPECT_EQ(kept, c.kept) << c.setting;
            // Whatever is kept, everybody hears every line.
            EXPECT_EQ(events.lines.size(), std::size_t(c.received)) << c.setting;
            EXPECT_EQ(events.chatted.size(), std::size_t(c.received)) << c.setting;
        }
        DataModel::close(model, false);
    }
}

// A client can report without a reporter URL, because its reports travel to the server as packets.
// The packet carries the local player's user id, 2, as the reporter.
TEST_F(PlayersTest, AClientSendsItsReportsToTheServer) {
    auto model = DataModel::create(false);
    model->getService("NetworkClient");
    Players* service = model->ServiceProvider::find<Players>();
    EXPECT_TRUE(service->canReportAbuse());
    {
        Security::Impersonator identity(4);
        service->createLocalPlayer(2);
    }
    auto other = remotePlayer(1, "VNTCLIENTREPORTSCOPE", 5);
    other->setParent(service);
    auto part = Instance::createInstance<ModelInstance>();

    SentMessages transport;
    service->setPeer(&transport);
    struct Case {
        const char* what;
        std::shared_ptr<Instance> player;
        std::int32_t abuserId;
    };
    // Only a Player supplies an id. Nil and an instance of another class are not refused but sent
    // with an abuser id of 0.
    const Case cases[] = {{"a player", other, 1}, {"nil", nullptr, 0}, {"not a player", part, 0}};
    for (const Case& c : cases) {
        PrintedMessages messages;
        service->reportAbuse(c.player, "spam");
        ASSERT_EQ(transport.sent.size(), 1u) << c.what;
        EXPECT_EQ(transport.sent[0].bytes, reportPacket(2, c.abuserId, "spam")) << c.what;
        EXPECT_EQ(transport.sent[0].address, UnassignedAddress) << c.what;
        EXPECT_TRUE(transport.sent[0].broadcast) << c.what;
        EXPECT_EQ(transport.sent[0].channel, 2) << c.what;
        EXPECT_EQ(transport.sent[0].reliability, Reliable) << c.what;
        EXPECT_EQ(transport.sent[0].priority, HighPriority) << c.what;
        EXPECT_TRUE(messages.has(MessageType::Info, "Sending abuse report to game server via the transport")) << c.what;
        // Emptied so that each row can expect exactly one packet.
        transport.sent.clear();
    }

    // Not connected: the info line, then the failure.
    service->setPeer(nullptr);
    PrintedMessages messages;
    try {
        service->reportAbuse(other, "spam");
        FAIL() << "a report without a connection";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can't report abuse: Not in a networked game");
    }
    // The info line is printed before the connection is looked at, so it appears even though the
    // report then fails.
    EXPECT_TRUE(messages.has(MessageType::Info, "Sending abuse report to game server via the transport"));
    DataModel::close(model, false);
}

// Here the service has a reporter and posts reports itself, both those filed locally and those
// received in packets. Each post includes the chat history, so the line from "Spammer" is recorded
// first and then expected in all three bodies.
TEST_F(PlayersTest, AReporterPostsReportsFiledHereAndReceived) {
    testing_support::trustLoopback();
    testing_support::LoopbackHttpServer listener(
        [](const testing_support::HttpRequest&, int) { return testing_support::HttpResponse(); });
    Players* service = players();
    EXPECT_FALSE(service->canReportAbuse());
    {
        Security::Impersonator identity(4);
        service->createLocalPlayer(2);
    }
    auto other = remotePlayer(1, "VNTREPORTERSCOPE", 5);
    {
        Security::Impersonator identity(6);
        other->setName("Spammer");
    }
    other->setParent(service);
    service->appendChat(ChatMessage("hi", other));

    // Without a reporter a received report is dropped.
    EXPECT_FALSE(deliverTo(service, nullptr, reportPacket(9, 1, "unheard"), serverAddress));

    service->setAbuseReportUrl(listener.url("/r"));
    EXPECT_TRUE(service->canReportAbuse());
    // Created after the dropped report, so the message count further down covers only what
    // follows.
    PrintedMessages messages;
    service->reportAbuse(other, "spam");
    service->reportAbuse(nullptr, "who");
    // Away from a server the ids of a received report are taken as sent.
    EXPECT_FALSE(deliverTo(service, nullptr, reportPacket(9, 1, "received"), serverAddress));
    // The posts finish in the background, so the test waits for all five messages: two
    // "Submitting" lines for the local reports, none for the received one, and three "Posted"
    // lines.
    ASSERT_TRUE(testing_support::waitUntil([&] { return messages.of(MessageType::Info).size() == 5; }));
    EXPECT_EQ(messages.of(MessageType::Info),
              (std::vector<std::string>{
                  "Submitting abuse report from Spammer", "Submitting abuse report from [[[anonymous]]]",
                  "Posted abuse report to " + listener.url("/r"), "Posted abuse report to " + listener.url("/r"),
                  "Posted abuse report to " + listener.url("/r")}));
    const auto requests = listener.requests();
    // Also proves that the report delivered before the URL was set was dropped, since it would
    // have made a fourth request.
    ASSERT_EQ(requests.size(), 3u);
    const std::string line =
        "<message userID=\"1\" guid=\"" + service->getChatHistory().front().guid + "\">hi</message>";
    // Local reports carry the local player's id, 2, as reporter. The received one keeps the 9 from
    // its packet, although the local player here is 2.
    const char* expected[][2] = {{"<report userID=\"2\">", "<comment>spam</comment>"},
                                 {"<report userID=\"2\">", "<comment>who</comment>"},
                                 {"<report userID=\"9\">", "<comment>received</comment>"}};
    for (std::size_t i = 0; i < 3; ++i) {
        // Searching backwards from position 0 can match only at the start, so this requires the
        // body to begin with the report element.
        EXPECT_EQ(requests[i].body.rfind(expected[i][0], 0), 0u) << requests[i].body;
        EXPECT_NE(requests[i].body.find(expected[i][1]), std::string::npos) << requests[i].body;
        EXPECT_NE(requests[i].body.find(line), std::string::npos) << requests[i].body;
    }

    // Without a reporter again, the report goes to a server.
    service->setAbuseReportUrl("");
    // False here does not block reportAbuse: with a transport attached, the call below still sends
    // the report as a packet with reporter 2 and abuser 1.
    EXPECT_FALSE(service->canReportAbuse());
    SentMessages transport;
    service->setPeer(&transport);
    service->reportAbuse(other, "again");
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].bytes, reportPacket(2, 1, "again"));
    service->setPeer(nullptr);
}
