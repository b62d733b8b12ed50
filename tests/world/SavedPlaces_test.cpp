// A place saved after loading keeps the exact bytes it had before the
// loader and the writer were made faster: stored files, diffs of places
// and the replication of saved documents rely on them. The fixture covers
// rotated frames with long float texts, negative zero, entities and bytes
// outside ASCII in names, content addresses, empty content, references
// (to parts inside and outside a model) and nested items.
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"
#include "physics/World.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace VNT;

namespace {

// Loads the place into a fresh data model and saves its workspace as the
// host saves a place (the other services depend on the program).
std::string loadAndSave(const std::string& place) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    std::string saved;
    {
        DataModel::Lock lock(game);
        std::istringstream in(place);
        game->load(in);
        std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
        root->addChild(game->getWorkspace()->writeXml());
        std::ostringstream out;
        TextXmlWriter(out).serialize(*root);
        saved = out.str();
    }
    DataModel::close(game, true);
    return saved;
}

TEST(SavedPlaces, SaveAfterLoadIsByteForByteThePinnedText) {
    const std::string place = testing_support::readBytes(VANTOR_FIXTURES "/places/SaveRoundTrip.vntl");
    const std::string pinned = testing_support::readBytes(VANTOR_FIXTURES "/places/SaveRoundTrip.saved.vntl");
    ASSERT_FALSE(place.empty());
    ASSERT_FALSE(pinned.empty());
    const std::string saved = loadAndSave(place);
    EXPECT_EQ(saved.size(), pinned.size());
    EXPECT_TRUE(saved == pinned) << saved;
    // The saved text itself loads and saves to the same bytes again.
    EXPECT_TRUE(loadAndSave(saved) == pinned);
}

// The data model's place written straight to the text, as the host and
// the studio save it, against the same place through element trees.
TEST(SavedPlaces, WritingStraightGivesTheBytesOfTheTrees) {
    for (const char* name : {"SaveRoundTrip.vntl", "ToolPlace.vntl", "ScriptedPlace.vntl"}) {
        const std::string place = testing_support::readBytes(std::string(VANTOR_FIXTURES "/places/") + name);
        ASSERT_FALSE(place.empty()) << name;
        std::shared_ptr<DataModel> game = DataModel::create(false);
        {
            DataModel::Lock lock(game);
            std::istringstream in(place);
            game->load(in);
            std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
            game->writeChildren(*root);
            std::ostringstream trees, straight;
            TextXmlWriter(trees).serialize(*root);
            {
                TextXmlWriter writer(straight);
                SerializerV2::writeChildren(*game, writer);
            }
            EXPECT_TRUE(trees.str() == straight.str()) << name << "\n" << straight.str();
            // The workspace alone gives the pinned bytes.
            if (std::string(name) == "SaveRoundTrip.vntl") {
                std::ostringstream workspace;
                TextXmlWriter writer(workspace);
                SerializerV2::writeInstances({shared_from(game->getWorkspace())}, writer);
                EXPECT_TRUE(workspace.str() ==
                            testing_support::readBytes(VANTOR_FIXTURES "/places/SaveRoundTrip.saved.vntl"));
            }
        }
        DataModel::close(game, true);
    }
}

// The loose parts of the workspace, in the tree's order.
std::vector<PartInstance*> looseParts(DataModel& game) {
    std::vector<PartInstance*> parts;
    if (auto children = game.getWorkspace()->getChildren())
        for (const auto& child : *children)
            if (auto* part = dynamic_cast<PartInstance*>(child.get()))
                if (!part->getAnchored())
                    parts.push_back(part);
    return parts;
}

// Parts waiting to enter a running world (its awake bound reached) are
// saved with the others, where they stand, and the saved place loads them
// all back there. Loaded for a game that runs (the bound on, as the host
// loads), the loose parts past the bound wait again in the order they were
// saved; loaded in the studio's edit mode (the bound off), all enter.
TEST(SavedPlaces, PartsWaitingToEnterAreSavedWhereTheyStand) {
    const int bound = 3, made = 7;
    std::vector<V3D::Vector3> positions;
    std::string saved;
    {
        std::shared_ptr<DataModel> game = DataModel::create(false);
        {
            DataModel::Lock lock(game);
            World* world = game->getWorkspace()->getWorld();
            world->setAwakeForEntry(bound);
            world->setAwakeBound(true);
            for (int i = 0; i < made; ++i) {
                auto part = Instance::createInstance<PartInstance>();
                part->setPosition(V3D::Vector3(10.0f * float(i), 50.0f + float(i), 0));
                part->setParent(game->getWorkspace());
                positions.push_back(part->getPosition());
            }
            ASSERT_EQ(world->getNumWaiting(), made - bound);
            std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
            root->addChild(game->getWorkspace()->writeXml());
            std::ostringstream out;
            TextXmlWriter(out).serialize(*root);
            saved = out.str();
        }
        DataModel::close(game, true);
    }

    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "a game that runs" : "the edit mode");
        std::shared_ptr<DataModel> game = DataModel::create(false);
        {
            DataModel::Lock lock(game);
            World* world = game->getWorkspace()->getWorld();
            world->setAwakeForEntry(bound);
            world->setAwakeBound(running);
            std::istringstream in(saved);
            game->load(in);
            const std::vector<PartInstance*> parts = looseParts(*game);
            ASSERT_EQ(parts.size(), std::size_t(made)) << "none is lost";
            for (int i = 0; i < made; ++i) {
                EXPECT_EQ(parts[std::size_t(i)]->getPosition(), positions[std::size_t(i)]) << "part " << i;
                const bool waits = running && i >= bound;
                EXPECT_EQ(world->isWaiting(parts[std::size_t(i)]->getPrimitive()), waits) << "part " << i;
            }
            EXPECT_EQ(world->getNumWaiting(), running ? made - bound : 0);
        }
        DataModel::close(game, true);
    }
}

}  // namespace
