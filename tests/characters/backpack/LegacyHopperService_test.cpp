/*
 * Checks that a LegacyHopperService passes its children to the StarterPack as soon as it gets a
 * parent, then detaches itself. The helpers build a filled hopper and read child names back in
 * order. The tests cover a game whose StarterPack is present or detached, a place loaded from XML,
 * and a bare ServiceProvider that has no StarterPack yet.
 */
#include "characters/backpack/LegacyHopperService.h"

#include "characters/backpack/HopperBin.h"
#include "core/Name.h"
#include "core/ServiceProvider.h"
#include "world/model/DataModel.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace VNT;

namespace {

// A null parent and a null child list both give an empty vector, so a missing container shows up
// as a failed comparison and not as a crash.
std::vector<std::string> names(const Instance* parent) {
    std::vector<std::string> out;
    if (parent)
        if (auto list = parent->getChildren())
            for (const auto& child : *list)
                out.push_back(child->getName());
    return out;
}

// Fills the hopper while it has no parent. The handover happens on parenting, so the items must
// already be inside when the caller attaches it.
std::shared_ptr<Instance> hopperWith(const std::vector<std::string>& items) {
    auto hopper = Creatable<Instance>::createInstance<LegacyHopperService>();
    for (const std::string& name : items) {
        auto bin = Creatable<Instance>::createInstance<HopperBin>();
        bin->setName(name);
        bin->setParent(hopper.get());
    }
    return hopper;
}

// The result is a borrowed pointer: the caller gets no share in the service's ownership.
Instance* starterPackOf(DataModel* game) { return game->findServiceByName(Name::declare("StarterPack")).get(); }

// A null child counts as not being a child.
bool isChildOf(const Instance* child, const Instance* parent) { return child && child->getParent() == parent; }

}  // namespace

TEST(LegacyHopperService, HandsEveryItemToTheStarterPackInOrderAndLeaves) {
    // The game's StarterPack in the game, or taken out of it before.
    for (bool hadStarterPack : {true, false}) {
        auto game = DataModel::create(false);
        {
            // The inner scope ends the lock, and the local references to the hopper and the old
            // item, before the game is closed.
            DataModel::Lock lock(game);
            Instance* pack = starterPackOf(game.get());
            ASSERT_NE(pack, nullptr);
            // This item marks the original pack. Finding "Old" ahead of A, B and C later shows
            // that the items were appended to that same pack and not to a fresh one.
            auto old = Creatable<Instance>::createInstance<HopperBin>();
            old->setName("Old");
            old->setParent(pack);
            if (!hadStarterPack)
                pack->setParent(nullptr);
            auto hopper = hopperWith({"A", "B", "C"});
            EXPECT_EQ(hopper->getName(), "Hopper");
            EXPECT_EQ(hopper->getClassName().toString(), "Hopper");
            hopper->setParent(game.get());
            EXPECT_EQ(hopper->getParent(), nullptr) << hadStarterPack;
            EXPECT_EQ(hopper->numChildren(), 0u) << hadStarterPack;
            Instance* now = starterPackOf(game.get());
            ASSERT_NE(now, nullptr) << hadStarterPack;
            // In the second pass the pack was detached, so this also shows that the handover put
            // it back into the game.
            EXPECT_EQ(now->getParent(), game.get());
            EXPECT_EQ(names(now), (std::vector<std::string>{"Old", "A", "B", "C"})) << hadStarterPack;
            EXPECT_FALSE(isChildOf(hopper.get(), game.get()));
        }
        DataModel::close(game, false);
    }
}

TEST(LegacyHopperService, AnOldPlaceLoadsWithItsItemsInTheStarterPack) {
    // The first bin stores BinType as token 2, which must load as Grab; the second has no BinType
    // at all and must still be moved.
    const char* place =
        "<vantor version=\"4\">"
        "<Item class=\"Hopper\" referent=\"VNT0\"><Properties><string name=\"Name\">Hopper</string></Properties>"
        "<Item class=\"HopperBin\" referent=\"VNT1\"><Properties><string name=\"Name\">Grab</string>"
        "<token name=\"BinType\">2</token></Properties></Item>"
        "<Item class=\"HopperBin\" referent=\"VNT2\"><Properties><string name=\"Name\">Mine</string></Properties>"
        "</Item></Item></vantor>";
    auto game = DataModel::create(false);
    {
        DataModel::Lock lock(game);
        std::istringstream stream(place);
        game->load(stream);
        Instance* pack = starterPackOf(game.get());
        EXPECT_EQ(names(pack), (std::vector<std::string>{"Grab", "Mine"}));
        auto* grab = dynamic_cast<HopperBin*>(pack->findFirstChildByName("Grab"));
        ASSERT_NE(grab, nullptr);
        EXPECT_EQ(grab->getBinType(), HopperBin::Grab);
        EXPECT_EQ(game->findFirstChildByName("Hopper"), nullptr);
    }
    DataModel::close(game, false);
}

TEST(LegacyHopperService, MakesTheStarterPackWhereThereIsNone) {
    auto provider = Creatable<Instance>::createInstance<ServiceProvider>();
    auto hopper = hopperWith({"A", "B"});
    hopper->setParent(provider.get());
    Instance* pack = provider->findServiceByName(Name::declare("StarterPack")).get();
    // Nothing in this test creates a StarterPack, so a non-null result means that attaching the
    // hopper made one.
    ASSERT_NE(pack, nullptr);
    EXPECT_TRUE(isChildOf(pack, provider.get()));
    EXPECT_EQ(names(pack), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(hopper->getParent(), nullptr);
    // This provider is not a DataModel and has no close call here, so its children and services
    // are released by hand.
    provider->removeAllChildren();
    provider->clearServices();
}
