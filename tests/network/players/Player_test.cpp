/*
 * Covers a player's life in a game: who may create one, how its character is loaded, dressed,
 * replaced and removed, how its backpack is rebuilt, when it counts as idle and which region it
 * simulates. Most tests open a DataModel, put a player under Players and close the game at the
 * end. Adding the NetworkClient service turns that game into a client, where back-end operations
 * are refused; without it the game is solo and acts as its own back end. Character tests read
 * appearance documents from a temporary asset folder, and idle tests replace the scheduler so that
 * no real time has to pass.
 */
#include "network/players/Player.h"

#include "network/players/Players.h"

#include "characters/accoutrement/Hat.h"
#include "characters/appearance/BodyColors.h"
#include "characters/appearance/Skin.h"
#include "characters/backpack/Backpack.h"
#include "characters/backpack/StarterPackService.h"
#include "characters/humanoid/Humanoid.h"
#include "core/content/ContentProvider.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "physics/StepRegions.h"
#include "physics/World.h"
#include "support/TempFolder.h"
#include "world/camera/Camera.h"
#include "world/gameplay/SpawnerService.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace VNT;
using VNT::Network::Player;
using VNT::Network::Players;

namespace {

// The identity lasts only for this call, so the tests themselves run without it and set one where
// they need it.
std::shared_ptr<Player> newPlayer(int userId) {
    Security::Impersonator identity(6);
    auto player = Instance::createInstance<Player>();
    player->setUserId(userId);
    return player;
}

}  // namespace

TEST(Player, OnlyIdentitiesThatMayCreatePlayersMakeOne) {
    struct Case {
        int identity;  // 0: none
        bool allowed;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{4, true}, Case{6, true}}) {
        // Stays null for identity 0, so that case runs with no identity set by the test. The
        // pointer keeps the others in force until the end of the loop body.
        std::unique_ptr<Security::Impersonator> identity(c.identity ? new Security::Impersonator(c.identity) : nullptr);
        try {
            auto p = Instance::createInstance<Player>();
            // Reached only when creation succeeded, so a forbidden identity that gets this far
            // fails here. The catch makes the opposite check.
            EXPECT_TRUE(c.allowed) << c.identity;
            EXPECT_EQ(p->getName(), "Player");
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.allowed) << c.identity;
            EXPECT_STREQ(e.what(), "The current security context cannot create a Player") << c.identity;
        }
    }
}

TEST(Player, StartsNeutralWithAUnitRegion) {
    auto p = newPlayer(0);
    EXPECT_TRUE(p->getNeutral());
    EXPECT_EQ(p->getTeamColor(), BrickColor(1));
    // The three regions start as the square from (0, 0) to (1, 1), which is not empty.
    for (auto low : {p->serverRequestLow, p->serverDemandLow, p->clientSimulateLow})
        EXPECT_EQ(low, V3D::Vector2int16(0, 0));
    for (auto high : {p->serverRequestHigh, p->serverDemandHigh, p->clientSimulateHigh})
        EXPECT_EQ(high, V3D::Vector2int16(1, 1));
}

TEST(Player, LeavingTakesTheCharacterOutOfTheWorldOnlyOnTheBackEnd) {
    // With no network service the game is solo and counts as the back end. With NetworkClient the
    // player leaves but keeps its character, and the model stays in the workspace.
    for (const char* networkService : {static_cast<const char*>(nullptr), "NetworkClient"}) {
        auto game = DataModel::create(false);
        if (networkService)
            game->getService(networkService);
        auto p = newPlayer(1);
        p->setParent(game->ServiceProvider::create<Players>());
        auto model = Instance::createInstance<ModelInstance>();
        model->setParent(game->getWorkspace());
        p->setCharacter(model.get());
        p->setParent(nullptr);
        const bool backEnd = networkService == nullptr;
        EXPECT_EQ(p->getCharacter() == nullptr, backEnd) << (backEnd ? "solo" : networkService);
        EXPECT_EQ(model->getParent() == nullptr, backEnd) << (backEnd ? "solo" : networkService);
        DataModel::close(game, false);
    }
}

