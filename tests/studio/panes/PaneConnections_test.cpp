// The panes built apart are joined at start-up: the settings dialog's
// grid is a settings property grid, and the insert-object dialog takes the
// class icons and each class's own metadata entry.
#include "studio/panes/PaneConnections.h"

#include "ViewFrame.h"
#include "platform/mfc/window/CImageList.h"
#include "platform/mfc/window/CWnd.h"
#include "studio/panes/InsertObjectDialog.h"
#include "studio/panes/PropGrid.h"
#include "studio/panes/SettingsDialog.h"

#include <gtest/gtest.h>

namespace VNT {

TEST(PaneConnections, TheSettingsGridAndTheInsertDialogsClassesAreInstalled) {
    studiotest::StudioFrame scene;
    ASSERT_TRUE(settingsGridHook());
    const win::HWND grid = settingsGridHook()(scene.frame, 4242, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_NE(dynamic_cast<CSettingsPropGrid*>(win::CWnd::FromHandlePermanent(grid)), nullptr);
    EXPECT_EQ(win::GetDlgCtrlID(grid), 4242);
    win::DestroyWindow(grid);

    ASSERT_TRUE(insertClassImagesHook());
    const win::HIMAGELIST images = insertClassImagesHook()();
    ASSERT_NE(images, nullptr);
    EXPECT_GT(win::ImageList_GetImageCount(images), 1);
    EXPECT_EQ(insertClassImagesHook()(), images) << "one list for the process";

    InsertClassInfo info;
    info.browsable = false;
    EXPECT_TRUE(insertClassMetadataHook()("Part", &info));
    EXPECT_TRUE(info.browsable) << "a class the metadata does not hide is listed";
    EXPECT_FALSE(insertClassMetadataHook()("NoSuchClassAnywhere", &info));
}

}  // namespace VNT
