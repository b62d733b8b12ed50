// Parts, meshes, decals, textures and teams survive a save and a load with
// every streamed property intact.
#include "world/TestServices.h"
#include "world/WorldTestSupport.h"

#include "core/reflection/PropertyDescriptor.h"
#include "physics/World.h"
#include "world/model/RunService.h"
#include "world/parts/Decal.h"
#include "world/parts/PartMesh.h"
#include "world/parts/Texture.h"
#include "world/services/Team.h"

#include "core/xml/SerializerV2.h"
#include "support/InstanceDocuments.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace VNT;
using namespace VNT::test;

namespace {

// The order is kept through save and load: the tests take copies[i] to be the copy of
// instances[i].
std::string save(const std::vector<std::shared_ptr<Instance>>& instances) { return writeDocument(instances); }

Instances load(const std::string& text) { return readDocument(text); }

// Every streamed, readable property reads the same text on both.
void expectSameProperties(const Instance* a, const Instance* b) {
    // Both must share one descriptor object, because each property taken from a is then read on b
    // too. A failure here leaves only this function; the calling test goes on.
    ASSERT_EQ(&a->getDescriptor(), &b->getDescriptor()) << a->getName();
    for (const Reflection::PropertyDescriptor* p : a->getDescriptor().properties) {
        // Properties that are not streamed are missing from the document, and write-only ones
        // cannot be read back. Parent is left out because a loaded copy hangs in a different tree
        // from its original.
        if (!p->isStreaming() || p->isWriteOnly() || p->name.toString() == "Parent")
            continue;
        if (p->hasStringValue()) {
            EXPECT_EQ(p->toString(a), p->toString(b)) << a->getClassName().toString() << "." << p->name.toString();
        } else {
            // Without a text form only the type names of the two values are compared. A test that
            // depends on such a value must check it directly.
            Reflection::Value va, vb;
            p->getValue(a, va);
            p->getValue(b, vb);
            EXPECT_EQ(va.getType().name.toString(), vb.getType().name.toString()) << p->name.toString();
        }
    }
}

// A part with many properties set by hand, shared by the tests below. A property lost in saving or
// loading would come back as the default, and expectSameProperties would report it wherever the
// default differs from the value set here. Give a new streamed property a value here to have it
// covered.
std::shared_ptr<PartInstance> unusualPart() {
    auto part = make<PartInstance>();
    part->setName("Wheel");
    part->setShape(Part::CYLINDER);
    part->setFormFactor(PartInstance::SYMMETRIC);
    // APartKeepsEveryProperty expects exactly this size back, so change both together.
    part->setSize(V3D::Vector3(3, 3, 3));
    // A quarter turn about the z axis. Its entries are 0, 1 and -1, and the position uses
    // fractions that a float holds exactly, so the frame can be compared for equality after its
    // trip through text.
    V3D::Matrix3 turned(0, -1, 0, 1, 0, 0, 0, 0, 1);
    part->setCoordinateFrame(V3D::CoordinateFrame(turned, V3D::Vector3(1.5f, -2.25f, 8)));
    part->setVelocity(V3D::Vector3(1, 2, 3));
    part->setRotVelocity(V3D::Vector3(-1, 0, 0.5f));
    part->setBrickColor(BrickColor(21));
    part->setTransparency(0.25f);
    part->setReflectance(0.5f);
    part->setLocked(true);
    part->setAnchored(true);
    part->setCanCollide(false);
    part->setElasticity(0.75f);
    part->setFriction(1.25f);
    part->setDragging(true);
    part->setControllerType(Controller::Chase);
    part->setControllerFlagShown(false);
    part->getSurface(FaceLeft).setSurfaceType(MOTOR);
    part->getSurface(FaceLeft).setSurfaceInput(Controller::Steer);
    // The two parameters go on different faces, so a mix-up of faces or of A and B would show.
    part->getSurface(FaceLeft).setParamA(2.0f);
    part->getSurface(FaceBack).setParamB(-1.0f);
    return part;
}

// Checks the copy in three ways: property by property through reflection, through a few getters of
// its own, and by the property names in the written text. The last is needed because two names can
// stand for one value, and the comparison of objects cannot tell which of them was written.
TEST(Documents, APartKeepsEveryProperty) {
    auto part = unusualPart();
    const std::string text = save({part});
    const Instances copies = load(text);
    ASSERT_EQ(1u, copies.size());
    // The cast checks that the document gave back the right class, and the null check must come
    // before the copy is used.
    auto* copy = dynamic_cast<PartInstance*>(copies[0].get());
    ASSERT_NE(nullptr, copy);
    expectSameProperties(part.get(), copy);
    EXPECT_EQ(Part::CYLINDER, copy->getShape());
    EXPECT_EQ(V3D::Vector3(3, 3, 3), copy->getSize());
    EXPECT_EQ(part->getCoordinateFrame(), copy->getCoordinateFrame());
    EXPECT_EQ(MOTOR, copy->getSurfaceType(FaceLeft));
    EXPECT_FLOAT_EQ(2.0f, copy->getSurfaceData(FaceLeft).paramA);
    EXPECT_TRUE(copy->getDragging());
    // Passes when the primitive does prevent collisions: the part was saved with CanCollide off,
    // and that setting must reach the physics side of the copy and not just its property.
    EXPECT_FALSE(copy->getPrimitive()->getPreventCollide() == false);

    // The streamed twins are written, the shown ones and Position and Color
    // are not.
    for (const char* written : {"name=\"shape\"", "name=\"size\"", "name=\"FormFactor\"", "name=\"CFrame\"",
                                "name=\"LeftSurface\"", "name=\"DraggingV1\""})
        EXPECT_NE(std::string::npos, text.find(written)) << written;
    // The search is case-sensitive, so "size" can be required and "Size" forbidden in the same
    // text. The name= and the quotes matter: CoordinateFrame is also the tag around a frame, and a
    // bare search would find that.
    for (const char* absent : {"name=\"Shape\"", "name=\"Size\"", "name=\"formFactor\"", "name=\"Position\"",
                               "name=\"Color\"", "name=\"CoordinateFrame\"", "name=\"RenderImportance\""})
        EXPECT_EQ(std::string::npos, text.find(absent)) << absent;
}

// Saves a small tree, a model holding one part with a mesh, a decal and a texture, next to a team
// that stands alone. Besides the properties this covers the nesting, the order of children and a
// reference from the model to its own child.
TEST(Documents, ModelsMeshesDecalsTexturesAndTeamsKeepTheirProperties) {
    auto model = make<ModelInstance>();
    model->setName("Car");
    auto body = unusualPart();
    body->setParent(model.get());
    auto mesh = make<SpecialShape>();
    mesh->setMeshId(MeshId("vntasset://car.mesh"));
    // Set after the address. As the test of file order below shows for documents, an address
    // applied after the type turns the mesh into a file mesh.
    mesh->setMeshType(SpecialShape::BRICK);
    mesh->setScale(V3D::Vector3(2, 0.5f, 1));
    mesh->setVertexColor(V3D::Vector3(0.25f, 0.5f, 1));
    mesh->setParent(body.get());
    auto decal = make<Decal>();
    decal->setTexture(TextureId("vntasset://logo.png"));
    decal->setFace(FaceTop);
    decal->setSpecular(0.5f);
    decal->setShiny(7.0f);
    decal->setParent(body.get());
    auto texture = make<Texture>();
    texture->setStudsPerTileU(3.0f);
    texture->setStudsPerTileV(5.0f);
    texture->setParent(body.get());
    // The part was made a child of the model above, so the reference points inside the saved tree
    // and can be resolved again on loading.
    model->setPrimaryPart(body.get());
    // A quarter turn about the y axis with no offset, again with entries that survive the text
    // form exactly.
    model->setModelInPrimary(V3D::CoordinateFrame(V3D::Matrix3(0, 0, 1, 0, 1, 0, -1, 0, 0), V3D::Vector3()));
    auto team = make<Team>();
    team->setScore(12);
    team->setTeamColor(BrickColor(23));
    team->setAutoAssignable(false);
    team->autoColorCharacters = false;

    // Two roots in one document: the model comes back as copies[0] and the team as copies[1].
    const Instances copies = load(save({model, team}));
    ASSERT_EQ(2u, copies.size());
    auto* modelCopy = dynamic_cast<ModelInstance*>(copies[0].get());
    ASSERT_NE(nullptr, modelCopy);
    expectSameProperties(model.get(), modelCopy);
    ASSERT_EQ(1u, modelCopy->numChildren());
    auto* bodyCopy = dynamic_cast<PartInstance*>(modelCopy->getChildren()->front().get());
    ASSERT_NE(nullptr, bodyCopy);
    EXPECT_EQ(bodyCopy, modelCopy->getPrimaryPartSetting()) << "the reference is resolved to the copy";
    // The loop below pairs children by index, so the count must be right first. Their order is
    // that of the setParent calls: mesh, decal, texture.
    ASSERT_EQ(3u, bodyCopy->numChildren());
    for (std::size_t i = 0; i < 3; ++i)
        expectSameProperties((*body->getChildren())[i].get(), (*bodyCopy->getChildren())[i].get());
    auto* meshCopy = dynamic_cast<SpecialShape*>((*bodyCopy->getChildren())[0].get());
    ASSERT_NE(nullptr, meshCopy);
    EXPECT_EQ(SpecialShape::BRICK, meshCopy->getMeshType());
    EXPECT_EQ("vntasset://car.mesh", meshCopy->getMeshId().toString());
    expectSameProperties(team.get(), copies[1].get());
    auto* teamCopy = dynamic_cast<Team*>(copies[1].get());
    ASSERT_NE(nullptr, teamCopy);
    EXPECT_EQ(12, teamCopy->getScore());
    // A plain field with no setter, so it is also checked on the copy itself.
    EXPECT_FALSE(teamCopy->autoColorCharacters);
}

// Only opens the root element. Each document built on it must add its own closing tag.
const char* const header = "<vantor xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xsi:noNamespaceSchemaLocation=\"http://www.vantor.com/vantor4.xsd\" version=\"4\">";

TEST(Documents, ReadingAppliesPropertiesInFileOrder) {
    // A mesh type after the addresses wins; an address after the type
    // switches to a file mesh.
    const std::string typeLast = std::string(header) +
                                 "<Item class=\"SpecialMesh\" referent=\"VNT0\"><Properties>"
                                 "<Content name=\"MeshId\"><url>vntasset://a.mesh</url></Content>"
                                 "<token name=\"MeshType\">3</token>"
                                 "</Properties></Item>"
                                 "<Item class=\"SpecialMesh\" referent=\"VNT1\"><Properties>"
                                 "<token name=\"MeshType\">3</token>"
                                 "<Content name=\"TextureId\"><url>vntasset://a.png</url></Content>"
                                 "</Properties></Item></vantor>";
    // Both items carry type 3, which is the sphere. In the first it comes after the mesh address
    // and stays; in the second the texture address follows and makes the type FILE_MESH. A reader
    // that sorted or grouped the properties would break one of the two.
    const Instances meshes = load(typeLast);
    ASSERT_EQ(2u, meshes.size());
    EXPECT_EQ(SpecialShape::SPHERE, static_cast<SpecialShape*>(meshes[0].get())->getMeshType());
    EXPECT_EQ(SpecialShape::FILE_MESH, static_cast<SpecialShape*>(meshes[1].get())->getMeshType());

    // "size" is stored as it stands; "Size" is converted by the form factor.
    const std::string sizes = std::string(header) + "<Item class=\"Part\" referent=\"VNT0\"><Properties>"
                                                    "<token name=\"FormFactor\">2</token>"
                                                    "<Vector3 name=\"size\"><X>2</X><Y>0.5</Y><Z>2</Z></Vector3>"
                                                    "</Properties></Item>"
                                                    "<Item class=\"Part\" referent=\"VNT1\"><Properties>"
                                                    "<token name=\"FormFactor\">2</token>"
                                                    "<Vector3 name=\"size\"><X>2</X><Y>0.5</Y><Z>2</Z></Vector3>"
                                                    "<Vector3 name=\"Size\"><X>2</X><Y>0.1</Y><Z>2</Z></Vector3>"
                                                    "</Properties></Item></vantor>";
    const Instances parts = load(sizes);
    ASSERT_EQ(2u, parts.size());
    EXPECT_EQ(V3D::Vector3(2, 0.5f, 2), static_cast<PartInstance*>(parts[0].get())->getSize());
    // Form factor 2 works in heights of 0.4, so a "Size" of 0.1 high comes out as 0.4. The first
    // part keeps its 0.5, which is no multiple of 0.4, because "size" skips that conversion. The
    // tolerance is there because 0.4 has no exact binary form.
    EXPECT_NEAR(0.4f, static_cast<PartInstance*>(parts[1].get())->getSize().y, 1e-5f);
    // "FormFactor" from a file is stored even on a ball.
    const std::string ball = std::string(header) + "<Item class=\"Part\" referent=\"VNT0\"><Properties>"
                                                   "<token name=\"shape\">0</token>"
                                                   "<token name=\"FormFactor\">1</token>"
                                                   "</Properties></Item></vantor>";
    const Instances balls = load(ball);
    ASSERT_EQ(1u, balls.size());
    // Token 0 is the ball and form factor 1 the brick. The size stays at the default 4 by 1.2 by
    // 2, although a ball made that way has unequal sides.
    auto* b = static_cast<PartInstance*>(balls[0].get());
    EXPECT_EQ(Part::BALL, b->getShape());
    EXPECT_EQ(PartInstance::BRICK, b->getFormFactor());
    EXPECT_EQ(V3D::Vector3(4.0f, 1.2f, 2.0f), b->getSize()) << "neither plain setter resizes";
}

// A Feature block is read as the part's own properties only under the names Part and Item, and the
// case counts: "part" is passed over. A block that is passed over does not fail the load; its part
// still arrives, with defaults.
TEST(Documents, OnlyFeatureBlocksNamedPartOrItemHoldOwnProperties) {
    const struct {
        const char* block;
        bool applied;
    } rows[] = {{"Part", true}, {"Item", true}, {"Surface", false}, {"part", false}};
    for (const auto& row : rows) {
        const std::string text = std::string(header) +
                                 "<Item class=\"Part\" referent=\"VNT0\"><Properties>"
                                 "<Feature name=\"" +
                                 row.block +
                                 "\">"
                                 "<string name=\"Name\">Old</string>"
                                 "<bool name=\"Locked\">true</bool>"
                                 "</Feature>"
                                 "</Properties></Item></vantor>";
        const Instances parts = load(text);
        ASSERT_EQ(1u, parts.size()) << row.block;
        auto part = std::static_pointer_cast<PartInstance>(parts[0]);
        // The expected default name is read from a fresh part, so this test does not depend on
        // what that name is.
        EXPECT_EQ(row.applied ? "Old" : make<PartInstance>()->getName(), part->getName()) << row.block;
        EXPECT_EQ(row.applied, part->getLocked()) << row.block;
    }
}

// Two older habits in one file: properties inside a Feature block, and a frame that gives the
// part's corner instead of its centre. The corner can be turned into a centre only later, so the
// part holds on to the frame until it enters the workspace.
TEST(Documents, OlderFilesKeepPropertiesInFeatureBlocksAndCornerFrames) {
    const std::string older = std::string(header) +
                              "<Item class=\"Part\" referent=\"VNT0\"><Properties>"
                              "<Feature name=\"Part\">"
                              "<string name=\"Name\">Old</string>"
                              "<bool name=\"Anchored\">true</bool>"
                              "</Feature>"
                              "<CoordinateFrame name=\"CoordinateFrame\"><X>10</X><Y>0</Y><Z>0</Z>"
                              "<R00>1</R00><R01>0</R01><R02>0</R02><R10>0</R10><R11>1</R11><R12>0</R12>"
                              "<R20>0</R20><R21>0</R21><R22>1</R22></CoordinateFrame>"
                              "</Properties></Item></vantor>";
    const Instances parts = load(older);
    ASSERT_EQ(1u, parts.size());
    auto part = std::static_pointer_cast<PartInstance>(parts[0]);
    EXPECT_EQ("Old", part->getName());
    EXPECT_TRUE(part->getAnchored());
    // Still waiting here, as the part has no parent yet.
    ASSERT_NE(nullptr, part->getStoredFrame());
    // Entering the workspace places the part's corner at the stored frame.
    OpenDataModel game;
    // The move into the workspace uses up the stored frame, which is null from then on, so a later
    // move has nothing left to apply.
    part->setParent(game.workspace());
    EXPECT_EQ(nullptr, part->getStoredFrame());
    // The centre lies half the default size from the corner: 10 + 4/2 = 12, 0 + 1.2/2 = 0.6 and 0
    // + 2/2 = 1. The frame is not turned, so the halves add along the world axes.
    EXPECT_EQ(V3D::Vector3(12.0f, 0.6f, 1.0f), part->getPosition());
}

}  // namespace