TEST(Player, ReplacingTheCharacterAnnouncesRemovalThenArrival) {
    // One log for both events, so that their order relative to each other can be checked.
    struct Recorder : Listener<Player, Network::CharacterAdded>, Listener<Player, Network::CharacterRemoving> {
        void onEvent(Player*, const Network::CharacterAdded& e) override {
            log.push_back("added " + e.character->getName());
        }
        void onEvent(Player*, const Network::CharacterRemoving& e) override {
            log.push_back("removing " + e.character->getName());
        }
        std::vector<std::string> log;
    } recorder;
    auto p = newPlayer(1);
    // Player notifies of several events through separate Notifier bases, so the base has to be
    // named to choose the right list.
    p->Notifier<Player, Network::CharacterAdded>::addListener(&recorder);
    p->Notifier<Player, Network::CharacterRemoving>::addListener(&recorder);
    auto a = Instance::createInstance<ModelInstance>();
    a->setName("A");
    auto b = Instance::createInstance<ModelInstance>();
    b->setName("B");
    // Setting the same character twice, or null twice, announces nothing the second time: five
    // calls give four entries.
    p->setCharacter(a.get());
    p->setCharacter(a.get());
    p->setCharacter(b.get());
    p->setCharacter(nullptr);
    p->setCharacter(nullptr);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"added A", "removing A", "added B", "removing B"}));
    p->Notifier<Player, Network::CharacterAdded>::removeListener(&recorder);
    p->Notifier<Player, Network::CharacterRemoving>::removeListener(&recorder);
}

namespace {

// Leaves the root element open; write() adds the items and the closing tag.
const char* const documentStart = "<vantor xmlns:xmime=\"http://www.w3.org/2005/05/xmlmime\" "
                                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"4\">"
                                  "<External>null</External><External>nil</External>";

// Properties and children are inserted as they are, without escaping, so callers pass finished
// XML.
std::string item(const char* className, int referent, const std::string& properties, const std::string& children = "") {
    return "<Item class=\"" + std::string(className) + "\" referent=\"VNT" + std::to_string(referent) +
           "\"><Properties>" + properties + "</Properties>" + children + "</Item>";
}

// An asset folder with the shipped character files and test appearance
// documents; a solo game with a player in it.
class PlayerCharacter : public ::testing::Test {
protected:
    void SetUp() override {
        previous = ContentProvider::assetFolder();
        std::filesystem::create_directories(folder.path + "/fonts");
        // The game reads its content from one asset folder at a time, so the shipped files have to
        // lie beside the test documents. Only the files directly in the folder are copied.
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(VANTOR_FIXTURES) + "/../../content/fonts"))
            if (entry.is_regular_file())
                std::filesystem::copy(entry.path(), folder.path + "/fonts/" + entry.path().filename().string());
        write("redTorso.vntm", item("BodyColors", 0, "<int name=\"TorsoColor\">21</int>"));
        write("blueSkin.vntm", item("Skin", 0, "<int name=\"SkinColor\">23</int>"));
        // The order matters: the Skin comes before the Part that is refused, and the BodyColors
        // after it.
        write("withPart.vntm",
              item("Skin", 0, "<int name=\"SkinColor\">23</int>") + item("Part", 1, "") + item("BodyColors", 2, ""));
        // The BodyColors beside the hat lets a test see that one is replaced on a reload while the
        // other is kept.
        write("hat.vntm",
              item("Hat", 0, "", item("Part", 1, "<string name=\"Name\">Handle</string>")) + item("BodyColors", 2, ""));
        ContentProvider::setAssetFolder(folder.path);
        game = DataModel::create(false);
        player = newPlayer(5);
        {
            // The name is set under an identity of its own, since newPlayer's has already ended.
            Security::Impersonator identity(4);
            player->setName("Builder");
        }
        player->setParent(game->ServiceProvider::create<Players>());
    }
    void TearDown() override {
        // The player is released before its game is closed.
        player.reset();
        DataModel::close(game, false);
        // The asset folder is a global setting, so the earlier one is put back for later tests.
        // There may have been none, and a failure to restore it must not escape from the teardown.
        try {
            if (!previous.empty())
                ContentProvider::setAssetFolder(previous);
        } catch (const std::exception&) {
        }
    }
    void write(const char* name, const std::string& items) {
        std::ofstream(folder.path + "/" + name) << documentStart << items << "</vantor>";
    }
    // Needs a loaded character that has a part of this name; neither is checked here.
    int color(const char* part) {
        return static_cast<PartInstance*>(player->getCharacter()->findFirstChildByName(part))->getBrickColor().number();
    }
    // Looks at direct children only. Objects of classes derived from T count as well.
    template <class T>
    int count(Instance* parent) {
        int n = 0;
        for (const auto& child : *parent->getChildren())
            n += dynamic_cast<T*>(child.get()) != nullptr;
        return n;
    }

    testing_support::TempFolder folder;
    std::string previous;
    std::shared_ptr<DataModel> game;
    std::shared_ptr<Player> player;
};

}  // namespace

