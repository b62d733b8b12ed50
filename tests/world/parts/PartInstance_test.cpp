/*
 * Exercises a part from its defaults to its entry into the physics: setters that clamp, snap or
 * refuse values, the changes they announce, resizing, surfaces, touch signals, drawing, joints and
 * the queue for the world. Tests of plain properties use a part with no parent, while those that
 * need contacts, joints or steps build a game and use its workspace. ChangeLog and Warnings
 * register themselves for as long as they live, so the place where one is declared decides what it
 * records. Many tables make a new part for each row, which keeps one row's state out of the next.
 */
#include "world/WorldTestSupport.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/StandardOut.h"
#include "physics/World.h"
#include "world/model/RunService.h"
#include "world/parts/PartSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// Records the names of the properties whose changes an instance announces.
struct ChangeLog : Listener<Instance, PropertyChanged> {
    // The log is tied to the instance by raw pointer in both directions, so it must be declared
    // after the part it watches and be destroyed before it.
    explicit ChangeLog(Instance* instance) : instance(instance) { instance->addListener(this); }
    ~ChangeLog() { instance->removeListener(this); }
    // Names are kept in the order of announcement and with repeats, so a comparison with the whole
    // list also checks order and count.
    void onEvent(Instance*, const PropertyChanged& e) override { names.push_back(e.descriptor->name.toString()); }
    Instance* instance;
    std::vector<std::string> names;
};

// Compares within 1e-5, because sizes such as 1.2 and their halves have no exact float value.
void expectVector(const V3D::Vector3& expected, const V3D::Vector3& actual, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-5f) << what << " component " << i;
}

// The name must belong to a declared property, since the search result is dereferenced without a
// test.
const Reflection::PropertyDescriptor* property(const char* name) {
    return *PartInstance::classDescriptor().properties.findDescriptor(name);
}

TEST(PartInstance, NewPartHasItsDefaults) {
    auto part = make<PartInstance>();
    EXPECT_EQ(V3D::Vector3(4.0f, 1.2f, 2.0f), part->getSize());
    EXPECT_EQ(Part::BLOCK, part->getShape());
    EXPECT_EQ(PartInstance::BRICK, part->getFormFactor());
    EXPECT_EQ(194, part->getBrickColor().number());
    EXPECT_FLOAT_EQ(0.3f, part->getFriction());
    EXPECT_FLOAT_EQ(0.5f, part->getElasticity());
    EXPECT_FALSE(part->getAnchored());
    EXPECT_TRUE(part->getCanCollide());
    EXPECT_FALSE(part->getLocked());
    EXPECT_EQ(V3D::CoordinateFrame(), part->getCoordinateFrame());
    // Indexed by the value of NormalId: studs stand at 1 and inlets at 4, and the other four faces
    // are smooth.
    const SurfaceType expected[6] = {SMOOTH, STUDS, SMOOTH, SMOOTH, INLET, SMOOTH};
    for (int face = 0; face < 6; ++face) {
        const NormalId id = static_cast<NormalId>(face);
        EXPECT_EQ(expected[face], part->getSurfaceType(id)) << face;
        EXPECT_EQ(Controller::NoInput, part->getSurfaceData(id).input) << face;
        EXPECT_FLOAT_EQ(-0.5f, part->getSurfaceData(id).paramA) << face;
        EXPECT_FLOAT_EQ(0.5f, part->getSurfaceData(id).paramB) << face;
    }
    // A primitive leads back to the part that owns it, and a null primitive gives a null part, so
    // callers need no test of their own before asking. Part and primitive also share one guid.
    EXPECT_EQ(part.get(), PartInstance::fromPrimitive(part->getPrimitive()));
    EXPECT_EQ(nullptr, PartInstance::fromPrimitive(nullptr));
    EXPECT_EQ(part->getGuid(), part->getPrimitive()->getGuid());
}

TEST(PartInstance, FrameSetterIgnoresEqualFramesAndOrthonormalises) {
    auto part = make<PartInstance>();
    ChangeLog log(part.get());
    // A new part already has this frame, so the call must return without an announcement.
    part->setCoordinateFrame(V3D::CoordinateFrame());
    EXPECT_TRUE(log.names.empty());

    // The x axis has length 2, so the matrix is no rotation. The setter has to make it one while
    // leaving the translation (1, 2, 3) as given, and the one write is announced as CFrame and
    // then as Position.
    V3D::Matrix3 skewed(2, 0, 0, 0, 1, 0, 0, 0, 1);
    part->setCoordinateFrame(V3D::CoordinateFrame(skewed, V3D::Vector3(1, 2, 3)));
    EXPECT_TRUE(part->getCoordinateFrame().rotation.isOrthonormal());
    EXPECT_EQ(V3D::Vector3(1, 2, 3), part->getPosition());
    EXPECT_EQ((std::vector<std::string>{"CFrame", "Position"}), log.names);
}

TEST(PartInstance, ClampedAndCoupledSetters) {
    // Friction is held to 0 up to 2 and elasticity to 0 up to 1. The same 1.5 is therefore kept as
    // friction but cut to 1 as elasticity. Writing and reading both go through the descriptor, so
    // the limits hold for values set by name.
    const struct {
        const char* name;
        float set;
        float stored;
    } rows[] = {
        {"Friction", 5.0f, 2.0f},   {"Friction", -1.0f, 0.0f},   {"Friction", 1.5f, 1.5f},
        {"Elasticity", 1.5f, 1.0f}, {"Elasticity", -3.0f, 0.0f}, {"Elasticity", 0.25f, 0.25f},
    };
    for (const auto& row : rows) {
        auto part = make<PartInstance>();
        const Reflection::PropertyDescriptor* p = property(row.name);
        p->setValue(part.get(), Reflection::Value(row.set));
        Reflection::Value v;
        p->getValue(part.get(), v);
        EXPECT_FLOAT_EQ(row.stored, v.read<float>()) << row.name << " " << row.set;
    }
}

