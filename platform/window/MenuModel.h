// Internal records of menus, shared by the model and the popup. Not for
// callers outside platform/window.
#pragma once

#include "platform/window/Menus.h"

#include <string>
#include <vector>

namespace win {

struct MenuItem {
    UINT type = 0;   // MFT_ bits
    UINT state = 0;  // MFS_ bits
    UINT id = 0;
    HMENU sub = nullptr;
    std::string text;
    ULONG_PTR data = 0;
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;
    HBITMAP bitmap = nullptr;
};

struct Menu {
    HMENU handle = nullptr;
    bool popup = false;
    HWND systemOwner = nullptr;  // set for a window's system menu
    std::vector<MenuItem> items;
};

// Null for stale or foreign handles. Menus are used on the UI thread.
Menu* findMenu(HMENU menu);
// By position, or by command id (submenus searched too); `owner` receives
// the menu holding the item.
MenuItem* findItem(HMENU menu, UINT item, bool byPosition, Menu** owner, int depth);

}  // namespace win
