// The tree control that mirrors one data model's instance tree: one item
// per shown instance, labelled with its Name and drawn with its class icon,
// siblings ordered by the class's explorer order and then by Name.
//
// The mirror is lazy: a node exists only for instances whose parent was
// expanded (revealing a selected instance expands its ancestors, each with
// all its children). Nodes hear their instance's changes on whatever
// thread makes them (holding the data-model lock), record them under the
// tree's mutex and ask to be scheduled; the window itself changes only on
// the user-interface thread, when the concrete tree processes its
// scheduled nodes. Lock order: the data-model lock may be held when the
// tree mutex is taken, never the reverse.
#pragma once

#include "core/Instance.h"
#include "studio/panes/ClassImages.h"
#include "toolkit/controls/tree/TreeCtrl.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

namespace VNT {

class CVantorTreeCtrl;
class DataModel;
class Selection;

namespace Reflection {
namespace Metadata {
class Class;
class Reflection;
}  // namespace Metadata
}  // namespace Reflection

class CVantorTreeCtrlNode : public Listener<Instance, PropertyChanged>,
                            public Listener<Instance, ChildAdded>,
                            public Listener<Instance, ChildRemoved> {
public:
    // Enters itself in the tree's node map (and the parent's children),
    // then listens to the instance's property changes.
    CVantorTreeCtrlNode(std::shared_ptr<Instance> instance, CVantorTreeCtrl* tree, CVantorTreeCtrlNode* parent);
    // Leaves the maps and the schedule, then stops listening.
    virtual ~CVantorTreeCtrlNode();
    CVantorTreeCtrlNode(const CVantorTreeCtrlNode&) = delete;
    CVantorTreeCtrlNode& operator=(const CVantorTreeCtrlNode&) = delete;

    // A Name change marks the label for repainting.
    void onEvent(Instance* source, const PropertyChanged& event) override;
    // A new child is queued when children are tracked; either way the node
    // is scheduled.
    void onEvent(Instance* source, const ChildAdded& event) override;
    // The child's node is queued for deletion.
    void onEvent(Instance* source, const ChildRemoved& event) override;

    // Selected in the data model: the ancestors are expanded (each with
    // all its children), the item is added to the selection and scrolled
    // into view; otherwise its selected state is cleared. Nothing before
    // the item exists.
    virtual void UpdateSelectionState();
    // Inserts the item at its sorted place, updates its selected state and
    // starts listening for children (which replays the existing ones).
    virtual void Attach();
    // An expansion (a user's, or one that reveals a selection) makes the
    // node track its children from then on.
    virtual void OnExpanded();
    // The label (the Name, cut to the buffer) and whether the item has
    // shown children.
    virtual void GetDispInfo(win::TVITEM& item);
    virtual win::HTREEITEM InsertItem();

    void RefreshLabel();
    void DeleteRemovedChildren();
    // At most 10 pending children get nodes.
    void AddPendingChildren();
    // Every current child is queued and the node scheduled.
    void Populate();
    // The child's node, made and attached when the child's class is shown;
    // null otherwise.
    CVantorTreeCtrlNode* CreateChild(const std::shared_ptr<Instance>& child);
    std::size_t pendingAdditionCount() const;
    bool HasVisibleChildren() const;

    const std::shared_ptr<Instance>& getInstance() const { return instance; }
    win::HTREEITEM getItem() const { return item; }
    CVantorTreeCtrlNode* getParentNode() const { return parentNode; }
    int getDisplayOrder() const { return displayOrder; }
    bool tracksChildren() const { return (flags & kTracksChildren) != 0; }

    static constexpr int kMaxAdditionsPerStep = 10;

protected:
    static constexpr unsigned char kNameChanged = 1;
    static constexpr unsigned char kTracksChildren = 2;

    std::shared_ptr<Instance> instance;
    std::map<Instance*, CVantorTreeCtrlNode*> children;
    std::set<CVantorTreeCtrlNode*> pendingRemovals;
    unsigned char flags = 0;

public:
    // Set while the program expands the node's item (its children are
    // queued already).
    bool expanding = false;

protected:
    CVantorTreeCtrl* tree;
    CVantorTreeCtrlNode* parentNode;
    std::set<std::shared_ptr<Instance>> pendingAdditions;
    win::HTREEITEM item = nullptr;
    int displayOrder;
    bool childListeners = false;

private:
    // The child items in the order they stand in the tree, keyed by the
    // display order and the Name each had when it was placed (a rename does
    // not move an item), so a new child finds its place without walking its
    // siblings. Used on the user-interface thread only.
    using Placement = std::multimap<std::pair<int, std::string>, CVantorTreeCtrlNode*>;
    Placement placedChildren;
    Placement::iterator placement;  // this node's entry in the parent's placement
    bool placed = false;
};

// The node of the data model itself: its item is the tree's root, so the
// data model's services are the top-level items.
class RootNode : public CVantorTreeCtrlNode {
public:
    RootNode(std::shared_ptr<Instance> dataModel, CVantorTreeCtrl* tree);
    void UpdateSelectionState() override {}
    void GetDispInfo(win::TVITEM&) override {}
    win::HTREEITEM InsertItem() override { return win::TVI_ROOT; }
};

class CVantorTreeCtrl : public CSTTreeCtrl {
    friend class CVantorTreeCtrlNode;

public:
    using Metadata = Reflection::Metadata::Reflection;

