/*
 * Checks which instances a force field protects and which bars it draws. The protection test
 * builds a tree below the workspace and asks the static isProtected before and after the field
 * moves. The drawing tests pass a RecordingAdorn to render3dAdorn and read back the boxes it
 * gathered. The recorder is never cleared within a test, so boxes pile up from call to call, and
 * checks use either a known offset or the last box.
 */
#include "world/effects/ForceField.h"

#include "world/RecordingAdorn.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace VNT;
using namespace VNT::test;

namespace {

TEST(ForceField, ProtectsTheSubtreeOfItsParentBelowTheWorkspace) {
    OpenDataModel dm;
    Workspace* ws = dm.workspace();
    auto model = make<ModelInstance>();
    model->setParent(ws);
    auto direct = partAt(V3D::Vector3(0, 5, 0), model.get());
    auto inner = make<ModelInstance>();
    inner->setParent(model.get());
    auto deeper = make<ModelInstance>();
    deeper->setParent(inner.get());
    auto deep = partAt(V3D::Vector3(0, 9, 0), deeper.get());
    auto outside = partAt(V3D::Vector3(9, 5, 0), ws);
    auto field = make<ForceField>();
    EXPECT_EQ("ForceField", field->getName());
    // The field exists but has no parent yet, so it covers nothing.
    EXPECT_FALSE(ForceField::isProtected(direct.get()));
    field->setParent(model.get());
    EXPECT_TRUE(ForceField::isProtected(direct.get()));
    EXPECT_TRUE(ForceField::isProtected(deep.get()));
    // The parent itself is covered too, not just what lies below it.
    EXPECT_TRUE(ForceField::isProtected(model.get()));
    EXPECT_FALSE(ForceField::isProtected(outside.get()));
    // Removing it ends the protection at once.
    field->setParent(nullptr);
    EXPECT_FALSE(ForceField::isProtected(deep.get()));
    // The workspace refuses it; one put there anyway protects nothing.
    EXPECT_FALSE(field->askSetParent(ws));
    EXPECT_TRUE(field->askSetParent(model.get()));
    EXPECT_TRUE(field->askSetParent(direct.get()));
    // setParent goes through even though askSetParent has just refused, so isProtected has to rule
    // out the workspace by itself. Otherwise the part outside the model would now count as
    // protected.
    field->setParent(ws);
    EXPECT_FALSE(ForceField::isProtected(outside.get()));
    EXPECT_FALSE(ForceField::isProtected(nullptr));
}

// The highest corner of the twelve bars from the first.
V3D::Vector3 reach(const RecordingAdorn& adorn, std::size_t first) {
    // Needs at least first + 12 recorded boxes. Corners are relative to each box's own frame, so
    // the result gives an extent around the part and not a place in the world.
    V3D::Vector3 high = adorn.boxes[first].box.high();
    for (std::size_t i = first; i < first + 12; ++i)
        for (int a = 0; a < 3; ++a)
            high[a] = std::max(high[a], adorn.boxes[i].box.high()[a]);
    return high;
}

TEST(ForceField, PulsingOutlineAroundEveryVisiblePartOfItsParent) {
    auto model = make<ModelInstance>();
    auto a = partAt(V3D::Vector3(0, 5, 0), model.get(), V3D::Vector3(2, 2, 2));
    auto sub = make<ModelInstance>();
    sub->setParent(model.get());
    auto b = partAt(V3D::Vector3(4, 5, 0), sub.get(), V3D::Vector3(1, 3, 1));
    auto hidden = partAt(V3D::Vector3(8, 5, 0), model.get());
    // A fade factor of 0 hides the part, so it adds no bars: two visible parts give 2 * 12 = 24
    // boxes, not 36.
    hidden->setFadeFactor(0.0f);
    auto field = make<ForceField>();
    field->setParent(model.get());

    RecordingAdorn adorn;
    field->render3dAdorn(&adorn);
    EXPECT_TRUE(adorn.boxes.empty());  // the first call draws nothing
    field->render3dAdorn(&adorn);
    // Each part's outline is the twelve bars of its selection box.
    ASSERT_EQ(24u, adorn.boxes.size());
    EXPECT_EQ(1, field->getPulse());
    // Depth first in child order: a, then b inside the sub-model. The bars
    // reach 0.15 beyond each part's faces.
    EXPECT_LT((V3D::Vector3(1.15f, 1.15f, 1.15f) - reach(adorn, 0)).length(), 1e-5f);
    // Half the size plus 0.15: for b that is 0.5 + 0.15 = 0.65 across and 1.5 + 0.15 = 1.65
    // upwards.
    EXPECT_LT((V3D::Vector3(0.65f, 1.65f, 0.65f) - reach(adorn, 12)).length(), 1e-5f);
    EXPECT_EQ(V3D::Vector3(4, 5, 0), adorn.boxes[12].frame.translation);
    // One fifteenth, the colour change per pulse step. At pulse 1 red is 1/15 and blue 14/15.
    const float x = 0.06666667f;
    for (const RecordingAdorn::Box& bar : adorn.boxes)
        EXPECT_EQ(V3D::Color4(x, 0, 1 - x, 0.5f), bar.color);
    // Red at pulse 15, then back toward blue.
    struct {
        int pulse;
        float v;
    } rows[] = {{15, 15}, {16, 14}, {29, 1}, {0, 0}};
    // The rows follow the order in which the pulse reaches them, so the loop just steps forward.
    // On the way down v is 30 - pulse: 16 gives 14 and 29 gives 1.
    int calls = 1;
    for (const auto& row : rows) {
        while (field->getPulse() != row.pulse || calls < 2) {
            field->render3dAdorn(&adorn);
            ++calls;
        }
        EXPECT_EQ(V3D::Color4(row.v * x, 0, 1 - row.v * x, 0.5f), adorn.boxes.back().color) << row.pulse;
    }
}

TEST(ForceField, AFieldInTheWorkspaceDrawsNothing) {
    OpenDataModel dm;
    partAt(V3D::Vector3(0, 5, 0), dm.workspace());
    auto field = make<ForceField>();
    field->setParent(dm.workspace());
    RecordingAdorn adorn;
    field->render3dAdorn(&adorn);
    // The second call matters: the first one draws nothing for any field, so it alone would prove
    // nothing about the workspace.
    field->render3dAdorn(&adorn);
    EXPECT_TRUE(adorn.boxes.empty());
}

}  // namespace
