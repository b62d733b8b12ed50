#include "gui/hud/EquationDisplay.h"

#include "gui/GuiTestSupport.h"
#include "gui/HudGame.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(EquationDisplay, TheLabelAndTheValueOfTheDataModel) {
    auto alone = make<EquationDisplay>("FrameId       : ", "drawId");
    EXPECT_EQ("FrameId       : ", alone->getName());
    EXPECT_EQ("FrameId       : ", alone->getText()) << "outside a data model";
    HudGame game;
    alone->setParent(game.game->getGuiRoot());
    EXPECT_EQ("FrameId       :  " + game.game->evaluate("drawId"), alone->getText());
    EXPECT_NE("FrameId       : ", alone->getText());
}
