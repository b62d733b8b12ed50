/*
 * Renders a HealthHud into a recording adorn and checks its size, its label and the split between
 * green and red. HealthGame builds what the bar reads: a Visit, and a local player whose character
 * holds a humanoid. Tests set the health, render once, and then look at the recorded rectangles
 * and texts. When the Visit or the character is absent nothing is drawn, although the size still
 * follows the view.
 */
#include "gui/hud/HealthHud.h"

#include "characters/humanoid/Humanoid.h"
#include "core/Visit.h"
#include "gui/GuiTestSupport.h"
#include "gui/HudGame.h"
#include "gui/items/GuiRoot.h"
#include "world/RecordingAdorn.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// Fixes the view at 1024 by 768, from which the expected bar of 9.6 by 96 follows.
struct ViewAdorn : RecordingAdorn {
    V3D::Rect2D getViewport() const override { return V3D::Rect2D(0, 0, 1024, 768); }
};

// Without a Visit everything else is still set up, so a test can tell that its absence alone stops
// the drawing.
struct HealthGame : HudGame {
    explicit HealthGame(bool withVisit = true) {
        if (withVisit)
            game->ServiceProvider::create<Visit>();
        auto model = make<ModelInstance>();
        model->setName("Me");
        humanoid = make<Humanoid>();
        humanoid->setParent(model.get());
        model->setParent(game->getWorkspace());
        me->setCharacter(model.get());
        bar = make<HealthHud>();
        bar->setParent(game->getGuiRoot());
    }
    void setHealth(float health, float maxHealth) {
        // The maximum is set first, so the health is set when the case's own maximum already
        // holds.
        humanoid->setMaxHealth(maxHealth);
        humanoid->setHealth(health);
    }
    std::shared_ptr<Humanoid> humanoid;
    std::shared_ptr<HealthHud> bar;
};

const V3D::Color4 green(129.0f / 255.0f, 197.0f / 255.0f, 22.0f / 255.0f, 1.0f);
const V3D::Color4 red(1.0f, 0.0f, 0.0f, 1.0f);

}  // namespace

TEST(HealthHud, SizeFollowsTheView) {
    HealthGame health;
    // This is the size before any drawing; the bar takes its size from the view only in
    // render2d().
    EXPECT_EQ(V3D::Vector2(10.0f, 100.0f), health.bar->getSize());
    ViewAdorn adorn;
    health.bar->render2d(&adorn);
    EXPECT_FLOAT_EQ(9.6f, health.bar->getSize().x);
    EXPECT_FLOAT_EQ(96.0f, health.bar->getSize().y);
    EXPECT_EQ(17, health.bar->getLabelSize());
    ASSERT_EQ((std::vector<std::string>{"Health"}), adorn.texts);
    EXPECT_FLOAT_EQ(17.0f, adorn.textSize);
    // The anchor is the middle of the bar's bottom edge, 9.6 / 2 = 4.8 across and 96 down, so with
    // centre and top alignment the label hangs below the bar.
    EXPECT_EQ(V3D::Vector2(4.8f, 96.0f), adorn.textPositions[0]);
    EXPECT_EQ(V3D::Color4(0.0f, 0.0f, 1.0f, 1.0f), adorn.textColors[0]);
    EXPECT_EQ(Adorn::XALIGN_CENTER * 10 + Adorn::YALIGN_TOP, adorn.textAligns[0]);
}

TEST(HealthHud, GreenBelowForTheHealthLeftRedAbove) {
    struct Case {
        float health, maxHealth;
        // Equals 96 x (1 - fraction): 25 of 100 leaves 96 x 0.75 = 72. A maximum of zero or less
        // counts as an empty bar, so the edge is at 96.
        float edge;  // where green meets red, the bar spans 0..96
    } cases[] = {
        {50.0f, 100.0f, 48.0f}, {100.0f, 100.0f, 0.0f}, {0.0f, 100.0f, 96.0f},
        {25.0f, 100.0f, 72.0f}, {10.0f, 0.0f, 96.0f},   {10.0f, -5.0f, 96.0f},
    };
    for (const Case& c : cases) {
        HealthGame health;
        health.setHealth(c.health, c.maxHealth);
        ViewAdorn adorn;
        health.bar->render2d(&adorn);
        // Both rectangles are drawn even at full or zero health, when one of them has no height.
        // Green comes first.
        ASSERT_EQ(2u, adorn.rects.size()) << c.health << "/" << c.maxHealth;
        EXPECT_EQ(V3D::Rect2D(0.0f, c.edge, 9.6f, 96.0f), adorn.rects[0]) << c.health << "/" << c.maxHealth;
        EXPECT_EQ(green, adorn.rectColors[0]);
        EXPECT_EQ(V3D::Rect2D(0.0f, 0.0f, 9.6f, c.edge), adorn.rects[1]) << c.health << "/" << c.maxHealth;
        EXPECT_EQ(red, adorn.rectColors[1]);
    }
}

TEST(HealthHud, TheFractionIsKeptWithinTheBar) {
    struct Case {
        // Health above the maximum gives 1, negative health gives 0, and a maximum of zero or less
        // gives 0 instead of a division.
        float health, maxHealth, f;
    } cases[] = {{50, 100, 0.5f}, {150, 100, 1.0f}, {-5, 100, 0.0f}, {5, 0, 0.0f}, {5, -1, 0.0f}, {0, 0, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.f, HealthHud::fillFraction(c.health, c.maxHealth)) << c.health << "/" << c.maxHealth;
}

TEST(HealthHud, NothingWithoutAVisitOrACharacterButTheSizeIsKept) {
    {
        HealthGame health(false);
        ViewAdorn adorn;
        health.bar->render2d(&adorn);
        EXPECT_TRUE(adorn.rects.empty() && adorn.texts.empty());
        EXPECT_FLOAT_EQ(96.0f, health.bar->getSize().y);
    }
    {
        HealthGame health;
        // The Visit is present this time, so the missing character is what keeps the bar undrawn.
        health.me->setCharacter(nullptr);
        ViewAdorn adorn;
        health.bar->render2d(&adorn);
        EXPECT_TRUE(adorn.rects.empty() && adorn.texts.empty());
    }
}
