// The Insert menu's prompts in the running studio: the open-file dialog for
// decals and textures, and the list of classes (CInsertObjectDialog) for
// Insert Object and Insert Service.
//
// The class list walks every registered class depth first from the root
// class and lists those whose editor metadata says browsable (deprecated
// ones only with the authoring switch ShowDepricatedObjects, preliminary
// ones only with ShowPreliminaryObjects) and whose prototype is accepted:
// with a target, when the target or one of its ancestors below the place's
// root can take it (insertableUnder: Insert Object puts it there); without
// one, when it is a service. "DataModel" is never listed. The list is
// sorted by class name; the class chosen last time is selected when the
// dialog opens, and is not kept at all when the list does not offer it.
#pragma once

#include "studio/frame/InsertVerbs.h"
#include "platform/mfc/controls/CListCtrl.h"
#include "platform/mfc/dialogs/CDialog.h"
#include "platform/mfc/strings/CString.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

class Instance;

// What the editor metadata says of a class.
struct InsertClassInfo {
    bool browsable = true;
    bool deprecated = false;
    bool preliminary = false;
    // The icon in the class images; -1 when the class names none.
    int imageIndex = -1;
};
// The metadata of a class by name; false when the class has none (it is
// then not listed). Until the studio's metadata is installed here, every
// class answers as browsable without an icon of its own.
using InsertClassMetadata = std::function<bool(const std::string& className, InsertClassInfo* info)>;
InsertClassMetadata& insertClassMetadataHook();
// The class icons for the list (null: the list shows no icons). Empty
// until the studio's class images are installed here.
using InsertClassImages = std::function<win::HIMAGELIST()>;
InsertClassImages& insertClassImagesHook();

struct InsertableClass {
    std::string className;
    std::shared_ptr<Instance> prototype;
    int image = 0;
};
// The listed classes in the walk's order (the dialog sorts them), with the
// authoring switches ShowDepricatedObjects and ShowPreliminaryObjects.
std::vector<InsertableClass> insertableClasses(const Instance* target, bool showDeprecated, bool showPreliminary);

class CInsertObjectDialog : public win::CDialog {
    DECLARE_DYNAMIC(CInsertObjectDialog)
public:
    // The template is 107 with a target, 214 (services) without.
    CInsertObjectDialog(unsigned templateId, const std::shared_ptr<Instance>& target, win::CWnd* parent = nullptr);
    ~CInsertObjectDialog() override;

    win::BOOL OnInitDialog() override;
    void DoDataExchange(win::CDataExchange* dx) override;

    // Orders two items by their prototypes' class names.
    static int CompareClassNames(win::LPARAM first, win::LPARAM second, win::LPARAM);

    // Set before the dialog opens to the class chosen last time; on OK
    // with an item selected, the item's class name.
    win::CString chosenClassName;
    // The chosen item's prototype; empty until OK with an item selected.
    std::shared_ptr<Instance> chosenInstance;

    win::CListCtrl& classList() { return list; }

protected:
    win::BOOL OnNotify(win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

private:
    void fillList();

    std::shared_ptr<Instance> target;
    std::vector<std::shared_ptr<Instance>> prototypes;
    win::CListCtrl list;
};

// The prompts the studio's documents use.
class StudioInsertPrompts : public InsertPrompts {
public:
    bool chooseFile(const std::string& filter, std::string& path, std::string& title) override;
    ClassChoice chooseClass(unsigned dialog, const std::shared_ptr<Instance>& target,
                            const std::string& preset) override;
};

// Gives the studio's documents these prompts.
void registerInsertPrompts();

}  // namespace VNT
