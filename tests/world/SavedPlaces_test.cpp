// A place saved after loading keeps the exact bytes it had before the
// loader and the writer were made faster: stored files, diffs of places
// and the replication of saved documents rely on them. The fixture covers
// rotated frames with long float texts, negative zero, entities and bytes
// outside ASCII in names, content addresses, empty content, references
// (to parts inside and outside a model) and nested items.
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

}  // namespace
