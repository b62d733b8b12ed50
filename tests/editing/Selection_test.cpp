// The selection: an ordered list of instances, each change told one
// instance at a time to the watchers first, then to the listeners.
#include "editing/Selection.h"

#include "editing/EditingTestSupport.h"
#include "world/model/FilteredSelection.h"
#include "world/parts/ModelInstance.h"

#include "script/Script.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// Writes "+name" and "-name" per event, with a tag.
class EventLog : public Listener<ISelection, SelectionChanged>, public ISelectionBase {
public:
    // Keeps a reference to the caller's vector, which must outlive the log. Several logs can share
    // one vector, and the order of its lines then shows who was told first.
    EventLog(std::vector<std::string>& lines, std::string tag) : lines(lines), tag(std::move(tag)) {}
    void onEvent(ISelection*, const SelectionChanged& e) override { write(e); }
    // Both entry points write the same line, so one class can be registered either with
    // addListener or with addWatcher.
    void onSelectionChanged(const SelectionChanged& e) override { write(e); }

private:
    void write(const SelectionChanged& e) {
        // Each ! turns a pointer into a bool, so != works as an exclusive or: both set or both
        // null fails. A failed ASSERT also returns from this void function before the next line
        // could dereference a null removedItem.
        ASSERT_TRUE(!e.addedItem != !e.removedItem) << "exactly one of the two is set";
        lines.push_back(tag + (e.addedItem ? "+" + e.addedItem->getName() : "-" + e.removedItem->getName()));
    }
    std::vector<std::string>& lines;
    std::string tag;
};

// Stands between two logging listeners below, to show that a failure in the middle does not cut
// off the one after it.
class Thrower : public Listener<ISelection, SelectionChanged> {
public:
    void onEvent(ISelection*, const SelectionChanged&) override { throw std::runtime_error("listener failed"); }
};

std::vector<std::string> namesOf(const Selection& s) {
    std::vector<std::string> names;
    for (const auto& i : *s.getItems())
        names.push_back(i->getName());
    return names;
}

TEST(Selection, SetSelectionKeepsTheChosenOneAndRemovesTheOthersLastFirst) {
    EditingGame game;
    Selection* s = game.selection();
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(game.get(), s->getParent());
    EXPECT_EQ("Selection", s->getName());
    auto a = make<PartInstance>("A", game.workspace());
    auto b = make<PartInstance>("B", game.workspace());
    auto c = make<PartInstance>("C", game.workspace());
    for (auto* i : {a.get(), b.get(), c.get()})
        s->addToSelection(i);

    // The log is attached after the three adds, so it holds only what setSelection tells.
    std::vector<std::string> log;
    EventLog listener(log, "");
    s->addListener(&listener);
    s->setSelection(b.get());
    // With A, B, C selected, C goes first, B is kept and A follows. The extra parentheses are
    // needed because the commas inside the braces would otherwise split the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{"-C", "-A"}), log) << "no added event for B";
    EXPECT_EQ(std::vector<std::string>{"B"}, namesOf(*s));

    log.clear();
    s->setSelection(b.get());
    EXPECT_TRUE(log.empty()) << "already exactly B";
    s->setSelection(nullptr);
    EXPECT_EQ(std::vector<std::string>{"-B"}, log) << "null clears";
    EXPECT_TRUE(s->getItems()->empty());
    // The game is declared first and so outlives the listener; the listener is taken off while it
    // still exists.
    s->removeListener(&listener);
}

TEST(Selection, AddRemoveToggleAndSetByListKeepEachInstanceOnce) {
    EditingGame game;
    Selection* s = game.selection();
    auto a = make<PartInstance>("A", game.workspace());
    auto b = make<PartInstance>("B", game.workspace());
    std::vector<std::string> log;
    EventLog listener(log, "");
    s->addListener(&listener);

    s->setItems(std::make_shared<const Instances>(Instances{a, b, a}));
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), namesOf(*s)) << "a repeated instance is selected once";
    // A is already selected and the other two calls pass null, so the log must still hold just the
    // two adds from setItems.
    s->addToSelection(a.get());
    s->removeFromSelection(nullptr);
    s->addToSelection(nullptr);
    EXPECT_EQ((std::vector<std::string>{"+A", "+B"}), log) << "repeats and nulls tell nothing";
    // The first toggle takes A out of A, B and the second appends it, giving B, A. Toggling twice
    // restores the membership but not the order.
    s->toggleSelection(a.get());
    s->toggleSelection(a.get());
    EXPECT_EQ((std::vector<std::string>{"B", "A"}), namesOf(*s));
    EXPECT_EQ(b, s->front());
    EXPECT_EQ(a, s->back());
    // A reader's snapshot does not change under it.
    std::shared_ptr<const Instances> snapshot = s->getItems();
    // Clearing must leave the list that the reader already holds as it was, so the snapshot still
    // counts two.
    s->clearSelection();
    EXPECT_EQ(2u, snapshot->size());
    // The middle "-A", "+A" come from the two toggles. The clear then works backwards through B,
    // A, hence "-A" before "-B".
    EXPECT_EQ((std::vector<std::string>{"+A", "+B", "-A", "+A", "-A", "-B"}), log) << "cleared last first";
    s->removeListener(&listener);
}

