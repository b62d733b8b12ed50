// Where the framework's dialogs first show. While a placement scope lives,
// every top-level dialog made on the thread (the framework's own, the
// common dialogs, message boxes) is centred on its owner's top-level window
// once its WM_INITDIALOG handling returns, kept on the owner's monitor. A
// dialog that placed itself while initialising (a position the program
// remembers) or that already shows keeps its place; a scope opened for
// message boxes centres them even so, since their layout moves them.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

class AfxDialogPlacement {
public:
    explicit AfxDialogPlacement(bool evenWhenPlaced = false);
    ~AfxDialogPlacement();
    AfxDialogPlacement(const AfxDialogPlacement&) = delete;
    AfxDialogPlacement& operator=(const AfxDialogPlacement&) = delete;

private:
    bool outerEvenWhenPlaced_;
};

// Centres a top-level window on its owner's top-level window, inside the
// work area of the owner's monitor. Nothing without a visible owner.
void AfxCentreOnOwner(HWND hwnd);

}  // namespace win
