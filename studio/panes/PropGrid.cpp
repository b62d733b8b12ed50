/*
 * Shows the properties of a set of instances as rows grouped by category, and refreshes them
 * through one posted message however many changes come in. Listeners and markDirty note what
 * changed under gridMutex; OnUpdate takes those notes on the grid's thread, builds the rows if
 * there are none yet and refreshes the affected ones from the shown instances. Methods ending in
 * Locked expect the caller to hold gridMutex. The derived grids differ in where the instances come
 * from, a Selection or the active document's Selection, and in which properties get rows.
 */
#include "studio/panes/PropGrid.h"

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/ServiceProvider.h"
#include "editing/Selection.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/win/Threads.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/propertygrid/inplace/PropertyGridInplace.h"
#include "toolkit/propertygrid/item/PropertyGridItem.h"
#include "toolkit/propertygrid/view/PropertyGridView.h"
#include "world/model/DataModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace VNT {

IMPLEMENT_DYNAMIC(CPropGrid, CWnd)
IMPLEMENT_DYNAMIC(CSelectionPropGrid, CPropGrid)
IMPLEMENT_DYNAMIC(CDataModelPropGrid, CSelectionPropGrid)

namespace {

// One build at a time across every grid: the class tree is walked whole.
std::recursive_mutex& propGridBuildMutex() {
    // Recursive, because BuildItems calls itself while it holds the lock.
    static std::recursive_mutex mutex;
    return mutex;
}

void propGridAddPreOrder(const Reflection::ClassDescriptor& c, std::vector<const Reflection::ClassDescriptor*>& out) {
    // A class comes before those derived from it: A with children B and D, where B has child C,
    // gives A, B, C, D.
    out.push_back(&c);
    for (auto it = c.derivedBegin(); it != c.derivedEnd(); ++it)
        propGridAddPreOrder(**it, out);
}

}  // namespace

std::string quotedForDescription(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // A backslash goes before quotes and backslashes, so the closing quote can be told from
        // one inside the text. Other characters, newlines included, pass unchanged.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The row's side.

CPropGrid::Item::Item(const Reflection::PropertyDescriptor& descriptor, CPropGrid* grid) : owner(grid) {
    // An instance of the owner class or of a class derived from it has the property, so these are
    // the classes to look under. The list is taken once, when the row is made.
    propGridAddPreOrder(descriptor.getOwner(), classList);
}

// The map is keyed by an instance's exact class, so every class in classList is looked up by
// itself. The result follows the class order of classList, and within one class the order in which
// instances were added.
std::vector<std::shared_ptr<Instance>> CPropGrid::Item::shownInstances(const InstancesByClass& instances) const {
    std::vector<std::shared_ptr<Instance>> out;
    for (const Reflection::ClassDescriptor* c : classList) {
        auto found = instances.find(c);
        if (found != instances.end())
            out.insert(out.end(), found->second.begin(), found->second.end());
    }
    return out;
}

// The grid.

CPropGrid::CPropGrid() { ShowHelp(win::FALSE); }

CPropGrid::~CPropGrid() = default;

win::LRESULT CPropGrid::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // The two private messages bring work from other threads to the thread that owns the window.
    if (message == kUpdateMessage) {
        OnUpdate();
        return 0;
    }
    if (message == kAbandonEditMessage) {
        abandonEdit();
        return 0;
    }
    if (message == win::WM_CREATE) {
        // The base handles creation first, so the theme is set on a window that was made; a
        // failure is passed on.
        const win::LRESULT made = CSTKPropertyGrid::WindowProc(message, wParam, lParam);
        if (made == -1)
            return -1;
        SetTheme(6);
        return made;
    }
    return CSTKPropertyGrid::WindowProc(message, wParam, lParam);
}

void CPropGrid::CreateItem(const Reflection::ClassDescriptor& classDescriptor,
                           const Reflection::PropertyDescriptor& descriptor) {
    // BuildItems visits every class, so a property is accepted only at the class that owns it;
    // otherwise an inherited one could get a row for each derived class.
    if (&descriptor.getOwner() != &classDescriptor || !descriptor.isPublic())
        return;
    CSTKPropertyGridItem* row = nullptr;
    // A property for which makePropGridItem gives no item is left without a row.
    if (Item* item = makePropGridItem(descriptor, this, &row))
        AddItem(row, item, descriptor);
}

