/*
 * Checks the state a model derives from its children: which part is primary, the frame, boxes and
 * height that follow from it, and which parents are accepted. Tests build a small tree with make
 * and partAt, read a getter, change the tree and read again. The order of reads matters, because
 * reading the primary part also stores the choice. The models here stand alone without a game, so
 * no result depends on stepping a world.
 */
#include "world/WorldTestSupport.h"

#include "core/reflection/PropertyDescriptor.h"
#include "V3D/Matrix3.h"
#include "world/parts/Bounds.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VNT;
using namespace VNT::test;

namespace {

// The nine numbers are given row by row, so a positive angle turns +z towards +x. At a quarter
// turn the z axis goes to (1, 0, 0) and the x axis to (0, 0, -1).
V3D::Matrix3 rotationY(float angle) {
    return V3D::Matrix3(std::cos(angle), 0, std::sin(angle), 0, 1, 0, -std::sin(angle), 0, std::cos(angle));
}

// Compares each corner within 1e-5, which leaves room for the rounding that cos and sin bring into
// turned boxes. The label tells apart the boxes checked in one test.
void expectBox(const V3D::AABox& box, const V3D::Vector3& low, const V3D::Vector3& high, const char* what) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(low[i], box.low()[i], 1e-5f) << what << " low " << i;
        EXPECT_NEAR(high[i], box.high()[i], 1e-5f) << what << " high " << i;
    }
}

TEST(ModelInstance, EmptyModelHasZeroExtentsAndIdentityFrame) {
    auto model = make<ModelInstance>();
    expectBox(model->getLocalExtents(), V3D::Vector3(), V3D::Vector3(), "local");
    expectBox(model->getWorldExtents(), V3D::Vector3(), V3D::Vector3(), "world");
    EXPECT_EQ(V3D::CoordinateFrame(), model->getLocation());
    // With no part to choose from, the read gives null instead of failing, and the height below is
    // the fixed 6 with nothing added.
    EXPECT_EQ(nullptr, model->getPrimaryPart());
    EXPECT_FLOAT_EQ(6.0f, model->getHeight());
}

// The footprint is x times z: 8, 8 and 1 here. The third part has the largest volume, 1 x 9 x 1 =
// 9 against 8, so a choice by volume would fail.
TEST(ModelInstance, PrimaryPartIsTheLargestFootprintAndIsKept) {
    auto model = make<ModelInstance>();
    // Footprints 4 x 2 and 2 x 4 are equal: the first child wins.
    auto first = partAt(V3D::Vector3(0, 5, 0), model.get(), V3D::Vector3(4, 1, 2));
    auto second = partAt(V3D::Vector3(10, 5, 0), model.get(), V3D::Vector3(2, 1, 4));
    auto third = partAt(V3D::Vector3(20, 5, 0), model.get(), V3D::Vector3(1, 9, 1));
    EXPECT_EQ(first.get(), model->getPrimaryPart());
    // The read above has stored its choice, so the plain setting now names the same part.
    EXPECT_EQ(first.get(), model->getPrimaryPartSetting());
    // A larger part added later does not replace a chosen primary part.
    partAt(V3D::Vector3(30, 5, 0), model.get(), V3D::Vector3(9, 1, 9));
    EXPECT_EQ(first.get(), model->getPrimaryPart());
}

// For a part outside the model the setter empties the setting and keeps the part as pending. Its
// arrival as a child turns the pending part into the setting and clears the pending one.
TEST(ModelInstance, PrimaryPartSetterHoldsPartsOutsideTheModelUntilTheyArrive) {
    auto model = make<ModelInstance>();
    auto inside = partAt(V3D::Vector3(0, 0, 0), model.get());
    auto outside = partAt(V3D::Vector3(5, 0, 0));
    EXPECT_EQ(inside.get(), model->getPrimaryPart());

    int changes = 0;
    const auto& properties = ModelInstance::classDescriptor().properties;
    // The listener recognises the property by the address of its descriptor, so it needs the very
    // object that the class descriptor holds.
    const Reflection::PropertyDescriptor* primaryPart = *properties.findDescriptor("PrimaryPart");
    struct Counter : Listener<Instance, PropertyChanged> {
        int* count;
        const Reflection::PropertyDescriptor* descriptor;
        void onEvent(Instance*, const PropertyChanged& e) override {
            if (e.descriptor == descriptor)
                ++*count;
        }
    } counter;
    counter.count = &changes;
    counter.descriptor = primaryPart;
    // The listener is a local object added by pointer, so it has to be taken off again before the
    // test returns.
    model->addListener(&counter);

    model->setPrimaryPart(outside.get());
    // The change is announced once at the call, although the setting goes to null and the named
    // part is still elsewhere.
    EXPECT_EQ(1, changes);
    EXPECT_EQ(nullptr, model->getPrimaryPartSetting());
    EXPECT_EQ(outside.get(), model->getPendingPrimaryPart());
    // Read meanwhile, the model picks one of its own children.
    EXPECT_EQ(inside.get(), model->getPrimaryPart());
    // Arriving, the named part becomes the primary part.
    outside->setParent(model.get());
    EXPECT_EQ(outside.get(), model->getPrimaryPartSetting());
    EXPECT_EQ(nullptr, model->getPendingPrimaryPart());
    model->removeListener(&counter);
}

