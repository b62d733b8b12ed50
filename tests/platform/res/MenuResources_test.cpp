// Menus and accelerators from resources keep their types, states, ids and
// texts; malformed or unbounded templates are refused.
#include "ResourceTest.h"

#include "platform/res/MenuResources.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"

#include <string>
#include <vector>

using namespace win;

namespace {

class MenuResources : public rt::ResourceTest {};

// The text is a copy, so an Item stays valid after the buffer in itemAt is gone.
struct Item {
    UINT type;
    UINT state;
    UINT id;
    std::string text;
};

Item itemAt(HMENU menu, UINT position) {
    // Zeroed first, so an item that has no text to copy still reads as an empty string.
    char text[128] = {};
    MENUITEMINFO info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text;
    // TRUE makes the second argument a position. Separators have id 0, so looking items up by id
    // could not tell them apart.
    EXPECT_TRUE(GetMenuItemInfo(menu, position, TRUE, &info)) << position;
    return Item{info.fType, info.fState, info.wID, text};
}

TEST_F(MenuResources, ALoadedMenuKeepsItsFlagsAndTexts) {
    HMENU menu = LoadMenu(test, MAKEINTRESOURCE(300));
    ASSERT_TRUE(IsMenu(menu));
    ASSERT_EQ(GetMenuItemCount(menu), 1);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_TRUE(IsMenu(file));
    EXPECT_EQ(itemAt(menu, 0).text, "&File");
    const Item expected[] = {
        {MFT_STRING, MFS_DEFAULT, 57600, "&New\tCtrl+N"},    {MFT_SEPARATOR, 0, 0, ""},
        {MFT_STRING, MFS_CHECKED, 101, "&Checked"},          {MFT_STRING, MFS_GRAYED, 102, "&Grayed"},
        {MFT_STRING, MFS_CHECKED | MFS_GRAYED, 103, "Both"},
    };
    // The five expected items plus a submenu at position 5, which is checked on its own below.
    ASSERT_EQ(GetMenuItemCount(file), 6);
    for (UINT i = 0; i < 5; ++i) {
        const Item got = itemAt(file, i);
        // MFT_STRING is zero, so masking with the separator bit gives exactly the expected type
        // for both kinds of item and ignores other type bits.
        EXPECT_EQ(got.type & MFT_SEPARATOR, expected[i].type) << i;
        EXPECT_EQ(got.state, expected[i].state) << i;
        EXPECT_EQ(got.id, expected[i].id) << i;
        EXPECT_EQ(got.text, expected[i].text) << i;
    }
    // FALSE asks for the default item's id rather than its position.
    EXPECT_EQ(GetMenuDefaultItem(file, FALSE, 0), 57600u);
    HMENU more = GetSubMenu(file, 5);
    ASSERT_TRUE(IsMenu(more));
    EXPECT_EQ(GetMenuItemID(more, 0), 104u);
    // Destroying a menu destroys its submenus too, so file and more must not be destroyed
    // separately.
    DestroyMenu(menu);
}

TEST_F(MenuResources, TheStudioMenuHasTheFrameMenusInOrder) {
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
    // Neither the toolkit's module nor the application's has a menu 999, so going on to the
    // application finds nothing either.
    EXPECT_EQ(LoadMenu(toolkit, MAKEINTRESOURCE(999)), nullptr);
    DestroyMenu(again);
    DestroyMenu(menu);
}

// Every item of a menu and its submenus, depth first, as "id text" lines.
void flatten(HMENU menu, std::vector<std::string>* out) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const Item item = itemAt(menu, UINT(i));
        // The type is part of the line as well, so a separator and a plain item with the same id
        // and text still differ.
        out->push_back(std::to_string(item.id) + " " + std::to_string(item.type) + " " + item.text);
        // An item's own line is added before those of its submenu, so a moved item changes the
        // order of the list.
        if (HMENU sub = GetSubMenu(menu, i))
            flatten(sub, out);
    }
}

TEST_F(MenuResources, TheDocumentMenuIsTheFrameMenu) {
    // The customise sheet builds its categories from the document's menu:
    // it must hold every command of the frame's menu, in the same places.
    HMENU frame = LoadMenu(studio, MAKEINTRESOURCE(128));
    HMENU document = LoadMenu(studio, MAKEINTRESOURCE(129));
    ASSERT_TRUE(IsMenu(frame));
    ASSERT_TRUE(IsMenu(document));
    std::vector<std::string> a, b;
    flatten(frame, &a);
    flatten(document, &b);
    // Two empty lists would also be equal, so the size is checked before the comparison.
    EXPECT_GT(a.size(), 100u);
    EXPECT_EQ(a, b);
    // Submenu 5 is "&Tools", counting from zero in the frame's order of titles.
    EXPECT_EQ(itemAt(GetSubMenu(document, 5), 13).id, 32989u) << "Tools, Settings...";
    DestroyMenu(document);
    DestroyMenu(frame);
}

