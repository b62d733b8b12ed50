// The settings dialog: its tree lists the settings items and never the
// selection service it makes under the settings root, and cancelling
// gives every item back the values it had when the dialog opened.
#include "studio/panes/SettingsDialog.h"

#include "ViewFrame.h"

#include "studio/frame/AuthoringSettings.h"
#include "core/ServiceProvider.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/settings/GlobalSettings.h"
#include "editing/Selection.h"
#include "platform/uitest/Screen.h"
#include "studio/panes/PropGrid.h"
#include "toolkit/propertygrid/item/PropertyGridItem.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace VNT {
namespace {

// Covers the settings dialog from its snapshot of values up to clicks in its tree. SettingsValues
// takes the values and can put them back, which is what cancelling relies on; the other tests
// create the dialog in a studio frame and compare the tree, the selection service and the property
// grid. The settings are process-wide singletons, so a test that changes one must put it back
// before it ends. The helper here looks a property up by name and throws when there is none, so a
// misspelt name fails the test instead of yielding a null reference.
const Reflection::PropertyDescriptor& property(const Instance& item, const char* name) {
    for (const Reflection::PropertyDescriptor* p : item.getDescriptor().properties)
        if (p->name.toString() == name)
            return *p;
    throw std::runtime_error(std::string("no property ") + name);
}

TEST(SettingsDialog, RestoringGivesBackTheOpeningValuesOfTheSettingsOnly) {
    AuthoringSettings* authoring = AuthoringSettings::singleton();
    ASSERT_NE(authoring, nullptr);
    // Saved because the test renames the item at its end, and the item outlives the test.
    const std::string name = authoring->getName();
    const auto& deprecated = property(*authoring, "ShowDepricatedObjects");
    const auto& preliminary = property(*authoring, "ShowPreliminaryObjects");
    SettingsValues opening;
    // One snapshot serves all the cases below, so restore() must work repeatedly without using it
    // up.
    opening.take(*GlobalSettings::singleton());
    EXPECT_GT(opening.size(), 0u);
    const std::string deprecatedBefore = deprecated.toString(authoring);
    const std::string preliminaryBefore = preliminary.toString(authoring);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"one value changed", [&] { deprecated.fromString(authoring, deprecatedBefore == "true" ? "false" : "true"); }},
        {"two values changed",
         [&] {
             // The new value is derived from the old one, so this is a real change whichever way
             // the setting stood.
             deprecated.fromString(authoring, deprecatedBefore == "true" ? "false" : "true");
             preliminary.fromString(authoring, preliminaryBefore == "true" ? "false" : "true");
         }},
        {"nothing changed", [] {}},
    };
    for (const Case& c : cases) {
        c.change();
        opening.restore();
        EXPECT_EQ(deprecated.toString(authoring), deprecatedBefore) << c.what;
        EXPECT_EQ(preliminary.toString(authoring), preliminaryBefore) << c.what;
    }
    // The item's own name is no setting: it is left as it is.
    authoring->setName("Renamed");
    opening.restore();
    EXPECT_EQ(authoring->getName(), "Renamed");
    // Put back by hand, since restoring leaves names alone.
    authoring->setName(name);
}

using SettingsScene = studiotest::StudioFrame;

TEST(SettingsDialog, TheTreeListsSettingsItemsAndCancelRestoresThem) {
    SettingsScene scene;
    AuthoringSettings* authoring = AuthoringSettings::singleton();
    const auto& deprecated = property(*authoring, "ShowDepricatedObjects");
    const std::string before = deprecated.toString(authoring);
    CSettingsDialog dialog(scene.frame);
    ASSERT_TRUE(dialog.Create(CSettingsDialog::kTemplate, scene.frame));
    CSettingsExplorer* tree = dialog.explorer();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetRoot(), GlobalSettings::singleton().get());
    uitest::Screen::pump();
    std::vector<std::string> rows;
    // Collects the captions as the report shows them, after the pump has given the tree time to
    // fill.
    CSTKReportRows* shown = tree->GetReportCtrl().GetRows();
    for (int i = 0; i < shown->GetCount(); ++i)
        rows.push_back(shown->GetAt(i)->GetRecord()->GetItem(0)->GetCaption(nullptr).str());
    EXPECT_NE(std::find(rows.begin(), rows.end(), authoring->getName()), rows.end());
    // The selection service the dialog made under the settings root is
    // neither listed nor saved with the settings.
    Selection* selection = GlobalSettings::singleton()->ServiceProvider::find<Selection>();
    // The service must exist before its absence from the rows says anything.
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(std::find(rows.begin(), rows.end(), selection->getName()), rows.end());
    EXPECT_FALSE(selection->getArchivable());

    // An edit, then Esc: the value of the opening is back.
    deprecated.fromString(authoring, before == "true" ? "false" : "true");
    // Calls the handler directly, as Esc would. The window is still destroyed by hand below.
    dialog.OnCancel();
    EXPECT_EQ(deprecated.toString(authoring), before);
    dialog.DestroyWindow();
}

