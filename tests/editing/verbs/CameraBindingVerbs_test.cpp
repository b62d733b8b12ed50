// Binding the camera to a selected object.
#include "editing/verbs/CameraBindingVerbs.h"

#include "editing/verbs/VerbScene.h"
#include "world/effects/Sparkles.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

// Selects objects and runs the four verbs that bind the camera to one, checking the camera's type
// and subject, the tick and the waypoint. Each verb registers under its name when built, and the
// test finds it through the data model by that name. A verb is disabled until something suitable
// is selected.
TEST(CameraBindingVerbs, EachBindsItsTypeToTheSelectedModel) {
    struct Case {
        const char* name;
        Camera::CameraType type;
    };
    for (const Case& c : {Case{"AttachCamera", Camera::Attach}, Case{"TrackCamera", Camera::Track},
                          Case{"FollowCamera", Camera::Follow}, Case{"WatchCamera", Camera::Watch}}) {
        SCOPED_TRACE(c.name);
        VerbScene scene;
        auto m = scene.model("M");
        scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0), m.get());
        // All four are built for each row, so the lookup by name must pick the right one among
        // them.
        AttachCameraCommand attach(scene.dataModel.get());
        TrackCameraCommand track(scene.dataModel.get());
        FollowCameraCommand follow(scene.dataModel.get());
        WatchCameraCommand watch(scene.dataModel.get());
        Verb* verb = scene.dataModel->getVerb(c.name);
        ASSERT_TRUE(verb);
        EXPECT_FALSE(verb->isEnabled());
        scene.select({m.get()});
        ASSERT_TRUE(verb->isEnabled());
        // The model is selected but the camera is not bound to it yet, so the verb is enabled
        // without a tick.
        EXPECT_FALSE(verb->isChecked());
        verb->doIt(&scene.state);
        EXPECT_EQ(c.type, scene.camera()->getCameraType());
        EXPECT_EQ(m.get(), scene.camera()->getCameraSubject());
        EXPECT_TRUE(verb->isChecked());
        EXPECT_EQ(c.name, scene.waypoints().back());
        EXPECT_TRUE(scene.state.dirty);
    }
}

TEST(CameraBindingVerbs, APartAndAnEffectCountAsOnePositionedButTwoSelected) {
    VerbScene scene;
    auto a = scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    auto sparkles = make<Sparkles>("Sparkles", a.get());
    AttachCameraCommand attach(scene.dataModel.get());
    TrackCameraCommand track(scene.dataModel.get());
    // Attach counts only instances with a position, so the part and its sparkles make one. Track
    // counts all that is selected, which is two, and stays disabled.
    scene.select({a.get(), sparkles.get()});
    EXPECT_TRUE(attach.isEnabled());
    EXPECT_FALSE(track.isEnabled());
    auto b = scene.part("B", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(4, 0.6f, 0));
    scene.select({a.get(), b.get()});
    EXPECT_FALSE(attach.isEnabled()) << "two positioned instances";
}