TEST(PartInstance, CanCollideReadsFalseWhileDragged) {
    auto part = make<PartInstance>();
    // Dragging lays a temporary state over the stored one: the primitive is anchored and does not
    // collide, while the part's own Anchored still reads false.
    part->setDragging(true);
    EXPECT_FALSE(part->getCanCollide());
    // Setting the property during the drag must not switch collisions back on; the reading turns
    // true after the drag has ended.
    part->setCanCollide(true);
    EXPECT_FALSE(part->getCanCollide());
    EXPECT_TRUE(part->getPrimitive()->isAnchored());
    EXPECT_FALSE(part->getAnchored());
    part->setDragging(false);
    EXPECT_TRUE(part->getCanCollide());
}

TEST(PartInstance, ColourStoresTheClosestBrickColourAndAnnouncesBoth) {
    auto part = make<PartInstance>();
    ChangeLog log(part.get());
    // This is the colour the part already has, so nothing is announced. Pure red, set next, is
    // stored as the brick colour closest to it, which changes both properties at once.
    part->setColor(BrickColor(194).color3());
    EXPECT_TRUE(log.names.empty());
    part->setColor(V3D::Color3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(BrickColor::closest(V3D::Color3(1.0f, 0.0f, 0.0f)), part->getBrickColor());
    EXPECT_EQ((std::vector<std::string>{"BrickColor", "Color"}), log.names);
}

TEST(PartInstance, CameraDistanceFadesThePart) {
    // The alpha is 0 at distance 2, one half at 4 and 1 at 10.
    const struct {
        float distance;
        float alpha;
    } rows[] = {{2.0f, 0.0f}, {4.0f, 0.5f}, {10.0f, 1.0f}};
    for (const auto& row : rows) {
        auto part = make<PartInstance>();
        part->onCameraNear(row.distance);
        EXPECT_FLOAT_EQ(row.alpha, part->getCachedFrameRecord().alpha) << row.distance;
    }
    auto part = make<PartInstance>();
    part->setTransparency(0.5f);
    part->onCameraNear(4.0f);
    auto decal = make<Instance>();
    decal->setParent(part.get());
    // The child takes its parent's transparency and camera fade together: half of the part shows,
    // and at distance 4 half of that, so 1 - 0.5 x 0.5 = 0.75. Asked of the part itself, which has
    // no parent here, the answer is 0.
    EXPECT_FLOAT_EQ(0.75f, PartInstance::effectiveTransparency(decal.get()));
    EXPECT_FLOAT_EQ(0.0f, PartInstance::effectiveTransparency(part.get()));
}

TEST(PartSizing, RejoiningSizeSetterSnapsByFormFactor) {
    // A plate height of 0.1 is 0.25 plate units, is raised to 1 and comes back as 0.4, while 0.5
    // is 1.25 units and passes. A brick height of 3.0 is kept although it is no multiple of 1.2,
    // so the brick row shows a least height and not a grid.
    const struct {
        PartInstance::FormFactor formFactor;
        V3D::Vector3 set;
        V3D::Vector3 expected;
    } rows[] = {
        {PartInstance::BRICK, V3D::Vector3(0.5f, 0.5f, 0.5f), V3D::Vector3(1.0f, 1.2f, 1.0f)},
        {PartInstance::SYMMETRIC, V3D::Vector3(0.5f, 0.5f, 0.5f), V3D::Vector3(1.0f, 1.0f, 1.0f)},
        // The height is converted to plate units (x 2.5), snapped and
        // converted back: half a stud stays half a stud.
        {PartInstance::PLATE, V3D::Vector3(0.5f, 0.5f, 0.5f), V3D::Vector3(1.0f, 0.5f, 1.0f)},
        {PartInstance::PLATE, V3D::Vector3(2.0f, 0.1f, 3.0f), V3D::Vector3(2.0f, 0.4f, 3.0f)},
        {PartInstance::BRICK, V3D::Vector3(3.0f, 3.0f, 7.0f), V3D::Vector3(3.0f, 3.0f, 7.0f)},
    };
    for (const auto& row : rows) {
        auto part = make<PartInstance>();
        // The form factor has to be set before the size, because it decides how the size is
        // snapped.
        part->setFormFactor(row.formFactor);
        part->setSizeUi(row.set);
        expectVector(row.expected, part->getSize(), "form factor " + std::to_string(row.formFactor));
    }
}

TEST(PartSizing, BallsAndCylindersStayCubic) {
    auto ball = make<PartInstance>();
    ball->setShape(Part::BALL);
    // The x component sets all three axes. Here it is the smallest, and in the brick below, 4 x
    // 1.2 x 2, it is the largest, so neither the minimum nor the maximum would pass both checks.
    ball->setSize(V3D::Vector3(2, 5, 7));
    EXPECT_EQ(V3D::Vector3(2, 2, 2), ball->getSize());

    auto brick = make<PartInstance>();
    ChangeLog log(brick.get());
    brick->setShapeUi(Part::BALL);
    EXPECT_EQ(PartInstance::SYMMETRIC, brick->getFormFactor());
    EXPECT_EQ(V3D::Vector3(4, 4, 4), brick->getSize());
    // One change of shape pulls the form factor and the size with it. Shape and size are each
    // announced under two names, the lower-case one first.
    EXPECT_EQ((std::vector<std::string>{"FormFactor", "shape", "Shape", "size", "Size"}), log.names);

    auto cylinder = make<PartInstance>();
    cylinder->setShapeUi(Part::CYLINDER);
    // A cylinder stays symmetric, so this request through the interface setter is dropped without
    // an error, in contrast to the plain setter below.
    cylinder->setFormFactorUi(PartInstance::BRICK);
    EXPECT_EQ(PartInstance::SYMMETRIC, cylinder->getFormFactor());
    // The stored form factor of a file is taken as it is.
    cylinder->setFormFactor(PartInstance::BRICK);
    EXPECT_EQ(PartInstance::BRICK, cylinder->getFormFactor());
    EXPECT_EQ(V3D::Vector3(4, 4, 4), cylinder->getSize());
}

TEST(PartSizing, FormFactorChangesResizeTheHeight) {
    // The number of units is kept and the unit changes: two bricks, 2.4, become two plates, 0.8,
    // and one plate, 0.4, becomes one brick, 1.2. Between a brick and a symmetric part, 1.2
    // becomes one stud.
    const struct {
        PartInstance::FormFactor from;
        float height;
        PartInstance::FormFactor to;
        float expected;
    } rows[] = {
        {PartInstance::BRICK, 1.2f, PartInstance::PLATE, 0.4f},
        {PartInstance::BRICK, 2.4f, PartInstance::PLATE, 0.8f},
        {PartInstance::PLATE, 0.4f, PartInstance::BRICK, 1.2f},
        {PartInstance::BRICK, 1.2f, PartInstance::SYMMETRIC, 1.0f},
    };
    for (const auto& row : rows) {
        auto part = make<PartInstance>();
        // The plain setter prepares the starting state and the interface setter is the one under
        // test, as that is the call that converts the height.
        part->setFormFactor(row.from);
        part->setSize(V3D::Vector3(4.0f, row.height, 2.0f));
        part->setFormFactorUi(row.to);
        EXPECT_EQ(row.to, part->getFormFactor());
        EXPECT_NEAR(row.expected, part->getSize().y, 1e-5f) << row.from << " " << row.height << " " << row.to;
    }
}

TEST(PartSizing, ResizeHandleKeepsTheOppositeFace) {
    auto part = make<PartInstance>();
    // Zero steps change nothing, and the return value says so.
    EXPECT_FALSE(part->resize(FaceBottom, 0));
    EXPECT_EQ(V3D::Vector3(4.0f, 1.2f, 2.0f), part->getSize());

    EXPECT_TRUE(part->resize(FaceBottom, 1));
    expectVector(V3D::Vector3(4.0f, 2.4f, 2.0f), part->getSize(), "size");
    // One brick of height is added below: the bottom goes from -0.6 to -1.8 and the top stays at
    // 0.6, which puts the centre at -0.6.
    expectVector(V3D::Vector3(0.0f, -0.6f, 0.0f), part->getPosition(), "centre");

    auto other = make<PartInstance>();
    // Sideways a step is one stud, so two steps take the width from 4 to 6. The left face stays at
    // -2 and the centre goes to +1.
    EXPECT_TRUE(other->resize(FaceRight, 2));
    expectVector(V3D::Vector3(6.0f, 1.2f, 2.0f), other->getSize(), "size +x");
    expectVector(V3D::Vector3(1.0f, 0.0f, 0.0f), other->getPosition(), "centre +x");
}

// The handle moves the centre by half the change, in the part's own frame,
// so that the opposite face stays; balls and cylinders grow on every axis.
TEST(PartSizing, ResizeHandleTable) {
    // Turns the part's own y axis to the world's -x, so growing the top by 1.2 moves the centre by
    // -0.6 in x and not in y.
    const V3D::Matrix3 quarterTurnZ(0, -1, 0, 1, 0, 0, 0, 0, 1);
    // The left row asks for 4 - 5 = -1 and gets the least width, 1. The centre follows the change
    // actually made, 3 and not 5, so the right face stays at 2 and the centre lands at 2 - 0.5 =
    // 1.5. A ball's centre moves on every axis with the sign of the pulled face: one step on the
    // left gives -0.5 three times.
    const struct {
        const char* what;
        Part::PartType shape;
        V3D::Matrix3 rotation;
        NormalId face;
        int steps;
        V3D::Vector3 size;
        V3D::Vector3 centre;
    } rows[] = {
        {"block top", Part::BLOCK, V3D::Matrix3::identity(), FaceTop, 1, {4, 2.4f, 2}, {0, 0.6f, 0}},
        {"block back", Part::BLOCK, V3D::Matrix3::identity(), FaceBack, 3, {4, 1.2f, 5}, {0, 0, 1.5f}},
        {"block front shrinks", Part::BLOCK, V3D::Matrix3::identity(), FaceFront, -1, {4, 1.2f, 1}, {0, 0, 0.5f}},
        {"block left cannot go below a stud",
         Part::BLOCK,
         V3D::Matrix3::identity(),
         FaceLeft,
         -5,
         {1, 1.2f, 2},
         {1.5f, 0, 0}},
        {"turned block top", Part::BLOCK, quarterTurnZ, FaceTop, 1, {4, 2.4f, 2}, {-0.6f, 0, 0}},
        {"ball left", Part::BALL, V3D::Matrix3::identity(), FaceLeft, 1, {5, 5, 5}, {-0.5f, -0.5f, -0.5f}},
        {"cylinder top", Part::CYLINDER, V3D::Matrix3::identity(), FaceTop, 2, {6, 6, 6}, {1, 1, 1}},
    };
    for (const auto& row : rows) {
        auto part = make<PartInstance>();
        part->setShapeUi(row.shape);
        // Balls and cylinders are already 4 x 4 x 4 at this point. The turned frame sits at the
        // origin, so the position after the resize is the shift itself.
        part->setCoordinateFrame(V3D::CoordinateFrame(row.rotation, V3D::Vector3()));
        EXPECT_TRUE(part->resize(row.face, row.steps)) << row.what;
        expectVector(row.size, part->getSize(), std::string(row.what) + " size");
        expectVector(row.centre, part->getPosition(), std::string(row.what) + " centre");
    }
}

TEST(PartSizing, BlockedResizeIsUndone) {
    OpenDataModel game;
    // The part spans 5.0 to 6.2 in y and the roof starts at 7.0 - 0.6 = 6.4. The gap of 0.2 is
    // less than the 1.2 of one step upwards, so the part would end inside the roof.
    auto part = partAt(V3D::Vector3(0, 5.6f, 0), game.workspace());
    part->setAnchored(true);
    auto roof = partAt(V3D::Vector3(0, 7.0f, 0), game.workspace());
    roof->setAnchored(true);
    EXPECT_FALSE(part->resize(FaceTop, 1)) << "growing into the roof lifts the part";
    expectVector(V3D::Vector3(4, 1.2f, 2), part->getSize(), "size");
    expectVector(V3D::Vector3(0, 5.6f, 0), part->getPosition(), "centre");
    // The same part is used again, which also shows that the undone resize left it in working
    // order. Its centre goes from 5.6 to 5.0 and its top stays at 6.2.
    EXPECT_TRUE(part->resize(FaceBottom, 1)) << "growing downwards is free";
    expectVector(V3D::Vector3(0, 5.0f, 0), part->getPosition(), "centre after growing down");
}

// A file that names both the stored and the shown size sets the size twice:
// "size" as it stands, "Size" converted by the form factor.
TEST(PartSizing, StoredAndShownSizeFromAFile) {
    // The later write wins. With "size" last a brick height of 0.5 stays as it is; with "Size"
    // last the same height is raised to 1.2.
    const struct {
        PartInstance::FormFactor formFactor;
        const char* first;
        const char* second;
        V3D::Vector3 value;
        V3D::Vector3 expected;
    } rows[] = {
        {PartInstance::BRICK, "Size", "size", V3D::Vector3(2, 0.5f, 2), V3D::Vector3(2, 0.5f, 2)},
        {PartInstance::BRICK, "size", "Size", V3D::Vector3(2, 0.5f, 2), V3D::Vector3(2, 1.2f, 2)},
        {PartInstance::PLATE, "size", "Size", V3D::Vector3(2, 0.1f, 0.5f), V3D::Vector3(2, 0.4f, 1)},
        {PartInstance::SYMMETRIC, "size", "Size", V3D::Vector3(0.5f, 3, 2), V3D::Vector3(1, 3, 2)},
    };
    for (const auto& row : rows) {
        auto part = make<PartInstance>();
        part->setFormFactor(row.formFactor);
        property(row.first)->setValue(part.get(), Reflection::Value(row.value));
        property(row.second)->setValue(part.get(), Reflection::Value(row.value));
        expectVector(row.expected, part->getSize(), std::string(row.first) + " then " + row.second);
    }
}

TEST(PartSizing, LegacyCornerStaysWhenResized) {
    auto part = make<PartInstance>();
    // Giving the part a stored frame is what makes the corner the fixed point, so this has to come
    // before the resize. With a fixed centre the corner would move by half the growth, (2, 0.6,
    // 1).
    part->setStoredFrame(V3D::CoordinateFrame());
    const V3D::Vector3 corner = part->getPrimitive()->getCornerFrame().translation;
    part->setSize(V3D::Vector3(8, 2.4f, 4));
    expectVector(corner, part->getPrimitive()->getCornerFrame().translation, "corner");
}

TEST(PartInstance, SurfacesAnnounceOnlyRealChanges) {
    auto part = make<PartInstance>();
    ChangeLog log(part.get());
    // Both values equal what a new part has, so neither call may announce anything.
    part->getSurface(FaceLeft).setSurfaceType(SMOOTH);
    part->getSurface(FaceTop).setParamA(-0.5f);
    EXPECT_TRUE(log.names.empty());
    part->getSurface(FaceTop).setParamA(1.0f);
    // Going back to the default is a real change as well, so TopParamA is logged twice, and the
    // face then counts as default again.
    part->getSurface(FaceTop).setParamA(-0.5f);
    part->getSurface(FaceLeft).setSurfaceType(HINGE);
    EXPECT_EQ((std::vector<std::string>{"TopParamA", "TopParamA", "LeftSurface"}), log.names);
    EXPECT_TRUE(part->hasMovingSurface());
    EXPECT_TRUE(part->getSurfaceData(FaceTop).isDefault());
    // The record kept for drawing has to follow the new surface type, or the face would still be
    // drawn as smooth.
    EXPECT_EQ(HINGE, part->getCachedFrameRecord().surfaces[FaceLeft]);
}

TEST(PartInstance, SurfaceHitNamesTheFaceTheRayMeets) {
    auto part = make<PartInstance>();
    // The part lies at the origin, so each ray runs along an axis straight at the middle of a
    // face. The third row shows that the front is the face towards -z.
    const struct {
        V3D::Vector3 origin;
        V3D::Vector3 direction;
        NormalId face;
    } rows[] = {
        {V3D::Vector3(0, 10, 0), V3D::Vector3(0, -1, 0), FaceTop},
        {V3D::Vector3(10, 0, 0), V3D::Vector3(-1, 0, 0), FaceRight},
        {V3D::Vector3(0, 0, -10), V3D::Vector3(0, 0, 1), FaceFront},
    };
    for (const auto& row : rows) {
        // Starts as no face, so a hit that did not fill in the face would be noticed.
        NormalId face = FaceNone;
        Surface* surface = part->surfaceHit(V3D::Ray::fromOriginAndDirection(row.origin, row.direction), face);
        ASSERT_NE(nullptr, surface) << row.face;
        EXPECT_EQ(row.face, face);
        EXPECT_EQ(row.face, surface->getFace());
    }
    // This ray starts above the part and points away from it. The box lies behind the origin, so
    // there is no hit and the surface is null.
    NormalId face = FaceNone;
    EXPECT_EQ(nullptr,
              part->surfaceHit(V3D::Ray::fromOriginAndDirection(V3D::Vector3(0, 10, 0), V3D::Vector3(0, 1, 0)), face));
}

TEST(PartInstance, AlignmentFollowsTheStudioGrid) {
    // The edges decide, not the centre. At y = 0.6 the bottom of a 1.2 high part lies at 0 and at
    // y = 1.8 it lies at 1.2, both on the grid; at 0.65 it lies at 0.05. At x = 0.5 the sides lie
    // at -1.5 and 2.5, off the whole studs.
    const struct {
        V3D::Vector3 position;
        bool aligned;
    } rows[] = {
        {V3D::Vector3(0.0f, 0.6f, 0.0f), true},
        {V3D::Vector3(0.5f, 0.6f, 0.0f), false},
        {V3D::Vector3(3.0f, 1.8f, -2.0f), true},
        {V3D::Vector3(0.0f, 0.65f, 0.0f), false},
    };
    for (const auto& row : rows) {
        auto part = partAt(row.position);
        EXPECT_EQ(row.aligned, part->isAligned()) << row.position.x << " " << row.position.y;
    }
}

TEST(PartInstance, LockedInSubtree) {
    auto model = make<ModelInstance>();
    auto a = partAt(V3D::Vector3(), model.get());
    auto b = partAt(V3D::Vector3(), model.get());
    auto inner = partAt(V3D::Vector3(), a.get());
    EXPECT_FALSE(PartInstance::isLockedInSubtree(model.get()));
    PartInstance::setLockedInSubtree(model.get(), true);
    EXPECT_TRUE(a->getLocked());
    EXPECT_TRUE(b->getLocked());
    // Children of parts are not visited.
    EXPECT_FALSE(inner->getLocked());
    // The answer is true although the part below a is still unlocked: the question skips children
    // of parts just as the setter does.
    EXPECT_TRUE(PartInstance::isLockedInSubtree(model.get()));
}

// The typed descriptors native code uses are the ones scripts reach by name.
TEST(PartInstance, TypedSignalsAreTheReflectedOnes) {
    const auto& signals = PartInstance::classDescriptor().signals;
    const std::pair<const Reflection::SignalDescriptor*, const char*> cases[] = {
        {&PartSignals::touched(), "Touched"}, {&PartSignals::outfitChanged(), "OutfitChanged"}};
    // Comparing addresses proves that both routes reach one descriptor; two descriptors with the
    // same name would keep separate meanings for native code and scripts.
    for (const auto& [typed, name] : cases) {
        auto it = signals.findDescriptor(name);
        ASSERT_NE(it, signals.end()) << name;
        EXPECT_EQ(*it, typed) << name;
    }
}

TEST(PartInstance, TouchReportsWantedOnlyWhileTouchedIsConnected) {
    auto part = make<PartInstance>();
    EXPECT_FALSE(part->hasTouchedListeners());
    // The slot writes to this variable by reference, so it must outlive the connection, which is
    // cut before the test ends.
    std::shared_ptr<Instance> heard;
    Reflection::Connection c =
        PartSignals::touched().connect(part.get(), [&](std::shared_ptr<Instance> other) { heard = other; });
    EXPECT_TRUE(part->hasTouchedListeners());
    auto other = make<PartInstance>();
    // The call takes a raw pointer and the slot receives a shared one, which must own the same
    // object as the test's own pointer.
    part->fireTouched(other.get());
    EXPECT_EQ(other, heard);
    c.disconnect();
    EXPECT_FALSE(part->hasTouchedListeners());
}

}  // namespace

