// Menus and accelerators from resources keep their types, states, ids and
// texts; malformed or unbounded templates are refused.
#include "ResourceTest.h"

#include "platform/res/MenuResources.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"

#include <vector>

using namespace win;

namespace {

class MenuResources : public rt::ResourceTest {};

struct Item {
    UINT type;
    UINT state;
    UINT id;
    std::string text;
};

Item itemAt(HMENU menu, UINT position)
{
    char text[128] = {};
    MENUITEMINFO info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text;
    EXPECT_TRUE(GetMenuItemInfo(menu, position, TRUE, &info)) << position;
    return Item{info.fType, info.fState, info.wID, text};
}

TEST_F(MenuResources, ALoadedMenuKeepsItsFlagsAndTexts)
{
    HMENU menu = LoadMenu(test, MAKEINTRESOURCE(300));
    ASSERT_TRUE(IsMenu(menu));
    ASSERT_EQ(GetMenuItemCount(menu), 1);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_TRUE(IsMenu(file));
    EXPECT_EQ(itemAt(menu, 0).text, "&File");
    const Item expected[] = {
        {MFT_STRING, MFS_DEFAULT, 57600, "&New\tCtrl+N"},
        {MFT_SEPARATOR, 0, 0, ""},
        {MFT_STRING, MFS_CHECKED, 101, "&Checked"},
        {MFT_STRING, MFS_GRAYED, 102, "&Grayed"},
        {MFT_STRING, MFS_CHECKED | MFS_GRAYED, 103, "Both"},
    };
    ASSERT_EQ(GetMenuItemCount(file), 6);
    for (UINT i = 0; i < 5; ++i) {
        const Item got = itemAt(file, i);
        EXPECT_EQ(got.type & MFT_SEPARATOR, expected[i].type) << i;
        EXPECT_EQ(got.state, expected[i].state) << i;
        EXPECT_EQ(got.id, expected[i].id) << i;
        EXPECT_EQ(got.text, expected[i].text) << i;
    }
    EXPECT_EQ(GetMenuDefaultItem(file, FALSE, 0), 57600u);
    HMENU more = GetSubMenu(file, 5);
    ASSERT_TRUE(IsMenu(more));
    EXPECT_EQ(GetMenuItemID(more, 0), 104u);
    DestroyMenu(menu);
}

TEST_F(MenuResources, TheStudioMenuHasTheFrameMenusInOrder)
{
    HMENU menu = LoadMenu(studio, MAKEINTRESOURCE(128));
    ASSERT_TRUE(IsMenu(menu));
    const char* titles[] = {"&File", "&Edit", "&View", "&Insert", "For&mat", "&Tools", "&Window", "&Help"};
    ASSERT_EQ(GetMenuItemCount(menu), 8);
    for (UINT i = 0; i < 8; ++i)
        EXPECT_EQ(itemAt(menu, i).text, titles[i]);
    EXPECT_EQ(itemAt(GetSubMenu(menu, 0), 0).text, "&New\tCtrl+N");
    // From the toolkit's module the application's menu is found too.
    HMENU again = LoadMenu(toolkit, MAKEINTRESOURCE(128));
    EXPECT_TRUE(IsMenu(again));
    EXPECT_EQ(LoadMenu(toolkit, MAKEINTRESOURCE(999)), nullptr);
    DestroyMenu(again);
    DestroyMenu(menu);
}

TEST_F(MenuResources, LoadMenuIndirectStaysInsideTheResource)
{
    const std::string raw = bytes(test, MAKEINTRESOURCE(300), RT_MENU);
    const HRSRC found = FindResource(test, MAKEINTRESOURCE(300), RT_MENU);
    const void* inResource = LockResource(LoadResource(test, found));
    HMENU whole = LoadMenuIndirect(inResource);
    EXPECT_TRUE(IsMenu(whole));
    DestroyMenu(whole);
    // A copy outside any resource has no known end without its size.
    EXPECT_EQ(LoadMenuIndirect(raw.data()), nullptr);
    for (std::size_t cut = 0; cut < raw.size(); ++cut)
        EXPECT_EQ(LoadMenuIndirect(raw.data(), DWORD(cut)), nullptr) << cut;
    HMENU copy = LoadMenuIndirect(raw.data(), DWORD(raw.size()));
    EXPECT_TRUE(IsMenu(copy));
    DestroyMenu(copy);
}

TEST_F(MenuResources, TheFrameAcceleratorsLoad)
{
    HACCEL table = LoadAccelerators(studio, MAKEINTRESOURCE(128));
    ASSERT_NE(table, nullptr);
    std::vector<ACCEL> entries(static_cast<std::size_t>(CopyAcceleratorTable(table, nullptr, 0)));
    ASSERT_EQ(entries.size(), 26u);
    CopyAcceleratorTable(table, entries.data(), int(entries.size()));
    EXPECT_EQ(entries[0].fVirt, FVIRTKEY);
    EXPECT_EQ(entries[0].key, VK_DELETE);
    EXPECT_EQ(entries[0].cmd, 57632);
    EXPECT_EQ(entries[9].fVirt, FVIRTKEY | FCONTROL | FSHIFT);
    EXPECT_EQ(entries[9].key, 'Z');
    EXPECT_EQ(entries[9].cmd, 57644);
    DestroyAcceleratorTable(table);
}

}  // namespace
