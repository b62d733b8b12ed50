/*
 * Asks a backpack who owns a script placed in it, for a table of cases that differ in client or
 * solo game, whose backpack it is, the kind of script and whether it lies in a bin. A fresh game
 * with two players is built for each case, and the answer is the game's Workspace or null.
 */
#include "characters/backpack/Backpack.h"

#include "characters/StandInPlayers.h"
#include "characters/backpack/HopperBin.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

inline constexpr char sLocalScriptStandIn[] = "LocalScript";
inline constexpr char sScriptStandIn[] = "Script";

// Scripts as the script layer names them; the backpack goes by the name.
class LocalScriptStandIn : public DescribedNonCreatable<LocalScriptStandIn, Instance, sLocalScriptStandIn> {
public:
    // Accepts any parent, so the script can go into the bin as well as straight into the backpack.
    bool askSetParent(const Instance*) const override { return true; }
};
class ScriptStandIn : public DescribedNonCreatable<ScriptStandIn, Instance, sScriptStandIn> {
public:
    bool askSetParent(const Instance*) const override { return true; }
};

}  // namespace

// Who runs a script inside a backpack: the Workspace, or nobody here.
TEST(Backpack, ScriptRulesOnAClient) {
    registerStandIns();
    struct Case {
        const char* name;
        bool client, localPlayers, localScript, underBin, runs;
    } cases[] = {
        {"LocalScript in another player's backpack", true, false, true, false, false},
        {"LocalScript in the local player's backpack", true, true, true, false, true},
        {"Script in a bin of the local player's backpack", true, true, false, true, true},
        {"Script elsewhere in the local player's backpack", true, true, false, false, false},
        {"Script in a bin of another player's backpack", true, false, false, true, false},
        {"Script elsewhere, solo", false, true, false, false, true},
    };
    for (const Case& c : cases) {
        auto game = DataModel::create(false);
        {
            DataModel::Lock lock(game);
            if (c.client)
                Creatable<Instance>::createInstance<StandInNetworkClient>()->setParent(game.get());
            auto players = Creatable<Instance>::createInstance<StandInPlayers>();
            players->setParent(game.get());
            auto local = Creatable<Instance>::createInstance<StandInPlayer>();
            auto other = Creatable<Instance>::createInstance<StandInPlayer>();
            local->setParent(players.get());
            other->setParent(players.get());
            // Marks which of the two players is local. On a client, the backpack's parent then
            // decides between rows such as the third, which runs, and the fifth, the same script
            // under the other player, which does not.
            players->localPlayer = local.get();
            auto backpack = Creatable<Instance>::createInstance<Backpack>();
            backpack->setParent(c.localPlayers ? local.get() : other.get());
            auto bin = Creatable<Instance>::createInstance<HopperBin>();
            bin->setParent(backpack.get());
            std::shared_ptr<Instance> script;
            if (c.localScript)
                script = Creatable<Instance>::createInstance<LocalScriptStandIn>();
            else
                script = Creatable<Instance>::createInstance<ScriptStandIn>();
            // The cast gives both branches one type, as pointers to a bin and to a backpack do not
            // convert to each other.
            script->setParent(c.underBin ? static_cast<Instance*>(bin.get()) : backpack.get());
            EXPECT_EQ(backpack->owns(script.get()), c.runs ? static_cast<IScriptOwner*>(game->getWorkspace()) : nullptr)
                << c.name;
        }
        // The lock's block has ended by now, so the game is closed unlocked.
        DataModel::close(game, false);
    }
}
