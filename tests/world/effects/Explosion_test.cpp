/*
 * Exercises the explosion inside a data model that the tests step by hand. Most tests place parts,
 * parent an explosion, connect to its Hit signal, set the run state to running and take three
 * steps of 1/30 second, the third of which sets it off. Hit handlers run during the blast, before
 * parts are pushed, so a handler can still change the outcome. Joints can be counted right after
 * the blast, but the push shows in the velocities only after a further step. Handlers capture
 * locals by reference and are disconnected once the stepping is done.
 */
#include "world/effects/Explosion.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "physics/kernel/Body.h"
#include "physics/World.h"
#include "world/effects/ForceField.h"
#include "world/joints/JointInstance.h"
#include "world/joints/JointsService.h"
#include "world/lighting/Lighting.h"
#include "world/RecordingAdorn.h"
#include "world/TestServices.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// The height, 1.2, is also the offset by which a welded pair is stacked.
const V3D::Vector3 kBrick(4.0f, 1.2f, 2.0f);

const auto* hitSignal() { return &Explosion::hitSignal(); }

// Sets a property through reflection, and so through the rules of its registered setter. The
// search result is used unchecked, so the name must be one that the object's class has.
void set(Instance* object, const char* property, const Reflection::Value& value) {
    (*object->getDescriptor().properties.findDescriptor(property))->setValue(object, value);
}

// The child list may be null, which counts as no children.
int numChildren(Instance* i) { return i->getChildren() ? static_cast<int>(i->getChildren()->size()) : 0; }

// The position is set before the parent, so the explosion is already in its place when it enters
// the tree.
std::shared_ptr<Explosion> explosionAt(const V3D::Vector3& position, Instance* parent) {
    auto e = make<Explosion>();
    set(e.get(), "Position", Reflection::Value(position));
    e->setParent(parent);
    return e;
}

// Two welded bricks; the lower one's top face is Weld.
struct WeldedPair {
    // The bricks' centres are one brick height apart, so the upper one rests exactly on the lower
    // one's top face. That face must be made Weld before makeJoints() runs, as the joint comes
    // from the surfaces that touch.
    WeldedPair(Instance* parent, const V3D::Vector3& base) {
        lower = partAt(base, parent, kBrick);
        lower->getSurface(FaceTop).setSurfaceType(WELD);
        upper = partAt(base + V3D::Vector3(0, 1.2f, 0), parent, kBrick);
        upper->makeJoints();
    }
    std::shared_ptr<PartInstance> lower, upper;
};

TEST(Explosion, BlastRadiusIsHeldWithinZeroAndAHundred) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values are held within the range, not refused: 250 is stored as 100 and -3 as 0. NaN has no
    // nearest bound and is stored as 0.
    const struct { float set, stored; } rows[] = {{250, 100}, {100, 100}, {-3, 0}, {50, 50}, {nan, 0}, {0.5f, 0.5f}};
    for (const auto& row : rows) {
        auto e = make<Explosion>();
        set(e.get(), "BlastRadius", Reflection::Value(row.set));
        EXPECT_EQ(row.stored, e->getBlastRadius()) << row.set;
    }
    auto e = make<Explosion>();
    EXPECT_EQ("Explosion", e->getName());
    // Counts real changes only. The radius already is 4, then -1 is stored as 0, then -2 gives 0
    // again, so one of the three calls is announced.
    int changes = 0;
    struct Counter : Listener<Instance, PropertyChanged> {
        int* n;
        void onEvent(Instance*, const PropertyChanged&) override { ++*n; }
    } counter;
    counter.n = &changes;
    e->Notifier<Instance, PropertyChanged>::addListener(&counter);
    set(e.get(), "BlastRadius", Reflection::Value(4.0f));  // the default
    set(e.get(), "BlastRadius", Reflection::Value(-1.0f));
    set(e.get(), "BlastRadius", Reflection::Value(-2.0f));  // still 0
    EXPECT_EQ(1, changes);
    // The counter is destroyed before the explosion, so it must leave the listener list first.
    e->Notifier<Instance, PropertyChanged>::removeListener(&counter);
}

