// The target window of the thread mouse hook of the classic popups (the
// colour popup, the in-place lists): while a target is set, a press outside
// it takes the focus away from the popup. One process-wide value; the
// property grid asks it before showing an item's tooltip.
#pragma once

#include "platform/window/WinTypes.h"

namespace VNT {

// Sets the target (null clears it).
void STKSetMouseHookTarget(win::HWND target);
win::HWND STKGetMouseHookTarget();
// TRUE while a target is set.
win::BOOL STKIsMouseHookTargetSet();

}  // namespace VNT
