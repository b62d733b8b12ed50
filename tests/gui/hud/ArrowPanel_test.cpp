/*
 * Checks which bars, images and key buttons an ArrowPanel builds for each controller kind, when
 * the panel shows, and when an ArrowButton is enabled. The panel is flattened to strings by
 * layout(), so whole structures compare in one step. Visibility is driven through the world: a
 * model with a matching controller type and a motor part has to be in the workspace before the
 * panel appears.
 */
#include "gui/hud/ArrowPanel.h"

#include "gui/GuiTestSupport.h"
#include "gui/HudGame.h"
#include "gui/hud/ArrowButton.h"
#include "gui/widgets/ImageWidget.h"
#include "world/WorldTestSupport.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// Each bar as "name: child child ...", buttons as "image=key".
std::vector<std::string> layout(const Instance& panel) {
    // Stays empty both for a panel with no child list and for one whose list is empty, which is
    // what the kinds without keys are compared against.
    std::vector<std::string> bars;
    if (auto list = panel.getChildren())
        for (const auto& bar : *list) {
            std::string line = bar->getName() + ":";
            if (auto children = bar->getChildren())
                for (const auto& child : *children) {
                    // The button test comes first, so a button is written with its key even if it
                    // would also pass as an image; whatever is neither becomes a spacer.
                    if (auto* button = dynamic_cast<const ArrowButton*>(child.get()))
                        line += " " + button->getName() + "=" + std::string(1, static_cast<char>(button->getKeyCode()));
                    else if (dynamic_cast<const ImageWidget*>(child.get()))
                        line += " image " + child->getName();
                    else
                        line += " spacer";
                }
            bars.push_back(line);
        }
    return bars;
}

}  // namespace

TEST(ArrowPanel, KeysOfEachKind) {
    HudGame game;
    struct Case {
        int kind;
        std::vector<std::string> bars;
    } cases[] = {
        {1, {"LeftPanel: image Controller1 H_key=h", "ForwardBackPanel: U_key=u J_key=j", "K_key: spacer K_key=k"}},
        {2, {"LeftPanel: image Controller2 A_key=a", "ForwardBackPanel: W_key=w S_key=s", "D_key: spacer D_key=d"}},
        {7, {"LeftPanel: image Character A_key=a", "ForwardBackPanel: W_key=w S_key=s", "D_key: spacer D_key=d"}},
        {3, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        auto panel = make<ArrowPanel>(nullptr, game.game.get(), c.kind);
        EXPECT_EQ("ArrowPanel", panel->getName());
        EXPECT_EQ(c.bars, layout(*panel)) << c.kind;
    }
}

TEST(ArrowPanel, ShownOnlyWhileItsKindOfControllerIsInUse) {
    HudGame game;
    auto panel = make<ArrowPanel>(nullptr, game.game.get(), 1);
    panel->setParent(game.game->getGuiRoot());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(V3D::Vector2(0.0f, 0.0f), panel->getSize());
    auto driven = make<ModelInstance>();
    driven->setControllerType(Controller::KeyboardRight);
    auto part = partAt(V3D::Vector3(), driven.get());
    part->getSurface(FaceRight).setSurfaceType(MOTOR);
    part->getSurface(FaceRight).setSurfaceInput(Controller::Steer);
    // The model enters the workspace last, with its motor and Steer input already set.
    driven->setParent(game.game->getWorkspace());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(V3D::Vector2(32.0f, 32.0f), panel->getSize()) << "images are missing: the spacer alone";
    // A panel of kind 2 stays hidden in the same game, because the one model there is driven by
    // the right keyboard.
    EXPECT_FALSE(make<ArrowPanel>(nullptr, game.game.get(), 2)->isVisible());
}

TEST(ArrowButton, UsableOnlyWhileTheGameRuns) {
    HudGame game;
    auto button = make<ArrowButton>(nullptr, "W_key", 'w', 2, game.game.get());
    RunService* run = game.game->getRunService();
    for (RunState state : {RS_STOPPED, RS_RUNNING, RS_PAUSED}) {
        run->setRunState(state);
        EXPECT_EQ(state == RS_RUNNING, button->isEnabled()) << state;
    }
    // Without a game there is no run state to ask, and the button is disabled.
    EXPECT_FALSE(make<ArrowButton>(nullptr, "W_key", 'w', 2, nullptr)->isEnabled());
}
