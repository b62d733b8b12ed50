/*
 * Puts appearance objects on characters and checks what they do to the body: part colours, the
 * torso's decal and the outfit notices sent to the limbs. The objects act when they are parented
 * to a model and again when a property changes while they are there, so the tests vary which of
 * the two comes first. Properties are partly set through their reflection descriptors, the way a
 * loader or a property editor reaches them.
 */
#include "characters/appearance/BodyColors.h"
#include "characters/appearance/Clothing.h"
#include "characters/appearance/Pants.h"
#include "characters/appearance/Shirt.h"
#include "characters/appearance/ShirtGraphic.h"
#include "characters/appearance/Skin.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/xml/SerializerV2.h"
#include "world/parts/Decal.h"

#include "characters/CharacterScene.h"
#include "world/parts/PartSignals.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace VNT;
using test::CharacterScene;
using test::make;

namespace {

// The order of the names is the order of the expected vectors below: head, torso, arms, legs. All
// six parts must be there, as the lookup result is used without a check.
std::vector<int> bodyColors(CharacterScene& scene) {
    std::vector<int> colors;
    for (const char* name : {"Head", "Torso", "Left Arm", "Right Arm", "Left Leg", "Right Leg"})
        colors.push_back(
            static_cast<PartInstance*>(scene.character->findFirstChildByName(name))->getBrickColor().number());
    return colors;
}

// The descriptor is cast unchecked, so the name must belong to a BrickColor property. A failed
// ASSERT leaves this helper alone; the calling test goes on.
void setProperty(Instance* instance, const char* name, int brickColor) {
    auto it = instance->getDescriptor().properties.findDescriptor(name);
    ASSERT_NE(it, instance->getDescriptor().properties.end()) << name;
    static_cast<const Reflection::TypedPropertyDescriptor<BrickColor>*>(*it)->setValue(instance,
                                                                                       BrickColor(brickColor));
}

}  // namespace

TEST(CharacterAppearance, BodyColorsPaintEachPartWhenPutOnACharacter) {
    CharacterScene scene;
    auto colors = make<BodyColors>();
    EXPECT_EQ(colors->getName(), "Body Colors");
    colors->setParent(scene.character.get());
    // A new BodyColors object has 226 for the head and arms, 28 for the torso and 23 for the legs.
    EXPECT_EQ(bodyColors(scene), (std::vector<int>{226, 28, 226, 226, 23, 23}));
    setProperty(colors.get(), "TorsoColor", 21);
    // A change while attached repaints at once, and the second entry alone differs: the torso goes
    // from 28 to 21.
    EXPECT_EQ(bodyColors(scene), (std::vector<int>{226, 21, 226, 226, 23, 23}));
}

TEST(CharacterAppearance, SkinWinsOverBodyColorsInEitherOrder) {
    for (bool skinFirst : {true, false}) {
        CharacterScene scene;
        auto skin = make<Skin>();
        setProperty(skin.get(), "SkinColor", 1);
        auto colors = make<BodyColors>();
        if (skinFirst) {
            skin->setParent(scene.character.get());
            colors->setParent(scene.character.get());
        } else {
            colors->setParent(scene.character.get());
            skin->setParent(scene.character.get());
        }
        // Body colours changed later do not override the skin either.
        setProperty(colors.get(), "HeadColor", 21);
        // Six entries of colour 1, the skin's. Neither the body colours' defaults nor the 21 just
        // set for the head may show through.
        EXPECT_EQ(bodyColors(scene), std::vector<int>(6, 1)) << skinFirst;
    }
}

TEST(CharacterAppearance, ShirtGraphicSetsTheTorsoDecal) {
    CharacterScene scene;
    auto decal = make<Decal>();
    decal->setParent(scene.torso.get());
    auto graphic = make<ShirtGraphic>();
    EXPECT_EQ(graphic->getName(), "Shirt Graphic");
    // Here the graphic is attached first and gets its texture afterwards, so the decal must follow
    // a property change. The next test does it the other way round, and there the attaching itself
    // must set the decal.
    graphic->setParent(scene.character.get());
    auto it = graphic->getDescriptor().properties.findDescriptor("Graphic");
    static_cast<const Reflection::TypedPropertyDescriptor<TextureId>*>(*it)->setValue(
        graphic.get(), TextureId("vntasset://shirt.png"));
    EXPECT_EQ(decal->getTexture().toString(), "vntasset://shirt.png");
}

