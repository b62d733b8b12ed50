#include "documentgame/ActiveDocView.h"

#include "documentgame/CWorkspace.h"

#include "platform/mfc/window/CDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VNT {
namespace {

class GameDoc : public win::CDocument, public IWorkspaceDocument {
public:
    std::unique_ptr<CWorkspace> workspace = std::make_unique<CWorkspace>(false);
    CWorkspace* getWorkspaceObject() const override { return workspace.get(); }
};

struct Change {
    DataModel* current;
    DataModel* previous;
    bool operator==(const Change& o) const { return current == o.current && previous == o.previous; }
};

class RecordingPane : public ActiveDocView {
public:
    std::vector<Change> changes;
    void onActiveDocChanged(const std::shared_ptr<DataModel>& current,
                            const std::shared_ptr<DataModel>& previous) override {
        changes.push_back({current.get(), previous.get()});
    }
};

class ActiveDocViewTest : public testing::Test {
protected:
    void TearDown() override {
        // Leave no active document behind for the next test.
        ActiveDocView::setActiveDocument(true, nullptr);
    }
};

TEST_F(ActiveDocViewTest, SwitchingDocumentsTellsEachPaneOnceWithNewAndPrevious) {
    GameDoc first, second;
    RecordingPane a, b;
    DataModel* one = first.workspace->getDataModel().get();
    DataModel* two = second.workspace->getDataModel().get();

    ActiveDocView::setActiveDocument(true, &first);
    // The first view deactivates in favour of the second document's view,
    // which then activates.
    ActiveDocView::setActiveDocument(false, &first);
    ActiveDocView::setActiveDocument(true, &second);

    const std::vector<Change> expected{{one, nullptr}, {nullptr, one}, {two, nullptr}};
    EXPECT_EQ(a.changes, expected);
    EXPECT_EQ(b.changes, expected);
    EXPECT_EQ(ActiveDocView::activeDocument(), &second);

    // A direct switch, without the deactivation between.
    a.changes.clear();
    ActiveDocView::setActiveDocument(true, &first);
    EXPECT_EQ(a.changes, (std::vector<Change>{{one, two}}));
}

TEST_F(ActiveDocViewTest, ClosingTheLastDocumentTellsEveryPaneOfAnEmptyModel) {
    GameDoc only;
    RecordingPane pane;
    ActiveDocView::setActiveDocument(true, &only);
    DataModel* model = only.workspace->getDataModel().get();

    // The document closes its game, then announces itself again.
    only.workspace->closeGame();
    ActiveDocView::setActiveDocument(true, &only);

    EXPECT_EQ(pane.changes, (std::vector<Change>{{model, nullptr}, {nullptr, model}}));
    EXPECT_EQ(ActiveDocView::activeDataModel(), nullptr);
}

TEST_F(ActiveDocViewTest, SameModelOrForeignDeactivationTellsNobody) {
    GameDoc active, other;
    ActiveDocView::setActiveDocument(true, &active);
    RecordingPane pane;
    // A second view of the same document, and the deactivation of a
    // document that is not the active one.
    ActiveDocView::setActiveDocument(true, &active);
    ActiveDocView::setActiveDocument(false, &other);
    EXPECT_TRUE(pane.changes.empty());
    EXPECT_EQ(ActiveDocView::activeDocument(), &active);
}

TEST_F(ActiveDocViewTest, NewPaneCatchesUpWithTheActiveModel) {
    GameDoc active;
    ActiveDocView::setActiveDocument(true, &active);
    RecordingPane late;
    late.notifyCurrent();
    EXPECT_EQ(late.changes, (std::vector<Change>{{active.workspace->getDataModel().get(), nullptr}}));
}

// A pane that destroys another pane from its handler.
class DestroyingPane : public ActiveDocView {
public:
    std::unique_ptr<RecordingPane>* victim = nullptr;
    int calls = 0;
    void onActiveDocChanged(const std::shared_ptr<DataModel>&, const std::shared_ptr<DataModel>&) override {
        ++calls;
        victim->reset();
    }
};

TEST_F(ActiveDocViewTest, PaneDestroyedDuringNotificationIsNotCalled) {
    GameDoc doc;
    auto first = std::make_unique<RecordingPane>();
    auto second = std::make_unique<RecordingPane>();
    DestroyingPane killer;
    // Whatever the address order, the destroyed pane is never called after
    // its destruction; the one left is called exactly once.
    killer.victim = &first;
    ActiveDocView::setActiveDocument(true, &doc);
    EXPECT_EQ(killer.calls, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->changes.size(), 1u);
}

}  // namespace
}  // namespace VNT