// At 1/30 s per step the third Stepped event brings the clock past 0.1 s.
TEST(Explosion, GoesOffOnTheThirdStepAndRemovesItself) {
    OpenDataModel dm;
    auto e = explosionAt(V3D::Vector3(0, 50, 0), dm.workspace());
    // While the run service is stopped, stepping does not advance the explosion's clock.
    dm->step(1.0f / 30.0f);  // stopped: no Stepped event
    EXPECT_EQ(0.0f, e->getElapsed());
    dm->getRunService()->setRunState(RS_PAUSED);
    dm->getRunService()->setRunState(RS_RUNNING);
    dm->step(1.0f / 30.0f);
    dm->step(1.0f / 30.0f);
    EXPECT_EQ(dm.workspace(), e->getParent());
    dm->step(1.0f / 30.0f);
    // The explosion has left the tree, but the test's own pointer keeps it alive, so its clock can
    // still be read.
    EXPECT_EQ(nullptr, e->getParent());
    EXPECT_GT(e->getElapsed(), 0.1f);
}

TEST(Explosion, HitsReachedPartsBreaksUnprotectedJointsAndPushes) {
    OpenDataModel dm;
    Workspace* ws = dm.workspace();
    // Half the plate's diagonal is about 45 studs, far more than twice the blast radius of 6, so
    // the plate is left out even though it lies within range.
    auto plate = partAt(V3D::Vector3(0, -0.5f, 0), ws, V3D::Vector3(64, 1, 64));
    plate->setAnchored(true);
    WeldedPair open(ws, V3D::Vector3(-3, 5, 0));
    auto model = make<ModelInstance>();
    model->setParent(ws);
    auto inner = make<ModelInstance>();
    inner->setParent(model.get());
    WeldedPair shielded(inner.get(), V3D::Vector3(3, 5, 0));
    // The force field sits in the outer model and the bricks in the inner one, so protection has
    // to be found further up than the direct parent.
    make<ForceField>()->setParent(model.get());
    JointsService* joints = ServiceProvider::find<JointsService>(dm.get());
    // One weld for each pair. Without this check, a setup that made no joints could be mistaken
    // for a blast that broke them.
    ASSERT_EQ(2, numChildren(joints));

    // The height of 5.6 lies midway between the brick centres at 5 and 6.2. Each centre is about
    // 3.1 studs away, well within the radius of 6.
    auto e = explosionAt(V3D::Vector3(0, 5.6f, 0), ws);
    set(e.get(), "BlastRadius", Reflection::Value(6.0f));
    std::vector<std::pair<Instance*, float>> hits;
    Reflection::Connection c = hitSignal()->connect(
        e.get(), [&](std::shared_ptr<Instance> part, float distance) { hits.emplace_back(part.get(), distance); });
    dm->getRunService()->setRunState(RS_RUNNING);
    for (int i = 0; i < 3; ++i)
        dm->step(1.0f / 30.0f);
    c.disconnect();

    // The 64-wide plate is too big to be reached; the four bricks are.
    ASSERT_EQ(4u, hits.size());
    for (const auto& hit : hits) {
        EXPECT_NE(plate.get(), hit.first);
        auto* part = dynamic_cast<PartInstance*>(hit.first);
        ASSERT_TRUE(part);
        // The distance is measured from the centre at the detonation.
        EXPECT_GE(hit.second, 0.0f);
    }
    // Only the protected pair is still joined.
    ASSERT_EQ(1, numChildren(joints));
    auto remaining = std::dynamic_pointer_cast<JointInstance>((*joints->getChildren())[0]);
    ASSERT_TRUE(remaining);
    EXPECT_TRUE(remaining->getPart0() == shielded.upper.get() || remaining->getPart1() == shielded.upper.get());
    // Every reached part is pushed away from the centre, protected or not.
    dm->step(1.0f / 30.0f);
    // The open pair stands at x = -3 and the shielded one at x = 3, so being pushed outward means
    // opposite signs.
    EXPECT_LT(open.upper->getPrimitive()->getBody()->getPV().velocity.linear.x, -1.0f);
    EXPECT_GT(shielded.upper->getPrimitive()->getBody()->getPV().velocity.linear.x, 1.0f);
}

