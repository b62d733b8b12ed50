/*
 * Checks what parts and models have in common as positioned objects: whether they can be driven,
 * which controller drives them, how a stored frame behaves and where their tree ends. Looking up a
 * controller needs a service, so tests that expect a real one build a game first, and the others
 * show the fallback. The colour tests go through the drawing code: a part is rendered into a
 * recorder, and the colour of its motor disc tells which controller answered.
 */
#include "world/TestServices.h"
#include "world/RecordingAdorn.h"
#include "world/WorldTestSupport.h"

#include "core/reflection/PropertyDescriptor.h"
#include "world/parts/ControllerType.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// A motor face and a driven input are both needed before a part counts as controllable, so both
// are set on one face. The parent may be null, which leaves the part outside a game.
std::shared_ptr<PartInstance> controllablePart(Instance* parent) {
    auto part = partAt(V3D::Vector3(), parent);
    part->getSurface(FaceRight).setSurfaceType(MOTOR);
    part->getSurface(FaceRight).setSurfaceInput(Controller::Steer);
    return part;
}

TEST(PVInstance, PartIsControllableByADrivenMotorFace) {
    // Each false row breaks one of the two conditions: NoInput, Constant and Sin do not count as
    // driven inputs, and the hinge has a driven input but is no motor.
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
    // Asked while the part is still a child, so that an answer kept from this call would show as a
    // failure once the part has left.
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
    // A controller type alone is not enough. The next step adds a controllable part and nothing
    // else, so that part is what turns the answer.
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

    // Changing the model must reach the part and its primitive without a call on the part itself.
    // Chase overrides the part's own KeyboardLeft; a keyboard type on the model does not, and the
    // part falls back to its own.
    model->setControllerType(Controller::Chase);
    EXPECT_EQ(Controller::Chase, part->getController()->getControllerType());
    EXPECT_EQ(part->getController(), part->getPrimitive()->getController()) << "the kernel body follows";
    model->setControllerType(Controller::KeyboardRight);
    EXPECT_EQ(Controller::KeyboardLeft, part->getController()->getControllerType());
    // Directly under the workspace the model's own type counts.
    EXPECT_EQ(Controller::KeyboardRight, model->getController()->getControllerType());
}

// A part with no parent has no game to find the service in. Although its type is Chase, the lookup
// ends in the shared null controller, so callers get an object to call rather than a null pointer.
TEST(PVInstance, WithoutAControllerServiceTheNullControllerAnswers) {
    auto part = make<PartInstance>();
    part->setControllerType(Controller::Chase);
    EXPECT_EQ(NullController::shared(), part->getController());
    EXPECT_EQ(NullController::shared(), part->getPrimitive()->getController());
}

// The name has to be one the class declares, because the result of the search is dereferenced at
// once.
const Reflection::PropertyDescriptor* partProperty(const char* name) {
    return *PartInstance::classDescriptor().properties.findDescriptor(name);
}

// Counts a change of whatever property, so a count of zero means complete silence. It does not add
// itself: the test adds it and has to take it off again.
struct ChangeCounter : Listener<Instance, PropertyChanged> {
    int count = 0;
    void onEvent(Instance*, const PropertyChanged&) override { ++count; }
};

TEST(PVInstance, TheReflectedCoordinateFrameCannotBeRead) {
    auto part = make<PartInstance>();
    Reflection::Value value;
    try {
        partProperty("CoordinateFrame")->getValue(part.get(), value);
        // Reached when the read did not throw; FAIL records that and leaves the test.
        FAIL() << "CoordinateFrame was readable";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("can't get value", e.what());
    }
}

TEST(PVInstance, TheFirstStoredCoordinateFrameWins) {
    auto part = make<PartInstance>();
    const Reflection::PropertyDescriptor* frame = partProperty("CoordinateFrame");
    const V3D::CoordinateFrame a(V3D::Matrix3::identity(), V3D::Vector3(1, 2, 3));
    const V3D::CoordinateFrame b(V3D::Matrix3::identity(), V3D::Vector3(4, 5, 6));
    frame->setValue(part.get(), Reflection::Value(a));
    // The second write raises no error; it leaves (1, 2, 3) in place.
    frame->setValue(part.get(), Reflection::Value(b));
    ASSERT_NE(nullptr, part->getStoredFrame());
    EXPECT_EQ(a, *part->getStoredFrame());
}

