/*
 * Keeps a tree of instances in step with a data model and its Selection, in both directions.
 * Selection changes in the model are only noted, as nodes in `scheduled` or instances in
 * `pendingReveals`, both guarded by `mutex`; timer steps later carry them out on the tree. What
 * the user selects goes straight to Selection, where `echoGuard` keeps the resulting event from
 * coming back and `processing` keeps the tree's own updates from being taken for the user's. A
 * change of model needs SetDataModel first and Rebuild after it.
 */
#include "studio/panes/ExplorerSelectionTree.h"

#include "core/Service.h"
#include "editing/ChangeHistoryService.h"
#include "editing/Selection.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/MenuResources.h"
#include "platform/res/Resources.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

namespace VNT {

namespace {

// A command-update answer that only records whether the item is enabled.
class CEnabledCmdUI : public win::CCmdUI {
public:
    // There is no menu or window behind this object, so the answer is only kept. `enabled` starts
    // false, so a command that no handler updates is shown disabled.
    void Enable(win::BOOL on) override {
        enabled = on != win::FALSE;
        m_bEnableChanged = win::TRUE;
    }
    void SetCheck(int) override {}
    void SetText(const char*) override {}
    bool enabled = false;
};

// The instance's shared pointer, empty when it is being destroyed.
std::shared_ptr<Instance> explorerShared(Instance* instance) { return shared_from(instance); }

// A service or the workspace never moves: the document would lose it.
bool explorerMovable(const Instance& instance) {
    return !dynamic_cast<const Service*>(&instance) && !dynamic_cast<const Workspace*>(&instance);
}

// Both halves are signed: x is negative on a monitor left of the primary one, and 0xFFFFFFFF
// becomes (-1, -1), the keyboard mark that ShowContextMenu looks for.
win::POINT explorerPointOf(win::LPARAM lParam) {
    return win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

}  // namespace

CSelectionTreeCtrl::CSelectionTreeCtrl(std::shared_ptr<Metadata> metadata) : CVantorTreeCtrl(std::move(metadata)) {
    const char* name = win::MAKEINTRESOURCE(kContextMenu);
    if (const win::HINSTANCE module = win::resourceModuleFor(nullptr, name, win::RT_MENU))
        contextMenu = win::LoadMenu(module, name);
}

CSelectionTreeCtrl::~CSelectionTreeCtrl() {
    // The window is destroyed here, while this class's WindowProc still receives WM_DESTROY. That
    // message calls SetDataModel(nullptr) again, which does nothing once the model is gone.
    SetDataModel(nullptr);
    dragImage.reset();
    if (GetSafeHwnd())
        DestroyWindow();
    clearTree();
    if (contextMenu)
        win::DestroyMenu(contextMenu);
}

// Makes the Selection service if the model has none yet, and gives null without a model. The
// callers in this file hold the model's lock.
Selection* CSelectionTreeCtrl::GetSelection() {
    return dataModel ? ServiceProvider::create<Selection>(dataModel.get()) : nullptr;
}

std::shared_ptr<DataModel> CSelectionTreeCtrl::GetDataModel() { return dataModel; }

// An instance without a node is passed over, as no item shows it.
void CSelectionTreeCtrl::ScheduleInstance(Instance* instance) {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    auto it = nodes.find(instance);
    if (it != nodes.end())
        scheduled.insert(it->second);
}

void CSelectionTreeCtrl::ScheduleNode(CVantorTreeCtrlNode* node) {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    scheduled.insert(node);
}

// `scheduled` holds raw pointers that processBatch dereferences, so a node must be taken out
// before it is deleted.
void CSelectionTreeCtrl::UnscheduleNode(CVantorTreeCtrlNode* node) {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    scheduled.erase(node);
}

// Decides both whether ProcessStep goes on and which timer period stepAndRetime chooses.
bool CSelectionTreeCtrl::hasScheduledWork() {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return !scheduled.empty() || !pendingReveals.empty();
}

void CSelectionTreeCtrl::Rebuild() {
    CVantorTreeCtrl::Rebuild();
    {
        std::lock_guard<std::recursive_mutex> guard(mutex);
        // Reveals noted before the rebuild are dropped rather than replayed on the new tree.
        pendingReveals.clear();
    }
    if (!dataModel || !GetSafeHwnd())
        return;
    root = std::make_unique<RootNode>(dataModel, this);
    root->Attach();
    root->Populate();
    Expand(win::TVI_ROOT, win::TVE_EXPAND);
}

void CSelectionTreeCtrl::onActiveDocChanged(const std::shared_ptr<DataModel>& current,
                                            const std::shared_ptr<DataModel>&) {
    SetDataModel(current);
    Rebuild();
    // The switched-to place's items show now, not at the timer's next tick:
    // the tree never stands empty after the frame names the new document.
    if (GetSafeHwnd())
        stepAndRetime();
}

void CSelectionTreeCtrl::stepAndRetime() {
    ProcessStep();
    const win::UINT period = hasScheduledWork() ? kBusyTimerPeriod : kTimerPeriod;
    // SetTimer on a running id restarts its countdown, so it is called only when the period really
    // changes.
    if (period != timerPeriod_) {
        win::SetTimer(GetSafeHwnd(), kTimerId, period, nullptr);
        timerPeriod_ = period;
    }
}

void CSelectionTreeCtrl::SetDataModel(const std::shared_ptr<DataModel>& model) {
    // `find` is used here, not `create`, so leaving a model never makes a service in it. Passing
    // the current model again takes the listener off and puts it back, and keeps the nodes.
    if (dataModel) {
        DataModel::Lock lock(dataModel);
        if (Selection* selection = ServiceProvider::find<Selection>(dataModel.get()))
            selection->removeListener(static_cast<Listener<ISelection, SelectionChanged>*>(this));
    }
    if (model != dataModel) {
        // Every node of the old data model goes before the pointer does, so
        // a closed document is not kept alive by the tree.
        clearTree();
    }
    dataModel = model;
    if (dataModel) {
        DataModel::Lock lock(dataModel);
        if (Selection* selection = ServiceProvider::create<Selection>(dataModel.get()))
            selection->addListener(static_cast<Listener<ISelection, SelectionChanged>*>(this));
    }
}

void CSelectionTreeCtrl::onEvent(ISelection*, const SelectionChanged& event) {
    // With the guard set, the tree itself is writing the selection and its items already show the
    // change.
    if (echoGuard)
        return;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    // An instance without a node waits in `pendingReveals` until a step makes its node and any
    // missing ancestors. One that has a node only needs its state refreshed.
    if (event.addedItem) {
        auto it = nodes.find(event.addedItem.get());
        if (it == nodes.end())
            pendingReveals.insert(event.addedItem);
        else
            scheduled.insert(it->second);
    }
    if (event.removedItem) {
        // Selecting and deselecting an instance without a node between two steps leaves nothing to
        // do.
        pendingReveals.erase(event.removedItem);
        auto it = nodes.find(event.removedItem.get());
        if (it != nodes.end())
            scheduled.insert(it->second);
    }
}

// Clearing everything except one item becomes a single setSelection on the model. `processing`
// then makes onTreeNotify ignore the selection changes reported during the base call, which would
// otherwise edit Selection one by one. The old guard values are put back at the end, so a call
// made inside another guarded section does not open it early.
void CSelectionTreeCtrl::SelectAllExcept(win::BOOL select, win::HTREEITEM skip) {
    if (!select && skip && dataModel && !clearing) {
        if (CVantorTreeCtrlNode* node = nodeOfItem(skip)) {
            const bool was = echoGuard;
            echoGuard = true;
            {
                DataModel::Lock lock(dataModel);
                if (Selection* selection = GetSelection())
                    selection->setSelection(node->getInstance().get());
            }
            echoGuard = was;
        }
    }
    const bool was = processing;
    // Selecting all leaves the flag as it was, so outside other processing the items'
    // notifications still reach Selection.
    if (!select)
        processing = true;
    CVantorTreeCtrl::SelectAllExcept(select, skip);
    processing = was;
}

void CSelectionTreeCtrl::ProcessStep() {
    // Batches of work until the step's time is spent: a large change (a
    // place's thousands of parts shown, all of them selected) is done in a
    // few steps rather than ten items each 200 ms, and no step holds the
    // user-interface thread much longer than the budget.
    const auto start = std::chrono::steady_clock::now();
    // The time is checked between batches only, so at least one batch runs and the last may
    // overrun. With a budget of 50 ms and batches of 20 ms, three would run: the checks at 20 and
    // 40 pass, the one at 60 stops.
    do
        processBatch();
    while (hasScheduledWork() && std::chrono::steady_clock::now() - start < stepBudget);
}

void CSelectionTreeCtrl::processBatch() {
    CVantorTreeCtrlNode* node = nullptr;
    {
        // The mutex is held only to pick the node, not while the node does its work. The node
        // stays in the set, so unfinished work is not forgotten.
        std::lock_guard<std::recursive_mutex> guard(mutex);
        if (!scheduled.empty())
            node = *scheduled.begin();
    }
    if (node) {
        const bool was = processing;
        processing = true;
        node->RefreshLabel();
        node->UpdateSelectionState();
        // When a selected item is deleted, the tree control moves the selection to another item.
        // onTreeNotify refuses that move while this flag is set.
        refuseSelection = true;
        node->DeleteRemovedChildren();
        refuseSelection = false;
        node->AddPendingChildren();
        {
            std::lock_guard<std::recursive_mutex> guard(mutex);
            // A node with additions left stays scheduled for a later batch. Count and removal
            // share one hold of the mutex, so a ScheduleNode call cannot fall between them and be
            // lost.
            if (node->pendingAdditionCount() == 0)
                scheduled.erase(node);
        }
        processing = was;
    }
    RevealPendingSelections();
}

// The limit applies to one batch, and a step may run several.
void CSelectionTreeCtrl::RevealPendingSelections() {
    for (int i = 0; i < kMaxRevealsPerStep; ++i) {
        std::shared_ptr<Instance> instance;
        {
            std::lock_guard<std::recursive_mutex> guard(mutex);
            if (pendingReveals.empty())
                return;
            instance = *pendingReveals.begin();
            // Taken out before the node is made, so an instance that cannot be placed is not tried
            // again and again. The mutex is free again before FindOrCreateNode takes the model's
            // lock; onEvent takes them in the opposite order when the selection changes under that
            // lock, and holding both here could deadlock.
            pendingReveals.erase(pendingReveals.begin());
        }
        FindOrCreateNode(instance);
    }
}

// Climbs to the nearest ancestor that has a node and makes the missing ones on the way back. With
// root > A > B > C and only the root shown, a call for C recurses through B and A to the root,
// then creates A, B and C in that order. If the parents end without reaching a known node, the
// answer is null and nothing is created.
CVantorTreeCtrlNode* CSelectionTreeCtrl::FindOrCreateNode(const std::shared_ptr<Instance>& instance) {
    if (!instance || !root)
        return nullptr;
    if (instance.get() == root->getInstance().get())
        return root.get();
    if (CVantorTreeCtrlNode* found = findNode(instance.get()))
        return found;
    std::shared_ptr<Instance> parent;
    {
        DataModel::Lock lock(dataModel);
        parent = explorerShared(instance->getParent());
    }
    CVantorTreeCtrlNode* parentNode = parent ? FindOrCreateNode(parent) : nullptr;
    return parentNode ? parentNode->CreateChild(instance) : nullptr;
}

void CSelectionTreeCtrl::ShowContextMenu(int x, int y) {
    const win::HMENU popup = contextMenu ? win::GetSubMenu(contextMenu, 0) : nullptr;
    if (!popup)
        return;
    win::CWinApp* app = win::AfxGetApp();
    win::CWnd* mainWindow = app ? app->GetMainWnd() : nullptr;
    const int count = win::GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        const win::UINT id = win::GetMenuItemID(popup, i);
        // Separators have id 0 and submenus report -1; neither is a command to ask about.
        if (id == 0 || id == static_cast<win::UINT>(-1))
            continue;
        CEnabledCmdUI answer;
        answer.m_nID = id;
        // The main window routes the question as it would for its own menus, so an item is enabled
        // here only if some handler enables it now.
        if (mainWindow)
            mainWindow->OnCmdMsg(id, win::CN_UPDATE_COMMAND_UI, &answer, nullptr);
        win::EnableMenuItem(popup, static_cast<win::UINT>(i),
                            win::MF_BYPOSITION | (answer.enabled ? win::MF_ENABLED : win::MF_DISABLED));
    }
    win::UINT align = 0;
    // (-1, -1) means that the keyboard asked, so the menu is centred on the tree's client area.
    if (x == -1 && y == -1) {
        win::RECT client{};
        GetClientRect(&client);
        win::POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
        win::ClientToScreen(GetSafeHwnd(), &centre);
        x = centre.x;
        y = centre.y;
        align = win::TPM_CENTERALIGN | win::TPM_VCENTERALIGN;
    }
    win::CWnd* owner = GetParentFrame();
    if (!owner)
        owner = mainWindow;
    CSTKCommandBars::TrackMenuAsPopup(popup, align | win::TPM_NONOTIFY, x, y, owner);
}

// The selection is judged as a whole: one item that may not move, or that the target cannot take,
// refuses the drop. With nothing selected the answer is true, but DropSelectionOn then moves
// nothing.
bool CSelectionTreeCtrl::CanDropOn(win::HTREEITEM item) {
    CVantorTreeCtrlNode* node = nodeOfItem(item);
    if (!node || !node->getInstance() || !dataModel)
        return false;
    Instance* target = node->getInstance().get();
    DataModel::Lock lock(dataModel);
    Selection* selection = GetSelection();
    const auto items = selection ? selection->getItems() : nullptr;
    if (!items)
        return true;
    for (const auto& each : *items)
        if (!each || !explorerMovable(*each) || !target->canAddChild(each.get()))
            return false;
    return true;
}

void CSelectionTreeCtrl::DropInstance(Instance* target, const std::shared_ptr<Instance>& instance) {
    if (!target || !instance || instance->getParent() == target)
        return;
    // An instance from outside the target's workspace is inserted into that workspace first and
    // then given its parent. One already inside, or a target without a workspace, needs only the
    // setParent.
    Workspace* workspace = Workspace::findWorkspace(target);
    if (workspace && !instance->isDescendantOf(workspace))
        workspace->insertInstances({instance}, workspace, RootInstance::INSERT_LIFTED, true);
    instance->setParent(target);
}

// All or nothing: the first instance that fails ends the loop, and those moved before it go back
// to their old parents.
bool CSelectionTreeCtrl::DropSelectionOn(win::HTREEITEM item) {
    CVantorTreeCtrlNode* node = item ? nodeOfItem(item) : nullptr;
    if (!node || !node->getInstance() || !dataModel || !CanDropOn(item))
        return false;
    const std::shared_ptr<Instance> target = node->getInstance();
    std::string refusal;
    {
        DataModel::Lock lock(dataModel);
        Selection* selection = GetSelection();
        const auto items = selection ? selection->getItems() : nullptr;
        if (!items || items->empty())
            return false;
        // Remembered because the moves may mark the model changed, and a refused drop should leave
        // the mark as it was.
        const bool wasDirty = dataModel->isDirty();
        // Each moved instance and where it was, to put back a refused drop.
        std::vector<std::pair<std::shared_ptr<Instance>, std::shared_ptr<Instance>>> moved;
        for (const auto& each : *items) {
            try {
                // Recorded before the move, so an instance that fails halfway is put back as well.
                moved.emplace_back(each, explorerShared(each->getParent()));
                DropInstance(target.get(), each);
            } catch (const std::exception&) {
                refusal = each->getName() + " cannot be a child of " + target->getName();
                break;
            }
        }
        if (refusal.empty()) {
            ChangeHistoryService::requestWaypoint("Drop", target.get());
            dataModel->setDirty(true);
        } else {
            // Undone from the last move to the first, so each step meets the arrangement its move
            // left behind.
            for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
                try {
                    if (it->first->getParent() != it->second.get())
                        it->first->setParent(it->second.get());
                } catch (const std::exception&) {
                    // The old place cannot take it back: it stays where the
                    // failed move left it.
                }
            }
            dataModel->setDirty(wasDirty);
        }
    }
    // Shown after the lock's scope has ended, so the model is not locked while the box waits for
    // the user.
    if (!refusal.empty()) {
        win::AfxMessageBox(refusal.c_str(), win::MB_OK | win::MB_ICONERROR);
        return false;
    }
    return true;
}

