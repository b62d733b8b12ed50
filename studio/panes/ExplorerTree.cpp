/*
 * Mirrors an instance tree into a tree control, with one node object per item, held in the item's
 * lParam. A node listens to its instance, and its event handlers touch no window: under the tree's
 * mutex they record flags, additions and removals, then call ScheduleNode. The Refresh, Delete and
 * Add methods later take that record and apply it to the control. Item deletion comes back as a
 * notification that deletes the node, so items own their nodes. Handlers may run with the data
 * model locked, so the methods here let go of the mutex before they take that lock.
 */
#include "studio/panes/ExplorerTree.h"

#include "core/reflection/PropertyDescriptor.h"
#include "editing/ChangeHistoryService.h"
#include "editing/Selection.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/window/Painting.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "script/Script.h"
#include "studio/panes/ReflectionMetadata.h"
#include "studio/panes/StudioHooks.h"
#include "toolkit/common/color/ColorManager.h"
#include "world/model/DataModel.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace VNT {

namespace {

constexpr win::WPARAM kExplorerKeyF2 = 0x71;

// The Name of an instance read under its data model's lock.
std::string explorerNameOf(CVantorTreeCtrl* tree, const Instance& instance) {
    DataModel::Lock lock(tree->GetDataModel());
    return instance.getName();
}

// While it lives, the toolkit's face colour is the per-channel average of
// the face and the highlight colours, so a selected item of the unfocused
// tree is painted half-way between the two; the old setting comes back
// afterwards, whatever the painting did.
class ExplorerUnfocusedSelectionColour {
public:
    // The raw table entry is saved, not GetColor's answer, so the destructor puts back exactly
    // what the table held. Each channel is averaged in integers: a face red of 240 and a highlight
    // red of 51 give 291 / 2 = 145.
    ExplorerUnfocusedSelectionColour() : colours(CSTKColorManager::Instance()) {
        saved = colours.m_arrCustomColor[win::COLOR_BTNFACE];
        const win::COLORREF face = colours.GetColor(win::COLOR_BTNFACE);
        const win::COLORREF highlight = colours.GetColor(win::COLOR_HIGHLIGHT);
        colours.SetColor(win::COLOR_BTNFACE, win::RGB((win::GetRValue(face) + win::GetRValue(highlight)) / 2,
                                                      (win::GetGValue(face) + win::GetGValue(highlight)) / 2,
                                                      (win::GetBValue(face) + win::GetBValue(highlight)) / 2));
    }
    ~ExplorerUnfocusedSelectionColour() { colours.SetColor(win::COLOR_BTNFACE, saved); }
    ExplorerUnfocusedSelectionColour(const ExplorerUnfocusedSelectionColour&) = delete;
    ExplorerUnfocusedSelectionColour& operator=(const ExplorerUnfocusedSelectionColour&) = delete;

private:
    CSTKColorManager& colours;
    win::COLORREF saved;
};

}  // namespace

// Nodes.

CVantorTreeCtrlNode::CVantorTreeCtrlNode(std::shared_ptr<Instance> instance, CVantorTreeCtrl* tree,
                                         CVantorTreeCtrlNode* parent)
    : instance(std::move(instance)), tree(tree), parentNode(parent) {
    // An instance without a metadata entry gets order -1, the same range that isShown rejects.
    // CreateChild filters on isShown first, so the nodes it makes have an order of 0 or more.
    const Reflection::Metadata::Class* entry = tree->classEntry(*this->instance);
    displayOrder = entry ? entry->getExplorerOrder() : -1;
    {
        std::lock_guard<std::recursive_mutex> guard(tree->mutex);
        // The newest node for an instance takes over the map entry, even while an older one still
        // waits to be deleted. The destructor therefore checks that an entry is its own before
        // erasing it.
        tree->nodes[this->instance.get()] = this;
        if (parentNode)
            parentNode->children[this->instance.get()] = this;
    }
    // Only property changes are heard from here on. The two child listeners wait for Attach, when
    // the item has been asked for.
    DataModel::Lock lock(tree->GetDataModel());
    this->instance->addListener(static_cast<Listener<Instance, PropertyChanged>*>(this));
}