CSTKPropertyGridItem* CPropGrid::FindOrAddCategory(const char* name) {
    CSTKPropertyGridItems* categories = GetCategories();
    // Categories are matched by exact caption, case included. A new one is made on first need and
    // starts expanded.
    for (int i = 0; i < categories->GetCount(); ++i)
        if (std::strcmp(categories->GetAt(i)->GetCaption().GetString(), name) == 0)
            return categories->GetAt(i);
    CSTKPropertyGridItem* category = AddCategory(name);
    category->Expand();
    return category;
}

void CPropGrid::AddItem(CSTKPropertyGridItem* row, Item* item, const Reflection::PropertyDescriptor& descriptor) {
    CSTKPropertyGridItem* category = FindOrAddCategory(descriptor.getCategory().c_str());
    CSTKPropertyGridItems* children = category->GetChilds();
    int index = 0;
    // Rows stay sorted by byte value, so "Zoom" comes before "alpha". With "Anchored" and "Name"
    // present, "Color" stops at index 1. Because of <=, a row with an equal caption goes after
    // those already there.
    while (index < children->GetCount() &&
           std::strcmp(children->GetAt(index)->GetCaption().GetString(), row->GetCaption().GetString()) <= 0)
        ++index;
    category->InsertChildItem(index, row);
    // onEvent finds the row of a changed property through this map; allItems serves full
    // refreshes.
    itemsByDescriptor[&descriptor] = item;
    allItems.push_back(item);
}

void CPropGrid::BuildItems(const Reflection::ClassDescriptor& classDescriptor) {
    std::lock_guard<std::recursive_mutex> lock(propGridBuildMutex());
    // Derived classes are built first. AddItem sorts the rows anyway, but where captions are equal
    // the derived class's row ends up above the base's.
    for (auto it = classDescriptor.derivedBegin(); it != classDescriptor.derivedEnd(); ++it)
        BuildItems(**it);
    for (const Reflection::PropertyDescriptor* descriptor : classDescriptor.properties)
        CreateItem(classDescriptor, *descriptor);
}

CPropGrid::Item* CPropGrid::itemFor(const Reflection::PropertyDescriptor* descriptor) const {
    auto found = itemsByDescriptor.find(descriptor);
    // Null means that the property has no row, for instance because it is not public.
    return found == itemsByDescriptor.end() ? nullptr : found->second;
}

void CPropGrid::OnUpdate() {
    // The rows cover the whole class tree, whatever is selected, so they are built once, on the
    // first update. A new selection only changes what they show and which are hidden.
    if (allItems.empty()) {
        CSTKPropertyGridUpdateContext context;
        BeginUpdate(context);
        BuildItems(Reflection::ClassDescriptor::rootDescriptor());
        EndUpdate(context);
    }
    std::vector<Item*> all;
    std::set<Item*> dirty;
    {
        // The notes are copied and gridMutex is let go before the model is locked.
        // onActiveDocChanged takes the model's lock first and then gridMutex in SetSelection;
        // holding gridMutex while waiting for the model here could deadlock with it.
        std::lock_guard<std::recursive_mutex> lock(gridMutex);
        if (updateAll) {
            all = allItems;
            updateAll = false;
        } else {
            dirty.swap(dirtyItems);
        }
        // Cleared before the refresh, so a change that arrives during it posts another update and
        // is not lost.
        updatePosted = false;
    }
    ++updates;
    // Rows are laid out again only when one came or went; a changed value
    // is a repaint.
    bool relayout = false;
    {
        DataModel::Lock lock(model);
        auto refresh = [&](Item* item) {
            auto* row = dynamic_cast<CSTKPropertyGridItem*>(item);
            // Refresh may hide or show the row, so its state is read before and compared after. An
            // item that is not a grid row never asks for a new layout.
            const bool wasHidden = row && row->IsHidden();
            item->Refresh(shown);
            relayout = relayout || (row && row->IsHidden() != wasHidden);
        };
        for (Item* item : all)
            refresh(item);
        for (Item* item : dirty)
            refresh(item);
    }
    CSTKPropertyGridItems* categories = GetCategories();
    for (int i = 0; i < categories->GetCount(); ++i) {
        CSTKPropertyGridItem* category = categories->GetAt(i);
        // A category is shown while at least one of its rows is, so its heading does not stand
        // over nothing.
        bool anyShown = false;
        CSTKPropertyGridItems* children = category->GetChilds();
        for (int k = 0; k < children->GetCount() && !anyShown; ++k)
            anyShown = !children->GetAt(k)->IsHidden();
        category->SetHidden(anyShown ? win::FALSE : win::TRUE);
    }
    if (relayout)
        GetGridView().OnItemsChanged();
    else if (GetGridView().GetSafeHwnd())
        win::InvalidateRect(GetGridView().GetSafeHwnd(), nullptr, win::FALSE);
}

