// The selected parts that the camera's line of sight leaves out together
// with the character, kept by following the selection's changes.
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
// Tells its listeners of every change, as a selection must.
class TestSelection : public DescribedNonCreatable<TestSelection, Instance, sTestSelection>,
                      public Service,
                      public ISelection {
public:
    std::vector<Instance*> getSelected() override { return selected; }
    // Replaces the selection through the two calls below, so listeners hear a removal for each old
    // instance before they hear the new one added.
    void setSelection(Instance* instance) override {
        clearSelection();
        addToSelection(instance);
    }
    void clearSelection() override {
        // Takes each instance out before telling the listeners, so a listener that asks for the
        // selection during the call no longer finds it there. Removal runs from the last to the
        // first.
        while (!selected.empty()) {
            Instance* last = selected.back();
            selected.pop_back();
            raiseRemoved(last);
        }
    }
    // Stores the pointer without owning it and without looking for duplicates. Adding the same
    // instance twice lists and announces it twice.
    void addToSelection(Instance* instance) override {
        selected.push_back(instance);
        raiseAdded(instance);
    }
    // The instance must be in the list, because erase needs an iterator to a real element.
    void removeFromSelection(Instance* instance) {
        selected.erase(std::find(selected.begin(), selected.end(), instance));
        raiseRemoved(instance);
    }
    std::size_t listeners() const { return ISelection::numListeners(); }
    // Public so that a test can change the list without raising an event.
    std::vector<Instance*> selected;
};

TEST(FilteredSelection, KeepsOnlyTheSelectedPartsInOrder) {
    CharacterScene s;
    auto selection = make<TestSelection>();
    selection->setParent(s.dataModel.get());
    auto a = brick("A", V3D::Vector3(1, 1, 1), V3D::Vector3(10, 1, 0), s.workspace());
    auto b = brick("B", V3D::Vector3(1, 1, 1), V3D::Vector3(12, 1, 0), s.workspace());
    // A model is not a part. It is selected to show that the filter leaves it out.
    auto model = make<ModelInstance>();
    // Already selected when the service starts: copied.
    selection->addToSelection(b.get());
    selection->addToSelection(model.get());

    // The test makes no FilteredSelection itself. Asking for one from the workspace yields a
    // service placed directly under the data model.
    FilteredSelection* filtered = FilteredSelection::find(s.workspace());
    ASSERT_NE(nullptr, filtered);
    EXPECT_EQ("FilteredSelection", filtered->getName());
    EXPECT_EQ(s.dataModel.get(), filtered->getParent());
    EXPECT_EQ(std::vector<PartInstance*>{b.get()}, filtered->getParts());

    // Selected afterwards: heard.
    selection->addToSelection(a.get());
    // The order is that of selection, b before a, and not that of creation.
    EXPECT_EQ((std::vector<PartInstance*>{b.get(), a.get()}), filtered->getParts());

    std::vector<Primitive*> ignored;
    s.humanoid->getCameraIgnorePrimitives(ignored);
    EXPECT_EQ(8u, ignored.size()) << "six body parts and the two selected parts";
    EXPECT_NE(ignored.end(), std::find(ignored.begin(), ignored.end(), s.head->getPrimitive()));
    // The selected parts follow the body parts, and a was selected last.
    EXPECT_EQ(a->getPrimitive(), ignored.back());

    selection->removeFromSelection(b.get());
    EXPECT_EQ(std::vector<PartInstance*>{a.get()}, filtered->getParts());
    selection->clearSelection();
    EXPECT_TRUE(filtered->getParts().empty());

    auto loose = make<Instance>();
    EXPECT_EQ(nullptr, FilteredSelection::find(loose.get())) << "outside a game";
}

TEST(FilteredSelection, NeverAnswersADestroyedPartAndOutlivesOrPrecedesItsSelection) {
    auto selection = make<TestSelection>();
    auto filtered = make<FilteredSelection>();
    auto game = make<ModelInstance>();
    {
        // The selection tells nothing when a selected part is destroyed.
        auto part = make<PartInstance>();
        // Selected before the service joins the game, so the service can learn of the part only by
        // copying the selection when it is parented.
        selection->addToSelection(part.get());
        auto provider = DataModel::create(false);
        selection->setParent(provider.get());
        filtered->setParent(provider.get());
        ASSERT_EQ(1u, filtered->getParts().size());
        EXPECT_EQ(1u, selection->listeners());
        // Empties the list directly, so no removal is raised and the service still has the part on
        // record.
        selection->selected.clear();
        // Drops the last owning reference. The service must notice by itself that the part is gone
        // and not hand out a dangling pointer.
        part.reset();
        EXPECT_TRUE(filtered->getParts().empty());
        DataModel::close(provider, true);
    }
    // The selection goes first; the service no longer reaches it.
    selection.reset();
    filtered.reset();

    // The service goes first; it leaves the selection's listeners.
    auto kept = make<TestSelection>();
    auto provider = DataModel::create(false);
    kept->setParent(provider.get());
    // Called for its effect: it brings the service into being, which then registers as the one
    // listener counted below.
    FilteredSelection::find(provider->getWorkspace());
    EXPECT_EQ(1u, kept->listeners());
    DataModel::close(provider, true);
    // The test still holds the selection, so its listener count can be read after the game and the
    // service are gone.
    provider.reset();
    EXPECT_EQ(0u, kept->listeners());
}

}  // namespace
