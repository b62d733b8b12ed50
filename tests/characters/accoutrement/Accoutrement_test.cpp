/*
 * Puts hats on characters, takes them off again and checks the backend state, the weld to the
 * head, the attachment frame, the drawing and the saved form. A hat gets its state from where it
 * is parented and what it finds there: a handle of its own, and the torso and head of a character.
 * Most tests therefore build the hat with its handle first, change its parent and then read the
 * result. Touches are raised by calling fireTouched on the handle, so pick-up needs no physics
 * step.
 */
#include "characters/accoutrement/Accoutrement.h"
#include "characters/accoutrement/Hat.h"
#include "core/reflection/PropertyDescriptor.h"
#include "world/joints/Weld.h"

#include "characters/CharacterScene.h"
#include "world/RecordingAdorn.h"

#include "support/InstanceDocuments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace VNT;
using VNT::test::readDocument;
using VNT::test::writeDocument;
using test::CharacterScene;
using test::make;

namespace {

// The handle goes in before the hat gets its parent, so a hat put straight onto a character or
// into the Workspace already has the part its state depends on. With a null parent the hat stays
// loose and the caller attaches it later.
std::shared_ptr<Hat> newHat(const V3D::Vector3& at, Instance* parent) {
    auto hat = make<Hat>();
    auto handle = test::brick("Handle", V3D::Vector3(2, 1, 2), at, nullptr);
    handle->setParent(hat.get());
    if (parent)
        hat->setParent(parent);
    return hat;
}

// Compares by distance, since positions that went through a weld or a rotation carry rounding
// errors.
bool near(const V3D::Vector3& a, const V3D::Vector3& b, float tolerance = 1e-4f) {
    return (a - b).length() <= tolerance;
}

}  // namespace

TEST(Accoutrement, AHatOnACharacterIsWeldedOnTopOfTheHead) {
    CharacterScene scene;
    // The hat starts far from the character, so the position checked at the end can come only from
    // the weld.
    auto hat = newHat(V3D::Vector3(30, 1, 30), nullptr);
    // The head is 1 high, so its top is 0.5 above its centre. An attachment point 0.25 below the
    // handle's centre lifts the handle by another 0.25.
    hat->setAttachmentPos(V3D::Vector3(0, -0.25f, 0));
    hat->setParent(scene.character.get());
    EXPECT_EQ(hat->getBackendState(), Accoutrement::Worn);
    auto* weld = dynamic_cast<Weld*>(scene.head->findFirstChildByName("HeadWeld"));
    ASSERT_NE(weld, nullptr);
    EXPECT_EQ(weld->getPart0(), scene.head.get());
    EXPECT_EQ(weld->getPart1(), hat->getHandle());
    EXPECT_FALSE(hat->getHandle()->getCanCollide());
    // head * (0, 0.5, 0) * inverse((0, -0.25, 0)): 0.75 above the head.
    EXPECT_TRUE(near(hat->getHandle()->getPosition(), scene.head->getPosition() + V3D::Vector3(0, 0.75f, 0)));
}

TEST(Accoutrement, StaysUnweldedWithoutATorsoOrAHead) {
    struct Case {
        const char* removed;
        int state;
    };
    // The two missing parts give different results: without a torso the state stays NoHandle
    // although the hat has a handle, and without a head the hat counts as Worn but has nothing to
    // be welded to. In both cases it keeps its parent.
    for (const Case& c : {Case{"Torso", Accoutrement::NoHandle}, Case{"Head", Accoutrement::Worn}}) {
        CharacterScene scene;
        // A character of the parts that are left.
        auto model = make<ModelInstance>();
        std::vector<std::shared_ptr<PartInstance>> parts;
        for (const char* name : {"Head", "Torso"})
            if (std::string(name) != c.removed)
                parts.push_back(test::brick(name, V3D::Vector3(2, 1, 1), V3D::Vector3(20, 3, 0), model.get()));
        make<Humanoid>()->setParent(model.get());
        model->setParent(scene.workspace());
        auto hat = newHat(V3D::Vector3(30, 1, 30), model.get());
        EXPECT_EQ(hat->getBackendState(), c.state) << c.removed;
        EXPECT_EQ(hat->getParent(), model.get());
        for (const auto& part : parts)
            EXPECT_EQ(part->findFirstChildByName("HeadWeld"), nullptr) << c.removed;
    }
}

