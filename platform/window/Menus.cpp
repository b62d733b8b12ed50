// The HMENU model: a table of menus with generation-checked handles.
#include "platform/window/Menus.h"

#include "platform/window/MenuModel.h"
#include "platform/window/Painting.h"
#include "platform/window/SlotTable.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstring>

namespace win {

namespace {

// The lock covers the table's own operations only. Pointers that findMenu hands out are used after
// it is released, which is why menus stay on the UI thread.
struct MenuTable {
    std::recursive_mutex lock;
    SlotTable<Menu> menus;
};

// Created on first use and never deleted, so menu calls made during program exit still find a
// table.
MenuTable& table() {
    static MenuTable* t = new MenuTable;
    return *t;
}

HMENU makeMenu(bool popup) {
    MenuTable& t = table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    auto menu = std::make_unique<Menu>();
    // The table takes over the unique_ptr but the Menu itself does not move, so raw stays usable
    // once add succeeds. A zero value means no slot was given, and raw must not be touched then.
    Menu* raw = menu.get();
    raw->popup = popup;
    const std::uintptr_t value = t.menus.add(std::move(menu));
    if (!value)
        return nullptr;
    raw->handle = reinterpret_cast<HMENU>(value);
    return raw->handle;
}

// The state bits kept from MF_ flags, and the type bits.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
// Flags in neither mask, such as MF_BYPOSITION, are not stored. MF_POPUP is not either: an item is
// known as a submenu by its sub handle.
constexpr UINT kTypeBits = MF_SEPARATOR | MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK | MF_RIGHTJUSTIFY | MFT_BITMAP |
                           MFT_RADIOCHECK | MFT_RIGHTORDER;

// Builds an item from the older flag style of calls. With MF_POPUP the item argument is a menu
// handle and must name a live menu; its low 32 bits also become the id. On failure out may be half
// filled, so callers pass a scratch item.
bool itemFromFlags(UINT flags, UINT_PTR item, const char* text, MenuItem* out) {
    out->type = flags & kTypeBits;
    out->state = flags & kStateBits;
    if (flags & MF_POPUP) {
        if (!findMenu(reinterpret_cast<HMENU>(item)))
            return false;
        out->sub = reinterpret_cast<HMENU>(item);
        out->id = static_cast<UINT>(item);
    } else {
        out->sub = nullptr;
        out->id = static_cast<UINT>(item);
    }
    out->text = (!(flags & MF_SEPARATOR) && text) ? text : "";
    return true;
}

// Copies text into a caller's buffer of `size` bytes: as much as fits
// without splitting a UTF-8 character, zero-terminated; answers the bytes
// copied.
int copyText(const std::string& text, char* buffer, std::size_t size) {
    if (!buffer || size == 0)
        return 0;
    std::size_t n = std::min(text.size(), size - 1);
    // When the cut falls inside a character, text[n] is a continuation byte and n backs up to the
    // character's start. For the bytes 6E C3 A9 and size 3, n goes from 2 to 1 and only 6E is
    // copied.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// Destroys a menu and the submenus below it. Each menu leaves the table before its submenus are
// visited, so one that is reached twice, or that contains itself, is not found the second time and
// the walk ends.
void destroyTree(HMENU h, int depth) {
    Menu* m = findMenu(h);
    if (!m || depth > 64)
        return;
    // The handles are copied out first because removing the menu frees its items.
    std::vector<HMENU> subs;
    for (const MenuItem& i : m->items)
        if (i.sub)
            subs.push_back(i.sub);
    MenuTable& t = table();
    {
        std::lock_guard<std::recursive_mutex> guard(t.lock);
        t.menus.remove(reinterpret_cast<std::uintptr_t>(h));
    }
    for (HMENU s : subs)
        destroyTree(s, depth + 1);
}

}  // namespace

// The pointer holds until the menu is destroyed. After any message sent to a window it must be
// fetched again from the handle.
Menu* findMenu(HMENU h) {
    MenuTable& t = table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    return t.menus.find(reinterpret_cast<std::uintptr_t>(h));
}

// The pointer returned points into the owner's item vector, so adding or removing items there
// invalidates it. owner is written only when something is found.
MenuItem* findItem(HMENU h, UINT item, bool byPosition, Menu** owner, int depth) {
    Menu* m = findMenu(h);
    if (!m || depth > 64)
        return nullptr;
    if (byPosition) {
        if (item >= m->items.size())
            return nullptr;
        if (owner)
            *owner = m;
        return &m->items[item];
    }
    // The menu's own commands are tried before any submenu, so an id used on both levels gives the
    // outer item. Separators never match by id.
    for (MenuItem& i : m->items)
        if (!i.sub && !(i.type & MF_SEPARATOR) && i.id == item) {
            if (owner)
                *owner = m;
            return &i;
        }
    // By command, submenus are searched too (an item opening a submenu
    // answers to the submenu's handle).
    for (MenuItem& i : m->items) {
        if (i.sub && reinterpret_cast<UINT_PTR>(i.sub) == item) {
            if (owner)
                *owner = m;
            return &i;
        }
        if (i.sub)
            if (MenuItem* found = findItem(i.sub, item, false, owner, depth + 1))
                return found;
    }
    return nullptr;
}

HMENU CreateMenu() { return makeMenu(false); }
HMENU CreatePopupMenu() { return makeMenu(true); }

BOOL DestroyMenu(HMENU menu) {
    if (!findMenu(menu))
        return FALSE;
    destroyTree(menu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return findMenu(menu) ? TRUE : FALSE; }

// The submenu of an MF_POPUP item is linked by handle, not copied, and from then on DestroyMenu on
// this menu destroys it too.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR item, const char* text) {
    Menu* m = findMenu(menu);
    MenuItem i;
    if (!m || !itemFromFlags(flags, item, text, &i))
        return FALSE;
    m->items.push_back(std::move(i));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, const char* text) {
    Menu* m = findMenu(menu);
    MenuItem i;
    if (!m || !itemFromFlags(flags, item, text, &i))
        return FALSE;
    if (flags & MF_BYPOSITION) {
        const std::size_t at = std::min<std::size_t>(position, m->items.size());  // past the end: appended
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(i));
        return TRUE;
    }
    Menu* owner = nullptr;
    MenuItem* before = findItem(menu, position, false, &owner, 0);
    if (!before)
        return FALSE;
    // By command the match may sit in a submenu, and the new item goes before it there, in owner.
    // The index is taken first, since before is no longer valid after the insert.
    const auto at = before - owner->items.data();
    owner->items.insert(owner->items.begin() + at, std::move(i));
    return TRUE;
}

// Replaces the item whole: data and bitmaps, which these arguments do not carry, go back to their
// defaults. The new item is built first, so a failure leaves the old one untouched.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, const char* text) {
    MenuItem* target = findItem(menu, position, (flags & MF_BYPOSITION) != 0, nullptr, 0);
    MenuItem i;
    if (!target || !itemFromFlags(flags, item, text, &i))
        return FALSE;
    *target = std::move(i);
    return TRUE;
}