#include "core/settings/DebugSettings.h"
#include "world/RecordingAdorn.h"

namespace {

TEST(PartAdornments, CylindersAndMovingFacesDrawInTheirControllerColour) {
    auto cylinder = make<PartInstance>();
    // No face is changed here, so it is the cylinder shape alone that asks for drawing. The plain
    // block has neither reason and is skipped.
    cylinder->setShape(Part::CYLINDER);
    auto plain = make<PartInstance>();
    auto hinged = make<PartInstance>();
    hinged->getSurface(FaceTop).setSurfaceType(HINGE);
    EXPECT_TRUE(cylinder->shouldRender3dAdorn());
    EXPECT_FALSE(plain->shouldRender3dAdorn());
    EXPECT_TRUE(hinged->shouldRender3dAdorn());
    RecordingAdorn adorn;
    cylinder->render3dAdorn(&adorn);
    EXPECT_EQ(4u, adorn.quads.size()) << "a cross on each end";
    EXPECT_TRUE(adorn.cylinders.empty());
    auto motor = make<PartInstance>();
    motor->getSurface(FaceRight).setSurfaceType(MOTOR);
    RecordingAdorn motorAdorn;
    motor->render3dAdorn(&motorAdorn);
    // An assertion that ends the test, because the next line reads the second cylinder, the disc,
    // by index.
    ASSERT_EQ(2u, motorAdorn.cylinders.size()) << "the axle and the disc";
    EXPECT_EQ(V3D::Color4(0.7f, 0.7f, 0.7f, 1.0f), motorAdorn.cylinders[1].color) << "no controller: gray";
}

TEST(PartAdornments, DiagnosticSwitchesShowAnchorsAxesAndUnalignedParts) {
    DebugSettings* debug = DebugSettings::singleton();
    // The switches belong to one object shared by the whole test program, so each one turned on
    // here has to be turned off again.
    debug->setShowAnchors(true);
    debug->setShowPartCoords(true);
    debug->setShowUnalignedParts(true);
    // At x = 0.5 the part is off the grid, which the third switch needs in order to draw anything.
    auto part = partAt(V3D::Vector3(0.5f, 0.6f, 0));
    part->setAnchored(true);
    RecordingAdorn adorn;
    EXPECT_TRUE(part->shouldRender3dAdorn());
    part->render3dAdorn(&adorn);
    // Reset as soon as the drawing is recorded and before the assertion on the number of boxes,
    // which could leave the test early with the switches still on.
    debug->setShowAnchors(false);
    debug->setShowPartCoords(false);
    debug->setShowUnalignedParts(false);
    EXPECT_EQ((std::vector<float>{10.0f}), adorn.axesLengths);
    // The outline of the face that points down, then the yellow box of a
    // part off the grid.
    ASSERT_EQ(4u + 12u, adorn.boxes.size());
    // Four bars outline the bottom face and twelve follow the edges of the whole box. The anchor
    // bars come first and have their top 0.2 above the bottom, at -0.6 + 0.2 = -0.4.
    const float bottom = -part->getSize().y * 0.5f;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(V3D::Color4(0.5f, 0.5f, 0.5f, 1.0f), adorn.boxes[i].color);
        EXPECT_FLOAT_EQ(bottom + 0.2f, adorn.boxes[i].box.high().y);
    }
    for (std::size_t i = 4; i < adorn.boxes.size(); ++i)
        EXPECT_EQ(V3D::Color4(1.0f, 1.0f, 0.0f, 1.0f), adorn.boxes[i].color);
}