TEST(Selection, AnInstanceLeavingTheGameIsDeselectedButAMoveInsideKeepsIt) {
    EditingGame game;
    Selection* s = game.selection();
    auto model = make<ModelInstance>("Model", game.workspace());
    auto part = make<PartInstance>("Part", game.workspace());
    s->addToSelection(part.get());
    std::vector<std::string> log;
    EventLog listener(log, "");
    s->addListener(&listener);

    // The part changes parent from the workspace to a model that is itself in the workspace, so it
    // never leaves the game and no event is due.
    part->setParent(model.get());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(std::vector<std::string>{"Part"}, namesOf(*s));
    // Its model leaving takes it out of the game too.
    s->addToSelection(model.get());
    model->setParent(nullptr);
    // Part was selected before Model and is also dropped before it, unlike clearSelection, which
    // removes the last one first. The part gets its own event although only its model was moved.
    EXPECT_EQ((std::vector<std::string>{"+Model", "-Part", "-Model"}), log);
    EXPECT_TRUE(s->getItems()->empty());
    s->removeListener(&listener);
}

TEST(Selection, WatchersHearFirstAndAThrowingListenerStopsNoOne) {
    EditingGame game;
    Selection* s = game.selection();
    auto a = make<PartInstance>("A", game.workspace());
    std::vector<std::string> log;
    // The logs share one vector, and the tags tell their lines apart.
    EventLog first(log, "listener "), watcher(log, "watcher ");
    Thrower thrower;
    EventLog last(log, "last ");
    s->addListener(&first);
    s->addListener(&thrower);
    s->addListener(&last);
    // Registered after the listeners and still told first: the kind of observer decides, not the
    // order of registration.
    s->addWatcher(&watcher);
    // The exception must not come out of this call either, or the test would fail here.
    s->addToSelection(a.get());
    EXPECT_EQ((std::vector<std::string>{"watcher +A", "listener +A", "last +A"}), log);
    EXPECT_EQ(1u, s->getItems()->size()) << "the change stands";
    s->removeWatcher(&watcher);
    s->removeListener(&first);
    s->removeListener(&thrower);
    s->removeListener(&last);
}

TEST(FilteredSelections, FollowTheSelectionByTypeInTheSameChange) {
    EditingGame game;
    Selection* s = game.selection();
    auto a = make<PartInstance>("A", game.workspace());
    auto script = make<Script>("Script", game.workspace());
    auto b = make<PartInstance>("B", game.workspace());
    auto model = make<ModelInstance>("Model", game.workspace());
    // The element type is spelled out because the pointers are of different classes and a bare
    // braced list could not settle on one.
    for (auto* i : std::vector<Instance*>{a.get(), script.get(), b.get()})
        s->addToSelection(i);

    // Made after the selection changed: starts with the current subset.
    auto* positioned = FilteredSelection<PVInstance>::find(game.get());
    // The script is selected too but is no PVInstance, so it is left out while the order of the
    // others is kept.
    EXPECT_EQ((std::vector<PVInstance*>{a.get(), b.get()}), positioned->getItems());
    auto* models = FilteredSelection<ModelInstance>::find(game.get());
    s->addToSelection(model.get());
    EXPECT_EQ((std::vector<PVInstance*>{a.get(), b.get(), model.get()}), positioned->getItems());
    // The same add reaches both filters, since a model is also a PVInstance; the parts do not show
    // up among the models.
    EXPECT_EQ(std::vector<ModelInstance*>{model.get()}, models->getItems());

    // A listener of the selection sees the filters already updated.
    class Check : public Listener<ISelection, SelectionChanged> {
    public:
        explicit Check(FilteredSelection<PVInstance>* f) : filter(f) {}
        void onEvent(ISelection*, const SelectionChanged& e) override {
            if (e.removedItem) {
                // When a removal is told, the removed item must already be gone from the filter.
                // The pointers are only compared, never followed.
                for (PVInstance* p : filter->getItems()) {
                    EXPECT_NE(static_cast<Instance*>(p), e.removedItem.get());
                }
            }
            // Counted because the loop above would also pass if the listener were never called;
            // the test later asks for exactly one event.
            ++events;
        }
        FilteredSelection<PVInstance>* filter;
        int events = 0;
    } check(positioned);
    s->addListener(&check);
    a->setParent(nullptr);
    EXPECT_EQ(1, check.events);
    EXPECT_EQ((std::vector<PVInstance*>{b.get(), model.get()}), positioned->getItems());
    // The model is selected at this point, so the toggle removes it, and both filters must let it
    // go.
    s->toggleSelection(model.get());
    EXPECT_TRUE(models->getItems().empty());
    EXPECT_EQ(std::vector<PVInstance*>{b.get()}, positioned->getItems());
    s->removeListener(&check);
}

}  // namespace