// Runs from the control's delete notification, or directly for a node that never got an item. It
// undoes what the constructor, InsertItem and Attach registered, and leaves alone entries that a
// newer node for the same instance has taken over.
CVantorTreeCtrlNode::~CVantorTreeCtrlNode() {
    {
        std::lock_guard<std::recursive_mutex> guard(tree->mutex);
        if (parentNode) {
            auto it = parentNode->children.find(instance.get());
            if (it != parentNode->children.end() && it->second == this)
                parentNode->children.erase(it);
            parentNode->pendingRemovals.erase(this);
            // The iterator is meaningful only once InsertItem has set placed; a node whose item
            // was refused has nothing to erase here.
            if (placed)
                parentNode->placedChildren.erase(placement);
        }
        // Children outlive their parent only while a clear deletes the
        // items; they must not reach back to it.
        for (auto& child : children)
            child.second->parentNode = nullptr;
        tree->UnscheduleNode(this);
        auto it = tree->nodes.find(instance.get());
        if (it != tree->nodes.end() && it->second == this)
            tree->nodes.erase(it);
    }
    DataModel::Lock lock(tree->GetDataModel());
    instance->removeListener(static_cast<Listener<Instance, PropertyChanged>*>(this));
    instance->removeListener(static_cast<Listener<Instance, ChildAdded>*>(this));
    instance->removeListener(static_cast<Listener<Instance, ChildRemoved>*>(this));
}

void CVantorTreeCtrlNode::onEvent(Instance*, const PropertyChanged& event) {
    // Other properties do not affect the item. No text is copied either: the flag only makes
    // RefreshLabel repaint, and painting asks GetDispInfo for the current Name.
    if (event.descriptor != Instance::nameDescriptor)
        return;
    {
        std::lock_guard<std::recursive_mutex> guard(tree->mutex);
        flags |= kNameChanged;
    }
    tree->ScheduleNode(this);
}

void CVantorTreeCtrlNode::onEvent(Instance*, const ChildAdded& event) {
    if (!event.child)
        return;
    {
        // Before the first expansion additions are not queued, because Populate will read the
        // complete child list when the item opens. Afterwards each new child has to be recorded
        // here or it would not appear.
        std::lock_guard<std::recursive_mutex> guard(tree->mutex);
        if (flags & kTracksChildren)
            pendingAdditions.insert(event.child);
    }
    tree->ScheduleNode(this);
}

void CVantorTreeCtrlNode::onEvent(Instance*, const ChildRemoved& event) {
    if (!event.child)
        return;
    {
        std::lock_guard<std::recursive_mutex> guard(tree->mutex);
        // A child that moved to another parent may already have a new node there, and that node
        // now owns the map entry. Only an entry that points to a node under this parent is
        // removed.
        auto found = tree->nodes.find(event.child.get());
        if (found != tree->nodes.end() && found->second->parentNode == this)
            tree->nodes.erase(found);
        auto child = children.find(event.child.get());
        if (child != children.end()) {
            // The node is only parked here, since deleting its item is work for the control.
            // DeleteRemovedChildren does it in a later step.
            pendingRemovals.insert(child->second);
            // A new node for the same instance may come before the old one
            // goes; the old one waits in the removals only.
            children.erase(child);
        }
        // A child added and removed again between two steps cancels out, and no node is made for
        // it.
        pendingAdditions.erase(event.child);
    }
    tree->ScheduleNode(this);
}

