#include "script/Script.h"

#include "core/content/ContentProvider.h"
#include "core/Creatable.h"
#include "core/InstanceSignals.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"
#include "script/LocalScript.h"
#include "world/model/DataModel.h"
#include "world/model/GameSettings.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"

#include "GameTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace VNT;

TEST(ScriptInstance, Defaults) {
    auto script = Creatable<Instance>::createInstance<Script>();
    EXPECT_EQ(script->getName(), "Script");
    EXPECT_EQ(script->getSourceText(), "print(\"Hello world!\")\r\n");
    EXPECT_FALSE(script->getDisabled());
    auto other = Creatable<Instance>::createInstance<Script>();
    EXPECT_EQ(script->getSource().get(), other->getSource().get());
    EXPECT_EQ(Creatable<Instance>::createInstance<LocalScript>()->getName(), "LocalScript");
    EXPECT_EQ(Creatable<Instance>::create(&Name::lookup("LocalScript"))->getClassName().toString(), "LocalScript");
}

TEST(ScriptInstance, EqualSourceChangesNothing) {
    auto script = Creatable<Instance>::createInstance<Script>();
    int changes = 0;
    Reflection::Connection connection = InstanceSignals::changed().connect(
        script.get(), [&changes](const Reflection::PropertyDescriptor*) { ++changes; });
    const auto before = script->getSource();
    script->setSource(script->getSourceText());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(script->getSource().get(), before.get());
    script->setSource("print(1)");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(script->getSourceText(), "print(1)");
    connection.disconnect();
}

// Scripts are saved straight to the text with the bytes their element
// trees give, whatever markup-like text their source holds.
TEST(ScriptInstance, SavedStraightAsThroughTrees) {
    auto model = Creatable<Instance>::createInstance<ModelInstance>();
    auto script = Creatable<Instance>::createInstance<Script>();
    script->setSource("-- <![CDATA[ ]]> </string>\nif a < b and b > c then print(\"&amp;\", 'x') end\r\n\x01\xc3\xa9");
    script->setDisabled(true);
    script->setParent(model.get());
    auto local = Creatable<Instance>::createInstance<LocalScript>();
    local->setParent(script.get());
    const Instances instances{model};
    std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
    root->addChild(model->writeXml());
    std::ostringstream trees, straight;
    TextXmlWriter(trees).serialize(*root);
    {
        TextXmlWriter writer(straight);
        SerializerV2::writeInstances(instances, writer);
    }
    EXPECT_EQ(trees.str(), straight.str());
    EXPECT_NE(straight.str().find("&lt;![CDATA[ ]]&gt; &lt;/string&gt;"), std::string::npos);
}

namespace {

class ScriptInWorkspaceTest : public ScriptTest::GameTest {};

}  // namespace

// On a server the Workspace holds a script until scripts start.
TEST_F(ScriptInWorkspaceTest, RunsOnceTheGameStarts) {
    auto script = newScript("print('ran', script.Name)");
    script->setParent(workspace);
    EXPECT_TRUE(capture.texts(MessageType::Output).empty());
    startGame();
    EXPECT_EQ(capture.texts(MessageType::Output), std::vector<std::string>{"ran S"});
    // Started scripts run at once.
    newScript("print('late')")->setParent(workspace);
    EXPECT_EQ(capture.texts(MessageType::Output).back(), "late");
}

TEST_F(ScriptInWorkspaceTest, MovesWithinTheOwnerKeepItRunning) {
    startGame();
    auto a = Creatable<Instance>::createInstance<ModelInstance>();
    auto b = Creatable<Instance>::createInstance<ModelInstance>();
    a->setParent(workspace);
    b->setParent(workspace);
    auto script = newScript("print('start') while true do wait() print('tick') end");
    script->setParent(a.get());
    beat();
    script->setParent(b.get());
    beat();
    EXPECT_EQ(capture.texts(MessageType::Output), (std::vector<std::string>{"start", "tick", "tick"}));
    // Out of the Workspace: its threads stop.
    script->setParent(nullptr);
    beat();
    EXPECT_EQ(capture.texts(MessageType::Output).size(), 3u);
    EXPECT_EQ(script->getOwner(), nullptr);
}

TEST_F(ScriptInWorkspaceTest, DisabledAndUnreachableScriptsDoNotRun) {
    startGame();
    auto disabled = newScript("print('disabled ran')");
    disabled->setDisabled(true);
    disabled->setParent(workspace);
    EXPECT_EQ(disabled->getOwner(), workspace);
    disabled->setDisabled(false);
    auto linked = newScript("print('linked ran')");
    linked->setLinkedSource(ContentId("file:///no/such/script.lua"));
    linked->setParent(workspace);
    beat();
    EXPECT_TRUE(capture.texts(MessageType::Output).empty());
    EXPECT_EQ(scripts->getPendingScripts().size(), 1u);
}

// A LocalScript runs only in the local player's character (or backpack);
// the Workspace does not take one elsewhere.
TEST_F(ScriptInWorkspaceTest, LocalScriptOutsideTheCharacterDoesNotRun) {
    startGame();
    auto script = Creatable<Instance>::createInstance<LocalScript>();
    script->setSource("print('local ran')");
    script->setParent(workspace);
    EXPECT_EQ(script->getOwner(), nullptr);
    EXPECT_TRUE(capture.texts(MessageType::Output).empty());
}

// Scripts fetch content through the data model's content provider, made
// when absent: in a place where nothing has asked for content yet (an
// empty place where sound did not start, so no stock sound made it)
// loadfile, dofile and linked sources still find the asset folder.
class ScriptContentWithoutSoundTest : public ScriptInWorkspaceTest {
protected:
    void SetUp() override {
        GameSettings::singleton()->soundEnabled = false;
        ScriptInWorkspaceTest::SetUp();
        std::filesystem::create_directories(folder.path + "/scripts");
        std::ofstream(folder.path + "/scripts/t.lua") << "print('asset ran')";
        previous = ContentProvider::assetFolder();
        ContentProvider::setAssetFolder(folder.path + "/");
    }
    void TearDown() override {
        ScriptInWorkspaceTest::TearDown();
        GameSettings::singleton()->soundEnabled = true;
        ContentProvider::clearFileCache();
        // The default folder may not exist on a test machine.
        try {
            ContentProvider::setAssetFolder(previous);
        } catch (const std::exception&) {
        }
    }
    testing_support::TempFolder folder;
    std::string previous;
};

TEST_F(ScriptContentWithoutSoundTest, LoadsBeforeAnythingMadeTheContentProvider) {
    ASSERT_EQ(game->find<ContentProvider>(), nullptr);
    startGame();
    // loadfile and dofile as the command line runs them (they need its
    // rights), then a linked source as the Workspace starts it.
    scripts->executeForResults(4, "loadfile('vntasset://scripts/t.lua')() dofile('vntasset://scripts/t.lua')", nullptr,
                               {});
    auto linked = newScript("", "Linked");
    linked->setLinkedSource(ContentId("vntasset://scripts/t.lua"));
    linked->setParent(workspace);
    beat();
    EXPECT_EQ(capture.texts(MessageType::Output), (std::vector<std::string>{"asset ran", "asset ran", "asset ran"}))
        << testing::PrintToString(capture.all());
    EXPECT_NE(game->find<ContentProvider>(), nullptr);
}
