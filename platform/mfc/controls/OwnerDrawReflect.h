// The owner-draw requests a parent reflects to its control object (the
// parent has no handler of its own): WM_DRAWITEM, WM_MEASUREITEM,
// WM_COMPAREITEM and WM_DELETEITEM reach the control's DrawItem,
// MeasureItem, CompareItem and DeleteItem. Shared by the list and combo
// box objects.
#pragma once

#include "platform/comctl/ControlMessages.h"

namespace win {

// TRUE with `*result` set when `message` is one of the four requests.
template <class Control>
BOOL reflectOwnerDraw(Control& control, UINT message, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_DRAWITEM:
        control.DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        *result = TRUE;
        return TRUE;
    case WM_MEASUREITEM:
        control.MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        *result = TRUE;
        return TRUE;
    case WM_COMPAREITEM: *result = control.CompareItem(reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)); return TRUE;
    case WM_DELETEITEM:
        control.DeleteItem(reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
        *result = TRUE;
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace win