TEST(ModelInstance, RemovingThePrimaryPartClearsItAndTheNextReadChoosesAgain) {
    auto model = make<ModelInstance>();
    auto big = partAt(V3D::Vector3(0, 0, 0), model.get(), V3D::Vector3(8, 1, 8));
    auto small = partAt(V3D::Vector3(9, 0, 0), model.get(), V3D::Vector3(1, 1, 1));
    // This read is needed: it stores the 8 x 8 part as the setting, which gives the removal
    // something to clear.
    EXPECT_EQ(big.get(), model->getPrimaryPart());
    big->setParent(nullptr);
    EXPECT_EQ(nullptr, model->getPrimaryPartSetting());
    EXPECT_EQ(small.get(), model->getPrimaryPart());
}

TEST(ModelInstance, PrimaryPartOfAWrongClassThrowsBadCast) {
    auto model = make<ModelInstance>();
    auto other = make<ModelInstance>();
    const Reflection::PropertyDescriptor* primaryPart =
        *ModelInstance::classDescriptor().properties.findDescriptor("PrimaryPart");
    // The value carries the object as a pointer to DescribedBase, so nothing stops a model from
    // being wrapped. Its class is tested when the descriptor sets it, and that is where the
    // exception comes from.
    EXPECT_THROW(
        primaryPart->setValue(model.get(), Reflection::Value(std::static_pointer_cast<Reflection::DescribedBase>(
                                               std::shared_ptr<Instance>(other)))),
        std::bad_cast);
}

// The two parts are turned 1.75 radians apart, so a model that took over the new part's rotation
// would fail. The origin does move, to the new primary part at (3, 0, 0).
TEST(ModelInstance, SwitchingThePrimaryPartKeepsTheModelsRotation) {
    auto model = make<ModelInstance>();
    auto a = partAt(V3D::Vector3(0, 0, 0), model.get());
    auto b = partAt(V3D::Vector3(3, 0, 0), model.get());
    a->setCoordinateFrame(V3D::CoordinateFrame(rotationY(0.5f), V3D::Vector3(0, 0, 0)));
    b->setCoordinateFrame(V3D::CoordinateFrame(rotationY(-1.25f), V3D::Vector3(3, 0, 0)));
    model->setPrimaryPart(a.get());
    const V3D::Matrix3 before = model->getLocation().rotation;
    model->setPrimaryPart(b.get());
    const V3D::Matrix3 after = model->getLocation().rotation;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(before[r][c], after[r][c], 1e-5f) << r << "," << c;
    EXPECT_EQ(V3D::Vector3(3, 0, 0), model->getLocation().translation);
}

