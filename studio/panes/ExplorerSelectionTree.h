// The studio's explorer: the instance tree of the active document's data
// model, kept in step with its Selection in both directions. The work that
// the nodes schedule from any thread is done on a timer (200 ms, 10 ms
// while a step leaves work) and at once when the active document changes,
// in batches of one node and at most 10 additions and 10 reveals each.
// It offers the
// selection's context menu (menu 103, enabled as the main window answers)
// and moves the Selection by dragging it onto another item.
#pragma once

#include "studio/panes/ExplorerTree.h"
#include "documentgame/ActiveDocView.h"
#include "world/interfaces/ISelection.h"

#include <chrono>
#include <memory>
#include <set>
#include <string>

namespace win {
class CImageList;
}

namespace VNT {

class CSelectionTreeCtrl : public CVantorTreeCtrl, public ActiveDocView, public Listener<ISelection, SelectionChanged> {
public:
    static constexpr unsigned kContextMenu = 103;
    static constexpr win::UINT_PTR kTimerId = 0;
    static constexpr win::UINT kTimerPeriod = 200;
    // The timer's period while a step leaves work: a large change is
    // worked through in steps close after one another, not one step per
    // kTimerPeriod, and messages still run between the steps.
    static constexpr win::UINT kBusyTimerPeriod = 10;
    static constexpr int kMaxRevealsPerStep = 10;
    static constexpr std::chrono::milliseconds kStepBudget{8};

    explicit CSelectionTreeCtrl(std::shared_ptr<Metadata> metadata = nullptr);
    ~CSelectionTreeCtrl() override;

    Selection* GetSelection() override;
    std::shared_ptr<DataModel> GetDataModel() override;
    void ScheduleInstance(Instance* instance) override;
    void ScheduleNode(CVantorTreeCtrlNode* node) override;
    void UnscheduleNode(CVantorTreeCtrlNode* node) override;
    // Clears, then shows the data model's services (when the window exists).
    void Rebuild() override;

    // Shows the data model, its first step done at once.
    void onActiveDocChanged(const std::shared_ptr<DataModel>& current,
                            const std::shared_ptr<DataModel>& previous) override;
    // Moves the Selection listener to the data model's Selection.
    void SetDataModel(const std::shared_ptr<DataModel>& dataModel);

    // A change of the Selection (any thread, data-model lock held): the
    // instance's node is scheduled, or the instance waits to be revealed.
    void onEvent(ISelection* source, const SelectionChanged& event) override;

    // A plain click's deselection first makes the clicked item's instance
    // the whole Selection.
    void SelectAllExcept(win::BOOL select, win::HTREEITEM skip) override;

    // One timer step: batches of the scheduled work (each node's label,
    // selection state, removed and at most ten added children, then at
    // most ten reveals) until kStepBudget has passed.
    void ProcessStep();
    // The time a step may spend (kStepBudget unless set); a step does at
    // least one batch whatever the budget.
    void setStepBudget(std::chrono::milliseconds budget) { stepBudget = budget; }
    void RevealPendingSelections();
    // The timer's period now: kBusyTimerPeriod after a step that left
    // work, else kTimerPeriod.
    win::UINT timerPeriod() const { return timerPeriod_; }
    // The instance's node, made (with its ancestors' nodes) when missing and
    // its class is shown; null otherwise.
    CVantorTreeCtrlNode* FindOrCreateNode(const std::shared_ptr<Instance>& instance);
    bool hasScheduledWork();

    // The menu at the screen point; (-1, -1) centres it on the tree.
    void ShowContextMenu(int x, int y);
    // Whether every selected instance may move under the item's instance.
    bool CanDropOn(win::HTREEITEM item);
    // Moves the instance under the target (into the target's workspace
    // first when it comes from outside it).
    void DropInstance(Instance* target, const std::shared_ptr<Instance>& instance);
    // Moves the whole Selection under the item's instance as one undo step
    // "Drop". A move the data model refuses is shown in a message box and
    // every move of the drop is undone. Answers whether anything moved.
    bool DropSelectionOn(win::HTREEITEM item);
    bool isDragging() const { return dragImage != nullptr; }

    win::BOOL OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

protected:
    bool onTreeNotify(win::NMHDR* header, win::LRESULT* result) override;
    int onCreated() override;

private:
    // The first scheduled node's work, then the reveals.
    void processBatch();
    // One step, then the timer's period for the work left.
    void stepAndRetime();
    void beginDrag(const win::NMTREEVIEW& nm);
    void moveDrag(win::POINT client);
    void endDrag();

    win::HMENU contextMenu = nullptr;
    std::chrono::milliseconds stepBudget = kStepBudget;
    win::UINT timerPeriod_ = kTimerPeriod;
    bool refuseSelection = false;
    bool processing = false;
    bool echoGuard = false;
    bool rightClicking = false;                          // the right click's own menu is on its way
    std::set<std::shared_ptr<Instance>> pendingReveals;  // guarded by the tree mutex
    std::set<CVantorTreeCtrlNode*> scheduled;            // guarded by the tree mutex
    std::shared_ptr<DataModel> dataModel;
    std::unique_ptr<win::CImageList> dragImage;
};

}  // namespace VNT