// Finds the item's place among its siblings, inserts it and records the place. A node without a
// parent goes under TVI_ROOT at the end. The item's lParam takes over the node, so a successful
// insertion also decides who deletes it.
win::HTREEITEM CVantorTreeCtrlNode::InsertItem() {
    const win::HTREEITEM parentItem = parentNode ? parentNode->item : win::TVI_ROOT;
    std::pair<int, std::string> key{displayOrder, std::string()};
    {
        DataModel::Lock lock(tree->GetDataModel());
        key.second = instance->getName();
    }
    // After the last sibling whose order is lower, or equal with a Name not
    // greater than this one's: the first place when there is none.
    win::HTREEITEM after = parentNode ? win::TVI_FIRST : win::TVI_LAST;
    Placement::iterator before;
    if (parentNode) {
        // With siblings (1, A), (1, B) and (2, A), a new (1, B) gets (2, A) as its upper bound, so
        // it is inserted after the existing (1, B). Equal keys thus keep their order of arrival.
        before = parentNode->placedChildren.upper_bound(key);
        if (before != parentNode->placedChildren.begin())
            after = std::prev(before)->second->item;
    }
    win::TVINSERTSTRUCT insert{};
    insert.hParent = parentItem;
    insert.hInsertAfter = after;
    insert.item.mask =
        win::TVIF_TEXT | win::TVIF_IMAGE | win::TVIF_SELECTEDIMAGE | win::TVIF_CHILDREN | win::TVIF_PARAM;
    // The control stores no text and asks through TVN_GETDISPINFO whenever it draws, so a rename
    // needs a repaint only. The expand button is asked for in the same way through
    // I_CHILDRENCALLBACK below.
    insert.item.pszText = win::LPSTR_TEXTCALLBACK;
    insert.item.iImage = insert.item.iSelectedImage = tree->imageIndex(*instance);
    insert.item.cChildren = win::I_CHILDRENCALLBACK;
    insert.item.lParam = reinterpret_cast<win::LPARAM>(this);
    const win::HTREEITEM made = tree->InsertItem(&insert);
    // The place is recorded only if the control accepted the item, because later siblings use the
    // recorded node's item as their insertion point. The key keeps the Name as it was at
    // insertion: a rename repaints the label and does not move the item.
    if (made && parentNode && !placed) {
        placement = parentNode->placedChildren.emplace_hint(before, std::move(key), this);
        placed = true;
    }
    return made;
}

// Second half of construction: makes the item, shows its selection state, then starts listening
// for children. The item may still be null afterwards, and CreateChild checks for that and deletes
// the node.
void CVantorTreeCtrlNode::Attach() {
    item = InsertItem();
    UpdateSelectionState();
    DataModel::Lock lock(tree->GetDataModel());
    childListeners = true;
    instance->addListener(static_cast<Listener<Instance, ChildAdded>*>(this));
    instance->addListener(static_cast<Listener<Instance, ChildRemoved>*>(this));
}

// Brings the item's highlight in line with the Selection. For a selected instance it also opens
// the closed ancestors and scrolls the item into view; for any other it only clears a highlight
// that is set, and expands nothing.
void CVantorTreeCtrlNode::UpdateSelectionState() {
    if (!item)
        return;
    if (!tree->selectionHolds(instance.get())) {
        if (tree->IsSelected(item))
            tree->SetItemStateEx(item, 0, win::TVIS_SELECTED);
        return;
    }
    // Collected from the nearest parent upwards and then walked backwards, so the outermost opens
    // first. Revealing C in A > B > C collects B, A and expands A, then B.
    std::vector<CVantorTreeCtrlNode*> ancestors;
    for (CVantorTreeCtrlNode* at = parentNode; at && at->item && at->item != win::TVI_ROOT; at = at->parentNode)
        ancestors.push_back(at);
    // Each ancestor shows all its children, as after a user's click: they
    // are queued here and come in the steps that follow (not now, inside
    // the reveal of one of them).
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        if (tree->GetItemState((*it)->item, win::TVIS_EXPANDED) & win::TVIS_EXPANDED)
            continue;
        (*it)->Populate();
        (*it)->expanding = true;
        // The control may send TVN_ITEMEXPANDING from inside this call. With expanding set, that
        // handler neither queues nor adds children, which keeps it from inserting siblings in the
        // middle of this reveal. TVN_ITEMEXPANDED still turns on child tracking.
        tree->Expand((*it)->item, win::TVE_EXPAND);
        (*it)->expanding = false;
    }
    // The item alone: a range of one would walk every shown item to find it.
    if (!tree->IsSelected(item))
        tree->SetItemStateEx(item, win::TVIS_SELECTED, win::TVIS_SELECTED);
    tree->EnsureVisible(item);
}

// From the first expansion on, ChildAdded events are queued. Collapsing does not clear the flag,
// so a closed item that was once open goes on receiving its new children.
void CVantorTreeCtrlNode::OnExpanded() {
    std::lock_guard<std::recursive_mutex> guard(tree->mutex);
    flags |= kTracksChildren;
}