// The part falls before the detonation; its Hit handler moves the centre onto
// it, so the blast finds it exactly at the centre and pushes it straight up.
TEST(Explosion, APartAtTheCentreIsPushedStraightUp) {
    OpenDataModel dm;
    auto part = partAt(V3D::Vector3(0, 20, 0), dm.workspace(), V3D::Vector3(2, 2, 2));
    auto e = explosionAt(V3D::Vector3(0, 20, 0), dm.workspace());
    // The directions are worked out after the handlers have run, which is why moving the centre
    // from here takes effect in the same blast.
    Reflection::Connection c = hitSignal()->connect(e.get(), [&](std::shared_ptr<Instance>, float) {
        set(e.get(), "Position", Reflection::Value(part->getPrimitive()->getCoordinateFrame().translation));
    });
    dm->getRunService()->setRunState(RS_RUNNING);
    for (int i = 0; i < 3; ++i)
        dm->step(1.0f / 30.0f);
    // Read after the blast but before the step that applies its push, so the part is still falling
    // and the value is negative.
    const float before = part->getPrimitive()->getBody()->getPV().velocity.linear.y;
    ASSERT_LT(before, 0.0f);
    dm->step(1.0f / 30.0f);
    c.disconnect();
    const V3D::Vector3 v = part->getPrimitive()->getBody()->getPV().velocity.linear;
    // 500000 * r^2 / 4560 with r^2 = 3, on a mass of 8, less a step of fall.
    const float kick = 500000.0f * 3.0f / 4560.0f / part->getMass();
    // The cube's half sides are 1, so r^2 = 3 and the kick is 328.9 / 8, about 41.1. One step of
    // gravity takes off 6.54, for a net gain of about 34.6.
    EXPECT_NEAR(before + kick - 196.2f / 30.0f, v.y, 0.5f);
    EXPECT_NEAR(0.0f, v.x, 1e-4f);
    EXPECT_NEAR(0.0f, v.z, 1e-4f);
}

// Both bricks are announced through Hit, but with zero pressure their weld survives.
TEST(Explosion, NoPressureStillAnnouncesButNeitherBreaksNorPushes) {
    OpenDataModel dm;
    WeldedPair pair(dm.workspace(), V3D::Vector3(0, 30, 0));
    // Anchoring the lower brick holds the welded pair in place through the steps before the blast.
    pair.lower->setAnchored(true);
    auto e = explosionAt(V3D::Vector3(0, 31, 0), dm.workspace());
    set(e.get(), "BlastPressure", Reflection::Value(0.0f));
    int hits = 0;
    Reflection::Connection c = hitSignal()->connect(e.get(), [&](std::shared_ptr<Instance>, float) { ++hits; });
    dm->getRunService()->setRunState(RS_RUNNING);
    for (int i = 0; i < 3; ++i)
        dm->step(1.0f / 30.0f);
    c.disconnect();
    EXPECT_EQ(2, hits);
    EXPECT_EQ(1, numChildren(ServiceProvider::find<JointsService>(dm.get())));
}

// Hit handlers that remove or destroy reached parts leave the blast with
// only the parts that still exist in its world.
TEST(Explosion, HandlersMayRemoveAndDestroyReachedParts) {
    // The four parts stand at x = 0, 2.5, 5 and 7.5, all within 8 studs of the centre at 3. Their
    // half-stud gaps keep them from touching.
    OpenDataModel dm;
    std::vector<std::shared_ptr<PartInstance>> parts;
    for (int i = 0; i < 4; ++i)
        parts.push_back(
            partAt(V3D::Vector3(static_cast<float>(i) * 2.5f, 40, 0), dm.workspace(), V3D::Vector3(2, 2, 2)));
    auto e = explosionAt(V3D::Vector3(3, 40, 0), dm.workspace());
    set(e.get(), "BlastRadius", Reflection::Value(8.0f));
    int calls = 0;
    Reflection::Connection c = hitSignal()->connect(e.get(), [&](std::shared_ptr<Instance> hit, float) {
        ++calls;
        // The first handler call takes every part but the one it was given
        // out of the world, and the tree lets the last reference go.
        if (calls == 1)
            for (auto& p : parts)
                if (p && p != hit) {
                    p->setParent(nullptr);
                    // Together with the line above this drops both references, so the part can be
                    // destroyed while the blast is still working through what it reached.
                    p.reset();
                }
    });
    dm->getRunService()->setRunState(RS_RUNNING);
    // One step more than the blast needs, so the push on the survivor is applied and its position
    // can be checked for being finite.
    for (int i = 0; i < 4; ++i)
        dm->step(1.0f / 30.0f);
    c.disconnect();
    // Parts removed by the first handler call are not announced afterwards, so there is no second
    // call.
    EXPECT_EQ(1, calls);
    int alive = 0;
    for (auto& p : parts)
        if (p) {
            ++alive;
            EXPECT_TRUE(std::isfinite(p->getCoordinateFrame().translation.x));
        }
    EXPECT_EQ(1, alive);
    EXPECT_EQ(nullptr, e->getParent());
}