TEST_F(MenuResources, TheQuickAccessMenusHoldTheItemsTheRibbonRewrites) {
    // The ribbon fills a popup from the first submenu, inserts the list of
    // tool bars at a fixed position and finds the other items by id.
    struct Case {
        int menu;
        std::vector<UINT> ids;  // 0: a separator
    };
    const Case cases[] = {
        {9601, {9614, 9613, 9616, 9617, 9618, 0, 9612}},
        {9602, {9605, 9606, 9607, 9608, 9610, 0, 9612}},
    };
    for (const Case& c : cases) {
        // Asked of the application's module, the toolkit's menu is not found.
        EXPECT_EQ(FindResource(studio, MAKEINTRESOURCE(c.menu), RT_MENU), nullptr);
        HMENU menu = LoadMenu(toolkit, MAKEINTRESOURCE(c.menu));
        ASSERT_TRUE(IsMenu(menu)) << c.menu;
        HMENU popup = GetSubMenu(menu, 0);
        ASSERT_TRUE(IsMenu(popup)) << c.menu;
        // Asserted before the loop, which goes by the expected ids and would otherwise ask for
        // positions that the popup lacks.
        ASSERT_EQ(GetMenuItemCount(popup), int(c.ids.size())) << c.menu;
        for (UINT i = 0; i < c.ids.size(); ++i) {
            const Item item = itemAt(popup, i);
            EXPECT_EQ(item.id, c.ids[i]) << c.menu << " at " << i;
            // A zero in the list calls for a separator there, and another id calls for an item
            // that is not one.
            EXPECT_EQ(item.type & MFT_SEPARATOR, c.ids[i] ? 0u : UINT(MFT_SEPARATOR)) << c.menu << " at " << i;
            EXPECT_EQ(item.state, 0u) << c.menu << " at " << i;
            EXPECT_EQ(item.text.empty(), c.ids[i] == 0) << c.menu << " at " << i;
            // The popup must be flat: none of its items may open a submenu.
            EXPECT_EQ(GetSubMenu(popup, int(i)), nullptr);
        }
        DestroyMenu(menu);
    }
}

TEST_F(MenuResources, LoadMenuIndirectStaysInsideTheResource) {
    const std::string raw = bytes(test, MAKEINTRESOURCE(300), RT_MENU);
    const HRSRC found = FindResource(test, MAKEINTRESOURCE(300), RT_MENU);
    const void* inResource = LockResource(LoadResource(test, found));
    // Without a size, the call accepts only a pointer into a resource, whose end can be found; the
    // same bytes in raw are refused below.
    HMENU whole = LoadMenuIndirect(inResource);
    EXPECT_TRUE(IsMenu(whole));
    DestroyMenu(whole);
    // A copy outside any resource has no known end without its size.
    EXPECT_EQ(LoadMenuIndirect(raw.data()), nullptr);
    // Each proper prefix, the empty one included, must be refused rather than give a menu with
    // fewer items.
    for (std::size_t cut = 0; cut < raw.size(); ++cut)
        EXPECT_EQ(LoadMenuIndirect(raw.data(), DWORD(cut)), nullptr) << cut;
    // The same copy loads once its full size is given, so the refusals above come from the missing
    // or short size and not from the bytes.
    HMENU copy = LoadMenuIndirect(raw.data(), DWORD(raw.size()));
    EXPECT_TRUE(IsMenu(copy));
    DestroyMenu(copy);
}

TEST_F(MenuResources, TheFrameAcceleratorsLoad) {
    HACCEL table = LoadAccelerators(studio, MAKEINTRESOURCE(128));
    ASSERT_NE(table, nullptr);
    // With no buffer, CopyAcceleratorTable only returns the number of entries, which sizes the
    // vector for the real copy below.
    std::vector<ACCEL> entries(static_cast<std::size_t>(CopyAcceleratorTable(table, nullptr, 0)));
    ASSERT_EQ(entries.size(), 26u);
    CopyAcceleratorTable(table, entries.data(), int(entries.size()));
    // The flags are compared whole, so a modifier key added to the plain Delete entry would fail.
    EXPECT_EQ(entries[0].fVirt, FVIRTKEY);
    EXPECT_EQ(entries[0].key, VK_DELETE);
    EXPECT_EQ(entries[0].cmd, 57632);
    // Entry 9 is Ctrl+Shift+Z; its position is fixed as well, since entries are read by index.
    EXPECT_EQ(entries[9].fVirt, FVIRTKEY | FCONTROL | FSHIFT);
    EXPECT_EQ(entries[9].key, 'Z');
    EXPECT_EQ(entries[9].cmd, 57644);
    DestroyAcceleratorTable(table);
}

}  // namespace
