/*
 * Checks how a group of button images is found by name and which image is drawn for a button's
 * state. The tests write small image files into a temporary asset folder, build a group from a
 * base name, and read back the textures and rectangles that a TextureAdorn recorded. They cover a
 * full set of variants, a lone normal image, no image at all, and a change of address.
 */
#include "gui/widgets/WidgetImageGroup.h"

#include "gui/GuiAssets.h"
#include "gui/GuiTestSupport.h"
#include "gui/TextureAdorn.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(WidgetImageGroup, NamesResolveInTheTexturesFolderWithTheirVariants) {
    GuiAssets assets;
    for (const char* suffix : {"", "_ovr", "_dn", "_ds"})
        assets.image(std::string("Tilt Up") + suffix, 8, 6);
    // The id is written with a backslash, while the loaded textures below report a path with
    // forward slashes.
    EXPECT_EQ(WidgetImageGroup::imageId("Tilt Up").toString(), "vntasset://Textures\\Tilt Up.png");
    TextureAdorn adorn;
    WidgetImageGroup group(&adorn, "Tilt Up");
    ASSERT_TRUE(group.hasImage());
    const std::string folder = assets.folder.path + "/Textures/";
    EXPECT_EQ(group.getNormal()->getName(), folder + "Tilt Up.png");
    EXPECT_EQ(group.getHover()->getName(), folder + "Tilt Up_ovr.png");
    EXPECT_EQ(group.getPressed()->getName(), folder + "Tilt Up_dn.png");
    EXPECT_EQ(group.getDisabled()->getName(), folder + "Tilt Up_ds.png");
    // Each state draws its own image.
    const V3D::Rect2D r(0.0f, 0.0f, 8.0f, 6.0f);
    // State 3, a press dragged off the button, shares the hover image with state 1. The last row
    // has state 1 but is disabled, and the disabled image wins.
    struct Case {
        bool enabled;
        int state;
        const char* suffix;
    } cases[] = {{true, 0, ""}, {true, 1, "_ovr"}, {true, 3, "_ovr"}, {true, 2, "_dn"}, {false, 1, "_ds"}};
    for (const Case& c : cases) {
        TextureAdorn drawn;
        group.drawImage(&drawn, c.enabled, r, c.state);
        EXPECT_EQ(drawn.selected(), (std::vector<std::string>{folder + "Tilt Up" + c.suffix + ".png", "-"}));
        EXPECT_EQ(drawn.rectColors, (std::vector<V3D::Color4>{V3D::Color4(1.0f, 1.0f, 1.0f, 1.0f)}));
    }
    EXPECT_EQ(group.getImageSize(), V3D::Vector2(8.0f, 6.0f));
}

TEST(WidgetImageGroup, MissingVariantsFallBackToTheNormalImageOnABacking) {
    GuiAssets assets;
    assets.image("Plain", 4, 4);
    TextureAdorn adorn;
    WidgetImageGroup group(&adorn, "Plain");
    ASSERT_TRUE(group.hasImage());
    EXPECT_EQ(group.getHover(), nullptr);
    const V3D::Rect2D r(0.0f, 0.0f, 10.0f, 10.0f);
    const V3D::Color4 clear(0.0f, 0.0f, 0.0f, 0.0f);
    // Without variants the state shows by colour: yellow behind the image for states 1 and 3, blue
    // for state 2, and a half-clear white over it when disabled. The unused layer is still drawn,
    // fully clear, so there are three rectangles in each row.
    struct Case {
        bool enabled;
        int state;
        V3D::Color4 under, over;
    } cases[] = {
        {true, 1, V3D::Color4(1.0f, 1.0f, 0.0f, 1.0f), clear},
        {true, 3, V3D::Color4(1.0f, 1.0f, 0.0f, 1.0f), clear},
        {true, 2, V3D::Color4(0.0f, 0.0f, 1.0f, 1.0f), clear},
        {false, 0, clear, V3D::Color4(1.0f, 1.0f, 1.0f, 0.5f)},
    };
    for (const Case& c : cases) {
        TextureAdorn drawn;
        group.drawImage(&drawn, c.enabled, r, c.state);
        // The backing, the normal image in white, the wash.
        EXPECT_EQ(drawn.rectColors, (std::vector<V3D::Color4>{c.under, V3D::Color4(1.0f, 1.0f, 1.0f, 1.0f), c.over}))
            << c.state;
        EXPECT_EQ(drawn.selected().front(), group.getNormal()->getName());
    }
}

TEST(WidgetImageGroup, AMissingImageDrawsNothingAndHasNoSize) {
    GuiAssets assets;
    TextureAdorn adorn;
    WidgetImageGroup group(&adorn, "Nowhere");
    EXPECT_FALSE(group.hasImage());
    EXPECT_EQ(group.getImageSize(), V3D::Vector2(0.0f, 0.0f));
    // State 1 would put a yellow backing behind an image that exists; with none, even the backing
    // is left out.
    group.drawImage(&adorn, true, V3D::Rect2D(0.0f, 0.0f, 5.0f, 5.0f), 1);
    EXPECT_TRUE(adorn.rects.empty());
}

TEST(WidgetImageGroup, ReloadsOnlyForAnotherAddress) {
    GuiAssets assets;
    assets.image("One", 2, 2);
    TextureAdorn adorn;
    WidgetImageGroup group(&adorn, "One");
    const TextureProxyRef first = group.getNormal();
    // Setting the address already in use answers true and keeps the same texture.
    EXPECT_TRUE(group.setImage(&adorn, WidgetImageGroup::imageId("One")));
    EXPECT_EQ(group.getNormal(), first);
    // The answer is false as there is no such file, and the old image is dropped rather than kept.
    EXPECT_FALSE(group.setImage(&adorn, WidgetImageGroup::imageId("Two")));
    EXPECT_EQ(group.getNormal(), nullptr);
}
