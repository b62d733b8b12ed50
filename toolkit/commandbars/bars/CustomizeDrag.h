// The customisation drag of a control: while the left button is down the
// bars under the pointer show where the control would land, and the
// release drops it there.
#pragma once

#include "platform/win/WinBase.h"

namespace VNT {

class CSTKControl;

// Drop effects of a customisation drag: nowhere (the source loses the
// control), copied, moved (the source loses it), and kept where it was
// (dropped on itself, refused or cancelled).
constexpr int kDropNone = 0;
constexpr int kDropCopy = 1;
constexpr int kDropMove = 2;
constexpr int kDropKept = 5;
// The toolkit's drag cursors: copy, move and no drop.
constexpr win::UINT kDragCursorCopy = 9105;
constexpr win::UINT kDragCursorMove = 9106;
constexpr win::UINT kDragCursorNoDrop = 9107;
// The cursor of a control resized by its edge in customisation.
constexpr win::UINT kCustomizeResizeCursor = 9972;

// Runs the drag of the control from the screen point with the mouse
// captured by its bar's site until the left button comes up (drop), or
// Escape, the right button or a lost capture cancel it. Ctrl held at the
// release copies instead of moving; a press that never leaves the system's
// drag rectangle touches no bar and keeps the control. Answers the effect.
int STKCustomizeDragDrop(CSTKControl* control, win::POINT start);

}  // namespace VNT
