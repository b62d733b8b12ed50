#include "world/effects/ForceField.h"

#include "world/RecordingAdorn.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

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
    EXPECT_FALSE(ForceField::isProtected(direct.get()));
    field->setParent(model.get());
    EXPECT_TRUE(ForceField::isProtected(direct.get()));
    EXPECT_TRUE(ForceField::isProtected(deep.get()));
    EXPECT_TRUE(ForceField::isProtected(model.get()));
    EXPECT_FALSE(ForceField::isProtected(outside.get()));
    // Removing it ends the protection at once.
    field->setParent(nullptr);
    EXPECT_FALSE(ForceField::isProtected(deep.get()));
    // The workspace refuses it; one put there anyway protects nothing.
    EXPECT_FALSE(field->askSetParent(ws));
    EXPECT_TRUE(field->askSetParent(model.get()));
    EXPECT_TRUE(field->askSetParent(direct.get()));
    field->setParent(ws);
    EXPECT_FALSE(ForceField::isProtected(outside.get()));
    EXPECT_FALSE(ForceField::isProtected(nullptr));
}

TEST(ForceField, PulsingOutlineAroundEveryVisiblePartOfItsParent) {
    auto model = make<ModelInstance>();
    auto a = partAt(V3D::Vector3(0, 5, 0), model.get(), V3D::Vector3(2, 2, 2));
    auto sub = make<ModelInstance>();
    sub->setParent(model.get());
    auto b = partAt(V3D::Vector3(4, 5, 0), sub.get(), V3D::Vector3(1, 3, 1));
    auto hidden = partAt(V3D::Vector3(8, 5, 0), model.get());
    hidden->setFadeFactor(0.0f);
    auto field = make<ForceField>();
    field->setParent(model.get());

    RecordingAdorn adorn;
    field->render3dAdorn(&adorn);
    EXPECT_EQ(0, adorn.boxes);  // the first call draws nothing
    field->render3dAdorn(&adorn);
    ASSERT_EQ(2, adorn.boxes);
    EXPECT_EQ(1, field->getPulse());
    // Depth first in child order: a, then b inside the sub-model.
    EXPECT_EQ(V3D::Vector3(2, 2, 2), adorn.boxSizes[0]);
    EXPECT_EQ(V3D::Vector3(1, 3, 1), adorn.boxSizes[1]);
    EXPECT_EQ(V3D::Vector3(4, 5, 0), adorn.boxFrames[1].translation);
    const float x = 0.06666667f;
    EXPECT_EQ(V3D::Color4(x, 0, 1 - x, 0.5f), adorn.boxColors[0]);
    // Red at pulse 15, then back toward blue.
    struct {
        int pulse;
        float v;
    } rows[] = {{15, 15}, {16, 14}, {29, 1}, {0, 0}};
    int calls = 1;
    for (const auto& row : rows) {
        while (field->getPulse() != row.pulse || calls < 2) {
            field->render3dAdorn(&adorn);
            ++calls;
        }
        EXPECT_EQ(V3D::Color4(row.v * x, 0, 1 - row.v * x, 0.5f), adorn.boxColors.back()) << row.pulse;
    }
}

TEST(ForceField, AFieldInTheWorkspaceDrawsNothing) {
    OpenDataModel dm;
    partAt(V3D::Vector3(0, 5, 0), dm.workspace());
    auto field = make<ForceField>();
    field->setParent(dm.workspace());
    RecordingAdorn adorn;
    field->render3dAdorn(&adorn);
    field->render3dAdorn(&adorn);
    EXPECT_EQ(0, adorn.boxes);
}

}  // namespace