TEST(SettingsDialog, ASaveThatFailsIsReportedAndTheValuesStay) {
    AuthoringSettings* authoring = AuthoringSettings::singleton();
    const auto& deprecated = property(*authoring, "ShowDepricatedObjects");
    const std::string before = deprecated.toString(authoring);
    const std::string changed = before == "true" ? "false" : "true";
    // Makes the value differ from the one at the start, so that the check after the failed save
    // can tell "kept" from "rolled back".
    deprecated.fromString(authoring, changed);
    const std::string path = GlobalSettings::settingsFilePath();
    ASSERT_FALSE(path.empty());
    // Clears whatever is at the path, file or folder, so that the folder can be created there.
    std::filesystem::remove_all(path);
    // A folder where the file goes: the file cannot replace it.
    std::filesystem::create_directories(path);
    std::string error;
    EXPECT_FALSE(CSettingsDialog::save(&error));
    EXPECT_EQ(error, "The settings could not be saved to " + path + ".");
    // A failed save must not undo the change in memory.
    EXPECT_EQ(deprecated.toString(authoring), changed);
    std::filesystem::remove_all(path);
    // With the folder gone the same call succeeds, so it was the blocked path that made it fail.
    EXPECT_TRUE(CSettingsDialog::save(&error));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    deprecated.fromString(authoring, before);
    // Removes the file this test wrote, after the value itself has been put back.
    std::filesystem::remove(path);
}

TEST(SettingsDialog, AClickedSettingsItemShowsItsOwnValuesInTheGrid) {
    SettingsScene scene;
    CSettingsDialog dialog(scene.frame);
    ASSERT_TRUE(dialog.Create(CSettingsDialog::kTemplate, scene.frame));
    dialog.ShowWindow(win::SW_SHOW);
    uitest::Screen::pump();
    // The grid is reached through a static accessor and is there only once the dialog has been
    // created.
    CSettingsPropGrid* grid = CSettingsPropGrid::shown();
    ASSERT_NE(grid, nullptr);
    Selection* selection = GlobalSettings::singleton()->ServiceProvider::find<Selection>();
    ASSERT_NE(selection, nullptr);
    CSTKReportControl& report = dialog.explorer()->GetReportCtrl();
    CSTKReportRows* shown = report.GetRows();
    // At least two rows are needed, or the first and the last index would be the same row.
    ASSERT_GT(shown->GetCount(), 1);
    // The first row is the one the report selects by itself when it fills.
    for (const int index : {0, shown->GetCount() - 1}) {
        SCOPED_TRACE(index);
        CSTKReportRow* row = shown->GetAt(index);
        const std::string name = row->GetRecord()->GetItem(0)->GetCaption(nullptr).str();
        // The row's rectangle is used as a point in the report's own window, and its middle is
        // clicked. The click is only scripted here; it is played when the screen runs.
        const win::RECT rect = row->GetRect();
        scene.screen.script().click(report.GetSafeHwnd(),
                                    win::POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        scene.screen.run();
        // The click must replace the selection, not add to it: on the second round the first item
        // has to be gone.
        ASSERT_EQ(selection->getItems()->size(), 1u);
        EXPECT_EQ(selection->front()->getName(), name);
        std::vector<std::string> captions;
        for (CPropGrid::Item* item : grid->items()) {
            // Entries of other kinds give null and are passed over, as are hidden ones, so only
            // captions a user can see are compared.
            auto* r = dynamic_cast<CSTKPropertyGridItem*>(item);
            if (r && !r->IsHidden())
                captions.push_back(r->GetCaption().str());
        }
        // Without this check an empty grid would pass the one below.
        EXPECT_FALSE(captions.empty());
        EXPECT_EQ(std::find(captions.begin(), captions.end(), "Name"), captions.end()) << "no Instance property";
    }
    dialog.DestroyWindow();
}

}  // namespace
}  // namespace VNT