TEST_F(PlayerCharacter, SoloLoadPlacesTheNamedCharacterAtTheDefaultPointWithItsAppearance) {
    player->setCharacterAppearance("vntasset://redTorso.vntm");
    player->LoadCharacter(false);
    ModelInstance* character = player->getCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->getName(), "Builder");
    EXPECT_EQ(character->getParent(), game->getWorkspace());
    EXPECT_FALSE(character->getArchivable());
    ASSERT_NE(Humanoid::modelIsCharacter(character), nullptr);
    // The document sets only the torso's colour, so 21 appears there and not on the head.
    EXPECT_EQ(color("Torso"), 21);
    EXPECT_EQ(color("Head"), 226);
    const V3D::Vector3 head = Humanoid::findHead(character)->getPosition();
    EXPECT_NEAR(head.x, 0, 1);
    EXPECT_NEAR(head.z, 25, 1);
    EXPECT_GE(head.y, 20);
    // Loading again replaces the character and takes the old one away.
    std::shared_ptr<Instance> old = shared_from(character);
    player->LoadCharacter(false);
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_NE(player->getCharacter(), old.get());
}

// With a SpawnerService the spawner places the character: with no spawn
// location open to the player, 100 studs above the origin.
TEST_F(PlayerCharacter, TheSpawnerPlacesTheCharacterWhenTheGameHasOne) {
    // Has to exist before the character is loaded, since its presence decides who chooses the
    // place.
    ServiceProvider::create<SpawnerService>(game.get());
    player->LoadCharacter(false);
    ASSERT_NE(player->getCharacter(), nullptr);
    const V3D::Vector3 head = Humanoid::findHead(player->getCharacter())->getPosition();
    EXPECT_NEAR(head.x, 0, 1);
    EXPECT_NEAR(head.z, 0, 1);
    EXPECT_GE(head.y, 99);
}

// A running world holds new loose parts back while many parts are awake (a
// script's crowd); a character still enters at once, and is placed clear of
// what is there rather than inside parts it could not yet meet.
TEST_F(PlayerCharacter, ACharacterEntersAWorldThatHoldsLoosePartsBack) {
    World* world = game->getWorkspace()->getWorld();
    // Allows three awake parts, so three of the six added below have to wait.
    world->setAwakeForEntry(3);
    world->setAwakeBound(true);
    std::vector<std::shared_ptr<PartInstance>> crowd;
    for (int i = 0; i < 6; ++i) {
        crowd.push_back(Instance::createInstance<PartInstance>());
        // The parts form a column over the default point at (0, 25), the place where the character
        // would start. They are 1.2 apart, from y = 20.6 up to 26.6.
        crowd.back()->setPosition(V3D::Vector3(0, 20.6f + 1.2f * float(i), 25));
        crowd.back()->setParent(game->getWorkspace());
    }
    // Confirms that the world really holds parts back before the character is loaded.
    ASSERT_EQ(world->getNumWaiting(), 3);
    player->LoadCharacter(false);
    std::vector<std::shared_ptr<PartInstance>> parts;
    collectParts(player->getCharacter(), parts);
    ASSERT_FALSE(parts.empty());
    // A part that was held back would have no world yet, so this shows that the whole character
    // got in, not just some of it.
    for (const auto& part : parts)
        EXPECT_EQ(part->getPrimitive()->getWorld(), world) << part->getName();
    // The same count as before: no part of the character joined the queue, and its entry let none
    // of the crowd in.
    EXPECT_EQ(world->getNumWaiting(), 3) << "the crowd still waits";
    EXPECT_GE(Humanoid::findHead(player->getCharacter())->getPosition().y, 23.0f)
        << "placed clear of the parts in the world";
}

