/*
 * Follows one EquationDisplay into a data model and out again: its text is the bare label outside,
 * and the label plus the current value under the GUI root. A 3D pass between two reads moves the
 * value from 0 to 1 without any call on the display.
 */
#include "gui/hud/EquationDisplay.h"

#include "gui/GuiTestSupport.h"
#include "gui/HudGame.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(EquationDisplay, TheLabelAloneOutsideADataModelAndTheLiveValueInside) {
    auto display = make<EquationDisplay>("FrameId       : ", "drawId");
    EXPECT_EQ("FrameId       : ", display->getName());
    EXPECT_EQ("FrameId       : ", display->getText()) << "outside a data model";
    HudGame game;
    display->setParent(game.game->getGuiRoot());
    EXPECT_EQ("FrameId       :  0", display->getText());
    game.game->renderPass3dAdorn(nullptr);  // each 3D pass counts a frame
    EXPECT_EQ("FrameId       :  1", display->getText()) << "the value is read when the text is";
    display->setParent(nullptr);
    EXPECT_EQ("FrameId       : ", display->getText()) << "taken out of the data model";
}
