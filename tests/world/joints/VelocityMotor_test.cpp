/*
 * Checks how features take a place and direction on a part's face, and how a motor ties two of
 * them together. A feature works out its local frame from its face, its placement and its parent's
 * size. joinFeatures then puts a VelocityMotor under the axle feature, with the two frames as C0
 * and C1 and the parents' primitives in the joint. Moving the hole to another part updates its
 * side, while a changed axle face does not. Further tests run the motor in a stepped world and set
 * its hole through reflection.
 */
#include "world/joints/VelocityMotor.h"

#include "core/reflection/PropertyDescriptor.h"
#include "physics/World.h"
#include "V3D/Math.h"
#include "world/joints/Hole.h"
#include "world/joints/MotorFeature.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// Counts the announcements of one property, picked by name, so that other changes of the same
// instance are left out.
struct ChangeCount : Listener<Instance, PropertyChanged> {
    explicit ChangeCount(const char* name) : name(name) {}
    void onEvent(Instance*, const PropertyChanged& e) override { count += e.descriptor->name.toString() == name; }
    std::string name;
    int count = 0;
};

void expectVector(const V3D::Vector3& expected, const V3D::Vector3& actual, const char* what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-5f) << what << " component " << i;
}

TEST(Feature, LocalFrameFollowsFaceAndPlacement) {
    auto part = partAt(V3D::Vector3(), nullptr, V3D::Vector3(4, 1, 2));
    // The half sizes of the 4 by 1 by 2 part are 2, 0.5 and 1, so the Top corner in the first row
    // is (-2, 0.5, 1). Inset moves one unit in from both edges: (-2 + 1, 0.5, 1 - 1) = (-1, 0.5,
    // 0).
    struct Row {
        const char* name;
        Feature::TopBottom tb;
        Feature::LeftRight lr;
        Feature::InOut io;
        V3D::Vector3 position;
    } rows[] = {
        // On Top, the face's x runs along -X and its y along +Z.
        {"corner", Feature::TopBottom::Top, Feature::LeftRight::Left, Feature::InOut::Edge, V3D::Vector3(-2, 0.5f, 1)},
        {"inset", Feature::TopBottom::Top, Feature::LeftRight::Left, Feature::InOut::Inset, V3D::Vector3(-1, 0.5f, 0)},
        {"centre whatever the rest", Feature::TopBottom::Top, Feature::LeftRight::Right, Feature::InOut::Center,
         V3D::Vector3(0, 0.5f, 0)},
        {"bottom right edge", Feature::TopBottom::Bottom, Feature::LeftRight::Right, Feature::InOut::Edge,
         V3D::Vector3(2, 0.5f, -1)},
    };
    for (const Row& row : rows) {
        auto feature = Creatable<Instance>::createInstance<MotorFeature>();
        feature->setFaceId(FaceTop);
        feature->setTopBottom(row.tb);
        feature->setLeftRight(row.lr);
        feature->setInOut(row.io);
        // Without a parent part there is no size to place by, and the frame is the identity.
        EXPECT_EQ(V3D::CoordinateFrame(), feature->getLocalFrame()) << row.name;
        feature->setParent(part.get());
        const V3D::CoordinateFrame frame = feature->getLocalFrame();
        expectVector(row.position, frame.translation, row.name);
        // The placement moves only the origin; the rotation comes from the face alone.
        EXPECT_EQ(normalIdToMatrix3(FaceTop), frame.rotation) << row.name;
    }
}

TEST(Feature, AHoleFacesIntoItsPartAndDefaultsToTheRightFaceCentre) {
    auto part = partAt(V3D::Vector3(), nullptr, V3D::Vector3(4, 1, 2));
    auto hole = Creatable<Instance>::createInstance<Hole>();
    auto axle = Creatable<Instance>::createInstance<MotorFeature>();
    EXPECT_EQ("Hole", hole->getName());
    EXPECT_EQ("MotorFeature", axle->getName());
    hole->setParent(part.get());
    axle->setParent(part.get());
    expectVector(V3D::Vector3(2, 0, 0), hole->getLocalFrame().translation, "hole");
    // The hole sits on the Right face but takes the rotation of the opposite face, so it looks
    // into the part, while the axle on the same face looks outward.
    EXPECT_EQ(normalIdToMatrix3(FaceLeft), hole->getLocalFrame().rotation);
    EXPECT_EQ(normalIdToMatrix3(FaceRight), axle->getLocalFrame().rotation);
}