namespace {

BOOL removeItem(HMENU menu, UINT position, UINT flags, bool destroySubmenu) {
    Menu* owner = nullptr;
    MenuItem* target = findItem(menu, position, (flags & MF_BYPOSITION) != 0, &owner, 0);
    if (!target)
        return FALSE;
    // Saved before the erase, which destroys the item that target points to.
    const HMENU sub = target->sub;
    owner->items.erase(owner->items.begin() + (target - owner->items.data()));
    if (destroySubmenu && sub)
        DestroyMenu(sub);
    return TRUE;
}

}  // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, true); }
// The submenu of the removed item stays alive, and the caller may attach it elsewhere or must
// destroy it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, false); }

// Puts in an empty item and lets SetMenuItemInfo fill it, so both calls read the structure by the
// same rules. If that fails, the empty item is taken out again and the menu is as before.
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info) {
    Menu* m = findMenu(menu);
    if (!m || !info || info->cbSize != sizeof(MENUITEMINFO))
        return FALSE;
    std::size_t at = m->items.size();
    Menu* owner = m;
    if (byPosition) {
        at = std::min<std::size_t>(item, m->items.size());
    } else {
        // An id found in a submenu moves the insert to that submenu; an id not found at all
        // appends to the menu itself.
        MenuItem* before = findItem(menu, item, false, &owner, 0);
        if (before)
            at = static_cast<std::size_t>(before - owner->items.data());
        else
            owner = m;
    }
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(at), MenuItem());
    if (!SetMenuItemInfo(owner->handle, static_cast<UINT>(at), TRUE, info)) {
        owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(at));
        return FALSE;
    }
    return TRUE;
}

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info) {
    if (!info || info->cbSize != sizeof(MENUITEMINFO))
        return FALSE;
    MenuItem* i = findItem(menu, item, byPosition != FALSE, nullptr, 0);
    if (!i)
        return FALSE;
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        info->fType = i->type;
    if (info->fMask & MIIM_STATE)
        info->fState = i->state;
    if (info->fMask & MIIM_ID)
        info->wID = i->id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = i->sub;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = i->data;
    if (info->fMask & MIIM_CHECKMARKS) {
        info->hbmpChecked = i->checked;
        info->hbmpUnchecked = i->unchecked;
    }
    if (info->fMask & MIIM_BITMAP)
        info->hbmpItem = i->bitmap;
    // MIIM_TYPE is the older mask that covers type and text together, but it gives text only for
    // items that are neither separators nor bitmaps.
    if ((info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && !(i->type & (MFT_SEPARATOR | MFT_BITMAP)))) {
        // cch is the buffer size going in and the bytes copied coming out: 10 bytes of text with
        // cch = 5 copy at most 4. Without a buffer it is the full length, so a caller sizing one
        // must add 1 for the zero.
        if (info->dwTypeData && info->cch > 0)
            info->cch = static_cast<UINT>(copyText(i->text, info->dwTypeData, info->cch));
        else
            info->cch = static_cast<UINT>(i->text.size());
    }
    return TRUE;
}

BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info) {
    if (!info || info->cbSize != sizeof(MENUITEMINFO))
        return FALSE;
    MenuItem* i = findItem(menu, item, byPosition != FALSE, nullptr, 0);
    if (!i)
        return FALSE;
    // Checked before the first write, so a call with a dead submenu handle changes nothing.
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && !findMenu(info->hSubMenu))
        return FALSE;
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        i->type = info->fType;
    if (info->fMask & MIIM_STATE)
        i->state = info->fState;
    if (info->fMask & MIIM_ID)
        i->id = info->wID;
    if (info->fMask & MIIM_SUBMENU)
        i->sub = info->hSubMenu;
    if (info->fMask & MIIM_DATA)
        i->data = info->dwItemData;
    if (info->fMask & MIIM_CHECKMARKS) {
        i->checked = info->hbmpChecked;
        i->unchecked = info->hbmpUnchecked;
    }
    if (info->fMask & MIIM_BITMAP)
        i->bitmap = info->hbmpItem;
    if ((info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && !(info->fType & (MFT_SEPARATOR | MFT_BITMAP))))
        i->text = info->dwTypeData ? info->dwTypeData : "";
    // Runs last, so a separator has no text even if the same call supplied some.
    if (i->type & MFT_SEPARATOR)
        i->text.clear();
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = findMenu(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return nullptr;
    return m->items[static_cast<std::size_t>(position)].sub;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = findMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

// The answer -1 covers a bad menu, a bad position and an item that opens a submenu.
UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = findMenu(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& i = m->items[static_cast<std::size_t>(position)];
    return i.sub ? static_cast<UINT>(-1) : i.id;
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
    MenuItem* i = findItem(menu, item, (flags & MF_BYPOSITION) != 0, nullptr, 0);
    if (!i)
        return 0;
    // A null buffer asks for the length, without the terminating zero.
    if (!buffer)
        return static_cast<int>(i->text.size());
    return size > 0 ? copyText(i->text, buffer, static_cast<std::size_t>(size)) : 0;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* i = findItem(menu, item, (flags & MF_BYPOSITION) != 0, nullptr, 0);
    if (!i)
        return static_cast<UINT>(-1);
    UINT state = i->state | i->type;
    if (i->sub) {
        const int count = GetMenuItemCount(i->sub);
        // For a submenu the item count goes into the second byte: 3 items and no state bits give
        // 0x300 | 0x10 = 0x310.
        state = (static_cast<UINT>(count) << 8) | MF_POPUP | (i->state & 0xFF);
    }
    return state;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags) {
    Menu* m = findMenu(menu);
    if (!m)
        return static_cast<UINT>(-1);
    for (std::size_t p = 0; p < m->items.size(); ++p) {
        const MenuItem& i = m->items[p];
        if (!(i.state & MFS_DEFAULT))
            continue;
        // The search ends at the first default item. If it is greyed the answer is -1, unless
        // GMDI_USEDISABLED asks for it anyway.
        if ((i.state & MFS_GRAYED) && !(flags & GMDI_USEDISABLED))
            return static_cast<UINT>(-1);
        return byPosition ? static_cast<UINT>(p) : i.id;
    }
    return static_cast<UINT>(-1);
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
    Menu* m = findMenu(menu);
    if (!m)
        return FALSE;
    MenuItem* target = nullptr;
    // An item of -1 is valid and just clears the default.
    if (item != static_cast<UINT>(-1)) {
        Menu* owner = nullptr;
        target = findItem(menu, item, byPosition != 0, &owner, 0);
        // findItem may match inside a submenu, but a default belongs to its own menu, so such a
        // match is refused. This happens before the old default is cleared, so a refusal changes
        // nothing.
        if (!target || owner != m)
            return FALSE;
    }
    // All items are cleared first, so that at most one default remains.
    for (MenuItem& i : m->items)
        i.state &= ~MFS_DEFAULT;
    if (target)
        target->state |= MFS_DEFAULT;
    return TRUE;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* i = findItem(menu, item, (flags & MF_BYPOSITION) != 0, nullptr, 0);
    if (!i)
        return static_cast<UINT>(-1);
    const UINT old = i->state & (MF_GRAYED | MF_DISABLED);
    // MF_ENABLED is 0, so enabling means that neither bit is put back. The result is the earlier
    // pair of bits, or -1 for an unknown item.
    i->state = (i->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* i = findItem(menu, item, (flags & MF_BYPOSITION) != 0, nullptr, 0);
    if (!i)
        return static_cast<DWORD>(-1);
    const DWORD old = i->state & MF_CHECKED;
    // Works like EnableMenuItem: MF_UNCHECKED is 0, so flags without MF_CHECKED clear the mark.
    i->state = (i->state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

// Null takes the menu off the window. The menu that was attached before is not destroyed and is
// left to the caller.
BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = lookup(hwnd);
    if (!w || (w->style & WS_CHILD) || (menu && !findMenu(menu)))
        return FALSE;
    w->menu = menu;
    // Position, size and order all stay; the call is made for SWP_FRAMECHANGED, which has the
    // frame worked out again with or without a menu bar.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = lookup(hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd) {
    Window* w = lookup(hwnd);
    if (!w || !w->menu)
        return FALSE;
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
    return TRUE;
}

// Destroys both menus with their submenus and clears the fields, so no dead handle stays in the
// window. A child's menu field is not treated as a menu, in line with SetMenu and GetMenu, and is
// only cleared.
void destroyWindowMenus(Window* w) {
    if (w->systemMenu)
        DestroyMenu(w->systemMenu);
    w->systemMenu = nullptr;
    if (w->menu && !(w->style & WS_CHILD))
        DestroyMenu(w->menu);
    w->menu = nullptr;
}

}  // namespace win