void CVantorTreeCtrlNode::GetDispInfo(win::TVITEM& request) {
    if ((request.mask & win::TVIF_TEXT) && request.pszText && request.cchTextMax > 0) {
        std::string name;
        try {
            // A failure to read the Name must not escape through the control's window procedure,
            // so the label is shown empty instead.
            name = explorerNameOf(tree, *instance);
        } catch (const std::exception&) {
            name.clear();
        }
        // One place is kept for the terminating zero: with cchTextMax 260 and a Name of 300 bytes,
        // 259 are copied and index 259 gets the zero.
        const std::size_t n = std::min<std::size_t>(name.size(), static_cast<std::size_t>(request.cchTextMax - 1));
        std::memcpy(request.pszText, name.data(), n);
        request.pszText[n] = 0;
    }
    if (request.mask & win::TVIF_CHILDREN)
        request.cChildren = HasVisibleChildren() ? 1 : 0;
}

// Asks the data model and not the child nodes, because an item that was never expanded has no
// child nodes yet. Children whose class is not shown do not count, so a parent with only such
// children gets no expand button.
bool CVantorTreeCtrlNode::HasVisibleChildren() const {
    DataModel::Lock lock(tree->GetDataModel());
    if (auto list = instance->getChildren())
        for (const auto& child : *list)
            if (tree->isShown(*child))
                return true;
    return false;
}

void CVantorTreeCtrlNode::RefreshLabel() {
    {
        std::lock_guard<std::recursive_mutex> guard(tree->mutex);
        // The flag is cleared before the repaint. A rename that arrives after this point sets it
        // again and schedules the node once more, so no change is lost.
        if (!(flags & kNameChanged))
            return;
        flags &= static_cast<unsigned char>(~kNameChanged);
    }
    if (!item || item == win::TVI_ROOT)
        return;
    win::RECT r{};
    // GetItemRect fails for an item that is not visible, for example under a collapsed parent.
    // Nothing needs repainting then, as the text is asked for when the item is next drawn.
    if (tree->GetItemRect(item, &r, win::FALSE))
        win::InvalidateRect(tree->GetSafeHwnd(), &r, win::TRUE);
}

void CVantorTreeCtrlNode::DeleteRemovedChildren() {
    std::vector<CVantorTreeCtrlNode*> removed;
    {
        std::lock_guard<std::recursive_mutex> guard(tree->mutex);
        // The set is emptied into a local list so that the mutex is free during the deletions.
        // Each deletion runs a node's destructor, which changes these sets and then takes the data
        // model's lock.
        removed.assign(pendingRemovals.begin(), pendingRemovals.end());
        pendingRemovals.clear();
    }
    for (CVantorTreeCtrlNode* node : removed)
        if (node->item)
            tree->DeleteItem(node->item);  // deletes the node and its subtree's nodes
        else
            delete node;
}

void CVantorTreeCtrlNode::AddPendingChildren() {
    // Takes one child at a time and gives up the mutex before CreateChild, which calls into the
    // control and the data model. The bound keeps one call short: with a limit of 10, 25 waiting
    // children need three calls, for 10, 10 and 5. The rest stays queued.
    for (int i = 0; i < kMaxAdditionsPerStep; ++i) {
        std::shared_ptr<Instance> child;
        {
            std::lock_guard<std::recursive_mutex> guard(tree->mutex);
            if (pendingAdditions.empty())
                return;
            child = *pendingAdditions.begin();
            pendingAdditions.erase(pendingAdditions.begin());
        }
        // A child that moved elsewhere meanwhile is no longer this one's.
        if (child->getParent() == instance.get())
            CreateChild(child);
    }
}

// Queues the whole child list, including children that already have nodes; CreateChild answers
// those with the existing node, so calling this again makes no duplicates. The items themselves
// are made by AddPendingChildren.
void CVantorTreeCtrlNode::Populate() {
    std::shared_ptr<const Instances> list;
    {
        DataModel::Lock lock(tree->GetDataModel());
        list = instance->getChildren();
    }
    if (list) {
        std::lock_guard<std::recursive_mutex> guard(tree->mutex);
        for (const auto& child : *list)
            pendingAdditions.insert(child);
    }
    tree->ScheduleNode(this);
}