TEST(Documents, APlaceWithHostilePartSizesLoadsAndSteps) {
    // Sizes, frames and velocities no user would write. Unchecked, a size of
    // -1e30 or -INF made the broadphase walk some 10^8 cells (the load
    // seemed to hang) and NAN reached a conversion to int. The sizes read
    // back bounded below are what keeps the broadphase's walk short.
    const char* const values[][3] = {
        {"-1e30", "1.2", "2"}, {"4", "-INF", "2"}, {"NAN", "1.2", "NAN"}, {"INF", "INF", "INF"}, {"-4", "-1.2", "-2"}};
    // The Workspace item is left open here; the parts go inside it as children, and its closing
    // tag follows after the loop.
    std::string text = std::string(header) + "<Item class=\"Workspace\" referent=\"VNT0\"><Properties>"
                                             "<string name=\"Name\">Workspace</string></Properties>";
    // The workspace has referent VNT0, so the parts count from 1 to keep each referent unique.
    int referent = 1;
    for (const auto& v : values) {
        // Apart from the size under test, each part also gets a NAN in its position and INF and
        // NAN in its velocity, so the checks at the end cover all three properties for every row.
        text += "<Item class=\"Part\" referent=\"VNT" + std::to_string(referent++) +
                "\"><Properties>"
                "<CoordinateFrame name=\"CFrame\"><X>0</X><Y>NAN</Y><Z>0</Z>"
                "<R00>1</R00><R01>0</R01><R02>0</R02><R10>0</R10><R11>1</R11><R12>0</R12>"
                "<R20>0</R20><R21>0</R21><R22>1</R22></CoordinateFrame>"
                "<Vector3 name=\"Velocity\"><X>INF</X><Y>0</Y><Z>NAN</Z></Vector3>"
                "<Vector3 name=\"size\"><X>" +
                std::string(v[0]) + "</X><Y>" + v[1] + "</Y><Z>" + v[2] +
                "</Z></Vector3>"
                "</Properties></Item>";
    }
    text += "</Item></vantor>";

    OpenDataModel game;
    std::istringstream in(text);
    game->load(in);
    // The service must be running before the steps, so that the parts take part in the simulation.
    game->getRunService()->setRunState(RS_RUNNING);
    // 30 steps of 1/30 make one simulated second.
    for (int i = 0; i < 30; ++i)
        game->step(1.0f / 30.0f);
    // The broadphase holds a few cells per part, not the 10^8 of a part
    // whose size went unchecked.
    EXPECT_LT(game.workspace()->getWorld()->getNumHashNodes(), 2000);

    // The first row is finite, so only its bad axis changes: -1e30 comes back as 512. The next
    // three hold a NAN or an infinity, and the whole vector falls back to the default 4, 1.2, 2.
    // The last comes back as 4, 1.2, 2, which is both its size without the signs and the default.
    const V3D::Vector3 expected[] = {V3D::Vector3(512, 1.2f, 2), V3D::Vector3(4, 1.2f, 2), V3D::Vector3(4, 1.2f, 2),
                                     V3D::Vector3(4, 1.2f, 2), V3D::Vector3(4, 1.2f, 2)};
    std::vector<PartInstance*> parts;
    // The workspace may have children that are not parts, so they are filtered out. The parts stay
    // in document order, which lets parts[i] stand for row i.
    for (const auto& child : *game.workspace()->getChildren())
        if (auto* part = dynamic_cast<PartInstance*>(child.get()))
            parts.push_back(part);
    // Fatal on a mismatch, since the index also runs through the expected sizes.
    ASSERT_EQ(5u, parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(expected[i], parts[i]->getSize()) << i;
        // Read after the steps, so a bad number that came up during the simulation would show here
        // as well.
        EXPECT_TRUE(parts[i]->getCoordinateFrame().translation.isFinite()) << i;
        EXPECT_TRUE(parts[i]->getVelocity().isFinite()) << i;
    }
}

