// The selected parts that the camera's line of sight leaves out together
// with the character.
#include "characters/humanoid/FilteredSelection.h"

#include "characters/CharacterScene.h"
#include "core/DescribedCreatable.h"
#include "core/Service.h"
#include "physics/Primitive.h"
#include "world/interfaces/ISelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

const char sTestSelection[] = "Selection";
class TestSelection : public DescribedNonCreatable<TestSelection, Instance, sTestSelection>,
                      public Service,
                      public ISelection {
public:
    std::vector<Instance*> getSelected() override { return selected; }
    void setSelection(Instance* instance) override { selected = {instance}; }
    void clearSelection() override { selected.clear(); }
    void addToSelection(Instance* instance) override { selected.push_back(instance); }
    std::vector<Instance*> selected;
};

TEST(FilteredSelection, KeepsOnlyTheSelectedPartsInOrder) {
    CharacterScene s;
    auto selection = make<TestSelection>();
    selection->setParent(s.dataModel.get());
    auto a = brick("A", V3D::Vector3(1, 1, 1), V3D::Vector3(10, 1, 0), s.workspace());
    auto b = brick("B", V3D::Vector3(1, 1, 1), V3D::Vector3(12, 1, 0), s.workspace());
    auto model = make<ModelInstance>();
    selection->selected = {b.get(), model.get(), a.get()};

    FilteredSelection* filtered = FilteredSelection::find(s.workspace());
    ASSERT_NE(nullptr, filtered);
    EXPECT_EQ("FilteredSelection", filtered->getName());
    EXPECT_EQ(s.dataModel.get(), filtered->getParent());
    EXPECT_EQ((std::vector<PartInstance*>{b.get(), a.get()}), filtered->getParts());

    std::vector<Primitive*> ignored;
    s.humanoid->getCameraIgnorePrimitives(ignored);
    EXPECT_EQ(8u, ignored.size()) << "six body parts and the two selected parts";
    EXPECT_NE(ignored.end(), std::find(ignored.begin(), ignored.end(), s.head->getPrimitive()));
    EXPECT_EQ(a->getPrimitive(), ignored.back());

    auto loose = make<Instance>();
    EXPECT_EQ(nullptr, FilteredSelection::find(loose.get())) << "outside a game";
}

}  // namespace