// Without spawn locations every character would drop onto the same point:
// each new one starts beside the others, never inside one.
TEST_F(PlayerCharacter, CharactersWithoutSpawnLocationsStartApart) {
    ServiceProvider::create<SpawnerService>(game.get());
    std::vector<std::shared_ptr<Player>> players{player, newPlayer(6), newPlayer(7)};
    // Starts at 1 because the fixture has already put the first player into the game.
    for (std::size_t i = 1; i < players.size(); ++i)
        players[i]->setParent(game->ServiceProvider::create<Players>());
    for (const auto& p : players)
        p->LoadCharacter(false);
    for (std::size_t i = 0; i < players.size(); ++i)
        for (std::size_t j = i + 1; j < players.size(); ++j) {
            const V3D::Vector3 a = Humanoid::findHead(players[i]->getCharacter())->getPosition();
            const V3D::Vector3 b = Humanoid::findHead(players[j]->getCharacter())->getPosition();
            // Only x and z are compared. Characters stacked on top of each other would be far
            // apart in height and still fail.
            EXPECT_GE(std::hypot(a.x - b.x, a.z - b.z), 4.0f) << i << " and " << j;
        }
}

TEST_F(PlayerCharacter, SkinDocumentWinsOverBodyColorsDocument) {
    // Both orders are tried, so the result cannot come from whichever document was applied last.
    for (const char* appearance :
         {"vntasset://blueSkin.vntm;vntasset://redTorso.vntm", "vntasset://redTorso.vntm;vntasset://blueSkin.vntm"}) {
        player->setCharacterAppearance(appearance);
        player->LoadCharacter(false);
        for (const char* part : {"Head", "Torso", "Left Arm", "Right Leg"})
            EXPECT_EQ(color(part), 23) << appearance << " " << part;
    }
}

// Items are added in document order. The Skin goes in, the Part throws and the BodyColors behind
// it is not reached. The character is already set and in the workspace by then, and it stays
// there.
TEST_F(PlayerCharacter, ADocumentWithAPartFailsAfterAddingWhatCameBefore) {
    player->setCharacterAppearance("vntasset://withPart.vntm");
    try {
        player->LoadCharacter(false);
        FAIL() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Attempt to add a non-CharacterAppearance/Accoutrement object to a character");
    }
    ModelInstance* character = player->getCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->getParent(), game->getWorkspace());
    EXPECT_EQ(count<Skin>(character), 1);
    EXPECT_EQ(count<BodyColors>(character), 0);
    EXPECT_EQ(character->findFirstChildByName("Part"), nullptr);
}

TEST_F(PlayerCharacter, ReloadingTheAppearanceKeepsHats) {
    player->setCharacterAppearance("vntasset://hat.vntm");
    player->LoadCharacter(false);
    ModelInstance* character = player->getCharacter();
    EXPECT_EQ(count<Hat>(character), 1);
    EXPECT_EQ(static_cast<Hat*>(character->findFirstChildOfType<Hat>())->getBackendState(), Accoutrement::Worn);
    // Loads the same document again on the same character. The BodyColors of the first load is
    // taken away first, so there is still one, while hats add up to two.
    player->LoadCharacterAppearance(true);
    EXPECT_EQ(count<Hat>(character), 2);
    EXPECT_EQ(count<BodyColors>(character), 1);
    // Removal takes the BodyColors and leaves both hats.
    player->RemoveCharacterAppearance();
    EXPECT_EQ(count<Hat>(character), 2);
    EXPECT_EQ(count<BodyColors>(character), 0);
}

TEST_F(PlayerCharacter, BackEndOperationsFailOnAFrontEndAndOutsideTheWorld) {
    // Each operation is tried on a player in no game and on one in a client's game. Only
    // LoadCharacter has a text of its own for the first; the others give the same refusal to both.
    struct Case {
        std::function<void(Player*)> call;
        const char* outside;  // the text for a player in no game
        const char* client;   // the text on a client
    };
    const Case cases[] = {
        {[](Player* p) { p->LoadCharacter(true); }, "LoadCharacter can only be called when Player is in the world",
         "LoadCharacter can only be called by the backend server"},
        {[](Player* p) { p->RemoveCharacter(); }, "RemoveCharacter can only be called by the backend server",
         "RemoveCharacter can only be called by the backend server"},
        {[](Player* p) { p->LoadCharacterAppearance(true); },
         "LoadCharacterAppearance can only be called by the backend server",
         "LoadCharacterAppearance can only be called by the backend server"},
        {[](Player* p) { p->RemoveCharacterAppearance(); },
         "RemoveCharacterAppearance can only be called by the backend server",
         "RemoveCharacterAppearance can only be called by the backend server"},
        {[](Player* p) { p->rebuildBackpack(); }, "rebuildBackpack can only be called by the backend server",
         "rebuildBackpack can only be called by the backend server"},
    };
    auto client = DataModel::create(false);
    // Makes this second game a client. The fixture's solo game would allow the operations.
    client->getService("NetworkClient");
    auto remote = newPlayer(9);
    remote->setParent(client->ServiceProvider::create<Players>());
    auto outside = newPlayer(8);
    for (const Case& c : cases) {
        for (auto* target : {outside.get(), remote.get()}) {
            const char* expected = target == outside.get() ? c.outside : c.client;
            try {
                c.call(target);
                ADD_FAILURE() << expected;
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), expected);
            }
            // The refusal comes before anything is built, so not even LoadCharacter leaves a
            // character behind.
            EXPECT_EQ(target->getCharacter(), nullptr);
        }
    }
    remote->setParent(nullptr);
    DataModel::close(client, false);
}