TEST(PartAdornments, ModelAxesOnlyForTopLevelModels) {
    OpenDataModel game;
    auto top = make<ModelInstance>();
    top->setParent(game.workspace());
    auto inner = make<ModelInstance>();
    inner->setParent(top.get());
    // Both models see the same switch, so the difference in the answers comes from their place in
    // the tree. The switch is shared by other tests and is turned off again below.
    DebugSettings::singleton()->setShowModelCoords(true);
    EXPECT_TRUE(top->shouldRender3dAdorn());
    EXPECT_FALSE(inner->shouldRender3dAdorn());
    DebugSettings::singleton()->setShowModelCoords(false);
    EXPECT_FALSE(top->shouldRender3dAdorn());
}

}  // namespace

#include "physics/joints/Joint.h"

namespace {

// A kernel joint of a given kind between two parts' primitives.
struct KindJoint : Joint {
    // The first frame belongs to the first primitive and the second frame to the second. The test
    // below relies on this when it places the part on either side of the joint.
    KindJoint(JointType type, Primitive* a, Primitive* b, const V3D::CoordinateFrame& fa,
              const V3D::CoordinateFrame& fb)
        : Joint(a, b, fa, fb), type(type) {}
    // The world asks a joint for its kind through this call, so one struct can stand in for
    // hinges, motors and glue.
    JointType getJointType() const override { return type; }
    JointType type;
};

// A joint frame whose Z axis points along the given unit direction.
V3D::CoordinateFrame zAlong(const V3D::Vector3& z) {
    // The helper axis must stand at right angles to z: for up, (0, 1, 0), it is (1, 0, 0), and for
    // right, (1, 0, 0), it is (0, 0, 1). The cross product then gives the y column, for up (0, 0,
    // -1), and the frame is right-handed. This holds for directions along the axes, which is what
    // the callers pass.
    const V3D::Vector3 x = std::fabs(z.x) > 0.5f ? V3D::Vector3(0, 0, 1) : V3D::Vector3(1, 0, 0);
    V3D::Matrix3 r;
    r.setColumn(0, x);
    r.setColumn(1, z.cross(x));
    r.setColumn(2, z);
    return V3D::CoordinateFrame(r, V3D::Vector3());
}

// Parts made in one step past a step's budget wait out of the physics:
// joining one or giving it a position enters it at once, taking it out of
// the workspace drops it from the queue, a frame that does not step the
// physics (the studio's edit mode) enters some as a step does, and those
// still waiting when the game goes leave nothing behind (the address
// sanitizer would see it). The parts are a lattice of rods, 10 along x in
// each of 48 rows of cells and 10 along z laid on them in each of 48
// columns: each rod along z meets 480 along x.
TEST(PartInstance, APartWaitingToEnterThePhysicsEntersWhenJoinedMovedOrAFramePasses) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    World* world = ws->getWorld();
    std::vector<std::shared_ptr<PartInstance>> parts;
    for (int along = 0; along < 2; ++along)
        for (int line = 0; line < 48; ++line)
            for (int k = 0; k < 10; ++k) {
                // The lines run from -188 to 188 and each rod reaches 191 to either side, so every
                // rod crosses all those of the other direction. Ten rods share a line, shifted by
                // 0.01 each, and the second layer at 11.2 rests on the first at 10. That makes 960
                // parts and enough contacts to use up the budget.
                const float across = -192.0f + 8.0f * float(line) + 4.0f + 0.01f * float(k);
                parts.push_back(along == 0 ? partAt(V3D::Vector3(0, 10, across), ws, V3D::Vector3(382, 1.2f, 1))
                                           : partAt(V3D::Vector3(across, 11.2f, 0), ws, V3D::Vector3(1, 1.2f, 382)));
            }
    // The last three made stand at the end of the queue, so they are the ones most surely still
    // waiting.
    PartInstance* joined = parts[parts.size() - 1].get();
    PartInstance* moved = parts[parts.size() - 2].get();
    PartInstance* removed = parts[parts.size() - 3].get();
    for (PartInstance* p : {joined, moved, removed}) {
        ASSERT_TRUE(world->isWaiting(p->getPrimitive()));
        EXPECT_FALSE(p->isInWorld());
    }
    joined->makeJoints();
    EXPECT_TRUE(joined->isInWorld());
    moved->setPosition(V3D::Vector3(0, 40, 0));
    EXPECT_TRUE(moved->isInWorld());
    removed->setParent(nullptr);
    EXPECT_FALSE(world->isWaiting(removed->getPrimitive()));
    // The part returns to a budget already used up, so it has to wait again instead of entering.
    removed->setParent(ws);
    EXPECT_TRUE(world->isWaiting(removed->getPrimitive())) << "back at the end of the queue";
    // Taken after the three special parts have been dealt with, so that the drop below comes from
    // the frame alone. The run state is not touched, which makes this the frame that does not step
    // the physics.
    const int waiting = world->getNumWaiting();
    game->step(1.0f / 30.0f);
    EXPECT_LT(world->getNumWaiting(), waiting);
    EXPECT_GT(world->getNumWaiting(), 0) << "some are left for the game's end";
}

