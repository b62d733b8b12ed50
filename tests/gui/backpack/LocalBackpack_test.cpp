/*
 * Exercises the bar of item slots on a GuiGame whose backpack holds Hammer, Clone and Script. A
 * pick made by selectSlot, a digit key or a click is only remembered; the selection changes in
 * update(), which a game step also brings about. refresh() brings the slots in line with the
 * backpack and with what the character holds. The tests that change the game hold its lock
 * meanwhile, and the drawing test reads positions back from a recording adorn.
 */
#include "gui/backpack/LocalBackpack.h"

#include "gui/GuiAssets.h"
#include "gui/GuiGame.h"
#include "gui/GuiTestSupport.h"
#include "gui/TextureAdorn.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace VNT;
using namespace VNT::test;

namespace {

typedef std::vector<std::string> Names;

}  // namespace

TEST(LocalBackpack, NumberKeysPickASlotAtTheNextStep) {
    GuiGame g;
    DataModel::Lock lock(g.game);
    ASSERT_NE(g.bar, nullptr);
    // Slot numbers start at 1, so with three items both 4 and 0 are refused, and 2 means the item
    // at index 1, Clone.
    EXPECT_FALSE(g.bar->selectSlot(4));
    EXPECT_FALSE(g.bar->selectSlot(0));
    EXPECT_TRUE(g.bar->selectSlot(2));
    EXPECT_EQ(g.slotNames(), (Names{"Hammer", "Clone", "Script"}));
    EXPECT_EQ(g.selected(), (std::vector<bool>{false, false, false}));
    // The pick above left every item deselected; the step is what applies it.
    g.game->step(1.0f / 30.0f);
    EXPECT_EQ(g.selected(), (std::vector<bool>{false, true, false}));
    // Picking it again deselects it; the others stay deselected.
    g.bar->selectSlot(2);
    // Calling update() directly applies the pending pick without a full game step.
    g.bar->update();
    EXPECT_EQ(g.selected(), (std::vector<bool>{false, false, false}));
}

TEST(LocalBackpack, DigitKeysReachTheBarThroughTheDataModel) {
    GuiGame g;
    DataModel::Lock lock(g.game);
    struct Case {
        int key;
        std::vector<bool> selected;
    } cases[] = {{'4', {false, false, false}}, {'3', {false, false, true}}, {'1', {true, false, false}}};
    // The cases share one game, so their order counts: '4' finds no slot and selects nothing, '3'
    // selects Script, and '1' then moves the selection from Script to Hammer.
    for (const Case& c : cases) {
        g.game->processUserInput(key(UserInputEvent::KEY_DOWN, c.key));
        g.game->step(1.0f / 30.0f);
        EXPECT_EQ(g.selected(), c.selected) << char(c.key);
    }
}

TEST(LocalBackpack, TwoClicksBeforeAStepApplyOnlyTheLast) {
    ScreenSize screen(1024.0f, 768.0f);
    GuiGame g;
    DataModel::Lock lock(g.game);
    g.bar->refresh();
    const auto slots = g.bar->getSlots();
    ASSERT_EQ(slots.size(), 3u);
    for (int i : {0, 2}) {
        // The slots were laid out for the 1024 x 768 screen. Five pixels in from the top-left
        // corner is well inside a slot, and press and release fall on the same point, which makes
        // a click.
        const V3D::Rect2D r = slots[i]->getRect();
        UserInputEvent down = mouse(UserInputEvent::LEFT_BUTTON_DOWN, int(r.x0) + 5, int(r.y0) + 5);
        UserInputEvent up = down;
        up.type = UserInputEvent::LEFT_BUTTON_UP;
        EXPECT_TRUE(g.bar->processInput(down).handled);
        EXPECT_TRUE(g.bar->processInput(up).handled);
    }
    // Both clicks are pending here. The second replaces the first, so update() selects Script
    // (index 2) and never Hammer.
    EXPECT_EQ(g.selected(), (std::vector<bool>{false, false, false}));
    g.bar->update();
    EXPECT_EQ(g.selected(), (std::vector<bool>{false, false, true}));
}