// Special numbers count in any case ("nan", "Inf", "-inf" as "NAN", "INF",
// "-INF"): a vector or frame holding one keeps its default, and a size of
// zero (or a zero axis) takes the least size a brick can have.
TEST(Documents, PlaceNumbersReadAlikeInAnyCaseAndZeroSizesGrow) {
    // One part per row: x, y and z are the size as text, frameY is the height in its frame, and
    // size is what must be read back. A special number discards the whole vector: 8, Inf, 2 gives
    // 4, 1.2, 2 and not 8, 1.2, 2. A zero changes only its own axis: 6, 0, 2 gives 6, 1.2, 2, and
    // three zeros give 1, 1.2, 1.
    struct Row {
        const char* x;
        const char* y;
        const char* z;
        const char* frameY;
        V3D::Vector3 size;
    } rows[] = {
        {"nan", "1.2", "2", "5", V3D::Vector3(4, 1.2f, 2)},  {"8", "Inf", "2", "5", V3D::Vector3(4, 1.2f, 2)},
        {"8", "1.2", "-inf", "5", V3D::Vector3(4, 1.2f, 2)}, {"0", "0", "0", "5", V3D::Vector3(1, 1.2f, 1)},
        {"6", "0", "2", "NaN", V3D::Vector3(6, 1.2f, 2)},
    };
    std::string text = std::string(header) + "<Item class=\"Workspace\" referent=\"VNT0\"><Properties>"
                                             "<string name=\"Name\">Workspace</string></Properties>";
    int referent = 1;
    for (const Row& r : rows) {
        // The rest of the frame is plain, so frameY alone decides whether the frame is kept.
        text += "<Item class=\"Part\" referent=\"VNT" + std::to_string(referent++) +
                "\"><Properties>"
                "<CoordinateFrame name=\"CFrame\"><X>0</X><Y>" +
                std::string(r.frameY) +
                "</Y><Z>0</Z>"
                "<R00>1</R00><R01>0</R01><R02>0</R02><R10>0</R10><R11>1</R11><R12>0</R12>"
                "<R20>0</R20><R21>0</R21><R22>1</R22></CoordinateFrame>"
                "<Vector3 name=\"size\"><X>" +
                r.x + "</X><Y>" + r.y + "</Y><Z>" + r.z +
                "</Z></Vector3>"
                "</Properties></Item>";
    }
    text += "</Item></vantor>";
    OpenDataModel game;
    std::istringstream in(text);
    // Loads straight through the serializer and takes no steps, so the positions read below are
    // still those from the document and can be compared exactly.
    SerializerV2().loadXML(in, game.get());
    std::vector<PartInstance*> parts;
    for (const auto& child : *game.workspace()->getChildren())
        if (auto* part = dynamic_cast<PartInstance*>(child.get()))
            parts.push_back(part);
    ASSERT_EQ(5u, parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(rows[i].size, parts[i]->getSize()) << i;
        const V3D::Vector3 at = parts[i]->getCoordinateFrame().translation;
        EXPECT_TRUE(at.isFinite()) << i;
        // Rows with a good frame must keep their height of 5. The NaN row is only required to have
        // a finite position, whatever the default frame is.
        if (std::string(rows[i].frameY) == "5") {
            EXPECT_EQ(5.0f, at.y) << i;
        }
    }
}