void CSelectionTreeCtrl::beginDrag(const win::NMTREEVIEW& nm) {
    // A held `dragImage` also marks a drag in progress: WindowProc tests it on mouse moves and on
    // button up.
    dragImage.reset(CreateDragImage(nm.itemNew.hItem));
    if (!dragImage)
        return;
    win::RECT label{};
    GetItemRect(nm.itemNew.hItem, &label, win::TRUE);
    const int indent = static_cast<int>(GetIndent());
    // The hot spot is the cursor's place within the drag image, whose label begins after the
    // indent. With an indent of 19, a label at 60 and the cursor at 70, x is 19 + 70 - 60 = 29.
    dragImage->BeginDrag(0, win::POINT{indent + nm.ptDrag.x - label.left, nm.ptDrag.y - label.top});
    win::POINT screen = nm.ptDrag;
    win::ClientToScreen(GetSafeHwnd(), &screen);
    win::CImageList::DragEnter(nullptr, screen);
    // With the capture, moves and the button's release arrive even when the cursor is outside the
    // tree.
    win::SetCapture(GetSafeHwnd());
}

void CSelectionTreeCtrl::moveDrag(win::POINT client) {
    win::POINT screen = client;
    win::ClientToScreen(GetSafeHwnd(), &screen);
    win::CImageList::DragMove(screen);
    win::UINT hit = 0;
    win::HTREEITEM target = HitTest(win::CPoint(client.x, client.y), &hit);
    // Only the icon, label or state icon of an item that accepts the selection counts. Anywhere
    // else the highlight is cleared, and a release there drops nothing.
    if (!(hit & (win::TVHT_ONITEMICON | win::TVHT_ONITEMLABEL | win::TVHT_ONITEMSTATEICON)) || !CanDropOn(target))
        target = nullptr;
    // The drag image is hidden while the highlight is repainted, as drawing beneath it would leave
    // traces on the screen.
    win::CImageList::DragShowNolock(win::FALSE);
    SelectDropTarget(target);
    win::CImageList::DragShowNolock(win::TRUE);
}