TEST(PartInstance, MotorJointsOnTopAndBottom) {
    const V3D::Vector3 up(0, 1, 0), down(0, -1, 0), right(1, 0, 0);
    struct JointRow {
        Joint::JointType kind;
        // Decides which side of the joint the tested part takes and so which of the two frames
        // receives z; the other side gets a default frame.
        bool partIsFirst;
        V3D::Vector3 z;  // the Z column of the joint's frame on the side named by partIsFirst
    };
    // The answer needs a motor or hinge on the top and another on the bottom. Two on top, one on a
    // side face or one of glue leave a place unfilled.
    const struct {
        const char* name;
        JointRow a, b;
        bool expected;
    } rows[] = {
        {"hinge top, motor bottom", {Joint::ROTATE_JOINT, true, up}, {Joint::ROTATE_V_JOINT, true, down}, true},
        {"stepping motors top and bottom",
         {Joint::ROTATE_P_JOINT, true, up},
         {Joint::ROTATE_P_JOINT, true, down},
         true},
        {"glue is no hinge or motor", {Joint::GLUE_JOINT, true, up}, {Joint::ROTATE_P_JOINT, true, down}, false},
        {"both on top", {Joint::ROTATE_P_JOINT, true, up}, {Joint::ROTATE_P_JOINT, true, up}, false},
        {"a side face", {Joint::ROTATE_P_JOINT, true, right}, {Joint::ROTATE_P_JOINT, true, down}, false},
        // As the second part, the face is the opposite of the second frame's Z.
        {"second part, into its top", {Joint::ROTATE_V_JOINT, false, down}, {Joint::ROTATE_V_JOINT, true, down}, true},
        {"second part, into its bottom",
         {Joint::ROTATE_V_JOINT, false, up},
         {Joint::ROTATE_V_JOINT, true, down},
         false},
    };
    for (const auto& row : rows) {
        OpenDataModel game;
        Workspace* ws = game.workspace();
        auto part = partAt(V3D::Vector3(0, 10, 0), ws);
        auto above = partAt(V3D::Vector3(0, 20, 0), ws);
        auto below = partAt(V3D::Vector3(0, 0, 0), ws);
        World* world = ws->getWorld();
        // The vector owns the joints and the world is given raw pointers. Growing the vector moves
        // the owners, not the joints, so the pointers held by the world stay valid.
        std::vector<std::unique_ptr<KindJoint>> joints;
        for (const JointRow* j : {&row.a, &row.b}) {
            // The first joint goes to the part above and the second to the part below. The frames
            // decide the face, not these positions, so a row may name the top twice.
            PartInstance* other = j == &row.a ? above.get() : below.get();
            joints.push_back(j->partIsFirst
                                 ? std::make_unique<KindJoint>(j->kind, part->getPrimitive(), other->getPrimitive(),
                                                               zAlong(j->z), V3D::CoordinateFrame())
                                 : std::make_unique<KindJoint>(j->kind, other->getPrimitive(), part->getPrimitive(),
                                                               V3D::CoordinateFrame(), zAlong(j->z)));
            world->insertJoint(joints.back().get());
        }
        EXPECT_EQ(row.expected, part->hasMotorJointsTopAndBottom()) << row.name;
        // The part above has one joint in each row, so it cannot have one at both ends.
        EXPECT_FALSE(above->hasMotorJointsTopAndBottom()) << row.name;
        // The joints have to leave the world while they still exist, since the vector is destroyed
        // before the game.
        for (auto& j : joints)
            world->removeJoint(j.get());
    }
}

}  // namespace