// Answers the child's node, made if needed, or null when its class is not shown or the control
// refuses the item.
CVantorTreeCtrlNode* CVantorTreeCtrlNode::CreateChild(const std::shared_ptr<Instance>& child) {
    if (!child || !tree->isShown(*child))
        return nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(tree->mutex);
        auto it = children.find(child.get());
        if (it != children.end())
            return it->second;
    }
    // The constructor enters the node in the parent's children and the tree's map, and from Attach
    // on the control's item owns it. If there is no item, the delete below takes it out of both
    // again.
    auto* node = new CVantorTreeCtrlNode(child, tree, this);
    node->Attach();
    if (!node->item) {
        // The control refused the item: nothing owns the node.
        delete node;
        return nullptr;
    }
    return node;
}

std::size_t CVantorTreeCtrlNode::pendingAdditionCount() const {
    std::lock_guard<std::recursive_mutex> guard(tree->mutex);
    return pendingAdditions.size();
}

RootNode::RootNode(std::shared_ptr<Instance> dataModel, CVantorTreeCtrl* tree)
    : CVantorTreeCtrlNode(std::move(dataModel), tree, nullptr) {
    // The data model has no item a user could expand, so its additions are tracked from the start.
    flags |= kTracksChildren;
}

// The tree.

CVantorTreeCtrl::CVantorTreeCtrl(std::shared_ptr<Metadata> metadata)
    : metadata(metadata ? std::move(metadata) : ReflectionMetadata::singleton()) {}

CVantorTreeCtrl::~CVantorTreeCtrl() = default;

const Reflection::Metadata::Class* CVantorTreeCtrl::classEntry(const Instance& instance) const {
    return metadata ? metadata->findClass(instance.getDescriptor(), true) : nullptr;
}

// A negative order hides a class, while 0 is already shown. A class without an entry is hidden, so
// without any metadata the tree shows nothing.
bool CVantorTreeCtrl::isShown(const Instance& instance) const {
    const Reflection::Metadata::Class* entry = classEntry(instance);
    return entry && entry->getExplorerOrder() >= 0;
}

int CVantorTreeCtrl::imageIndex(const Instance& instance) const {
    const Reflection::Metadata::Class* entry = classEntry(instance);
    return entry && entry->getExplorerImageIndex() >= 0 ? entry->getExplorerImageIndex() : 0;
}

bool CVantorTreeCtrl::selectionHolds(const Instance* instance) {
    Selection* selection = GetSelection();
    if (!selection)
        return false;
    std::shared_ptr<const Instances> items;
    {
        DataModel::Lock lock(GetDataModel());
        items = selection->getItems();
    }
    if (!items)
        return false;
    // Lists are compared by address, so the set is rebuilt only when the Selection hands out
    // another list. Holding the old list in the snapshot keeps its address from being reused.
    // Checking 500 nodes against 1000 selected instances costs one build and 500 lookups.
    if (items != selectionSnapshot) {
        selectedSet.clear();
        selectedSet.reserve(items->size());
        for (const auto& each : *items)
            selectedSet.insert(each.get());
        selectionSnapshot = std::move(items);
    }
    return selectedSet.count(instance) != 0;
}

CVantorTreeCtrlNode* CVantorTreeCtrl::findNode(Instance* instance) {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    auto it = nodes.find(instance);
    return it == nodes.end() ? nullptr : it->second;
}

CVantorTreeCtrlNode* CVantorTreeCtrl::nodeOfItem(win::HTREEITEM item) const {
    // TVI_ROOT is a marker and not a real item, so it has no item data to read.
    if (!item || item == win::TVI_ROOT)
        return nullptr;
    return reinterpret_cast<CVantorTreeCtrlNode*>(GetItemData(item));
}

std::size_t CVantorTreeCtrl::nodeCount() {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return nodes.size();
}

// Deletes the items first, while the root node still exists, because each top-level node's
// destructor takes itself out of its parent. The clearing flag is put back to its former value, so
// nested clears do not switch it off early.
void CVantorTreeCtrl::clearTree() {
    const bool was = clearing;
    clearing = true;
    if (GetSafeHwnd())
        DeleteAllItems();
    root.reset();
    selectionSnapshot.reset();
    selectedSet.clear();
    clearing = was;
}

void CVantorTreeCtrl::Rebuild() { clearTree(); }

