/*
 * Pins the defaults, change notifications, parent rules and selection outline of decals and
 * textures, and the way a special mesh turns into a file mesh. Where notifications matter, a
 * ChangeLog is attached once the object exists, so its list holds the property names raised by the
 * later setter calls, in call order. Texture addresses are written both through the plain setter
 * and through the reflected property, and both ways must reach the same value. The outline is read
 * back as boxes from a recording adorn, not as pixels.
 */
#include "world/RecordingAdorn.h"
#include "world/WorldTestSupport.h"

#include "core/reflection/PropertyDescriptor.h"
#include "world/parts/Decal.h"
#include "world/parts/PartMesh.h"
#include "world/parts/Texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// Registers itself on construction and unregisters on destruction through a raw pointer, so
// declare it after the object it watches: locals die in reverse order and the log must go first.
struct ChangeLog : Listener<Instance, PropertyChanged> {
    explicit ChangeLog(Instance* instance) : instance(instance) { instance->addListener(this); }
    ~ChangeLog() { instance->removeListener(this); }
    void onEvent(Instance*, const PropertyChanged& e) override { names.push_back(e.descriptor->name.toString()); }
    Instance* instance;
    std::vector<std::string> names;
};

// Dereferences the lookup result without comparing it with the end, so the name must be one the
// instance's class has.
const Reflection::PropertyDescriptor* propertyOf(const Instance* instance, const char* name) {
    return *instance->getDescriptor().properties.findDescriptor(name);
}

TEST(Decal, NewDecalsAndTextures) {
    auto decal = make<Decal>();
    EXPECT_EQ("Decal", decal->getName());
    EXPECT_EQ("", decal->getTexture().toString());
    EXPECT_FLOAT_EQ(0.0f, decal->getSpecular());
    EXPECT_FLOAT_EQ(20.0f, decal->getShiny());
    EXPECT_EQ(FaceFront, decal->getFace());
    auto texture = make<Texture>();
    EXPECT_EQ("Texture", texture->getName());
    EXPECT_FLOAT_EQ(2.0f, texture->getStudsPerTileU());
    EXPECT_FLOAT_EQ(2.0f, texture->getStudsPerTileV());
    // Asking for the abstract base by name gives an empty result, not an exception.
    EXPECT_FALSE(Creatable<Instance>::create(&Name::declare("FaceInstance")));
}

TEST(Decal, SettersIgnoreEqualAndOutOfRangeValues) {
    auto texture = make<Texture>();
    ChangeLog log(texture.get());
    // These six calls must stay silent: a Shiny of 0 or below, a negative Specular and a tile size
    // of 0 are out of range, while 2 and FaceFront are the values already held.
    texture->setShiny(0.0f);
    texture->setShiny(-1.0f);
    texture->setSpecular(-0.5f);
    texture->setStudsPerTileU(2.0f);
    texture->setStudsPerTileV(0.0f);
    texture->setFace(FaceFront);
    EXPECT_TRUE(log.names.empty());
    // Specular is raised first so that writing 0 is a real change. Zero is in range for Specular,
    // unlike for Shiny, hence the name stands twice in the log.
    texture->setSpecular(0.5f);
    texture->setSpecular(0.0f);
    texture->setShiny(3.0f);
    texture->setStudsPerTileU(4.0f);
    texture->setFace(FaceTop);
    EXPECT_FLOAT_EQ(0.0f, texture->getSpecular());
    EXPECT_EQ((std::vector<std::string>{"Specular", "Specular", "Shiny", "StudsPerTileU", "Face"}), log.names);
}

