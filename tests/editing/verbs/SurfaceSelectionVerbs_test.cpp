// Weld and snap turn one surface kind into another below the selection.
#include "editing/verbs/SurfaceSelectionVerbs.h"

#include "editing/verbs/VerbScene.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

// Only the outer model M is selected, so each verb has to reach A directly below it and B one
// model deeper. Snap works on what weld left behind, so the order of the two calls matters.
TEST(SurfaceSelectionVerbs, WeldThenSnapInsideAModel) {
    VerbScene scene;
    auto m = scene.model("M");
    auto a = scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0), m.get());
    auto inner = scene.model("Inner", m.get());
    auto b = scene.part("B", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(4, 0.6f, 0), inner.get());
    // Faces in order Right, Top, Back, Left, Bottom, Front.
    const SurfaceType start[6] = {GLUE, STUDS, INLET, SMOOTH, GLUE, WELD};
    for (PartInstance* part : {a.get(), b.get()})
        for (int face = 0; face < 6; ++face)
            part->getSurface(static_cast<NormalId>(face)).setSurfaceType(start[face]);
    // Drops the set-up from the history, so the waypoints checked at the end start at "base".
    scene.history()->resetToBase();
    scene.select({m.get()});

    WeldSelectionVerb weld(scene.dataModel.get());
    weld.doIt(&scene.state);
    // Weld changes only the GLUE faces, Right and Bottom; Front was WELD from the start.
    const SurfaceType welded[6] = {WELD, STUDS, INLET, SMOOTH, WELD, WELD};
    // Snap turns every WELD face into STUDS, so Right goes GLUE, WELD, STUDS, while INLET and
    // SMOOTH survive both verbs.
    const SurfaceType snapped[6] = {STUDS, STUDS, INLET, SMOOTH, STUDS, STUDS};
    for (PartInstance* part : {a.get(), b.get()})
        for (int face = 0; face < 6; ++face)
            EXPECT_EQ(welded[face], part->getSurfaceType(static_cast<NormalId>(face))) << part->getName() << face;
    SnapSelectionVerb snap(scene.dataModel.get());
    snap.doIt(&scene.state);
    for (PartInstance* part : {a.get(), b.get()})
        for (int face = 0; face < 6; ++face)
            EXPECT_EQ(snapped[face], part->getSurfaceType(static_cast<NormalId>(face))) << part->getName() << face;
    // One waypoint per verb, although each changed several faces on two parts.
    EXPECT_EQ((std::vector<std::string>{"base", "WeldSelection", "SnapSelection"}), scene.waypoints());
    EXPECT_TRUE(scene.state.dirty);
}
