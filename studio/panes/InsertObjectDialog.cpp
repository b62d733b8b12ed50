/*
 * Works out which classes may be inserted at a target and lets the user pick one from a list
 * dialog. insertableClasses walks the class tree and creates one prototype of each class the
 * metadata lets through, so that acceptance is tested on a real instance. DoDataExchange fills the
 * list with those prototypes when the dialog opens and reads the chosen one back on OK. The list
 * items carry raw prototype pointers, which stay valid only because the dialog's own vector holds
 * the instances. StudioInsertPrompts runs the dialogs modally and copies the results out before
 * they are destroyed.
 */
#include "studio/panes/InsertObjectDialog.h"

#include "studio/frame/AuthoringSettings.h"
#include "studio/frame/CVantorDoc.h"
#include "core/Creatable.h"
#include "core/Instance.h"
#include "core/Name.h"
#include "core/Service.h"
#include "core/reflection/ClassDescriptor.h"
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/listview/ListViewMessages.h"
#include "platform/mfc/dialogs/CFileDialog.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

#include <exception>

namespace VNT {

using win::CDialog;

IMPLEMENT_DYNAMIC(CInsertObjectDialog, CDialog)

namespace {

// The control id that ties DoDataExchange, which attaches the list, to OnNotify, which recognises
// its double clicks.
constexpr int kClassList = 1000;

struct InsertSwitches {
    bool showDeprecated;
    bool showPreliminary;
    // Each switch lifts only its own bar: with showDeprecated true and showPreliminary false, a
    // class that is both deprecated and preliminary stays out. Neither switch brings back a class
    // that is not browsable.
    bool lists(const InsertClassInfo& info) const {
        return info.browsable && (!info.deprecated || showDeprecated) && (!info.preliminary || showPreliminary);
    }
};

// The icon of a class: its own index when it names one (a negative one
// gives the first icon); otherwise 1 when a base class has a non-zero icon
// by the same rule, else 0.
int insertClassImage(const Reflection::ClassDescriptor* descriptor) {
    if (!descriptor)
        return 0;
    InsertClassInfo info;
    // An index of 7 is returned as it is, and -3 becomes 0. With -1, or no metadata, the base
    // decides: a base with 7 gives this class 1, and a class below it without an icon also gets 1,
    // since the recursion only asks for non-zero.
    if (insertClassMetadataHook() && insertClassMetadataHook()(descriptor->name.toString(), &info) &&
        info.imageIndex != -1)
        return info.imageIndex < 0 ? 0 : info.imageIndex;
    const Reflection::ClassDescriptor* base = descriptor->getBase();
    return base && insertClassImage(base) != 0 ? 1 : 0;
}

void addInsertableClasses(const Reflection::ClassDescriptor& descriptor, const Instance* target,
                          const InsertSwitches& authoring, std::vector<InsertableClass>& out) {
    const std::string className = descriptor.name.toString();
    InsertClassInfo info;
    // The metadata is asked before anything is created, so a class it rules out never gets a
    // prototype.
    if (className != "DataModel" && insertClassMetadataHook() && insertClassMetadataHook()(className, &info) &&
        authoring.lists(info)) {
        std::shared_ptr<Instance> prototype;
        try {
            prototype = Creatable<Instance>::create(&descriptor.name);
        } catch (const std::exception&) {
            // A class whose creation throws is treated like one that yields no prototype: it is
            // left out and the walk goes on.
            prototype = nullptr;
        }
        const bool accepted = prototype && (target ? insertableUnder(target, prototype.get())
                                                   : dynamic_cast<Service*>(prototype.get()) != nullptr);
        if (accepted)
            out.push_back({className, prototype, insertClassImage(&descriptor)});
    }
    // The derived classes are visited whether or not this one was listed, so a hidden or
    // uncreatable base does not hide its subclasses.
    for (auto it = descriptor.derivedBegin(); it != descriptor.derivedEnd(); ++it)
        addInsertableClasses(**it, target, authoring, out);
}

}  // namespace

// Returns a reference so that the metadata can be installed by assignment. The function-local
// static is built on first use, so the hook can be set or called before this file's other statics
// are ready.
InsertClassMetadata& insertClassMetadataHook() {
    static InsertClassMetadata hook = [](const std::string&, InsertClassInfo* info) {
        *info = InsertClassInfo();
        return true;
    };
    return hook;
}

InsertClassImages& insertClassImagesHook() {
    // Starts as an empty function, and calling that would throw; callers have to test it first, as
    // fillList does.
    static InsertClassImages hook;
    return hook;
}

std::vector<InsertableClass> insertableClasses(const Instance* target, bool showDeprecated, bool showPreliminary) {
    std::vector<InsertableClass> out;
    addInsertableClasses(Reflection::ClassDescriptor::rootDescriptor(), target, {showDeprecated, showPreliminary}, out);
    return out;
}

// The dialog.

CInsertObjectDialog::CInsertObjectDialog(unsigned templateId, const std::shared_ptr<Instance>& target,
                                         win::CWnd* parent)
    : CDialog(templateId, parent), target(target) {}

CInsertObjectDialog::~CInsertObjectDialog() = default;

// The base call runs the first data exchange, which attaches and fills the list, so the list has
// its window by the time it is given the focus. FALSE tells the dialog manager to leave that focus
// alone.
win::BOOL CInsertObjectDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    if (list.m_hWnd)
        win::SetFocus(list.m_hWnd);
    return win::FALSE;
}

