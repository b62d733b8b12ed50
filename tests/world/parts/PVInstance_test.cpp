#include "world/TestServices.h"
#include "world/WorldTestSupport.h"

#include "core/reflection/PropertyDescriptor.h"
#include "world/parts/ControllerType.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

std::shared_ptr<PartInstance> controllablePart(Instance* parent) {
    auto part = partAt(V3D::Vector3(), parent);
    part->getSurface(FaceRight).setSurfaceType(MOTOR);
    part->getSurface(FaceRight).setSurfaceInput(Controller::Steer);
    return part;
}

TEST(PVInstance, PartIsControllableByADrivenMotorFace) {
    const struct {
        SurfaceType type;
        Controller::InputType input;
        bool controllable;
    } rows[] = {
        {MOTOR, Controller::Steer, true},    {STEPPING_MOTOR, Controller::Action1, true},
        {MOTOR, Controller::NoInput, false}, {MOTOR, Controller::Constant, false},
        {MOTOR, Controller::Sin, false},     {HINGE, Controller::Steer, false},
    };
    for (const auto& row : rows) {
        auto part = make<PartInstance>();
        part->getSurface(FaceTop).setSurfaceType(row.type);
        part->getSurface(FaceTop).setSurfaceInput(row.input);
        EXPECT_EQ(row.controllable, part->isControllable()) << row.type << " " << row.input;
    }
}

TEST(PVInstance, ModelForgetsControllabilityWhenItsControllablePartLeaves) {
    auto model = make<ModelInstance>();
    auto part = controllablePart(model.get());
    EXPECT_TRUE(model->isControllable());
    part->setParent(nullptr);
    EXPECT_FALSE(model->isControllable());
}

TEST(PVInstance, ControlRootNeedsAControllablePartAndATypeAndNoDriverAbove) {
    OpenDataModel game;
    auto outer = make<ModelInstance>();
    outer->setParent(game.workspace());
    auto inner = make<ModelInstance>();
    inner->setParent(outer.get());
    inner->setControllerType(Controller::Chase);
    EXPECT_FALSE(inner->isControlRoot());
    controllablePart(inner.get());
    EXPECT_TRUE(inner->isControlRoot());
    // With a mind above it, the inner model no longer heads the group.
    outer->setControllerType(Controller::Flee);
    EXPECT_FALSE(inner->isControlRoot());
}

TEST(PVInstance, PartsFollowAModelsMindButNotItsKeyboard) {
    OpenDataModel game;
    auto model = make<ModelInstance>();
    model->setParent(game.workspace());
    auto part = partAt(V3D::Vector3(), model.get());
    part->setControllerType(Controller::KeyboardLeft);

    model->setControllerType(Controller::Chase);
    EXPECT_EQ(Controller::Chase, part->getController()->getControllerType());
    EXPECT_EQ(part->getController(), part->getPrimitive()->getController()) << "the kernel body follows";
    model->setControllerType(Controller::KeyboardRight);
    EXPECT_EQ(Controller::KeyboardLeft, part->getController()->getControllerType());
    // Directly under the workspace the model's own type counts.
    EXPECT_EQ(Controller::KeyboardRight, model->getController()->getControllerType());
}

TEST(PVInstance, WithoutAControllerServiceTheNullControllerAnswers) {
    auto part = make<PartInstance>();
    part->setControllerType(Controller::Chase);
    EXPECT_EQ(NullController::shared(), part->getController());
    EXPECT_EQ(NullController::shared(), part->getPrimitive()->getController());
}

TEST(PVInstance, ReflectedMembersBehave) {
    auto part = make<PartInstance>();
    const auto& properties = PartInstance::classDescriptor().properties;
    const Reflection::PropertyDescriptor* frame = *properties.findDescriptor("CoordinateFrame");
    const Reflection::PropertyDescriptor* controller = *properties.findDescriptor("Controller");
    Reflection::Value value;
    try {
        frame->getValue(part.get(), value);
        FAIL() << "CoordinateFrame was readable";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("can't get value", e.what());
    }
    // The first stored frame wins.
    const V3D::CoordinateFrame a(V3D::Matrix3::identity(), V3D::Vector3(1, 2, 3));
    const V3D::CoordinateFrame b(V3D::Matrix3::identity(), V3D::Vector3(4, 5, 6));
    frame->setValue(part.get(), Reflection::Value(a));
    frame->setValue(part.get(), Reflection::Value(b));
    ASSERT_NE(nullptr, part->getStoredFrame());
    EXPECT_EQ(a, *part->getStoredFrame());

    int changes = 0;
    struct Counter : Listener<Instance, PropertyChanged> {
        int* count;
        void onEvent(Instance*, const PropertyChanged&) override { ++*count; }
    } counter;
    counter.count = &changes;
    part->addListener(&counter);
    part->setControllerType(Controller::None);
    part->setControllerFlagShown(true);
    EXPECT_EQ(0, changes);
    EXPECT_TRUE(
        static_cast<const Reflection::EnumPropertyDescriptor*>(controller)->setEnumValueByName(part.get(), "Flee"));
    EXPECT_EQ(Controller::Flee, part->getControllerType());
    EXPECT_EQ(1, changes);
    part->removeListener(&counter);
}

TEST(PVInstance, TopPositionedQueries) {
    OpenDataModel game;
    auto model = make<ModelInstance>();
    model->setParent(game.workspace());
    auto sub = make<ModelInstance>();
    sub->setParent(model.get());
    auto part = partAt(V3D::Vector3(), sub.get());
    EXPECT_EQ(game.workspace(), PVInstance::getTopPVInstance(part.get()));
    EXPECT_EQ(model.get(), part->getTopPositionedBelowRoot());
    EXPECT_TRUE(model->isTopLevel());
    EXPECT_FALSE(sub->isTopLevel());
    auto loose = make<PartInstance>();
    EXPECT_EQ(loose.get(), PVInstance::getTopPVInstance(loose.get()));
    EXPECT_TRUE(loose->isTopLevel());
}

TEST(ControllerColor, FollowsTheEnumTable) {
    const struct {
        Controller::ControllerType type;
        V3D::Color3 color;
    } rows[] = {
        {Controller::KeyboardRight, V3D::Color3(0, 0, 1)},
        {Controller::KeyboardLeft, V3D::Color3(1, 0, 0)},
        {Controller::Chase, V3D::Color3(1, 1, 0)},
        {Controller::Flee, V3D::Color3(0, 0, 0)},
        {Controller::Player, V3D::Color3(0.7f, 0, 1)},
        {Controller::None, V3D::Color3(0.7f, 0.7f, 0.7f)},
        {Controller::Joypad1, V3D::Color3(0.7f, 0.7f, 0.7f)},
        {Controller::Joypad2, V3D::Color3(0.7f, 0.7f, 0.7f)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.color, controllerTypeColor(row.type)) << row.type;
}

}  // namespace