namespace {

// Collects the warnings printed while it lives.
struct Warnings : Listener<StandardOut, StandardOutMessage> {
    // Registers with the shared output for the lifetime of the object, so declaring it right
    // before a call leaves out the warnings of the setup.
    Warnings() { StandardOut::singleton()->addListener(this); }
    ~Warnings() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        // Messages of other kinds are passed over, so the counts in the test are not disturbed by
        // them.
        if (m.type == MessageType::Warning)
            texts.push_back(m.message);
    }
    std::vector<std::string> texts;
};

}  // namespace

TEST(PartInstance, HostileSizesFramesAndVelocitiesAreReplacedOrRefusedWithAWarning) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    OpenDataModel game;
    // Its top lies at -0.6 + 0.6 = 0, which gives the falling part of the last section an anchored
    // floor.
    auto plate = partAt(V3D::Vector3(0, -0.6f, 0), game.workspace(), V3D::Vector3(64, 1.2f, 64));
    plate->setAnchored(true);

    // Sizes: components that are not finite take the default size's, negative
    // ones their absolute value, zero ones the least a brick can have, then
    // the physics clamp applies.
    struct SizeCase {
        // Minus infinity is treated as not finite before its sign matters, so it gives the default
        // 1.2 and not the clamp of 512, which -1e30 reaches through its absolute value. Minus zero
        // counts as zero. A height of 1 passes, since this setter does not snap.
        const char* name;
        V3D::Vector3 in, out;
    } sizes[] = {
        {"negative", V3D::Vector3(-2, 1.2f, -6), V3D::Vector3(2, 1.2f, 6)},
        {"huge negative", V3D::Vector3(-1e30f, 1.2f, 2), V3D::Vector3(512, 1.2f, 2)},
        {"minus infinity", V3D::Vector3(8, -inf, 2), V3D::Vector3(8, 1.2f, 2)},
        {"infinity", V3D::Vector3(inf, 1, 1), V3D::Vector3(4, 1, 1)},
        {"not a number", V3D::Vector3(nan, 2, nan), V3D::Vector3(4, 2, 2)},
        {"zero", V3D::Vector3(0, 0, 0), V3D::Vector3(1, 1.2f, 1)},
        {"a zero axis", V3D::Vector3(4, -0.0f, 2), V3D::Vector3(4, 1.2f, 2)},
    };
    for (const SizeCase& c : sizes) {
        // Starts at 1 x 1 x 1, which equals none of the expected sizes, so a call that did nothing
        // would be noticed.
        auto part = partAt(V3D::Vector3(0, 20, 0), game.workspace(), V3D::Vector3(1, 1, 1));
        Warnings warnings;
        part->setSize(c.in);
        EXPECT_EQ(c.out, part->getSize()) << c.name;
        EXPECT_EQ(c.out, part->getPrimitive()->getSize()) << c.name;
        // One warning for each call, even when all three components had to be replaced.
        EXPECT_EQ(1u, warnings.texts.size()) << c.name;
        part->setParent(nullptr);
    }

    // Frames, positions and velocities that are not finite (or a rotation
    // that cannot be made one) are refused: the part keeps what it had.
    auto part = partAt(V3D::Vector3(0, 20, 0), game.workspace());
    // Both velocities start out different from zero, so that a refused value can be told from one
    // that was reset to zero.
    part->setVelocity(V3D::Vector3(1, 0, 0));
    part->setRotVelocity(V3D::Vector3(0, 1, 0));
    const V3D::CoordinateFrame before = part->getCoordinateFrame();
    // The three axes still stand at right angles, but the square of 1e30 is beyond the largest
    // float, about 3.4e38, so their length cannot be worked out in floats.
    V3D::Matrix3 huge = V3D::Matrix3::identity();
    huge[0][0] = huge[1][1] = huge[2][2] = 1e30f;
    V3D::Matrix3 notANumber = V3D::Matrix3::identity();
    notANumber[2][1] = nan;
    struct FrameCase {
        const char* name;
        V3D::CoordinateFrame frame;
    } frames[] = {
        {"position not a number", V3D::CoordinateFrame(V3D::Vector3(nan, 1, 1))},
        {"position infinite", V3D::CoordinateFrame(V3D::Vector3(0, inf, 0))},
        {"rotation not a number", V3D::CoordinateFrame(notANumber, V3D::Vector3(0, 5, 0))},
        {"rotation too large", V3D::CoordinateFrame(huge, V3D::Vector3(0, 5, 0))},
        {"rotation zero", V3D::CoordinateFrame(V3D::Matrix3::zero(), V3D::Vector3(0, 5, 0))},
    };
    for (const FrameCase& c : frames) {
        // In the rotation cases the position (0, 5, 0) is finite, and the check still expects the
        // old frame in full: a refused rotation takes the good position down with it.
        Warnings warnings;
        part->setCoordinateFrame(c.frame);
        EXPECT_EQ(before, part->getCoordinateFrame()) << c.name;
        EXPECT_EQ(1u, warnings.texts.size()) << c.name;
    }
    const V3D::Vector3 badVectors[] = {V3D::Vector3(nan, 0, 0), V3D::Vector3(0, -inf, 0)};
    for (const V3D::Vector3& v : badVectors) {
        Warnings warnings;
        part->setPosition(v);
        part->setVelocity(v);
        part->setRotVelocity(v);
        EXPECT_EQ(before, part->getCoordinateFrame());
        EXPECT_EQ(V3D::Vector3(1, 0, 0), part->getVelocity());
        EXPECT_EQ(V3D::Vector3(0, 1, 0), part->getRotVelocity());
        // One warning from each of the three setters, so none of them refuses a value silently.
        EXPECT_EQ(3u, warnings.texts.size());
    }

    // The world steps on with finite frames only.
    game->getRunService()->setRunState(RS_RUNNING);
    for (int i = 0; i < 30; ++i)
        game->step(1.0f / 30.0f);
    EXPECT_TRUE(part->getCoordinateFrame().translation.isFinite());
    EXPECT_LT(part->getCoordinateFrame().translation.y, 20.0f);
}