TEST_F(PlayerCharacter, RebuildLeavesOneBackpackWithCopiesOfTheCopyableItems) {
    // Starts from two backpacks, to show that a rebuild clears away all old ones and not just the
    // first it finds.
    for (int i = 0; i < 2; ++i)
        Instance::createInstance<Backpack>()->setParent(player.get());
    auto* starter = game->ServiceProvider::create<StarterPackService>();
    auto sword = Instance::createInstance<ModelInstance>();
    sword->setName("Sword");
    sword->setParent(starter);
    auto secret = Instance::createInstance<ModelInstance>();
    secret->setName("Secret");
    // An object that is not archivable cannot be copied, so it is left out of the player's
    // backpack.
    secret->setArchivable(false);
    secret->setParent(starter);
    player->rebuildBackpack();
    EXPECT_EQ(count<Backpack>(player.get()), 1);
    Instance* backpack = player->findFirstChildOfType<Backpack>();
    ASSERT_EQ(backpack->numChildren(), 1u);
    EXPECT_EQ(backpack->getChildren()->front()->getName(), "Sword");
    // The backpack holds a copy. The original stays with the starter pack, whose two children are
    // counted below.
    EXPECT_NE(backpack->getChildren()->front(), sword);
    EXPECT_EQ(starter->numChildren(), 2u);
}

namespace {

// A game with a local player whose idle passes are caught instead of run. The scheduler notes the
// delay and keeps the latest pass, so a test decides when, if ever, it runs.
struct IdleGame {
    explicit IdleGame(bool client) : game(DataModel::create(false)) {
        // Installed before the player is created, because joining already runs a first pass and
        // schedules the next.
        Player::setIdleScheduler([this](Player*, double delay, std::function<void()> pass) {
            delays.push_back(delay);
            pending = std::move(pass);
        });
        // Added before the player joins, so that the first pass already sees a client.
        if (client)
            game->getService("NetworkClient");
        players = game->ServiceProvider::create<Players>();
        Security::Impersonator identity(6);
        player = std::static_pointer_cast<Player>(players->createLocalPlayer(3));
        idled = Player::idledSignal().connect(player.get(), [this](float t) { fired.push_back(t); });
    }
    // The signal handler and the scheduler both capture this object, so they are removed before
    // its members go.
    ~IdleGame() {
        idled.disconnect();
        Player::setIdleScheduler(nullptr);
        player.reset();
        DataModel::close(game, false);
    }
    std::shared_ptr<DataModel> game;
    Players* players;
    std::shared_ptr<Player> player;
    Reflection::Connection idled;
    std::vector<double> delays;
    // Only the last scheduled pass; a new one replaces it.
    std::function<void()> pending;
    std::vector<float> fired;
};

}  // namespace