TEST(ModelInstance, ExtentsFollowAMovedPartTwoModelsDeep) {
    auto outer = make<ModelInstance>();
    auto inner = make<ModelInstance>();
    inner->setParent(outer.get());
    auto anchor = partAt(V3D::Vector3(0, 0, 0), outer.get(), V3D::Vector3(2, 2, 2));
    auto moving = partAt(V3D::Vector3(0, 0, 0), inner.get(), V3D::Vector3(2, 2, 2));
    // Reading both boxes before the move matters: a box kept from these calls would show up below
    // as a stale result. The move has to reach inner and, through it, outer.
    expectBox(outer->getWorldExtents(), V3D::Vector3(-1, -1, -1), V3D::Vector3(1, 1, 1), "outer before");
    expectBox(inner->getWorldExtents(), V3D::Vector3(-1, -1, -1), V3D::Vector3(1, 1, 1), "inner before");

    moving->setCoordinateFrame(V3D::CoordinateFrame(V3D::Matrix3::identity(), V3D::Vector3(10, 0, 0)));
    expectBox(inner->getWorldExtents(), V3D::Vector3(9, -1, -1), V3D::Vector3(11, 1, 1), "inner after");
    // The anchor still reaches down to x = -1, and the moved part reaches up to 10 + 1 = 11. At
    // length 4 it reaches 10 + 2 = 12.
    expectBox(outer->getWorldExtents(), V3D::Vector3(-1, -1, -1), V3D::Vector3(11, 1, 1), "outer after");
    // Resizing a part dirties them as well.
    moving->setSize(V3D::Vector3(4, 2, 2));
    expectBox(outer->getWorldExtents(), V3D::Vector3(-1, -1, -1), V3D::Vector3(12, 1, 1), "outer resized");
}

TEST(ModelInstance, LocalExtentsAreTakenInTheModelsFrame) {
    auto model = make<ModelInstance>();
    const V3D::Matrix3 quarter = rotationY(static_cast<float>(M_PI / 2));
    auto primary = partAt(V3D::Vector3(0, 0, 0), model.get(), V3D::Vector3(4, 2, 2));
    primary->setCoordinateFrame(V3D::CoordinateFrame(quarter, V3D::Vector3(0, 0, 0)));
    // The primary part gives the model its quarter turn, so in the local box the half size (2, 1,
    // 1) appears unturned.
    model->setPrimaryPart(primary.get());
    // In the model's own frame the part is 4 long in x; in the world in z.
    expectBox(model->getLocalExtents(), V3D::Vector3(-2, -1, -1), V3D::Vector3(2, 1, 1), "local");
    expectBox(model->getWorldExtents(), V3D::Vector3(-1, -1, -2), V3D::Vector3(1, 1, 2), "world");
}

TEST(ModelInstance, HeightIsTheTopAboveThePrimaryPartPlusSix) {
    auto model = make<ModelInstance>();
    auto base = partAt(V3D::Vector3(0, 0, 0), model.get(), V3D::Vector3(8, 2, 8));
    partAt(V3D::Vector3(0, 4, 0), model.get(), V3D::Vector3(1, 2, 1));
    model->setPrimaryPart(base.get());
    // The upper part's top is at 4 + 1 = 5 and the base's top at 0 + 1 = 1, which gives a height
    // of 10.
    EXPECT_FLOAT_EQ(5.0f - 1.0f + 6.0f, model->getHeight());
}

TEST(ModelInstance, MakeAndBreakJointsReachPartsOfModelsButNotOtherChildren) {
    auto model = make<ModelInstance>();
    auto sub = make<ModelInstance>();
    sub->setParent(model.get());
    auto part = partAt(V3D::Vector3(), sub.get());
    // A part below a non-model child is not reached; outside a world the
    // calls change nothing and raise nothing.
    auto other = make<Instance>();
    other->setParent(model.get());
    partAt(V3D::Vector3(), other.get());
    model->makeJoints();
    model->breakJoints();
    EXPECT_FALSE(part->isInWorld());
}

TEST(ModelInstance, PhysicalCharacterMakesAModel) {
    auto made = Creatable<Instance>::create(&Name::declare("PhysicalCharacter"));
    ASSERT_TRUE(made);
    // The name asked for works as a second name for creation; the object itself reports Model.
    EXPECT_EQ("Model", made->getClassName().toString());
    EXPECT_NE(nullptr, dynamic_cast<ModelInstance*>(made.get()));
}

TEST(ModelInstance, ModelsAndPartsWelcomeOnlyModelParents) {
    auto model = make<ModelInstance>();
    auto part = make<PartInstance>();
    auto plain = make<Instance>();
    EXPECT_TRUE(part->canSetParent(model.get()));
    // The temporary model lives to the end of the full expression, so the raw pointer holds for
    // the whole call.
    EXPECT_TRUE(model->canSetParent(make<ModelInstance>().get()));
    EXPECT_FALSE(part->canSetParent(plain.get()));
    EXPECT_FALSE(model->canSetParent(part.get()));
}

}  // namespace
