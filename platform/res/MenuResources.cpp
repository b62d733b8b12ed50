/*
 * Builds menus and accelerator tables from resource bytes. A template is parsed completely into a
 * list of items before a menu is created, so malformed bytes never leave a half-built one. Named
 * resources and templates in memory meet in build, which returns a filled menu or null.
 */
#include "platform/res/MenuResources.h"

#include "platform/res/Resources.h"
#include "platform/res/layouts/AcceleratorTable.h"
#include "platform/res/layouts/MenuTemplate.h"
#include "platform/window/Input.h"

namespace win {

namespace {

// Inserts the items in order and calls itself for the contents of each popup. False may leave
// earlier items in `menu`, which the caller must then destroy.
bool fill(HMENU menu, const std::vector<MenuTemplateItem>& items) {
    UINT position = 0;
    for (const MenuTemplateItem& item : items) {
        MENUITEMINFO info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
        info.fType = item.type;
        info.fState = item.state;
        info.wID = item.id;
        // A local copy, because dwTypeData needs writable characters and the item is const; it has
        // to live until InsertMenuItem returns.
        std::string text = item.text;
        info.dwTypeData = text.data();
        if (item.popup) {
            info.fMask |= MIIM_SUBMENU;
            info.hSubMenu = CreatePopupMenu();
            if (!info.hSubMenu)
                return false;
            // The popup is filled first and attached afterwards. Until it is attached nothing else
            // refers to it, so a failure at either step has to destroy it here.
            if (!fill(info.hSubMenu, item.items) || !InsertMenuItem(menu, position, TRUE, &info)) {
                DestroyMenu(info.hSubMenu);
                return false;
            }
        } else if (!InsertMenuItem(menu, position, TRUE, &info)) {
            return false;
        }
        ++position;
    }
    return true;
}

HMENU build(const BYTE* bytes, DWORD size) {
    std::vector<MenuTemplateItem> items;
    if (!readMenuTemplate(bytes, size, &items))
        return nullptr;
    HMENU menu = CreateMenu();
    if (menu && !fill(menu, items)) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

}  // namespace

HMENU LoadMenu(HINSTANCE module, const char* name) {
    const BYTE* bytes = nullptr;
    DWORD size = 0;
    return findResourceBytes(module, name, RT_MENU, &bytes, &size) ? build(bytes, size) : nullptr;
}

HMENU LoadMenuIndirect(const void* menuTemplate) {
    const DWORD size = resourceBytesFrom(menuTemplate);
    return size ? build(static_cast<const BYTE*>(menuTemplate), size) : nullptr;
}

HMENU LoadMenuIndirect(const void* menuTemplate, DWORD size) {
    return menuTemplate ? build(static_cast<const BYTE*>(menuTemplate), size) : nullptr;
}

HACCEL LoadAccelerators(HINSTANCE module, const char* name) {
    const BYTE* bytes = nullptr;
    DWORD size = 0;
    std::vector<ACCEL> entries;
    if (!findResourceBytes(module, name, RT_ACCELERATOR, &bytes, &size) || !readAcceleratorTable(bytes, size, &entries))
        return nullptr;
    // A successful read yields at least the entry marked last, so the list is not empty here.
    return CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
}

}  // namespace win