TEST(Accoutrement, TouchPicksUpOnlyByACharacterWithoutOne) {
    CharacterScene scene;
    auto first = newHat(V3D::Vector3(30, 1, 30), scene.workspace());
    auto second = newHat(V3D::Vector3(-30, 1, 30), scene.workspace());
    EXPECT_EQ(first->getBackendState(), Accoutrement::InWorkspace);
    // A limb is used rather than the torso or head, to show that the character is found from
    // whichever of its parts was touched.
    auto* leg = static_cast<PartInstance*>(scene.character->findFirstChildByName("Left Leg"));
    // A touch by a part that is not on a character is ignored.
    first->getHandle()->fireTouched(scene.baseplate.get());
    EXPECT_EQ(first->getParent(), scene.workspace());
    first->getHandle()->fireTouched(leg);
    EXPECT_EQ(first->getParent(), scene.character.get());
    EXPECT_EQ(first->getBackendState(), Accoutrement::Worn);
    // Worn hats are not picked up, and a character wears only one by touch.
    second->getHandle()->fireTouched(leg);
    EXPECT_EQ(second->getParent(), scene.workspace());
    // A script may still add a second one, which is welded too.
    second->setParent(scene.character.get());
    EXPECT_EQ(second->getBackendState(), Accoutrement::Worn);
}

TEST(Accoutrement, DroppingUnweldsAndPlacesTheHatAheadAndAbove) {
    CharacterScene scene;
    auto hat = newHat(V3D::Vector3(30, 1, 30), scene.character.get());
    // Taken before the drop, as the expected place is measured from the character at that moment.
    // With a look vector of (0, 0, -1) the handle lands at the location plus (0, 4, -8).
    const V3D::CoordinateFrame location = scene.character->getLocation();
    Accoutrement::dropAccoutrements(scene.character.get());
    EXPECT_EQ(hat->getParent(), scene.workspace());
    EXPECT_EQ(hat->getBackendState(), Accoutrement::InWorkspace);
    EXPECT_EQ(scene.head->findFirstChildByName("HeadWeld"), nullptr);
    PartInstance* handle = hat->getHandle();
    EXPECT_TRUE(handle->getCanCollide());
    EXPECT_TRUE(
        near(handle->getPosition(), location.translation + V3D::Vector3(0, 4, 0) + location.lookVector() * 8.0f));
    EXPECT_TRUE(near(handle->getRotVelocity(), V3D::Vector3(1, 1, 1)));
    // It can be picked up again.
    handle->fireTouched(scene.torso.get());
    EXPECT_EQ(hat->getParent(), scene.character.get());
}

TEST(Accoutrement, WithoutAHandleTheStateStaysZero) {
    CharacterScene scene;
    auto hat = make<Hat>();
    // Both places that would otherwise give a state, InWorkspace and Worn, are tried with the same
    // empty hat.
    for (Instance* parent :
         {static_cast<Instance*>(scene.workspace()), static_cast<Instance*>(scene.character.get())}) {
        hat->setParent(parent);
        EXPECT_EQ(hat->getBackendState(), Accoutrement::NoHandle);
    }
}