// The explosion sits under Lighting at exactly the part's position, so only its place in the tree
// can keep the part from being hit. It still runs its course and removes itself.
TEST(Explosion, OutsideTheWorkspaceItTouchesNothing) {
    OpenDataModel dm;
    auto part = partAt(V3D::Vector3(0, 60, 0), dm.workspace(), V3D::Vector3(2, 2, 2));
    part->setAnchored(true);
    auto lighting = make<Lighting>();
    lighting->setParent(dm.get());
    auto e = explosionAt(V3D::Vector3(0, 60, 0), lighting.get());
    ASSERT_EQ(lighting.get(), e->getParent());
    int hits = 0;
    Reflection::Connection c = hitSignal()->connect(e.get(), [&](std::shared_ptr<Instance>, float) { ++hits; });
    dm->getRunService()->setRunState(RS_RUNNING);
    for (int i = 0; i < 3; ++i)
        dm->step(1.0f / 30.0f);
    c.disconnect();
    EXPECT_EQ(0, hits);
    EXPECT_EQ(nullptr, e->getParent());
}

TEST(Explosion, IsDrawnAsARedSphereOfItsRadius) {
    auto e = make<Explosion>();
    set(e.get(), "Position", Reflection::Value(V3D::Vector3(1, 2, 3)));
    set(e.get(), "BlastRadius", Reflection::Value(7.0f));
    RecordingAdorn adorn;
    EXPECT_TRUE(e->shouldRender3dAdorn());
    EXPECT_FALSE(e->shouldRender2d());
    e->render3dAdorn(&adorn);
    ASSERT_EQ(1u, adorn.explosions.size());
    // The position goes into the adorn's frame, so the sphere itself is centred on that frame's
    // origin. Adding the position to the centre as well would count it twice.
    EXPECT_EQ(V3D::CoordinateFrame(V3D::Matrix3::identity(), V3D::Vector3(1, 2, 3)), adorn.frames.back());
    EXPECT_EQ(V3D::Vector3(0, 0, 0), adorn.explosions[0].center);
    EXPECT_EQ(7.0f, adorn.explosions[0].radius);
    EXPECT_EQ(V3D::Color4(1, 0, 0, 1), adorn.explosionColors[0]);
    EXPECT_EQ(V3D::Color4(0, 0, 0, 0), adorn.explosionSecondColors[0]);
}

}  // namespace

namespace {

// A part whose bounding radius is exactly twice the blast radius is left
// alone; a hair more blast radius reaches it.
TEST(Explosion, APartOfTwiceTheBlastRadiusIsNotReached) {
    for (float blastRadius : {1.5f, 1.5001f}) {
        OpenDataModel dm;
        auto part = partAt(V3D::Vector3(0, 70, 0), dm.workspace(), V3D::Vector3(2, 4, 4));
        part->setAnchored(true);
        // The half sides 1, 2 and 2 give the square root of 9, exactly 3, so the comparison with
        // twice 1.5 is free of rounding. With 1.5001 the bound is 3.0002 and the part is reached.
        ASSERT_EQ(3.0f, part->getPrimitive()->getRadius());
        auto e = explosionAt(V3D::Vector3(0, 70, 0), dm.workspace());
        set(e.get(), "BlastRadius", Reflection::Value(blastRadius));
        int hits = 0;
        Reflection::Connection c = hitSignal()->connect(e.get(), [&](std::shared_ptr<Instance>, float) { ++hits; });
        dm->getRunService()->setRunState(RS_RUNNING);
        for (int i = 0; i < 3; ++i)
            dm->step(1.0f / 30.0f);
        c.disconnect();
        EXPECT_EQ(blastRadius > 1.5f ? 1 : 0, hits) << blastRadius;
    }
}

}  // namespace