// Missing and empty names sort before all others and equal to each other, which keeps the order
// consistent. The rest compare by character code, so "Zone" comes before "apple".
int CInsertObjectDialog::CompareClassNames(win::LPARAM first, win::LPARAM second, win::LPARAM) {
    const auto* a = reinterpret_cast<const Instance*>(first);
    const auto* b = reinterpret_cast<const Instance*>(second);
    const Name* nameA = a ? &a->getClassName() : nullptr;
    const Name* nameB = b ? &b->getClassName() : nullptr;
    const bool emptyA = !nameA || nameA->toString().empty();
    const bool emptyB = !nameB || nameB->toString().empty();
    if (emptyA || emptyB)
        return emptyA == emptyB ? 0 : (emptyA ? -1 : 1);
    if (nameA == nameB)
        return 0;
    return nameA->toString().compare(nameB->toString());
}

void CInsertObjectDialog::fillList() {
    win::SendMessage(list.m_hWnd, win::LVM_SETVIEW, win::LV_VIEW_LIST, 0);
    win::SetWindowLongPtr(list.m_hWnd, win::GWL_STYLE,
                          win::GetWindowLongPtr(list.m_hWnd, win::GWL_STYLE) | win::LVS_ALIGNLEFT);
    // The class icons come from the studio's image list when it is there.
    if (insertClassImagesHook())
        if (const win::HIMAGELIST images = insertClassImagesHook()())
            list.SetImageList(images, win::LVSIL_SMALL);
    const AuthoringSettings* authoring = AuthoringSettings::singleton();
    const bool showDeprecated = authoring ? authoring->showDeprecated : false;
    const bool showPreliminary = authoring ? authoring->showPreliminary : true;
    bool presetListed = false;
    for (InsertableClass& entry : insertableClasses(target.get(), showDeprecated, showPreliminary)) {
        // The vector being looped over is a temporary; without this copy the pointers stored as
        // item data would dangle once the loop ends.
        prototypes.push_back(entry.prototype);
        // Each item goes in at the top and pushes the earlier ones down, so the index is good only
        // until the next insertion. The reversed order does not matter, because the list is sorted
        // at the end.
        const int index = list.InsertItem(0, entry.className.c_str(), entry.image);
        list.SetItemData(index, reinterpret_cast<win::ULONG_PTR>(entry.prototype.get()));
        if (entry.className == chosenClassName.str()) {
            list.SetItemState(index, win::LVIS_SELECTED, win::LVIS_SELECTED);
            presetListed = true;
        }
    }
    // A class the list does not offer cannot be inserted here: the dialog
    // does not keep it as its choice.
    if (!presetListed)
        chosenClassName = "";
    // The callback receives the items' data rather than their indices, so the prototype pointers
    // must be set before sorting.
    list.SortItems(&CInsertObjectDialog::CompareClassNames, 0);
}

void CInsertObjectDialog::DoDataExchange(win::CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // The exchange runs more than once in a dialog's life, but the control may be subclassed only
    // once.
    if (!list.m_hWnd)
        if (const win::HWND control = dx->PrepareCtrl(kClassList))
            list.SubclassWindow(control);
    if (!list.m_hWnd)
        return;
    if (!dx->m_bSaveAndValidate) {
        // Filling only an empty list keeps a repeated exchange from adding every class and
        // prototype again.
        if (list.GetItemCount() == 0)
            fillList();
        return;
    }
    const int chosen = list.GetNextItem(-1, win::LVNI_SELECTED);
    // With nothing selected, chosenInstance stays empty and chosenClassName keeps what fillList
    // left in it.
    if (chosen < 0)
        return;
    chosenClassName = list.GetItemText(chosen, 0);
    // Takes a shared reference from the raw pointer, so the choice outlives the dialog and its
    // prototypes.
    if (auto* prototype = reinterpret_cast<Instance*>(list.GetItemData(chosen)))
        chosenInstance = shared_from(prototype);
}

win::BOOL CInsertObjectDialog::OnNotify(win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    const auto* header = reinterpret_cast<const win::NMHDR*>(lParam);
    if (header && header->idFrom == kClassList && header->code == win::NM_DBLCLK) {
        // A double click takes the same path as the OK button, so the selected item is read by
        // DoDataExchange.
        OnOK();
        *result = 0;
        return win::TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

// The prompts.

bool StudioInsertPrompts::chooseFile(const std::string& filter, std::string& path, std::string& title) {
    win::CFileDialog dialog(win::TRUE, nullptr, nullptr, 0, filter.c_str());
    // On cancel, path and title keep the caller's values.
    if (dialog.DoModal() != win::IDOK)
        return false;
    path = dialog.GetPathName().str();
    title = dialog.GetFileTitle().str();
    return true;
}

InsertPrompts::ClassChoice StudioInsertPrompts::chooseClass(unsigned dialogId, const std::shared_ptr<Instance>& target,
                                                            const std::string& preset) {
    CInsertObjectDialog dialog(dialogId, target);
    dialog.chosenClassName = preset.c_str();
    ClassChoice choice;
    // Callers have to check this flag: className is filled in after a cancel too, while instance
    // is then null.
    choice.confirmed = dialog.DoModal() == win::IDOK;
    choice.className = dialog.chosenClassName.str();
    choice.instance = dialog.chosenInstance;
    return choice;
}

void registerInsertPrompts() {
    // The documents are handed a bare pointer, so the object is static and stays valid after this
    // function returns.
    static StudioInsertPrompts prompts;
    CVantorDoc::setInsertPrompts(&prompts);
}

}  // namespace VNT