TEST(Decal, TextureAddressesThroughReflection) {
    auto decal = make<Decal>();
    ChangeLog log(decal.get());
    decal->setTexture(TextureId(std::string("vntasset://a.png"), Name::declare("image/png")));
    decal->setTexture(TextureId(std::string("vntasset://a.png"), Name::declare("image/jpeg")));
    EXPECT_EQ((std::vector<std::string>{"Texture"}), log.names) << "another mime type alone is no change";

    const Reflection::PropertyDescriptor* texture = propertyOf(decal.get(), "Texture");
    EXPECT_EQ("Content", texture->getType().name.toString());
    texture->setValue(decal.get(), Reflection::Value(std::string("vntasset://b.png")));
    EXPECT_EQ("vntasset://b.png", decal->getTexture().toString());
    try {
        texture->setValue(decal.get(), Reflection::Value(7));
        FAIL() << "an int became a texture";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Unable to cast int to Content", e.what());
    }
    EXPECT_TRUE(texture->fromString(decal.get(), "vntasset://c.png"));
    EXPECT_EQ("vntasset://c.png", texture->toString(decal.get()));
}

TEST(FaceInstance, OnlyPartsAreWelcomeParentsAndTheSelectedFaceIsOutlined) {
    OpenDataModel game;
    auto decal = make<Decal>();
    auto part = make<PartInstance>();
    auto model = make<ModelInstance>();
    EXPECT_TRUE(decal->canSetParent(part.get()));
    EXPECT_FALSE(decal->canSetParent(model.get()));
    // The workspace itself welcomes every drawable child, decals included.
    EXPECT_TRUE(decal->canSetParent(game.workspace()));
    EXPECT_FALSE(decal->canAddChild(make<Instance>().get()));

    decal->setFace(FaceTop);
    RecordingAdorn adorn;
    // The face is chosen before this call, so the missing parent is the one reason left for
    // drawing nothing.
    decal->render3dSelect(&adorn, 0);
    EXPECT_TRUE(adorn.boxes.empty()) << "no part, no outline";
    decal->setParent(part.get());
    decal->render3dSelect(&adorn, 0);
    // Four orange bars around the Top face.
    ASSERT_EQ(4u, adorn.boxes.size());
    // The part is centred on its own origin, so the face lies at half the height. For a part 1.2
    // high that is 0.6, and each bar reaches from 0.4 to 0.8.
    const float top = part->getSize().y * 0.5f;
    for (const RecordingAdorn::Box& bar : adorn.boxes) {
        EXPECT_EQ(V3D::Color4(1.0f, 0.5f, 0.0f, 1.0f), bar.color);
        EXPECT_FLOAT_EQ(top - 0.2f, bar.box.low().y);
        EXPECT_FLOAT_EQ(top + 0.2f, bar.box.high().y);
    }
}

TEST(SpecialMesh, NewMeshAndTheSwitchToAFileMesh) {
    auto mesh = make<SpecialShape>();
    EXPECT_EQ("Mesh", mesh->getName());
    EXPECT_EQ(SpecialShape::HEAD, mesh->getMeshType());
    EXPECT_EQ(V3D::Vector3(1, 1, 1), mesh->getScale());
    EXPECT_EQ(V3D::Vector3(1, 1, 1), mesh->getVertexColor());
    EXPECT_TRUE(mesh->getMeshId().isNull());
    ChangeLog log(mesh.get());
    // A texture alone switches the type to FILE_MESH, and the texture is announced before the
    // type.
    mesh->setTextureId(TextureId("vntasset://face.png"));
    EXPECT_EQ((std::vector<std::string>{"TextureId", "MeshType"}), log.names);
    EXPECT_EQ(SpecialShape::FILE_MESH, mesh->getMeshType());
    // The same texture again is no change, and the type is already right when the mesh id comes,
    // so the two calls add just "MeshId".
    mesh->setTextureId(TextureId("vntasset://face.png"));
    mesh->setMeshId(MeshId("vntasset://head.mesh"));
    EXPECT_EQ((std::vector<std::string>{"TextureId", "MeshType", "MeshId"}), log.names);

    const Reflection::EnumDescriptor& types = Reflection::EnumDesc<SpecialShape::MeshType>::singleton();
    // Brick has the value 6 but stands at index 3, because items keep their order of registration.
    // Index and value must not be mixed up.
    EXPECT_EQ(6, types.getItems()[3]->value);
    EXPECT_EQ("Brick", types.getItems()[3]->name.toString());
    EXPECT_EQ(3, types.indexOfValue(SpecialShape::BRICK));
}

}  // namespace
