// What a property grid tells its owner: one window message whose wParam is
// a code below and whose lParam depends on the code, and the record that
// edit notifications carry.
#pragma once

#include "platform/mfc/strings/CString.h"

namespace VNT {

class CSTKPropertyGridItem;

constexpr win::UINT STK_GRID_NOTIFY_MESSAGE = 10975;

enum : int {
    STK_GRID_SORT_CHANGED = 1,
    STK_GRID_SELECTION_CHANGED = 2,
    STK_GRID_VALUE_CHANGED = 3,
    STK_GRID_EDIT_CHANGED = 4,
    STK_GRID_BUTTON_DOWN = 5,
    STK_GRID_DRAW_ITEM = 6,
    STK_GRID_EXPAND_CHANGED = 7,
    STK_GRID_DBLCLICK = 8,
    STK_GRID_RCLICK = 9,
    STK_GRID_VERB_CLICK = 10,
    STK_GRID_REQUEST_EDIT = 11,
    STK_GRID_AFTER_EDIT = 12,
    STK_GRID_CANCEL_EDIT = 13,
};

// Item flags: the edit box, the expand button (three dots), the combo button.
enum : win::UINT {
    STK_GRID_FLAG_EDIT = 1,
    STK_GRID_FLAG_EXPAND = 2,
    STK_GRID_FLAG_COMBO = 4,
};

// In-place button ids.
constexpr int STK_GRID_BUTTON_EXPAND = 100;
constexpr int STK_GRID_BUTTON_COMBO = 101;

// Pixels per level of indentation, and the width of the glyph column.
constexpr int STK_GRID_INDENT = 14;

struct STKGridEditRecord {
    win::BOOL bCancel = 0;
    win::CString strValue;
    CSTKPropertyGridItem* pItem = nullptr;
};

}  // namespace VNT