// On a client the character model arrives before its children: the local
// player's camera takes the character as soon as its humanoid arrives, and
// follows it (a custom camera on the humanoid). Another player's character
// leaves the camera alone.
TEST(Player, TheLocalCameraFollowsACharacterWhoseHumanoidArrivesLater) {
    for (const bool local : {true, false}) {
        SCOPED_TRACE(local ? "local player" : "another player");
        auto game = DataModel::create(false);
        {
            game->getService("NetworkClient");
            Players* players = game->ServiceProvider::create<Players>();
            std::shared_ptr<Player> player;
            if (local) {
                Security::Impersonator identity(6);
                player = std::static_pointer_cast<Player>(players->createLocalPlayer(1));
            } else {
                player = newPlayer(2);
                player->setParent(players);
            }
            auto* camera = dynamic_cast<Camera*>(game->getWorkspace()->getCamera());
            ASSERT_NE(nullptr, camera);
            // Remembered because another player's character must leave the subject exactly as it
            // was, whatever it was.
            const Instance* subjectBefore = camera->getCameraSubject();
            auto model = Instance::createInstance<ModelInstance>();
            model->setParent(game->getWorkspace());
            player->setCharacter(model.get());
            auto humanoid = Instance::createInstance<Humanoid>();
            // The model has been the character for a while without a humanoid. This arrival is
            // what has to move the camera.
            humanoid->setParent(model.get());
            if (local) {
                EXPECT_EQ(humanoid.get(), camera->getCameraSubject());
                EXPECT_EQ(Camera::Custom, camera->getCameraType());
            } else {
                EXPECT_EQ(subjectBefore, camera->getCameraSubject());
            }
            // The watch ends with the character: a later humanoid of the
            // old model is not followed.
            player->setCharacter(nullptr);
            // This model becomes the character and stops being it before it has a humanoid. A
            // watch left behind on it would move the camera when the humanoid arrives below.
            auto late = Instance::createInstance<ModelInstance>();
            late->setParent(game->getWorkspace());
            player->setCharacter(late.get());
            player->setCharacter(nullptr);
            Instance::createInstance<Humanoid>()->setParent(late.get());
            EXPECT_NE(late->findFirstChildOfType<Humanoid>(), camera->getCameraSubject());
        }
        // The block above has ended, so its pointers to the player and the models are gone before
        // the game closes.
        DataModel::close(game, false);
    }
}

TEST(PlayerIdle, FiresOnAClientOnlyAfterMoreThan120Seconds) {
    IdleGame g(true);
    // Joining ran the first pass, which set the input time and scheduled
    // the next pass 30 s later.
    EXPECT_EQ(g.delays, std::vector<double>{30.0});
    // The input time is set on joining. Left at 0, a new player could look idle from the start.
    EXPECT_NE(g.player->getLastInputTime(), 0.0);
    const double t0 = 1000.0;
    // Fixed by hand, so the cases below do not depend on the clock.
    g.player->setLastInputTime(t0);
    struct Case {
        double after;
        bool fires;
    };
    // Exactly 120 s does not count; the limit has to be passed. Firing does not reset the input
    // time, so the pass at 180 s fires again.
    for (const Case& c : {Case{90, false}, Case{120, false}, Case{150, true}, Case{180, true}})
        g.player->checkIdle(t0 + c.after);
    // The signal carries the seconds since the last input, not the time of the check.
    EXPECT_EQ(g.fired, (std::vector<float>{150.0f, 180.0f}));
    // One pass from joining and one from each of the four checks: the next pass is scheduled
    // whether or not the signal fired.
    EXPECT_EQ(g.delays.size(), 5u);
}

TEST(PlayerIdle, NeverFiresInASoloGame) {
    IdleGame g(false);
    g.player->setLastInputTime(1.0);
    // 999 s without input, far past the limit, so only the missing client keeps the signal quiet.
    g.player->checkIdle(1000.0);
    EXPECT_TRUE(g.fired.empty());
    // The passes go on in a solo game too: one from joining and one from this check.
    EXPECT_EQ(g.delays.size(), 2u);
}

TEST(PlayerIdle, APendingPassOfARemovedPlayerDoesNothing) {
    IdleGame g(true);
    // Copied, because the pass is run after its player has left and been released. It has to
    // notice that itself.
    std::function<void()> pass = g.pending;
    g.player->setParent(nullptr);
    g.player.reset();
    // Counted after the player has left, so a rise could come only from the pass run below.
    const std::size_t scheduled = g.delays.size();
    pass();
    EXPECT_EQ(g.delays.size(), scheduled);
}