// A running world holds new loose parts back while its awake bound is
// reached; an anchored part never waits: one made then enters at once, and
// a waiting part enters once anchored (a part dropped onto a new anchored
// platform lands on it). A part made loose by breaking its joints waits.
TEST(PartInstance, AnAnchoredPartNeverWaitsToEnterTheWorld) {
    test::OpenDataModel game;
    World* world = game.workspace()->getWorld();
    // With room for three awake parts, the first three of the six loose ones enter and the other
    // three wait.
    world->setAwakeForEntry(3);
    world->setAwakeBound(true);
    std::vector<std::shared_ptr<PartInstance>> parts;
    for (int i = 0; i < 6; ++i) {
        parts.push_back(Instance::createInstance<PartInstance>());
        // The parts are stacked 1.2 apart and moved to z = 25, clear of the platform made later at
        // z = 0.
        parts.back()->setPosition(V3D::Vector3(0, 20.6f + 1.2f * float(i), 25));
        parts.back()->setParent(game.workspace());
    }
    ASSERT_EQ(world->getNumWaiting(), 3);
    auto platform = Instance::createInstance<PartInstance>();
    platform->setPosition(V3D::Vector3(0, 20, 0));
    // Anchored before it gets its parent, so it is already exempt when the world first sees it.
    platform->setAnchored(true);
    platform->setParent(game.workspace());
    EXPECT_EQ(platform->getPrimitive()->getWorld(), world);
    // The last part made is one of the three waiting, so anchoring it takes the queue from three
    // to two.
    parts.back()->setAnchored(true);
    EXPECT_EQ(parts.back()->getPrimitive()->getWorld(), world);
    EXPECT_EQ(world->getNumWaiting(), 2);

    // A part that breaking its joints leaves loose waits as a new one does.
    auto held = Instance::createInstance<PartInstance>();
    // The platform's top is at 20 + 0.6 = 20.6, and so is the bottom of this part, 21.2 - 0.6. The
    // faces must meet for joints to form.
    held->setPosition(V3D::Vector3(0, 21.2f, 0));
    held->setParent(game.workspace());
    // The world is still at its bound, so a loose part would wait; it is brought in by hand before
    // it is joined.
    held->enterWorldNow();
    held->makeJoints();
    ASSERT_GT(held->getPrimitive()->getNumJoints(), 1) << "joined to the platform";
    held->breakJoints();
    // The part still has the workspace as its parent; it is its primitive that has left the world
    // and gone back to the queue.
    EXPECT_EQ(held->getPrimitive()->getWorld(), nullptr);
    EXPECT_TRUE(world->isWaiting(held->getPrimitive()));
}