    // The metadata decides which classes are shown (the process-wide one
    // when none is given). Throws when the class images cannot be built.
    explicit CVantorTreeCtrl(std::shared_ptr<Metadata> metadata = nullptr);
    ~CVantorTreeCtrl() override;

    // The concrete tree's data model, its Selection and its scheduling.
    virtual Selection* GetSelection() = 0;
    virtual std::shared_ptr<DataModel> GetDataModel() = 0;
    virtual void ScheduleInstance(Instance* instance) = 0;
    virtual void ScheduleNode(CVantorTreeCtrlNode* node) = 0;
    virtual void UnscheduleNode(CVantorTreeCtrlNode* node) = 0;
    // Deletes every item and the root node.
    virtual void Rebuild();

    // The metadata entry of the class or of its nearest described base.
    const Reflection::Metadata::Class* classEntry(const Instance& instance) const;
    // Shown: an entry was found and its explorer order is not negative.
    bool isShown(const Instance& instance) const;
    // The icon of the instance's class (0 without one).
    int imageIndex(const Instance& instance) const;

    // The live node of an instance, or null (takes the tree mutex).
    CVantorTreeCtrlNode* findNode(Instance* instance);
    CVantorTreeCtrlNode* nodeOfItem(win::HTREEITEM item) const;
    std::size_t nodeCount();
    RootNode* rootNode() const { return root.get(); }
    bool isClearing() const { return clearing; }
    // Whether the Selection holds the instance: a set made once per
    // Selection snapshot, so that marking the items of a large selection
    // is not a pass over the whole selection for each item.
    bool selectionHolds(const Instance* instance);

    CClassImages& classImages() { return images; }

    static constexpr int kMaxLabelLength = 32;

    win::BOOL PreCreateWindow(win::CREATESTRUCT& cs) override;
    win::BOOL OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

protected:
    // A reflected notification this tree answers; false leaves it to the
    // toolkit.
    virtual bool onTreeNotify(win::NMHDR* header, win::LRESULT* result);
    // Deletes every item and the root node, with the clearing flag set.
    void clearTree();
    // The part of WM_CREATE after the default creation; -1 fails it.
    virtual int onCreated();

    std::unique_ptr<RootNode> root;
    std::map<Instance*, CVantorTreeCtrlNode*> nodes;  // guarded by the mutex
    bool clearing = false;
    CClassImages images;
    std::recursive_mutex mutex;
    std::shared_ptr<Metadata> metadata;
    // The Selection snapshot that selectedSet was made from (user-interface
    // thread only; dropped when the tree is cleared).
    std::shared_ptr<const Instances> selectionSnapshot;
    std::unordered_set<const Instance*> selectedSet;

private:
    // Opens the item as a double click does: a script in its editor.
    void openItem(win::HTREEITEM item);
    void onDoubleClick(win::UINT keys, win::POINT point);
};

}  // namespace VNT
