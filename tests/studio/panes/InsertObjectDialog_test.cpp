// The insert dialogs' class list: which classes a target or the service
// dialog lists (metadata flags and the authoring switches), the icon rule,
// and the dialog itself: sorted, the preset class selected, OK giving the
// chosen prototype, and no choice keeping the preset.
#include "studio/panes/InsertObjectDialog.h"

#include "ViewFrame.h"

#include "core/Creatable.h"
#include "core/Name.h"
#include "core/Service.h"
#include "core/reflection/ClassDescriptor.h"
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/listview/ListViewMessages.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "platform/uitest/Screen.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace VNT {
namespace {

// Installs a metadata table for one test; classes not in it answer with
// the default metadata when `others` is set, else have none.
struct MetadataTable {
    // The current hook is saved in the initializer list, before the body replaces it. The lambda
    // holds its own copies of the table and the flag, so it doesn't depend on the constructor's
    // arguments staying alive.
    MetadataTable(std::map<std::string, InsertClassInfo> table, bool others) : saved(insertClassMetadataHook()) {
        insertClassMetadataHook() = [table, others](const std::string& name, InsertClassInfo* info) {
            const auto found = table.find(name);
            if (found != table.end())
                *info = found->second;
            else
                *info = InsertClassInfo();
            // The result says whether the class has metadata at all. With `others` false, a class
            // outside the table still gets a default-filled `info`, but the answer is false.
            return found != table.end() || others;
        };
    }
    // Puts back whatever hook was there before, so tables must end in the reverse order of their
    // creation. Scoped locals, such as one per loop pass, guarantee that.
    ~MetadataTable() { insertClassMetadataHook() = saved; }
    InsertClassMetadata saved;
};

// Keeps the order of the classes, so a caller can compare the whole result with an expected list.
std::vector<std::string> names(const std::vector<InsertableClass>& classes) {
    std::vector<std::string> out;
    for (const InsertableClass& c : classes)
        out.push_back(c.className);
    return out;
}

bool has(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

TEST(InsertObjectDialog, TargetsAndSwitchesChooseTheListedClasses) {
    const std::shared_ptr<DataModel> dataModel = DataModel::create(false);
    // Declared after the model, so it is destroyed first and the lock is released while this
    // reference still keeps the model alive.
    DataModel::Lock lock(dataModel);
    Instance* workspace = dataModel->getWorkspace();
    const std::shared_ptr<Instance> part = Creatable<Instance>::create(&Name::lookup("Part"));
    // The part needs a parent for the case where it is the target: the classes expected there may
    // come from what the workspace above it can hold.
    part->setParent(workspace);
    InsertClassInfo deprecated;
    deprecated.deprecated = true;
    InsertClassInfo preliminary;
    preliminary.preliminary = true;
    InsertClassInfo hidden;
    hidden.browsable = false;
    // One call of `insertableClasses` with its expectations. A null target asks for the services.
    // `listed` and `absent` are samples, so further classes in the result don't fail a case.
    struct Case {
        const char* what;
        const Instance* target;
        std::map<std::string, InsertClassInfo> metadata;
        bool showDeprecated;
        bool showPreliminary;
        std::vector<std::string> listed;
        std::vector<std::string> absent;
    };
    // Each metadata case changes a single flag of Part and leaves the other switches permissive.
    // For example, the not browsable case has both switches on, so nothing but `browsable` can
    // keep Part out. Model, without an entry, shows that the rest of the list is unaffected.
    const std::vector<Case> cases = {
        {"a target lists what it can hold", workspace, {}, false, true, {"Part", "Model"}, {"DataModel", "Teams"}},
        {"no target lists services only", nullptr, {}, false, true, {"Teams"}, {"Part", "DataModel"}},
        {"a part lists what it or the place above it can hold",
         part.get(),
         {},
         false,
         true,
         {"Part", "Decal"},
         {"DataModel", "Teams"}},
        {"not browsable is never listed", workspace, {{"Part", hidden}}, true, true, {"Model"}, {"Part"}},
        {"deprecated only with its switch", workspace, {{"Part", deprecated}}, false, true, {"Model"}, {"Part"}},
        {"deprecated with its switch on", workspace, {{"Part", deprecated}}, true, true, {"Part"}, {}},
        {"preliminary only with its switch", workspace, {{"Part", preliminary}}, true, false, {"Model"}, {"Part"}},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so the next case starts from the original hook. With
        // `true`, classes missing from the case's map count as having default metadata instead of
        // dropping out.
        MetadataTable table(c.metadata, true);
        const std::vector<InsertableClass> classes = insertableClasses(c.target, c.showDeprecated, c.showPreliminary);
        const std::vector<std::string> listed = names(classes);
        for (const std::string& name : c.listed)
            EXPECT_TRUE(has(listed, name)) << c.what << ": " << name;
        for (const std::string& name : c.absent)
            EXPECT_FALSE(has(listed, name)) << c.what << ": " << name;
        // Sample names can't prove that a list holds nothing but services, so here every prototype
        // is checked by its type.
        if (!c.target)
            for (const InsertableClass& entry : classes)
                EXPECT_NE(dynamic_cast<Service*>(entry.prototype.get()), nullptr) << entry.className;
    }
    // A class without metadata is not listed.
    MetadataTable onlyPart({{"Part", InsertClassInfo()}}, false);
    // An exact comparison: the workspace can hold Model too, as the cases above show, but the
    // table now denies metadata to every class except Part.
    EXPECT_EQ(names(insertableClasses(workspace, false, true)), std::vector<std::string>{"Part"});
}

TEST(InsertObjectDialog, AClassIconIsItsOwnOrOneForABaseWithAnIcon) {
    const std::shared_ptr<DataModel> dataModel = DataModel::create(false);
    DataModel::Lock lock(dataModel);
    const Reflection::ClassDescriptor* part = Reflection::ClassDescriptor::findClass(Name::lookup("Part"));
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->getBase(), nullptr);
    // Taken from the descriptor, so the cases keep working whatever class Part derives from.
    const std::string base = part->getBase()->name.toString();
    auto icon = [](int index) {
        InsertClassInfo info;
        info.imageIndex = index;
        return info;
    };
    struct Case {
        const char* what;
        std::map<std::string, InsertClassInfo> metadata;
        int image;
    };
    // An index of -1 means no icon of its own, while another negative such as -5 becomes 0 without
    // looking at the base. A base icon is not inherited as a number: with 3 on the base the result
    // is 1, not 3. An index of 0 on the base doesn't count as an icon.
    const std::vector<Case> cases = {
        {"its own index", {{"Part", icon(7)}, {base, icon(3)}}, 7},
        {"a negative index is the first icon", {{"Part", icon(-5)}, {base, icon(3)}}, 0},
        {"none of its own: a base with an icon gives 1", {{"Part", icon(-1)}, {base, icon(3)}}, 1},
        {"none of its own nor above", {{"Part", icon(-1)}, {base, icon(0)}}, 0},
    };
    for (const Case& c : cases) {
        MetadataTable table(c.metadata, true);
        // A value no case expects, so a list without Part fails the comparison instead of passing
        // by accident.
        int image = -100;
        for (const InsertableClass& entry : insertableClasses(dataModel->getWorkspace(), false, true))
            if (entry.className == "Part")
                image = entry.image;
        EXPECT_EQ(image, c.image) << c.what;
    }
}

using DialogScene = studiotest::StudioFrame;

TEST(InsertObjectDialog, TheListIsSortedWithThePresetSelectedAndOkTakesTheChoice) {
    DialogScene scene;
    const std::shared_ptr<DataModel> dataModel = DataModel::create(false);
    DataModel::Lock lock(dataModel);
    const std::shared_ptr<Instance> workspace = shared_from(dataModel->getWorkspace());
    CInsertObjectDialog dialog(kInsertObjectDialog, workspace, scene.frame);
    // Set before `Create`, because the preset is selected while the dialog fills its list.
    dialog.chosenClassName = "Part";
    ASSERT_TRUE(dialog.Create(kInsertObjectDialog, scene.frame));
    win::CListCtrl& list = dialog.classList();
    ASSERT_GT(list.GetItemCount(), 1);
    std::vector<std::string> shown;
    for (int i = 0; i < list.GetItemCount(); ++i)
        shown.push_back(list.GetItemText(i, 0).str());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "the list is sorted by class name";
    const int selected = list.GetNextItem(-1, win::LVNI_SELECTED);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(shown[static_cast<std::size_t>(selected)], "Part");
    // The first search began before item 0 and returned the earliest selected item, so searching
    // on from there is enough to rule out a second one.
    EXPECT_EQ(list.GetNextItem(selected, win::LVNI_SELECTED), -1) << "only the preset is selected";

    // OK with the selection: the class and its prototype.
    const int model = static_cast<int>(std::find(shown.begin(), shown.end(), "Model") - shown.begin());
    // If Model isn't listed, `std::find` returns the end and the index equals the item count,
    // which this stops before it is used.
    ASSERT_LT(model, list.GetItemCount());
    // The third argument is the mask of state bits to change, so a state of 0 clears the
    // selection. The preset is cleared first to leave Model as the single choice.
    list.SetItemState(selected, 0, win::LVIS_SELECTED);
    list.SetItemState(model, win::LVIS_SELECTED, win::LVIS_SELECTED);
    // Passing `TRUE` moves data from the controls into the dialog's members, which exercises the
    // OK path without running a modal loop.
    ASSERT_TRUE(dialog.UpdateData(win::TRUE));
    EXPECT_EQ(dialog.chosenClassName.str(), "Model");
    ASSERT_NE(dialog.chosenInstance, nullptr);
    EXPECT_EQ(dialog.chosenInstance->getClassName().toString(), "Model");
    dialog.DestroyWindow();
}

// OK with no item chosen keeps the preset only when the list offers it: a
// class that cannot be inserted here is never the dialog's choice.
TEST(InsertObjectDialog, OkWithoutAChoiceKeepsOnlyAnOfferedPresetAndChoosesNothing) {
    DialogScene scene;
    struct Case {
        const char* preset;
        const char* kept;
    };
    // Part is a real class but not a service, so the service list doesn't offer it and it is
    // dropped just like the unknown name. Teams is offered and stays.
    for (const Case& c : {Case{"NoSuchClass", ""}, Case{"Part", ""}, Case{"Teams", "Teams"}}) {
        CInsertObjectDialog dialog(kInsertServiceDialog, nullptr, scene.frame);
        dialog.chosenClassName = c.preset;
        ASSERT_TRUE(dialog.Create(kInsertServiceDialog, scene.frame));
        const int selected = dialog.classList().GetNextItem(-1, win::LVNI_SELECTED);
        // An index of -1 means nothing was selected, as can happen when the preset isn't in the
        // list.
        if (selected >= 0)
            dialog.classList().SetItemState(selected, 0, win::LVIS_SELECTED);
        ASSERT_TRUE(dialog.UpdateData(win::TRUE));
        EXPECT_EQ(dialog.chosenClassName.str(), c.kept) << c.preset;
        // Holds for Teams as well: a kept preset is just a name, and a prototype is handed out for
        // a selected item.
        EXPECT_EQ(dialog.chosenInstance, nullptr) << c.preset;
        dialog.DestroyWindow();
    }
}

TEST(InsertObjectDialog, ADoubleClickInTheListActsAsOk) {
    DialogScene scene;
    CInsertObjectDialog dialog(kInsertServiceDialog, nullptr, scene.frame);
    dialog.chosenClassName = "Teams";
    ASSERT_TRUE(dialog.Create(kInsertServiceDialog, scene.frame));
    // The dialog must be visible first, otherwise the later check that it is hidden would prove
    // nothing.
    win::ShowWindow(dialog.GetSafeHwnd(), win::SW_SHOW);
    ASSERT_TRUE(win::IsWindowVisible(dialog.GetSafeHwnd()));
    win::NMHDR click{};
    click.hwndFrom = dialog.classList().GetSafeHwnd();
    click.idFrom = 1000;
    click.code = win::NM_DBLCLK;
    // `WM_NOTIFY` carries the control's id both in its first parameter and in the header, so the
    // two must agree. `SendMessage` returns after the message is handled, so the results can be
    // checked at once.
    win::SendMessage(dialog.GetSafeHwnd(), win::WM_NOTIFY, 1000, reinterpret_cast<win::LPARAM>(&click));
    EXPECT_FALSE(win::IsWindowVisible(dialog.GetSafeHwnd())) << "the dialog ended";
    ASSERT_NE(dialog.chosenInstance, nullptr);
    EXPECT_EQ(dialog.chosenInstance->getClassName().toString(), "Teams");
    dialog.DestroyWindow();
}

TEST(InsertObjectDialog, ClassNamesCompareAsTextsWithEmptyFirst) {
    const auto part = Creatable<Instance>::create(&Name::lookup("Part"));
    const auto model = Creatable<Instance>::create(&Name::lookup("Model"));
    // The comparison receives instances as raw pointers packed into message parameters. `part` and
    // `model` keep them alive during the calls.
    const auto lp = [](const std::shared_ptr<Instance>& i) { return reinterpret_cast<win::LPARAM>(i.get()); };
    EXPECT_GT(CInsertObjectDialog::CompareClassNames(lp(part), lp(model), 0), 0);
    EXPECT_LT(CInsertObjectDialog::CompareClassNames(lp(model), lp(part), 0), 0);
    EXPECT_EQ(CInsertObjectDialog::CompareClassNames(lp(part), lp(part), 0), 0);
    // A zero parameter compares as an empty name, so it sorts before Part, and two of them are
    // equal.
    EXPECT_GT(CInsertObjectDialog::CompareClassNames(lp(part), 0, 0), 0);
    EXPECT_EQ(CInsertObjectDialog::CompareClassNames(0, 0, 0), 0);
}

}  // namespace
}  // namespace VNT