namespace {

// A solo game whose player's character has a head at (10, 5, -20).
struct RegionGame {
    RegionGame() : game(DataModel::create(false)) {
        player = newPlayer(4);
        player->setParent(game->ServiceProvider::create<Players>());
        character = Instance::createInstance<ModelInstance>();
        head = Instance::createInstance<PartInstance>();
        head->setName("Head");
        head->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(10, 5, -20)));
        head->setParent(character.get());
        character->setParent(game->getWorkspace());
        player->setCharacter(character.get());
    }
    // The player goes before the game is closed, as in the other fixtures.
    ~RegionGame() {
        player.reset();
        DataModel::close(game, false);
    }
    std::shared_ptr<DataModel> game;
    std::shared_ptr<Player> player;
    std::shared_ptr<ModelInstance> character;
    std::shared_ptr<PartInstance> head;
};

}  // namespace

TEST(PlayerRegion, GrowsKeepsOrShrinksWithTheLoadAroundTheHead) {
    struct Case {
        double load;
        float width;  // from a 10 by 10 region
    };
    // Both thresholds belong to the middle band: 0.2 and 0.3 keep the size. Below it the width
    // grows by a fifth, 10 to 12; above it the width is halved to 5. For 12 the region runs from 4
    // to 16 in x and from -26 to -14 in z.
    for (const Case& c : {Case{0.1, 12}, Case{0.2, 10}, Case{0.3, 10}, Case{0.31, 5}}) {
        RegionGame g;
        g.player->clientSimulateLow = V3D::Vector2int16(0, 0);
        g.player->clientSimulateHigh = V3D::Vector2int16(10, 10);
        StepRegions regions;
        g.player->computeClientSimulateRegion(regions, c.load);
        ASSERT_EQ(regions.rects.size(), 1u) << c.load;
        const StepRegions::Rect& r = regions.rects[0];
        EXPECT_FLOAT_EQ(r.x1 - r.x0, c.width) << c.load;
        EXPECT_FLOAT_EQ(r.y1 - r.y0, c.width) << c.load;
        // The old region was centred on (5, 5). It moves to the head even when its size stays the
        // same.
        EXPECT_FLOAT_EQ((r.x0 + r.x1) / 2, 10) << c.load;
        EXPECT_FLOAT_EQ((r.y0 + r.y1) / 2, -20) << c.load;
        // The corners kept on the player are 16-bit integers, while the rectangle holds floats.
        // For width 5 the low x is 7.5, so the expected corner goes through the same conversion.
        EXPECT_EQ(g.player->clientSimulateLow, V3D::Vector2int16(V3D::Vector2(10 - c.width / 2, -20 - c.width / 2)));
        EXPECT_EQ(g.player->clientSimulateHigh, V3D::Vector2int16(V3D::Vector2(10 + c.width / 2, -20 + c.width / 2)));
    }
}

// The region starts 65520 wide. A fifth more would be 78624, wider than the 16-bit range, and a
// wrapped corner would put the low side above the high one.
TEST(PlayerRegion, StopsGrowingBeforeItsCornersLeaveThe16BitRange) {
    RegionGame g;
    g.player->clientSimulateLow = V3D::Vector2int16(-32760, -32760);
    g.player->clientSimulateHigh = V3D::Vector2int16(32760, 32760);
    // Load 0 asks for growth each time, so ten rounds would show a limit that holds once and then
    // creeps.
    for (int i = 0; i < 10; ++i) {
        StepRegions regions;
        g.player->computeClientSimulateRegion(regions, 0.0);
        EXPECT_LT(g.player->clientSimulateLow.x, g.player->clientSimulateHigh.x);
        EXPECT_LT(g.player->clientSimulateLow.y, g.player->clientSimulateHigh.y);
        // The head is at x = 10 and z = -20, so the high x side and the low z side are the ones
        // that reach the limits first.
        EXPECT_LE(regions.rects[0].x1, 32767.0f);
        EXPECT_GE(regions.rects[0].y0, -32768.0f);
    }
}

TEST(PlayerRegion, NothingWithoutACharacterOrAHead) {
    RegionGame g;
    StepRegions regions;
    // The first call finds a character without a head, the second no character at all. Both use
    // the same list, so a rectangle from either would show.
    g.head->setParent(nullptr);
    g.player->computeClientSimulateRegion(regions, 0.0);
    g.player->setCharacter(nullptr);
    g.player->computeClientSimulateRegion(regions, 0.0);
    EXPECT_TRUE(regions.rects.empty());
    // The stored region also keeps its starting value; growth at load 0 would have changed it.
    EXPECT_EQ(g.player->clientSimulateHigh, V3D::Vector2int16(1, 1));
}