TEST(Accoutrement, AxisSettersKeepTheFrameForDegenerateVectors) {
    auto hat = make<Hat>();
    const V3D::CoordinateFrame identity;
    struct Case {
        void (Accoutrement::*set)(const V3D::Vector3&);
        V3D::Vector3 v;
    };
    // The first vector is the forward direction the identity frame already has. The others have no
    // direction at all, and normalizing them would divide by zero, so the setters must leave the
    // frame alone.
    for (const Case& c : {Case{&Accoutrement::setAttachmentForward, V3D::Vector3(0, 0, -1)},
                          Case{&Accoutrement::setAttachmentForward, V3D::Vector3(0, 0, 0)},
                          Case{&Accoutrement::setAttachmentUp, V3D::Vector3(0, 0, 0)},
                          Case{&Accoutrement::setAttachmentRight, V3D::Vector3(0, 0, 0)}}) {
        (hat.get()->*c.set)(c.v);
        const V3D::CoordinateFrame& f = hat->getAttachmentPoint();
        EXPECT_TRUE(f == identity);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(std::isnan(f.rotation.getColumn(i).x));
    }
    // Turning forward to +x keeps up at +y, and right follows as forward x up: (1, 0, 0) x (0, 1,
    // 0) = (0, 0, 1).
    hat->setAttachmentForward(V3D::Vector3(1, 0, 0));
    EXPECT_TRUE(near(hat->getAttachmentForward(), V3D::Vector3(1, 0, 0)));
    EXPECT_TRUE(near(hat->getAttachmentUp(), V3D::Vector3(0, 1, 0)));
    EXPECT_TRUE(near(hat->getAttachmentRight(), V3D::Vector3(0, 0, 1)));
}

TEST(Accoutrement, DrawnAsSelectedItHasItsDrawingChildrenDrawnSo) {
    auto hat = newHat(V3D::Vector3(30, 1, 30), nullptr);
    auto brim = test::brick("Brim", V3D::Vector3(3, 0.4f, 3), V3D::Vector3(30, 0.5f, 30), hat.get());
    test::RecordingAdorn adorn;
    hat->render3dSelect(&adorn, 0);
    // A selection box of twelve bars for each part.
    ASSERT_EQ(adorn.boxes.size(), 24u);
    // The bars carry the frame of their part and come in child order: 0 to 11 belong to the
    // handle, 12 to 23 to the brim.
    EXPECT_TRUE(adorn.boxes[0].frame == hat->getHandle()->getCoordinateFrame());
    EXPECT_TRUE(adorn.boxes[12].frame == brim->getCoordinateFrame());
    // The accoutrement itself draws nothing.
    test::RecordingAdorn own;
    hat->render2d(&own);
    hat->render3dAdorn(&own);
    EXPECT_TRUE(own.frames.empty() && own.boxes.empty() && own.rects.empty());
    EXPECT_NE(dynamic_cast<ISelectable3d*>(hat.get()), nullptr);
}

TEST(Accoutrement, TheCameraDistanceReachesItsPartsAndDroppingPutsTheCameraFarAway) {
    CharacterScene scene;
    auto hat = newHat(V3D::Vector3(30, 1, 30), scene.character.get());
    PartInstance* handle = hat->getHandle();
    // A camera inside the head fades the character, hat included.
    scene.character->onCameraNear(2.0f);
    EXPECT_EQ(scene.head->getFadeFactor(), 0.0f);
    EXPECT_EQ(handle->getFadeFactor(), 0.0f);
    std::vector<Primitive*> ignored;
    // The hat adds no primitives of its own to the list, so it stays empty even while the hat is
    // faded.
    hat->getCameraIgnorePrimitives(ignored);
    EXPECT_TRUE(ignored.empty());
    EXPECT_TRUE(hat->getSubjectFrame() == handle->getCoordinateFrame());
    // The dropped hat shows again.
    Accoutrement::dropAccoutrements(scene.character.get());
    EXPECT_EQ(handle->getFadeFactor(), 1.0f);
}

namespace {

// Counts the Workspace's redraw notices, and notes the count when the
// accoutrement raises its "AttachmentPoint" change.
struct DrawCount : Listener<Workspace, DrawChanged>, Listener<Instance, PropertyChanged> {
    void onEvent(Workspace*, const DrawChanged&) override { ++count; }
    // Copying the running count at the moment of the event records the order of the notices, which
    // a total read afterwards could not show. Changes of other properties are passed over.
    void onEvent(Instance*, const PropertyChanged& event) override {
        if (event.descriptor->name.toString() == "AttachmentPoint")
            atChange = count;
    }
    int count = 0;
    // Stays -1 if no change was raised, which differs from 0, a change raised before any redraw.
    int atChange = -1;
};

}  // namespace