void CPropGrid::postUpdateLocked() {
    // The flag joins a burst into one message: a hundred changes before the next OnUpdate post
    // once.
    if (updatePosted)
        return;
    if (GetSafeHwnd())
        win::PostMessage(GetSafeHwnd(), kUpdateMessage, 0, 0);
    updatePosted = true;
}

void CPropGrid::setUpdateAllLocked() {
    updateAll = true;
    // A full refresh covers every row, so single marks are no longer needed.
    dirtyItems.clear();
    postUpdateLocked();
}

void CPropGrid::markDirty(Item* item) {
    std::lock_guard<std::recursive_mutex> lock(gridMutex);
    // With a full refresh pending, the row will be refreshed anyway.
    if (!updateAll)
        dirtyItems.insert(item);
    postUpdateLocked();
}

void CPropGrid::onEvent(Instance*, const PropertyChanged& event) {
    std::lock_guard<std::recursive_mutex> lock(gridMutex);
    // The lookup is skipped while a full refresh is pending. Otherwise a property without a row is
    // ignored and causes no update.
    if (!updateAll) {
        Item* item = itemFor(event.descriptor);
        if (!item)
            return;
        dirtyItems.insert(item);
    }
    postUpdateLocked();
}

void CPropGrid::AddInstance(const std::shared_ptr<Instance>& instance) {
    // Selection events pass their added item here unchecked, so null must do nothing.
    if (!instance)
        return;
    shown[&instance->getDescriptor()].push_back(instance);
    instance->Notifier<Instance, PropertyChanged>::addListener(this);
}

void CPropGrid::RemoveInstance(const std::shared_ptr<Instance>& instance) {
    if (!instance)
        return;
    auto found = shown.find(&instance->getDescriptor());
    if (found == shown.end())
        return;
    auto& list = found->second;
    auto it = std::find(list.begin(), list.end(), instance);
    if (it == list.end())
        return;
    // Only the first matching entry goes, so an instance added twice needs two removals.
    list.erase(it);
    // The same instance may be shown twice; it keeps the listener while
    // one entry stays.
    if (std::find(list.begin(), list.end(), instance) == list.end())
        instance->Notifier<Instance, PropertyChanged>::removeListener(this);
    // Empty lists are not kept, so a class in shown has at least one instance.
    if (list.empty())
        shown.erase(found);
}

void CPropGrid::clearInstances() {
    // The listeners go while the lists still hold the instances; after clear() there would be
    // nothing left to reach them by.
    for (auto& entry : shown)
        for (const std::shared_ptr<Instance>& instance : entry.second)
            instance->Notifier<Instance, PropertyChanged>::removeListener(this);
    shown.clear();
}

void CPropGrid::abandonEdit() {
    if (!GetSafeHwnd())
        return;
    // The edit's windows belong to the grid's thread.
    if (win::GetWindowThreadProcessId(GetSafeHwnd(), nullptr) != win::GetCurrentThreadId()) {
        // The posted message brings the call back on the right thread. The caller goes on at once,
        // so the edit may still be open when this returns.
        win::PostMessage(GetSafeHwnd(), kAbandonEditMessage, 0, 0);
        return;
    }
    CSTKPropertyGridInplaceEdit& edit = GetInplaceEdit();
    CSTKPropertyGridItem* editing = edit.GetItem();
    // The edit may be on another grid's row, and then it is left alone.
    if (!editing || editing->GetGridView() != &GetGridView())
        return;
    // Detached first, the edit's end finds no row to write.
    edit.DetachItem();
    edit.HideWindow();
}

void CPropGrid::reportError(const std::string& text) {
    win::AfxMessageBox(text.c_str(), win::MB_OK | win::MB_ICONEXCLAMATION);
}

// Gives one line of text for each visible category or row, from top to bottom, such as: row "Name"
// = "Part" readonly=0 rect=10,20,110,38. Hidden rows are left out.
std::vector<std::string> CPropGrid::describeRows() {
    std::vector<std::string> lines;
    CSTKPropertyGridView& view = GetGridView();
    for (int i = 0; i < view.GetCount(); ++i) {
        CSTKPropertyGridItem* row = view.GetItem(i);
        if (!row || row->IsHidden())
            continue;
        if (row->IsCategory()) {
            lines.push_back("category " + quotedForDescription(row->GetCaption().str()));
            continue;
        }
        win::RECT r = row->GetValueRect();
        // GetValueRect is relative to the view, so both corners are turned into screen
        // coordinates.
        win::POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        win::ClientToScreen(view.GetSafeHwnd(), &corners[0]);
        win::ClientToScreen(view.GetSafeHwnd(), &corners[1]);
        char tail[128];
        // Four numbers of up to 20 characters and the fixed words take about 100 characters, which
        // fits tail.
        std::snprintf(tail, sizeof tail, " readonly=%d rect=%ld,%ld,%ld,%ld", row->GetReadOnly() ? 1 : 0,
                      static_cast<long>(corners[0].x), static_cast<long>(corners[0].y), static_cast<long>(corners[1].x),
                      static_cast<long>(corners[1].y));
        lines.push_back("row " + quotedForDescription(row->GetCaption().str()) + " = " +
                        quotedForDescription(row->GetValue().str()) + tail);
    }
    return lines;
}