TEST(LocalBackpack, AnItemKeepsItsSlotWhileTheCharacterHoldsIt) {
    GuiGame g;
    DataModel::Lock lock(g.game);
    auto character = Creatable<Instance>::createInstance<ModelInstance>();
    character->setParent(g.game->getWorkspace());
    g.player->setCharacter(character.get());
    g.bar->refresh();
    auto second = g.item(1);
    // Clone leaves the backpack for the character, as a tool in use does. The bar must go on
    // listing it between Hammer and Script, both now and after it returns, or the number keys
    // would change meaning during play.
    second->setParent(character.get());
    g.bar->refresh();
    EXPECT_EQ(g.slotNames(), (Names{"Hammer", "Clone", "Script"}));
    second->setParent(g.backpack());
    g.bar->refresh();
    EXPECT_EQ(g.slotNames(), (Names{"Hammer", "Clone", "Script"}));
}

TEST(LocalBackpack, ANewBackpackRefillsTheBarInChildOrder) {
    GuiGame g;
    DataModel::Lock lock(g.game);
    g.bar->refresh();
    g.backpack()->setParent(nullptr);
    g.bar->refresh();
    EXPECT_TRUE(g.slotNames().empty());
    // Hammer is taken out of the starter pack before the backpack is rebuilt from it, so Clone
    // moves up to the first slot. The bar was emptied before this, so no old order is kept.
    g.starterPack->getChildren()->front()->setParent(nullptr);
    g.player->rebuildBackpack();
    g.bar->refresh();
    EXPECT_EQ(g.slotNames(), (Names{"Clone", "Script"}));
}

TEST(LocalBackpack, APickWhoseItemLeftDoesNothing) {
    GuiGame g;
    DataModel::Lock lock(g.game);
    EXPECT_TRUE(g.bar->selectSlot(1));
    auto first = g.item(0);
    // The pick was for Hammer, which now leaves before it is applied. Clone moves into slot 1 but
    // must not inherit the pick, so nothing ends up selected.
    first->setParent(nullptr);
    g.bar->update();
    EXPECT_FALSE(first->isSelected());
    EXPECT_EQ(g.slotNames(), (Names{"Clone", "Script"}));
    EXPECT_EQ(g.selected(), (std::vector<bool>{false, false}));
}

TEST(LocalBackpack, SlotsShowTheIconOrTheName) {
    ScreenSize screen(1024.0f, 768.0f);
    GuiAssets assets;
    assets.image("Hammer", 16, 16);
    GuiGame g;
    DataModel::Lock lock(g.game);
    TextureAdorn adorn;
    g.bar->render2d(&adorn);
    // Drawing took the adorn's 800 x 600: slots of 79.8 pixels in a row at
    // the bottom-left.
    const auto slots = g.bar->getSlots();
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_FLOAT_EQ(slots[1]->getRect().x0, 79.8f);
    EXPECT_FLOAT_EQ(slots[1]->getRect().y1, 600.0f);
    // The numbers, and the names of the items whose icons are missing.
    EXPECT_EQ(adorn.texts, (Names{"1", "2", "Clone", "3", "Script"}));
    EXPECT_EQ(slots[1]->getName(), "Clone");
    // The hammer's icon, inset by the scaled font size (9 on 800 x 600).
    ASSERT_EQ(adorn.selected().size(), 2u);
    EXPECT_EQ(adorn.selected()[0], assets.folder.path + "/Textures/Hammer.png");
    // The slot spans x 0 to 79.8 and y 520.2 to 600. An inset of 9 on each side gives x 9 to 70.8
    // and y 529.2 to 591. The edges derived from 79.8 are compared with a tolerance because that
    // value is not exact in floating point.
    const auto icon = std::find_if(adorn.rects.begin(), adorn.rects.end(), [](const V3D::Rect2D& r) {
        return r.x0 == 9.0f && std::abs(r.y0 - 529.2f) < 1e-3f && std::abs(r.x1 - 70.8f) < 1e-3f && r.y1 == 591.0f;
    });
    EXPECT_NE(icon, adorn.rects.end());
}

TEST(LocalBackpack, IsNeverSaved) {
    GuiGame g;
    EXPECT_EQ(g.bar->savedForm(), Instance::SavedForm::Nothing);
    EXPECT_EQ(g.bar->getClassName().toString(), "LocalBackpack");
}
