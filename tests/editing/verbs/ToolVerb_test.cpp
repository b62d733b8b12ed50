// Tool verbs toggle their tool.
#include "editing/verbs/ToolVerb.h"

#include "editing/tools/ArrowTool.h"
#include "editing/tools/SurfaceTools.h"
#include "editing/verbs/VerbScene.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// Adds no behaviour to GlueTool, only a distinct type, which is what the exact-type check below
// needs.
class StrongGlueTool : public GlueTool {
public:
    using GlueTool::GlueTool;
};

}  // namespace

TEST(ToolVerb, TheArrowVerbTogglesTheArrow) {
    VerbScene scene;
    TToolVerb<ArrowTool> arrow(scene.dataModel.get());
    EXPECT_EQ("ArrowTool", std::string(arrow.getName().c_str()));
    scene.workspace()->setMouseCommand(new ArrowTool(scene.workspace()));
    EXPECT_TRUE(arrow.isChecked());
    arrow.doIt(&scene.state);
    EXPECT_FALSE(arrow.isChecked());
    // Switching the arrow off must leave another command in its place, not none; a null here ends
    // the test.
    ASSERT_TRUE(scene.workspace()->getMouseCommand());
    arrow.doIt(&scene.state);
    EXPECT_TRUE(arrow.isChecked());
    // Changing tools is not an edit, so neither the changed flag nor the history may move.
    EXPECT_FALSE(scene.state.dirty);
    EXPECT_EQ(0u, scene.edits());
}

TEST(ToolVerb, OnlyTheExactToolIsTicked) {
    VerbScene scene;
    TToolVerb<WeldTool> weld(scene.dataModel.get());
    TToolVerb<GlueTool> glue(scene.dataModel.get());
    // Constructing the verb is enough for the data model to find it by its tool's name.
    EXPECT_EQ(&glue, scene.dataModel->getVerb("GlueTool"));
    weld.doIt(&scene.state);
    EXPECT_TRUE(weld.isChecked());
    EXPECT_FALSE(glue.isChecked());
    glue.doIt(&scene.state);
    // Nothing switched weld off directly: choosing glue replaced the workspace's mouse command.
    EXPECT_FALSE(weld.isChecked());
    EXPECT_TRUE(glue.isChecked());
    scene.workspace()->setMouseCommand(new StrongGlueTool(scene.workspace()));
    EXPECT_FALSE(glue.isChecked()) << "a derived tool is another tool";

    // Both verbs must stay enabled while the simulation is running.
    ServiceProvider::create<RunService>(scene.dataModel.get())->setRunState(RS_RUNNING);
    EXPECT_TRUE(weld.isEnabled());
    EXPECT_TRUE(glue.isEnabled());
}
