// The property grid of the studio: the toolkit's grid whose rows are the
// reflected properties of a set of instances.
//
// CPropGrid makes, at its first update, one hidden row for every property
// flagged for editors, under a category row named after the property's
// category (categories in the order the class walk meets them, derived
// classes first; rows of a category in case-sensitive caption order). An
// update then only decides, row by row, whether some shown instance has
// the property and what common value it shows (empty when the instances
// disagree). Property changes of shown instances, on any thread, mark
// their rows dirty and post one update message per burst.
//
// CSelectionPropGrid shows the instances of one Selection and follows it;
// CDataModelPropGrid (the Properties pane) shows the Selection of the
// active document's data model; CSettingsPropGrid (the settings dialog)
// leaves out the properties declared by Instance itself.
#pragma once

#include "core/Instance.h"
#include "core/Notifier.h"
#include "toolkit/propertygrid/grid/PropertyGrid.h"
#include "documentgame/ActiveDocView.h"
#include "world/interfaces/ISelection.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace VNT {

class DataModel;
class Selection;
class CSTKPropertyGridItem;

namespace Reflection {
class ClassDescriptor;
class PropertyDescriptor;
}  // namespace Reflection

class CPropGrid : public CSTKPropertyGrid, public Listener<Instance, PropertyChanged> {
    DECLARE_DYNAMIC(CPropGrid)
public:
    // The update message (WM_USER + 101).
    static constexpr win::UINT kUpdateMessage = 1125;
    // Ends an in-place edit from the window's own thread.
    static constexpr win::UINT kAbandonEditMessage = 1127;

    // The shown instances grouped by their exact class.
    using InstancesByClass = std::map<const Reflection::ClassDescriptor*, std::vector<std::shared_ptr<Instance>>>;

    // The grid's side of every row: the classes whose instances have the
    // property (its owner, then every derived class in pre-order) and the
    // grid. Each row derives from it beside its toolkit item class.
    class Item {
    public:
        Item(const Reflection::PropertyDescriptor& descriptor, CPropGrid* grid);
        virtual ~Item() = default;
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;

        // Recomputes the value text and the hidden flag from the shown
        // instances (under the grid's data-model lock).
        virtual void Refresh(const InstancesByClass& instances) = 0;

        const std::vector<const Reflection::ClassDescriptor*>& classes() const { return classList; }
        CPropGrid* grid() const { return owner; }
        // Every shown instance that has the property, in class-list order.
        std::vector<std::shared_ptr<Instance>> shownInstances(const InstancesByClass& instances) const;

    private:
        std::vector<const Reflection::ClassDescriptor*> classList;
        CPropGrid* owner;
    };

    CPropGrid();
    ~CPropGrid() override;

    // Makes and places the row of one property when the class declares it
    // and the property is flagged for editors.
    virtual void CreateItem(const Reflection::ClassDescriptor& classDescriptor,
                            const Reflection::PropertyDescriptor& descriptor);
    virtual Selection* GetSelection() = 0;

    // Places a new row under its category and records it.
    void AddItem(CSTKPropertyGridItem* row, Item* item, const Reflection::PropertyDescriptor& descriptor);
    // The category row of that name, appended (and expanded) when missing.
    CSTKPropertyGridItem* FindOrAddCategory(const char* name);
    // CreateItem for every property of the class and its derived classes,
    // derived classes first.
    void BuildItems(const Reflection::ClassDescriptor& classDescriptor);

    // The update: builds the rows on first use, then refreshes every row
    // (after a change of the shown instances) or only the dirty ones.
    void OnUpdate();

    void AddInstance(const std::shared_ptr<Instance>& instance);
    void RemoveInstance(const std::shared_ptr<Instance>& instance);
    // A property of a shown instance changed (any thread).
    void onEvent(Instance* source, const PropertyChanged& event) override;

    // The data model whose lock guards values and which receives the
    // waypoints; null for grids outside a document.
    DataModel* dataModel() const { return model; }
    const InstancesByClass& instancesByClass() const { return shown; }
    const std::vector<Item*>& items() const { return allItems; }
    // The row of a property, null when it has none (or before the build).
    Item* itemFor(const Reflection::PropertyDescriptor* descriptor) const;
    // How many updates ran: one per message-loop pass with changes.
    int updateCount() const { return updates; }

    // Puts a row into the dirty set and posts the update (after an edit,
    // so the row shows what the instances now hold).
    void markDirty(Item* item);
    // Shows an edit's error in a message box.
    void reportError(const std::string& text);

    // Lines describing the shown grid: each visible category
    // (category "NAME") and row (row "CAPTION" = "TEXT" readonly=0|1
    // rect=L,T,R,B, the value cell on the screen), in the view's order.
    std::vector<std::string> describeRows();

    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

protected:
    // Ends an in-place edit of one of this grid's rows without writing it:
    // its instances are about to change.
    void abandonEdit();
    // Under the grid mutex: posts the update message once per burst.
    void postUpdateLocked();
    void setUpdateAllLocked();
    void clearInstances();

    std::recursive_mutex gridMutex;
    DataModel* model = nullptr;

private:
    std::vector<Item*> allItems;
    std::map<const Reflection::PropertyDescriptor*, Item*> itemsByDescriptor;
    bool updatePosted = false;
    bool updateAll = false;
    std::set<Item*> dirtyItems;
    InstancesByClass shown;
    int updates = 0;
};

class CSelectionPropGrid : public CPropGrid, public Listener<ISelection, SelectionChanged> {
    DECLARE_DYNAMIC(CSelectionPropGrid)
public:
    CSelectionPropGrid() = default;
    ~CSelectionPropGrid() override;

    Selection* GetSelection() override { return selection.get(); }
    // Shows the selection's instances and follows its changes (null: none).
    void SetSelection(Selection* newSelection);
    // An instance joined or left the selection (any thread that changes
    // the selection, under its data-model lock).
    void onEvent(ISelection* source, const SelectionChanged& event) override;
    using CPropGrid::onEvent;

private:
    std::shared_ptr<Selection> selection;
};

class CDataModelPropGrid : public CSelectionPropGrid, public ActiveDocView {
    DECLARE_DYNAMIC(CDataModelPropGrid)
public:
    CDataModelPropGrid() = default;
    ~CDataModelPropGrid() override;
    // Shows the Selection of the new active document's data model.
    void onActiveDocChanged(const std::shared_ptr<DataModel>& current,
                            const std::shared_ptr<DataModel>& previous) override;

private:
    // Lets go of the shown data model: a game already gone is left without
    // taking its lock.
    void releaseModel();

    std::weak_ptr<DataModel> shownModel;
};

class CSettingsPropGrid : public CSelectionPropGrid {
public:
    CSettingsPropGrid();
    ~CSettingsPropGrid() override;
    // The settings grid whose window is visible, null when none.
    static CSettingsPropGrid* shown();

    // As CPropGrid's, without the properties declared by Instance.
    void CreateItem(const Reflection::ClassDescriptor& classDescriptor,
                    const Reflection::PropertyDescriptor& descriptor) override;
};

// The text in double quotes with '"' and '\\' escaped, as the descriptions
// of the pane quote captions and values.
std::string quotedForDescription(const std::string& text);

// The row of one property for a grid, or null when the property's type has
// no row.
CPropGrid::Item* makePropGridItem(const Reflection::PropertyDescriptor& descriptor, CPropGrid* grid,
                                  CSTKPropertyGridItem** row);

}  // namespace VNT