void CSelectionTreeCtrl::endDrag() {
    win::CImageList::DragLeave(nullptr);
    win::CImageList::EndDrag();
    if (win::GetCapture() == GetSafeHwnd())
        win::ReleaseCapture();
    dragImage.reset();
    // The highlighted item is the target moveDrag chose, so it is read before the highlight is
    // cleared. The drag has ended by now, because a refused drop opens a message box and mouse
    // moves after it must not count as dragging.
    DropSelectionOn(GetDropHilightItem());
    SelectDropTarget(nullptr);
}

int CSelectionTreeCtrl::onCreated() {
    CVantorTreeCtrl::onCreated();
    win::SetTimer(GetSafeHwnd(), kTimerId, kTimerPeriod, nullptr);
    // Mirrors the running timer's period, which stepAndRetime compares with the one it wants.
    timerPeriod_ = kTimerPeriod;
    notifyCurrent();
    return 0;
}

bool CSelectionTreeCtrl::onTreeNotify(win::NMHDR* header, win::LRESULT* result) {
    switch (header->code) {
    // TRUE makes the control keep its present selection.
    case win::TVN_SELCHANGING: *result = refuseSelection ? win::TRUE : win::FALSE; return true;
    case win::TVN_SELCHANGED: {
        *result = 0;
        // Changes made by a step, by clearing the tree or without a model are not the user's and
        // must not reach Selection.
        if (processing || clearing || !dataModel)
            return false;
        // The items' own states decide: the toolkit's multi-selection is
        // what the user sees selected.
        auto* nm = reinterpret_cast<win::NMTREEVIEW*>(header);
        const bool was = echoGuard;
        echoGuard = true;
        {
            DataModel::Lock lock(dataModel);
            if (Selection* selection = GetSelection()) {
                // Going from A to B with a plain click adds B and removes A. If A stays selected
                // beside B, only B is added.
                CVantorTreeCtrlNode* added = IsSelected(nm->itemNew.hItem) ? nodeOfItem(nm->itemNew.hItem) : nullptr;
                CVantorTreeCtrlNode* removed =
                    nm->itemOld.hItem && !IsSelected(nm->itemOld.hItem) ? nodeOfItem(nm->itemOld.hItem) : nullptr;
                if (added && added->getInstance())
                    selection->addToSelection(added->getInstance().get());
                if (removed && removed->getInstance())
                    selection->removeFromSelection(removed->getInstance().get());
            }
        }
        echoGuard = was;
        return false;
    }
    case win::TVN_BEGINDRAG:
        beginDrag(*reinterpret_cast<win::NMTREEVIEW*>(header));
        *result = 0;
        return true;
    default: return CVantorTreeCtrl::onTreeNotify(header, result);
    }
}

