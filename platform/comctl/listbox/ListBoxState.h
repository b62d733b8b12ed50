// The record behind one LISTBOX window: its items, selection, caret, top
// row and type-ahead letters. Shared by the list's sources; the window keeps
// a pointer to it in its extra bytes.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/window/WinTypes.h"

#include <string>
#include <vector>

namespace win {

struct ListItem {
    std::string text;    // lists with strings
    ULONG_PTR data = 0;  // never read through: it may be the caller's pointer
    bool selected = false;
    int height = 0;  // LBS_OWNERDRAWVARIABLE
};

struct ListBoxState {
    HWND hwnd = nullptr;
    std::vector<ListItem> items;
    long current = -1;  // the selected item of a single-selection list
    long caret = 0;     // the item with the focus rectangle
    long anchor = 0;    // where an extended selection starts
    long top = 0;       // the first shown item
    int itemHeight = 13;
    HFONT font = nullptr;  // the caller's (WM_SETFONT), never deleted here
    HDC measure = nullptr;
    bool focused = false;
    bool fitting = false;  // resizing itself to whole rows
    bool vscroll = false;  // made with WS_VSCROLL: the bar shows while there is more than fits
    std::string typed;     // type-ahead letters
    DWORD typedAt = 0;
    int busy = 0;  // handlers under way (see the edit's record)
    bool dead = false;
    // A paint left to come after the parent's (see paintListBox); the next
    // one paints whatever the parent does.
    bool paintDeferred = false;
};

DWORD listStyle(const ListBoxState& st);
bool ownerDrawn(const ListBoxState& st);
// Whether items carry strings: lists that are not owner-drawn always do.
bool hasStrings(const ListBoxState& st);
void measureFont(ListBoxState& st);

// Rows (ListBoxLayout.cpp).
int visibleRows(const ListBoxState& st);
// The last row that may be the top one: from it the last item shows.
long maxTop(const ListBoxState& st);
void clampTop(ListBoxState& st);
void ensureVisible(ListBoxState& st, long index);
RECT itemRect(const ListBoxState& st, long index);
long itemAtPoint(const ListBoxState& st, POINT p);
void invalidateItem(const ListBoxState& st, long index);
void paintListBox(ListBoxState& st);

}  // namespace win