// Following a Selection.

CSelectionPropGrid::~CSelectionPropGrid() { SetSelection(nullptr); }

void CSelectionPropGrid::SetSelection(Selection* newSelection) {
    std::lock_guard<std::recursive_mutex> lock(gridMutex);
    // The edit ends before the instances change, so on the grid's thread a half-typed value meant
    // for the old ones is not written to the new ones.
    abandonEdit();
    if (selection) {
        selection->Notifier<ISelection, SelectionChanged>::removeListener(this);
        clearInstances();
    }
    selection.reset();
    if (newSelection) {
        // The shared pointer keeps the Selection alive while this grid listens to it. A null
        // newSelection skips this block and leaves the grid with no instances.
        selection = std::static_pointer_cast<Selection>(shared_from(newSelection));
        const std::shared_ptr<const Instances> items = selection->getItems();
        if (items)
            for (const std::shared_ptr<Instance>& instance : *items)
                AddInstance(instance);
        // The listener is added after the present items are taken over, so later events only
        // report differences from that list.
        selection->Notifier<ISelection, SelectionChanged>::addListener(this);
    }
    setUpdateAllLocked();
}

void CSelectionPropGrid::onEvent(ISelection*, const SelectionChanged& event) {
    // Only a removal ends the edit; adding an instance leaves it open.
    if (event.removedItem)
        abandonEdit();
    AddInstance(event.addedItem);
    RemoveInstance(event.removedItem);
    std::lock_guard<std::recursive_mutex> lock(gridMutex);
    setUpdateAllLocked();
}

// Following the active document.

CDataModelPropGrid::~CDataModelPropGrid() { releaseModel(); }

void CDataModelPropGrid::releaseModel() {
    std::shared_ptr<DataModel> old = shownModel.lock();
    if (!old)
        model = nullptr;
    DataModel::Lock lock(old);
    SetSelection(nullptr);
    model = nullptr;
}

void CDataModelPropGrid::onActiveDocChanged(const std::shared_ptr<DataModel>& current,
                                            const std::shared_ptr<DataModel>&) {
    releaseModel();
    // The old document is let go first. shownModel does not keep the new one alive, while model is
    // the plain pointer that OnUpdate locks. A null document leaves the grid empty.
    shownModel = current;
    model = current.get();
    if (model) {
        // The model is locked before SetSelection takes gridMutex; keep this order wherever both
        // are needed.
        DataModel::Lock lock(model);
        SetSelection(ServiceProvider::create<Selection>(model));
    }
}

// The settings dialog's grid.

namespace {

// Holds the grids in the order they were made, whether or not they have a window yet. There is no
// lock, so grids must be made, looked up and destroyed on one thread.
std::vector<CSettingsPropGrid*>& liveSettingsGrids() {
    static std::vector<CSettingsPropGrid*> grids;
    return grids;
}

}  // namespace

CSettingsPropGrid::CSettingsPropGrid() { liveSettingsGrids().push_back(this); }

CSettingsPropGrid::~CSettingsPropGrid() {
    auto& grids = liveSettingsGrids();
    grids.erase(std::remove(grids.begin(), grids.end(), this), grids.end());
}

CSettingsPropGrid* CSettingsPropGrid::shown() {
    for (CSettingsPropGrid* grid : liveSettingsGrids())
        if (grid->GetSafeHwnd() && win::IsWindowVisible(grid->GetSafeHwnd()))
            return grid;
    return nullptr;
}

void CSettingsPropGrid::CreateItem(const Reflection::ClassDescriptor& classDescriptor,
                                   const Reflection::PropertyDescriptor& descriptor) {
    // The test is on the owner's name, so properties that other classes inherit from "Instance"
    // get no row here either; the rest go through the base's own checks.
    if (descriptor.getOwner().getName().toString() == "Instance")
        return;
    CPropGrid::CreateItem(classDescriptor, descriptor);
}

}  // namespace VNT