// Commands that the tree leaves unhandled go on to the active document, so its commands work from
// the tree too.
win::BOOL CSelectionTreeCtrl::OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) {
    if (CVantorTreeCtrl::OnCmdMsg(id, code, extra, handlerInfo))
        return win::TRUE;
    win::CDocument* document = ActiveDocView::activeDocument();
    return document ? document->OnCmdMsg(id, code, extra, handlerInfo) : win::FALSE;
}

win::LRESULT CSelectionTreeCtrl::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_CONTEXTMENU: {
        if (rightClicking)
            return 0;
        const win::POINT at = explorerPointOf(lParam);
        ShowContextMenu(at.x, at.y);
        return 0;
    }
    case win::WM_RBUTTONDOWN: {
        // The right click's menu is shown here only: the control's own
        // WM_CONTEXTMENU from the same click is not answered twice.
        rightClicking = true;
        const win::LRESULT done = CVantorTreeCtrl::WindowProc(message, wParam, lParam);
        rightClicking = false;
        // Handling the click may have destroyed the window, and then no menu can be shown for it.
        if (!win::IsWindow(GetSafeHwnd()))
            return done;
        win::POINT at{};
        // The menu is placed in screen coordinates, while this message's lParam is relative to the
        // tree.
        win::GetCursorPos(&at);
        ShowContextMenu(at.x, at.y);
        return done;
    }
    case win::WM_KEYDOWN:
        // The context-menu key (and Shift+F10) asks for the menu centred on
        // the tree, as a keyboard user expects.
        if (wParam == static_cast<win::WPARAM>(win::VK_APPS) ||
            (wParam == static_cast<win::WPARAM>(win::VK_F10) && (win::GetKeyState(win::VK_SHIFT) & 0x8000))) {
            win::SendMessage(GetSafeHwnd(), win::WM_CONTEXTMENU, reinterpret_cast<win::WPARAM>(GetSafeHwnd()),
                             static_cast<win::LPARAM>(0xFFFFFFFF));
            return 0;
        }
        break;
    case win::WM_MOUSEMOVE:
        if (dragImage)
            moveDrag(explorerPointOf(lParam));
        break;
    case win::WM_LBUTTONUP: {
        // The control finishes its own handling of the release before the drop changes any items.
        const win::LRESULT done = CVantorTreeCtrl::WindowProc(message, wParam, lParam);
        if (dragImage)
            endDrag();
        return done;
    }
    case win::WM_TIMER:
        if (wParam == kTimerId)
            stepAndRetime();
        break;
    case win::WM_DESTROY:
        // The timer stops first, so no step runs on a tree being taken down. The listener goes
        // with the window, even if this object lives on.
        win::KillTimer(GetSafeHwnd(), kTimerId);
        SetDataModel(nullptr);
        dragImage.reset();
        break;
    default: break;
    }
    return CVantorTreeCtrl::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