TEST(VelocityMotor, JoinsAHoleAndAMotorFeatureOnly) {
    auto a = partAt(V3D::Vector3(0, 10, 0), nullptr, V3D::Vector3(2, 2, 2));
    auto b = partAt(V3D::Vector3(2, 10, 0), nullptr, V3D::Vector3(2, 2, 2));
    auto axle = Creatable<Instance>::createInstance<MotorFeature>();
    axle->setParent(a.get());
    auto hole = Creatable<Instance>::createInstance<Hole>();
    hole->setFaceId(FaceLeft);
    hole->setParent(b.get());
    auto otherHole = Creatable<Instance>::createInstance<Hole>();
    // Two holes, then a hole and a part: neither pair gives the axle a motor. Its child list may
    // be null or empty, and both mean no child.
    joinFeatures(hole.get(), otherHole.get());
    joinFeatures(hole.get(), a.get());
    EXPECT_FALSE(axle->getChildren() && !axle->getChildren()->empty());
    // The hole is passed first, yet the motor goes under the axle and the axle's part becomes side
    // 0. A later test passes the two the other way round.
    joinFeatures(hole.get(), axle.get());
    ASSERT_TRUE(axle->getChildren() && axle->getChildren()->size() == 1);
    auto motor = std::dynamic_pointer_cast<VelocityMotor>((*axle->getChildren())[0]);
    ASSERT_TRUE(motor);
    EXPECT_EQ(hole.get(), motor->getHole());
    EXPECT_EQ(a->getPrimitive(), motor->getJoint()->getPrimitive(0));
    EXPECT_EQ(b->getPrimitive(), motor->getJoint()->getPrimitive(1));
    EXPECT_EQ(axle->getLocalFrame(), motor->getC0());
    EXPECT_EQ(hole->getLocalFrame(), motor->getC1());
    // The two frames meet in the world.
    V3D::CoordinateFrame w0, w1;
    ASSERT_TRUE(axle->getWorldFrame(w0) && hole->getWorldFrame(w1));
    expectVector(w0.translation, w1.translation, "origins");
    // Column 2 is the direction each feature looks. The axle looks out of its part's Right face
    // and the hole into its part from the Left face, so both give +X.
    expectVector(w0.rotation.getColumn(2), w1.rotation.getColumn(2), "axes");

    // A changed face leaves the binding; a moved hole rebinds side 1.
    axle->setFaceId(FaceTop);
    // C0 keeps the Right face's centre, (1, 0, 0), from the time of joining; the Top centre would
    // be (0, 1, 0).
    EXPECT_EQ(V3D::Vector3(1, 0, 0), motor->getC0().translation);
    auto c = partAt(V3D::Vector3(0, 20, 0), nullptr, V3D::Vector3(4, 1, 2));
    hole->setParent(c.get());
    EXPECT_EQ(c->getPrimitive(), motor->getJoint()->getPrimitive(1));
    EXPECT_EQ(hole->getLocalFrame(), motor->getC1());
}

TEST(VelocityMotor, HoleAndDesiredAngleAnnounceRealChanges) {
    auto motor = Creatable<Instance>::createInstance<VelocityMotor>();
    auto hole = Creatable<Instance>::createInstance<Hole>();
    ChangeCount holeChanges("Hole");
    motor->addListener(&holeChanges);
    motor->setHole(hole.get());
    // Setting the same hole again is silent, unlike setting the same part again on a Weld.
    motor->setHole(hole.get());
    motor->removeListener(&holeChanges);
    EXPECT_EQ(1, holeChanges.count);
    motor->setDesiredAngle(1.0f);
    // A change of 0.05 is taken here, whereas Motor ignores a change that small.
    motor->setDesiredAngle(1.05f);
    EXPECT_FLOAT_EQ(1.05f, motor->getDesiredAngle());
}

TEST(VelocityMotor, TurnsTheHolesPartInTheWorkspace) {
    OpenDataModel dm;
    auto a = partAt(V3D::Vector3(0, 10, 0), dm.workspace(), V3D::Vector3(2, 2, 2));
    a->setAnchored(true);
    auto b = partAt(V3D::Vector3(2, 10, 0), dm.workspace(), V3D::Vector3(2, 2, 2));
    auto axle = Creatable<Instance>::createInstance<MotorFeature>();
    axle->setParent(a.get());
    auto hole = Creatable<Instance>::createInstance<Hole>();
    hole->setFaceId(FaceLeft);
    hole->setParent(b.get());
    joinFeatures(axle.get(), hole.get());
    auto motor = std::dynamic_pointer_cast<VelocityMotor>((*axle->getChildren())[0]);
    ASSERT_TRUE(motor);
    EXPECT_EQ(dm.workspace()->getWorld(), motor->getJoint()->findWorld());
    motor->setMaxVelocity(0.1f);
    // At 0.1 per step the angle reaches 0.5 after five steps, and the other five must hold it
    // there.
    motor->setDesiredAngle(0.5f);
    for (int i = 0; i < 10; ++i)
        dm.workspace()->getWorld()->step(1.0f / 30.0f, false);
    EXPECT_FLOAT_EQ(0.5f, motor->getCurrentAngle());
    EXPECT_NEAR(2.0f, b->getCoordinateFrame().translation.x, 1e-3f);
}

}  // namespace

namespace {

TEST(VelocityMotor, AHoleOfAnotherClassIsRefusedThroughReflection) {
    using namespace VNT;
    auto motor = make<VelocityMotor>();
    auto hole = make<Hole>();
    auto feature = make<MotorFeature>();
    const Reflection::PropertyDescriptor* d = *VelocityMotor::classDescriptor().properties.findDescriptor("Hole");
    // The value has to carry the base class pointer, so the hole is cast up through Instance
    // first.
    d->setValue(motor.get(), Reflection::Value(std::static_pointer_cast<Reflection::DescribedBase>(
                                 std::static_pointer_cast<Instance>(hole))));
    EXPECT_EQ(hole.get(), motor->getHole());
    // A MotorFeature is a feature too, but the property takes only a hole. The refusal must leave
    // the earlier hole in place.
    EXPECT_THROW(d->setValue(motor.get(), Reflection::Value(std::static_pointer_cast<Reflection::DescribedBase>(
                                              std::static_pointer_cast<Instance>(feature)))),
                 std::bad_cast);
    EXPECT_EQ(hole.get(), motor->getHole());
    d->setValue(motor.get(), Reflection::Value(std::shared_ptr<Reflection::DescribedBase>()));
    EXPECT_EQ(nullptr, motor->getHole());
}

}  // namespace
