// What one exchange of the command bars covers: the switches that choose
// the branches of the saved tree, and the command bars being exchanged
// (nested exchanges of bars and controls read it through the exchange's
// options pointer).
#pragma once

#include "platform/win/WinBase.h"

namespace VNT {

class CSTKCommandBars;

// Bar id of the pseudo tool bar that carries the designer controls.
constexpr int kDesignerControlsBarId = 0xFFEEFF;
// The first id given to popups that have none (or one above 0xFFFFFF).
constexpr int kFirstGeneratedPopupId = 0x1000000;

struct STK_COMMANDBARS_EXCHANGE_OPTIONS {
    // The bars and their controls ("CommandBars").
    win::BOOL bSerializeControls = win::FALSE;
    // Built-in tool bars only when they differ from their originals.
    win::BOOL bSaveOnlyCustomized = win::TRUE;
    // Merging never asks the user.
    win::BOOL bLoadSilent = win::FALSE;
    // Each control list's original copy ("OriginalControls").
    win::BOOL bSaveOriginalControls = win::TRUE;
    // The image manager ("Images").
    win::BOOL bSerializeImages = win::FALSE;
    // The shortcut manager ("Shortcuts") and the options ("Options").
    win::BOOL bSerializeOptions = win::FALSE;
    // The dock state and the dock bars ("Layout").
    win::BOOL bSerializeLayout = win::TRUE;
    // The designer controls as the pseudo tool bar kDesignerControlsBarId.
    win::BOOL bSerializeDesignerControls = win::FALSE;
    // The actions ("Actions").
    win::BOOL bSerializeActions = win::FALSE;
    CSTKCommandBars* pCommandBars = nullptr;
};

}  // namespace VNT
