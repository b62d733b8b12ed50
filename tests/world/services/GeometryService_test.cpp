// The geometry service's box query and ray cast over a game's world.
#include "world/services/GeometryService.h"

#include "core/ServiceProvider.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// Creates the service through the game's provider, so it belongs to that game and its queries see
// that game's workspace.
GeometryService* geometryOf(OpenDataModel& game) { return ServiceProvider::create<GeometryService>(game.get()); }

TEST(GeometryService, IsAServiceNamedGeometry) {
    OpenDataModel game;
    GeometryService* geometry = geometryOf(game);
    ASSERT_NE(nullptr, geometry);
    EXPECT_EQ("Geometry", geometry->getName());
    EXPECT_EQ("Geometry", geometry->getClassName().toString());
    EXPECT_EQ(game.get(), geometry->getParent());
    // The class can also be made by name, without a game.
    auto made = Creatable<Instance>::create(&Name::lookup("Geometry"));
    EXPECT_TRUE(dynamic_cast<GeometryService*>(made.get()));
}

// The length of the direction is the reach of the ray. From y = 15 with a direction of -10 it ends
// at y = 5, still above the floor, and that end point is returned as if it were a hit.
TEST(GeometryService, RayStopsOnTheFloorOrEndsAtItsReach) {
    OpenDataModel game;
    // The centre is at -0.6 and the height is 1.2, so the top face lies at y = 0.
    auto floor = partAt(V3D::Vector3(0, -0.6f, 0), game.workspace(), V3D::Vector3(32, 1.2f, 32));
    floor->setAnchored(true);
    GeometryService* geometry = geometryOf(game);

    const struct {
        const char* name;
        V3D::Vector3 origin;
        V3D::Vector3 direction;
        V3D::Vector3 expected;
    } cases[] = {
        {"hits the top face", {1, 5, 2}, {0, -10, 0}, {1, 0, 2}},
        {"short of the floor", {1, 15, 2}, {0, -10, 0}, {1, 5, 2}},
        {"beside the floor", {40, 5, 0}, {0, -10, 0}, {40, -5, 0}},
    };
    for (const auto& c : cases) {
        const V3D::Vector3 hit =
            geometry->getHitPoint(nullptr, V3D::Ray::fromOriginAndDirection(c.origin, c.direction));
        EXPECT_NEAR(c.expected.x, hit.x, 1e-3f) << c.name;
        EXPECT_NEAR(c.expected.y, hit.y, 1e-3f) << c.name;
        EXPECT_NEAR(c.expected.z, hit.z, 1e-3f) << c.name;
    }
}

// The ray starts at y = 5 above three stacked parts. The model's part spans y 2.5 to 3.5, the
// ghost 1.5 to 2.5, and the floor's top is at 0, so the height of the hit tells which part stopped
// it.
TEST(GeometryService, RayPassesTheFilterSourceAndPartsThatDoNotCollide) {
    OpenDataModel game;
    auto floor = partAt(V3D::Vector3(0, -0.6f, 0), game.workspace(), V3D::Vector3(32, 1.2f, 32));
    floor->setAnchored(true);
    auto model = make<ModelInstance>();
    model->setParent(game.workspace());
    auto own = partAt(V3D::Vector3(0, 3, 0), model.get(), V3D::Vector3(4, 1, 4));
    own->setAnchored(true);
    auto ghost = partAt(V3D::Vector3(0, 2, 0), game.workspace(), V3D::Vector3(4, 1, 4));
    ghost->setAnchored(true);
    // This alone lets rays through; the ghost is not under the filter model.
    ghost->setCanCollide(false);
    GeometryService* geometry = geometryOf(game);
    const V3D::Ray down = V3D::Ray::fromOriginAndDirection(V3D::Vector3(0, 5, 0), V3D::Vector3(0, -10, 0));

    // The filter is the model, not the part, so leaving out an instance also leaves out the parts
    // below it.
    EXPECT_NEAR(0.0f, geometry->getHitPoint(model.get(), down).y, 1e-3f) << "own part and ghost are passed";
    EXPECT_NEAR(3.5f, geometry->getHitPoint(nullptr, down).y, 1e-3f) << "another's part stops the ray";
}

// The query adds to the caller's array and does not clear it. Part b is put in beforehand although
// it stands ten units away from the box, so finding it at index 0 shows that earlier contents and
// their order survive.
TEST(GeometryService, BoxQueryAppendsThePartsItTouches) {
    OpenDataModel game;
    auto a = partAt(V3D::Vector3(0, 5, 0), game.workspace(), V3D::Vector3(2, 2, 2));
    auto b = partAt(V3D::Vector3(10, 5, 0), game.workspace(), V3D::Vector3(2, 2, 2));
    a->setAnchored(true);
    b->setAnchored(true);
    GeometryService* geometry = geometryOf(game);

    V3D::Array<PartInstance*> out;
    out.append(b.get());
    geometry->getPartsInBox(V3D::Vector3(-1, 4, -1), V3D::Vector3(1, 6, 1), nullptr, out);
    ASSERT_EQ(2, out.size()) << "what the array held stays";
    EXPECT_EQ(b.get(), out[0]);
    EXPECT_EQ(a.get(), out[1]);

    // Emptied by hand, because the query would otherwise append after the two entries already
    // there.
    out.resize(0, false);
    // The same box as before, now with a's own primitive to ignore, and a was the only part in it.
    geometry->getPartsInBox(V3D::Vector3(-1, 4, -1), V3D::Vector3(1, 6, 1), a->getPrimitive(), out);
    EXPECT_EQ(0, out.size()) << "the ignored primitive is left out";
}

// Without a workspace to search, the box query leaves the array as it is and the ray cast gives
// the zero vector.
TEST(GeometryService, OutsideAGameWithAWorkspaceItAnswersNothing) {
    auto geometry = make<GeometryService>();
    V3D::Array<PartInstance*> out;
    geometry->getPartsInBox(V3D::Vector3(-100, -100, -100), V3D::Vector3(100, 100, 100), nullptr, out);
    EXPECT_EQ(0, out.size());
    const V3D::Vector3 hit = geometry->getHitPoint(
        nullptr, V3D::Ray::fromOriginAndDirection(V3D::Vector3(1, 5, 2), V3D::Vector3(0, -10, 0)));
    // Not the end of the ray, which would be (1, -5, 2) and is what a miss inside a game returns.
    EXPECT_EQ(V3D::Vector3::zero(), hit);

    // A service that leaves its game no longer reaches that game's world.
    OpenDataModel game;
    auto part = partAt(V3D::Vector3(0, 5, 0), game.workspace(), V3D::Vector3(2, 2, 2));
    part->setAnchored(true);
    GeometryService* inGame = geometryOf(game);
    // Holds a reference so that the service stays alive once its parent is cleared and inGame
    // remains valid.
    auto kept = shared_from(inGame);
    kept->setParent(nullptr);
    // The box encloses the part exactly, so an empty answer can only come from the service having
    // left the game.
    inGame->getPartsInBox(V3D::Vector3(-1, 4, -1), V3D::Vector3(1, 6, 1), nullptr, out);
    EXPECT_EQ(0, out.size());
}

}  // namespace
