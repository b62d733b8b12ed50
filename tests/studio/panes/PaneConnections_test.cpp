// The panes built apart are joined at start-up: the settings dialog's
// grid is a settings property grid, and the insert-object dialog takes the
// class icons and each class's own metadata entry.
#include "studio/panes/PaneConnections.h"

#include "ViewFrame.h"
#include "platform/mfc/window/CImageList.h"
#include "platform/mfc/window/CWnd.h"
#include "studio/panes/ClassImages.h"
#include "studio/panes/InsertObjectDialog.h"
#include "studio/panes/PropGrid.h"
#include "studio/panes/SettingsDialog.h"
#include "support/DarkWindowColors.h"

#include <gtest/gtest.h>

#include <vector>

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

namespace {

// The pixels of one class icon drawn on the dark window colour.
std::vector<win::COLORREF> drawnIcon(win::HIMAGELIST images, int index) {
    const int size = CClassImages::kIconSize;
    const win::HDC dc = win::CreateCompatibleDC(nullptr);
    const win::HDC screenDc = win::GetDC(nullptr);
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(screenDc, size, size);
    win::ReleaseDC(nullptr, screenDc);
    const win::HGDIOBJ was = win::SelectObject(dc, bitmap);
    const win::RECT all{0, 0, size, size};
    const win::HBRUSH brush = win::CreateSolidBrush(win::RGB(45, 45, 45));
    win::FillRect(dc, &all, brush);
    win::DeleteObject(brush);
    win::ImageList_Draw(images, index, dc, 0, 0, win::ILD_TRANSPARENT);
    std::vector<win::COLORREF> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels.push_back(win::GetPixel(dc, x, y));
    win::SelectObject(dc, was);
    win::DeleteObject(bitmap);
    win::DeleteDC(dc);
    return pixels;
}

}  // namespace

// The Insert Object list shows the icons for the window colour of the
// moment; the list made for the other colour stays for a dialog showing it.
TEST(PaneConnections, TheInsertDialogsIconsFollowADarkWindowColour) {
    studiotest::StudioFrame scene;
    const win::HIMAGELIST light = insertClassImagesHook()();
    ASSERT_NE(light, nullptr);
    const CClassImages plain(false), haloed(true);
    EXPECT_EQ(drawnIcon(light, 1), drawnIcon(plain.GetSafeHandle(), 1));
    {
        testing_support::DarkWindowColors dark;
        const win::HIMAGELIST lit = insertClassImagesHook()();
        ASSERT_NE(lit, nullptr);
        EXPECT_NE(lit, light);
        EXPECT_EQ(drawnIcon(lit, 1), drawnIcon(haloed.GetSafeHandle(), 1));
        EXPECT_NE(drawnIcon(lit, 1), drawnIcon(plain.GetSafeHandle(), 1));
        EXPECT_EQ(win::ImageList_GetImageCount(light), win::ImageList_GetImageCount(lit));
    }
    EXPECT_EQ(insertClassImagesHook()(), light);
}

}  // namespace VNT