win::BOOL CVantorTreeCtrl::PreCreateWindow(win::CREATESTRUCT& cs) {
    // TVS_SHOWSELALWAYS keeps the selection drawn when the tree loses the focus.
    // TVS_DISABLEDRAGDROP has to be off below, or the control would not announce the start of a
    // drag.
    cs.style |= win::TVS_HASBUTTONS | win::TVS_LINESATROOT | win::TVS_EDITLABELS | win::TVS_SHOWSELALWAYS;
    cs.style &= ~static_cast<win::DWORD>(win::TVS_DISABLEDRAGDROP);
    return CSTTreeCtrl::PreCreateWindow(cs);
}

int CVantorTreeCtrl::onCreated() {
    SetImageList(&images, win::TVSIL_NORMAL);
    SetMultiSelect(win::TRUE);
    Rebuild();
    return 0;
}

// Answers true when the notification ends here and false when the toolkit's own handler should see
// it too. In both cases *result is what the control gets, as OnChildNotify sees to.
bool CVantorTreeCtrl::onTreeNotify(win::NMHDR* header, win::LRESULT* result) {
    switch (header->code) {
    case win::TVN_GETDISPINFO: {
        auto* info = reinterpret_cast<win::NMTVDISPINFO*>(header);
        if (CVantorTreeCtrlNode* node = nodeOfItem(info->item.hItem))
            node->GetDispInfo(info->item);
        *result = 0;
        return true;
    }
    case win::TVN_ITEMEXPANDING: {
        auto* nm = reinterpret_cast<win::NMTREEVIEW*>(header);
        CVantorTreeCtrlNode* node = nodeOfItem(nm->itemNew.hItem);
        // On a user's expansion the first batch of children is added at once, so that the item
        // opens with something in it; the rest follow in scheduled steps. With 25 children and a
        // limit of 10, that leaves 15 for later.
        if (node && (nm->action & win::TVE_EXPAND) && !node->expanding) {
            node->Populate();
            node->AddPendingChildren();
        }
        *result = 0;
        return false;  // the toolkit hears it too
    }
    case win::TVN_ITEMEXPANDED: {
        auto* nm = reinterpret_cast<win::NMTREEVIEW*>(header);
        if (CVantorTreeCtrlNode* node = nodeOfItem(nm->itemNew.hItem))
            if (nm->action & win::TVE_EXPAND)
                node->OnExpanded();
        *result = 0;
        return true;
    }
    case win::TVN_DELETEITEM: {
        auto* nm = reinterpret_cast<win::NMTREEVIEW*>(header);
        // Deleting a single item sets the flag as well. It is restored and not simply switched
        // off, because this also runs for each item while clearTree deletes them all.
        const bool was = clearing;
        clearing = true;
        delete reinterpret_cast<CVantorTreeCtrlNode*>(nm->itemOld.lParam);
        clearing = was;
        *result = 0;
        return false;  // the toolkit forgets the item too
    }
    case win::TVN_BEGINLABELEDIT:
        if (const win::HWND edit = GetEditControl())
            win::SendMessage(edit, win::EM_LIMITTEXT, kMaxLabelLength, 0);
        *result = 0;
        return false;
    case win::TVN_ENDLABELEDIT: {
        auto* info = reinterpret_cast<win::NMTVDISPINFO*>(header);
        CVantorTreeCtrlNode* node = nodeOfItem(info->item.hItem);
        // The text is null when the edit was cancelled, and then the Name stays as it is.
        if (info->item.pszText && node) {
            // The data model decides what the Name becomes; the label keeps
            // asking for it, so the control's own copy of the text is refused.
            {
                // A changed Name is one undo step, and the place is modified.
                const std::shared_ptr<DataModel> model = GetDataModel();
                DataModel::Lock lock(model);
                Instance* instance = node->getInstance().get();
                const std::string before = instance->getName();
                instance->setName(info->item.pszText);
                // The Name is read back and not compared with the typed text, since setName may
                // not store the text as given. Typing the same Name again, Part over Part, makes
                // no undo step and does not mark the place as modified.
                if (instance->getName() != before) {
                    ChangeHistoryService::requestWaypoint("Rename", instance);
                    if (model)
                        model->setDirty(true);
                }
            }
            // Repaints now, without waiting for the node's scheduled step; the control then asks
            // for the Name that the data model settled on.
            win::RECT r{};
            if (GetItemRect(info->item.hItem, &r, win::FALSE))
                win::InvalidateRect(GetSafeHwnd(), &r, win::TRUE);
        }
        *result = 0;
        return false;
    }
    default: return false;
    }
}

