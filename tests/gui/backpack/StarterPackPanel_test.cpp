#include "gui/backpack/StarterPackPanel.h"

#include "characters/backpack/HopperBin.h"
#include "characters/backpack/StarterPackService.h"
#include "gui/GuiAssets.h"
#include "gui/GuiTestSupport.h"
#include "gui/TextureAdorn.h"
#include "world/model/DataModel.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(StarterPackPanel, ItemsWithoutNumbersAndTheCaptionOnlyWithItems) {
    GuiAssets assets;
    assets.image("Grab", 16, 16);
    auto game = DataModel::create(false);
    {
        DataModel::Lock lock(game);
        auto* pack = ServiceProvider::create<StarterPackService>(game.get());
        TextureAdorn empty;
        pack->render2d(&empty);
        EXPECT_TRUE(empty.texts.empty());
        EXPECT_TRUE(empty.rects.empty());
        for (const char* command : {"Grab", "Rocket"}) {
            auto bin = Creatable<Instance>::createInstance<HopperBin>();
            bin->setName(command);
            bin->setCommand(command);
            bin->setParent(pack);
        }
        TextureAdorn adorn;
        pack->render2d(&adorn);
        // The rocket has no icon here: its name in the disabled grey, then
        // the caption at the viewport's bottom-left corner.
        ASSERT_EQ(adorn.texts.size(), 2u);
        EXPECT_EQ(adorn.texts[0], "Rocket");
        EXPECT_EQ(adorn.textColors[0], V3D::Color4(0.7f, 0.7f, 0.7f, 0.5f));
        EXPECT_EQ(adorn.texts[1], StarterPackPanel::caption());
        EXPECT_EQ(adorn.textPositions[1], V3D::Vector2(4.0f, 596.0f));
        EXPECT_EQ(adorn.textAligns[1], 13);
        // The grab icon, in its disabled look (no "_ds" image: the normal
        // one washed with white), in the first slot at the bottom-left.
        EXPECT_EQ(adorn.selected(), (std::vector<std::string>{assets.folder.path + "/Textures/Grab.png", "-"}));
        ASSERT_FALSE(adorn.rects.empty());
        EXPECT_FLOAT_EQ(adorn.rects[0].x0, 0.0f);
        EXPECT_FLOAT_EQ(adorn.rects[0].y1, 600.0f);
        EXPECT_FLOAT_EQ(adorn.rects[0].x1, 79.8f);
        EXPECT_EQ(adorn.rectColors.back(), V3D::Color4(0.6f, 0.6f, 0.6f, 0.6f));
    }
    DataModel::close(game, false);
    GuiScreen::setSize(0.0f, 0.0f);
}
