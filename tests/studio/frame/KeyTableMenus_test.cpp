// The shortcut a menu item shows beside its text is a key of the studio's
// key table for that item's command: a builder who presses it gets what
// the item does.
#include "resources/studio_resources.h"

#include "platform/res/MenuResources.h"
#include "platform/res/Resources.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/WindowConstants.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace VNT {
namespace {

// "Ctrl+Shift+Z", "Del", "F3" as the table's modifiers and virtual key;
// false for a text that names no key.
bool parseShortcut(const std::string& text, win::BYTE* modifiers, win::WORD* key) {
    *modifiers = 0;
    std::istringstream parts(text);
    std::vector<std::string> names;
    for (std::string name; std::getline(parts, name, '+');)
        names.push_back(name);
    if (names.empty())
        return false;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        if (names[i] == "Ctrl")
            *modifiers |= win::FCONTROL;
        else if (names[i] == "Shift")
            *modifiers |= win::FSHIFT;
        else if (names[i] == "Alt")
            *modifiers |= win::FALT;
        else
            return false;
    }
    const std::string& last = names.back();
    if (last.size() == 1 && last[0] >= 'A' && last[0] <= 'Z')
        *key = static_cast<win::WORD>(last[0]);
    else if (last == "Del")
        *key = win::VK_DELETE;
    else if (last == "Ins")
        *key = win::VK_INSERT;
    else if (last == "Backspace")
        *key = win::VK_BACK;
    else if (last.size() >= 2 && last[0] == 'F' && last.find_first_not_of("0123456789", 1) == std::string::npos)
        *key = static_cast<win::WORD>(win::VK_F1 + std::stoi(last.substr(1)) - 1);
    else
        return false;
    return true;
}

struct ShownShortcut {
    std::string item;
    unsigned command;
    std::string shortcut;
};

// Every command item of the menu and its submenus with the text after its
// tab.
void collectShortcuts(win::HMENU menu, std::vector<ShownShortcut>* found) {
    for (int i = 0; i < win::GetMenuItemCount(menu); ++i) {
        if (const win::HMENU sub = win::GetSubMenu(menu, i)) {
            collectShortcuts(sub, found);
            continue;
        }
        char text[256] = {};
        win::GetMenuString(menu, static_cast<win::UINT>(i), text, sizeof text, win::MF_BYPOSITION);
        const std::string caption = text;
        const auto tab = caption.find('\t');
        if (tab != std::string::npos)
            found->push_back({caption.substr(0, tab), win::GetMenuItemID(menu, i), caption.substr(tab + 1)});
    }
}

TEST(KeyTableMenus, EveryShortcutAMenuShowsIsAKeyOfItsCommand) {
    const win::HINSTANCE module = registerStudioResources();
    const win::HACCEL table = win::LoadAccelerators(module, win::MAKEINTRESOURCE(128));
    ASSERT_NE(table, nullptr);
    std::vector<win::ACCEL> keys(static_cast<std::size_t>(win::CopyAcceleratorTable(table, nullptr, 0)));
    win::CopyAcceleratorTable(table, keys.data(), static_cast<int>(keys.size()));
    // The frame's menu and the selection's context menu.
    for (const int id : {128, 103}) {
        SCOPED_TRACE("menu " + std::to_string(id));
        const win::HMENU menu = win::LoadMenu(module, win::MAKEINTRESOURCE(id));
        ASSERT_NE(menu, nullptr);
        std::vector<ShownShortcut> shown;
        collectShortcuts(menu, &shown);
        EXPECT_FALSE(shown.empty());
        for (const ShownShortcut& s : shown) {
            SCOPED_TRACE(s.item + " " + s.shortcut);
            win::BYTE modifiers = 0;
            win::WORD key = 0;
            ASSERT_TRUE(parseShortcut(s.shortcut, &modifiers, &key));
            bool inTable = false;
            for (const win::ACCEL& a : keys)
                inTable |= a.cmd == s.command && a.key == key && (a.fVirt & ~win::FVIRTKEY) == modifiers;
            EXPECT_TRUE(inTable) << "command " << s.command;
        }
        win::DestroyMenu(menu);
    }
}

}  // namespace
}  // namespace VNT