TEST(PVInstance, TheControllerSettersInCodeRaiseNoChange) {
    auto part = make<PartInstance>();
    ChangeCounter counter;
    part->addListener(&counter);
    part->setControllerType(Controller::None);
    part->setControllerFlagShown(true);
    EXPECT_EQ(0, counter.count);
    part->removeListener(&counter);
}

TEST(PVInstance, TheControllerSetByNameChangesTheTypeAndRaisesOneChange) {
    auto part = make<PartInstance>();
    ChangeCounter counter;
    part->addListener(&counter);
    // Setting by name needs the enum descriptor type. The cast is unchecked and holds because
    // Controller is an enum property.
    const auto* controller = static_cast<const Reflection::EnumPropertyDescriptor*>(partProperty("Controller"));
    EXPECT_TRUE(controller->setEnumValueByName(part.get(), "Flee"));
    EXPECT_EQ(Controller::Flee, part->getControllerType());
    // The reflected route announces the change, while the direct setter in the test before stays
    // silent.
    EXPECT_EQ(1, counter.count);
    part->removeListener(&counter);
}

TEST(PVInstance, TopPositionedQueries) {
    OpenDataModel game;
    auto model = make<ModelInstance>();
    model->setParent(game.workspace());
    auto sub = make<ModelInstance>();
    sub->setParent(model.get());
    auto part = partAt(V3D::Vector3(), sub.get());
    // The search for the top goes as far as the workspace itself, while the search below the root
    // stops at the workspace's child. A part with no parent is its own top.
    EXPECT_EQ(game.workspace(), PVInstance::getTopPVInstance(part.get()));
    EXPECT_EQ(model.get(), part->getTopPositionedBelowRoot());
    EXPECT_TRUE(model->isTopLevel());
    EXPECT_FALSE(sub->isTopLevel());
    auto loose = make<PartInstance>();
    EXPECT_EQ(loose.get(), PVInstance::getTopPVInstance(loose.get()));
    EXPECT_TRUE(loose->isTopLevel());
}

// The disc on a motor face is drawn in the colour of what drives the part.
V3D::Color4 motorDiscColour(PartInstance* part) {
    RecordingAdorn adorn;
    part->render3dAdorn(&adorn);
    // The disc is told from the axle by its radius, compared exactly with 0.4f, so a new radius in
    // the drawing code has to be repeated here.
    for (const auto& cylinder : adorn.cylinders)
        if (cylinder.radius == 0.4f)
            return cylinder.color;
    // ADD_FAILURE records the failure and carries on, as a function that returns a value needs;
    // FAIL contains a plain return.
    ADD_FAILURE() << "no motor disc was drawn";
    return V3D::Color4::clear();
}

TEST(ControllerColor, AMotorFaceShowsTheColourOfWhatDrivesIt) {
    const struct {
        Controller::ControllerType type;
        V3D::Color3 color;
    } rows[] = {
        {Controller::KeyboardRight, V3D::Color3(0, 0, 1)}, {Controller::KeyboardLeft, V3D::Color3(1, 0, 0)},
        {Controller::Chase, V3D::Color3(1, 1, 0)},         {Controller::Flee, V3D::Color3(0, 0, 0)},
        {Controller::None, V3D::Color3(0.7f, 0.7f, 0.7f)},
    };
    for (const auto& row : rows) {
        // A new game for each row supplies the controller service and keeps the rows apart. The
        // part is declared after the game, so its pointer is released first.
        OpenDataModel game;
        auto part = controllablePart(game.workspace());
        part->setControllerType(row.type);
        EXPECT_EQ(V3D::Color4(row.color.r, row.color.g, row.color.b, 1.0f), motorDiscColour(part.get())) << row.type;
    }
}

TEST(ControllerColor, AMotorWithoutAControllerServiceIsGrey) {
    auto part = controllablePart(nullptr);
    // Inside a game KeyboardLeft gives red, as the table above shows, so grey here means that the
    // type found no controller to stand for it.
    part->setControllerType(Controller::KeyboardLeft);
    EXPECT_EQ(V3D::Color4(0.7f, 0.7f, 0.7f, 1.0f), motorDiscColour(part.get()));
}

}  // namespace