win::BOOL CVantorTreeCtrl::OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                         win::LRESULT* result) {
    if (message == win::WM_NOTIFY && lParam) {
        win::LRESULT local = 0;
        win::LRESULT* out = result ? result : &local;
        auto* header = reinterpret_cast<win::NMHDR*>(lParam);
        const bool handled = onTreeNotify(header, out);
        // The toolkit's handler may write its own value to the same result. The answer is kept and
        // put back afterwards, so a refused label text stays refused. TRUE tells the framework
        // that the notification is dealt with.
        const win::LRESULT answer = *out;
        if (handled)
            return win::TRUE;
        CSTTreeCtrl::OnChildNotify(message, wParam, lParam, out);
        *out = answer;
        return win::TRUE;
    }
    return CSTTreeCtrl::OnChildNotify(message, wParam, lParam, result);
}

void CVantorTreeCtrl::onDoubleClick(win::UINT keys, win::POINT point) {
    // With Shift or Ctrl held the clicks belong to multiple selection and open nothing. The hit
    // test below leaves out the expand button, so a double click there only folds or unfolds.
    if (keys & (win::MK_SHIFT | win::MK_CONTROL))
        return;
    win::UINT hit = 0;
    const win::HTREEITEM item = HitTest(win::CPoint(point.x, point.y), &hit);
    if (!item || !(hit & (win::TVHT_ONITEMICON | win::TVHT_ONITEMLABEL | win::TVHT_ONITEMSTATEICON)))
        return;
    openItem(item);
}

// Does nothing for no item or for an instance that is not a Script. The data model stays locked
// while the editor is being opened.
void CVantorTreeCtrl::openItem(win::HTREEITEM item) {
    CVantorTreeCtrlNode* node = item ? nodeOfItem(item) : nullptr;
    if (!node)
        return;
    auto script = std::dynamic_pointer_cast<Script>(node->getInstance());
    if (!script)
        return;
    DataModel::Lock lock(GetDataModel());
    openScriptEditor(script);
}

win::LRESULT CVantorTreeCtrl::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_CREATE: {
        // The control has to finish its own creation before onCreated gives it images and items. A
        // result of -1 from either step makes the window's creation fail.
        const win::LRESULT created = CSTTreeCtrl::WindowProc(message, wParam, lParam);
        if (created == -1)
            return -1;
        return onCreated();
    }
    case win::WM_DESTROY: {
        // The control's own teardown runs first; clearTree then lets go of the root node and the
        // kept selection list.
        const win::LRESULT done = CSTTreeCtrl::WindowProc(message, wParam, lParam);
        clearTree();
        return done;
    }
    case win::WM_LBUTTONDBLCLK: {
        const win::LRESULT done = CSTTreeCtrl::WindowProc(message, wParam, lParam);
        // The coordinates are signed 16-bit halves of lParam: 0x0014FFFE means x = -2, y = 20.
        // Without the cast to short, x would come out as 65534.
        onDoubleClick(static_cast<win::UINT>(wParam),
                      win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)});
        return done;
    }
    case win::WM_PAINT: {
        // The icons follow the window colour (a desktop theme turned dark
        // or light while the studio runs).
        if (images.followBackground(CSTKColorManager::Instance().GetColor(win::COLOR_WINDOW)))
            SetImageList(&images, win::TVSIL_NORMAL);
        // Has to be a named local: it lives until the base class has finished painting, and the
        // old colour comes back as the function returns.
        ExplorerUnfocusedSelectionColour colour;
        return CSTTreeCtrl::WindowProc(message, wParam, lParam);
    }
    case win::WM_KEYDOWN:
        if (wParam == kExplorerKeyF2) {
            if (const win::HTREEITEM caret = GetSelectedItem())
                EditLabel(caret);
        } else if (wParam == static_cast<win::WPARAM>(win::VK_RETURN)) {
            // Enter opens what a double click opens (a script's editor).
            openItem(GetSelectedItem());
        }
        // Both keys also go on to the base class, so the toolkit still handles them in its own
        // way.
        break;
    default: break;
    }
    return CSTTreeCtrl::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
