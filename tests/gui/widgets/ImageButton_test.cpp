/*
 * Checks that image widgets and buttons take their size from the image they are given, and have
 * size 0 when that image cannot be found, so a missing asset does not stop a widget from being
 * made.
 */
#include "gui/widgets/ImageButton.h"

#include "gui/GuiAssets.h"
#include "gui/GuiTestSupport.h"
#include "gui/menus/UnifiedImageWidget.h"
#include "gui/TextureAdorn.h"
#include "gui/widgets/ImageKeyButton.h"
#include "gui/widgets/ImageWidget.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(ImageButton, SizeIsTheImagesAndZeroWithoutOne) {
    GuiAssets assets;
    assets.image("Jump", 40, 20);
    TextureAdorn adorn;
    EXPECT_EQ(make<ImageWidget>(&adorn, "Jump")->getSize(), V3D::Vector2(40.0f, 20.0f));
    EXPECT_EQ(make<ImageWidget>(&adorn, "Missing")->getSize(), V3D::Vector2(0.0f, 0.0f));
    EXPECT_EQ(make<ImageKeyButton>(&adorn, "Jump", ' ')->getSize(), V3D::Vector2(40.0f, 20.0f));
    EXPECT_EQ(make<UnifiedImageWidget>(&adorn, "Missing")->getSize(), V3D::Vector2(0.0f, 0.0f));
    // Built with a null second argument as well as a missing image, the button must still answer
    // questions about its size and report itself disabled.
    auto button = make<ImageButton>(&adorn, nullptr, "Missing");
    EXPECT_EQ(button->getSize(), V3D::Vector2(0.0f, 0.0f));
    EXPECT_FALSE(button->isEnabled());
}