// The views hear of the new frame before the change is raised; the weld
// and the Workspace's own notices follow it.
TEST(Accoutrement, AnAttachmentChangeRedrawsTheViewsOfItsDataModel) {
    CharacterScene scene;
    DrawCount draws;
    // DrawCount has two Listener bases, and the cast picks the one that hears the Workspace. The
    // same base must be given to removeListener at the end.
    scene.workspace()->addListener(static_cast<Listener<Workspace, DrawChanged>*>(&draws));
    auto hat = newHat(V3D::Vector3(30, 1, 30), nullptr);
    hat->addListener(static_cast<Listener<Instance, PropertyChanged>*>(&draws));
    struct Case {
        const char* name;
        Instance* parent;
        V3D::Vector3 position;
        int drawsBeforeChange;  // -1: no change raised
    };
    // The rows build on each other, as one hat goes through them all: the second row repeats the
    // position the first one left, so nothing changes and no event is raised.
    const Case cases[] = {
        {"worn", scene.character.get(), V3D::Vector3(0, 0.2f, 0), 1},
        {"the same frame again", scene.character.get(), V3D::Vector3(0, 0.2f, 0), -1},
        {"outside the Workspace", scene.dataModel.get(), V3D::Vector3(0, 0.3f, 0), 1},
        {"in no data model", nullptr, V3D::Vector3(0, 0.4f, 0), 0},
    };
    for (const Case& c : cases) {
        hat->setParent(c.parent);
        // Reset after setParent, because moving the hat can cause redraws of its own that must not
        // be counted for the attachment change.
        draws.count = 0;
        draws.atChange = -1;
        hat->setAttachmentPos(c.position);
        EXPECT_EQ(draws.atChange, c.drawsBeforeChange) << c.name;
    }
    // The listener is destroyed before the scene, which was declared earlier, so it has to be
    // taken off before the scene closes its data model.
    hat->removeListener(static_cast<Listener<Instance, PropertyChanged>*>(&draws));
    scene.workspace()->removeListener(static_cast<Listener<Workspace, DrawChanged>*>(&draws));
}

namespace {

// Sets the application's layout override for the length of a test.
struct LayoutOverride {
    // The old value is read in the initializer, before the body overwrites it. The setting is
    // shared by all accoutrements, so the destructor puts it back even when a failed ASSERT leaves
    // the test early.
    explicit LayoutOverride(bool on) : old(Accoutrement::getLayoutOverride()) { Accoutrement::setLayoutOverride(on); }
    ~LayoutOverride() { Accoutrement::setLayoutOverride(old); }
    bool old;
};

std::string written(const std::shared_ptr<Instance>& instance) { return writeDocument({instance}); }

// Gives null unless the document holds exactly one root, so a caller can check for a clean load
// with a single test.
std::shared_ptr<Instance> read(const std::string& text) {
    Instances instances = readDocument(text);
    return instances.size() == 1 ? instances[0] : nullptr;
}

}  // namespace

TEST(Accoutrement, TheLayoutOverrideWritesAccoutrementsInFull) {
    for (bool on : {false, true}) {
        LayoutOverride layout(on);
        auto model = make<ModelInstance>();
        auto hat = newHat(V3D::Vector3(30, 1, 30), model.get());
        hat->setAttachmentPos(V3D::Vector3(0, -0.25f, 0));
        // A state other than NoHandle is set on purpose: if the file carried it, the copy would
        // come back as InWorkspace and the last check would fail.
        hat->setBackendState(Accoutrement::InWorkspace);
        const std::string text = written(model);
        EXPECT_EQ(text.find("class=\"Hat\"") != std::string::npos, on) << text;
        std::shared_ptr<Instance> loaded = read(text);
        ASSERT_NE(loaded, nullptr);
        auto* copy = dynamic_cast<Hat*>(loaded->findFirstChildByName("Hat"));
        if (!on) {
            EXPECT_EQ(copy, nullptr) << "written as an outside reference, nothing is made";
            continue;
        }
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->getHandle(), nullptr);
        EXPECT_TRUE(near(copy->getAttachmentPos(), V3D::Vector3(0, -0.25f, 0)));
        EXPECT_EQ(copy->getBackendState(), Accoutrement::NoHandle) << "the saved state is not read";
    }
}