// The shipped character carries the decal on the front of its torso that a
// shirt graphic prints on.
TEST(CharacterAppearance, AShirtGraphicShowsOnTheShippedCharacter) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    {
        DataModel::Lock lock(game);
        std::ifstream file(VANTOR_FIXTURES "/../../content/fonts/character.vntm", std::ios::binary);
        SerializerV2().loadXML(file, game.get());
        Instance* character = game->findFirstChildByName("Character");
        ASSERT_NE(character, nullptr);
        // The loader put the character directly under the game; it is moved to the Workspace
        // before the graphic is added.
        character->setParent(game->getWorkspace());
        auto graphic = make<ShirtGraphic>();
        auto it = graphic->getDescriptor().properties.findDescriptor("Graphic");
        static_cast<const Reflection::TypedPropertyDescriptor<TextureId>*>(*it)->setValue(
            graphic.get(), TextureId("vntasset://shirt.png"));
        graphic->setParent(character);
        Instance* torso = character->findFirstChildByName("Torso");
        ASSERT_NE(torso, nullptr);
        auto* decal = torso->findFirstChildOfType<Decal>();
        ASSERT_NE(decal, nullptr);
        EXPECT_EQ(decal->getFace(), FaceFront);
        EXPECT_EQ(decal->getTexture().toString(), "vntasset://shirt.png");
    }
    // Called after the block above has ended, so the lock on the data model is released before it
    // closes.
    DataModel::close(game, true);
}

TEST(CharacterAppearance, OnlyAModelHoldsAppearanceObjects) {
    CharacterScene scene;
    auto skin = make<Skin>();
    EXPECT_TRUE(skin->askSetParent(scene.character.get()));
    EXPECT_FALSE(skin->askSetParent(scene.torso.get()));
}

TEST(CharacterAppearance, ClothingTellsTheLimbsOfAnyModelInOrder) {
    // A model without a humanoid: the limbs are found by name.
    auto model = make<ModelInstance>();
    std::vector<std::string> told;
    std::vector<Reflection::Connection> connections;
    const auto& outfitChanged = PartSignals::outfitChanged();
    for (const char* name : {"Head", "Torso", "Left Arm", "Right Arm", "Left Leg", "Right Leg"}) {
        auto part = test::brick(name, V3D::Vector3(1, 1, 1), V3D::Vector3(), model.get());
        const std::string n = name;
        // The name is captured by value because the loop variable is gone when the signal fires.
        // The head is connected too, to show that clothing does not tell it.
        connections.push_back(outfitChanged.connect(part.get(), [&told, n] { told.push_back(n); }));
    }
    for (int kind = 0; kind < 2; ++kind) {
        told.clear();
        std::shared_ptr<Clothing> clothing;
        if (kind == 0)
            clothing = make<Shirt>();
        else
            clothing = make<Pants>();
        clothing->setParent(model.get());
        // The limbs were added in another order, torso before legs, so this order comes from the
        // clothing and not from the model's children.
        EXPECT_EQ(told, (std::vector<std::string>{"Left Leg", "Right Leg", "Torso", "Left Arm", "Right Arm"})) << kind;
        told.clear();
        clothing->setParent(nullptr);
        EXPECT_TRUE(told.empty());
    }
    // The slots hold a reference to the local list, which is destroyed before the model, so they
    // are cut off first.
    for (auto& c : connections)
        c.disconnect();
}

TEST(CharacterAppearance, ShirtAndPantsTemplatesAreTheOutfits) {
    auto shirt = make<Shirt>();
    shirt->setShirtTemplate(TextureId("vntasset://s.png"));
    // A shirt fills the second outfit and leaves the first empty; pants do the reverse, so wearing
    // both causes no clash.
    EXPECT_EQ(shirt->getOutfit2().toString(), "vntasset://s.png");
    EXPECT_TRUE(shirt->getOutfit1().toString().empty());
    auto pants = make<Pants>();
    pants->setPantsTemplate(TextureId("vntasset://p.png"));
    EXPECT_EQ(pants->getOutfit1().toString(), "vntasset://p.png");
    EXPECT_TRUE(pants->getOutfit2().toString().empty());
}
