// The "sheet" scene of vntprobe's ui family: a frame with the framework's
// toolbar (loaded from its resource) and status bar (a message pane and
// the CAP and NUM indicators) under a modal property sheet "Demo" without
// an Apply button, whose two pages come from templates: page 1 an edit
// with an up-down of 0 to 255 and a list of 50 rows in three columns, page
// 2 a check box. A script run whenever the sheet's loop goes idle
// (WM_ENTERIDLE) reads the tabs, presses Up at 255 and Down at 0, sorts the
// list, sets a toolbar button's state, reads the status parts, clicks the
// second tab and presses OK. Runs on the installed screen (the headless one
// or the X display).
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   tabs Page1 Page2
//   apply-shown 0                    (the Apply button shows: 0 or 1)
//   spin 255 0                       (Up at 255, Down at 0: the positions after)
//   sort b a -> sorted a b c         (the first rows before and after the sort)
//   toolbar-state 9502 5             (TB_GETSTATE after TB_SETSTATE checked|enabled)
//   status-parts 3 R0 R1 -1          (SB_GETPARTS: the count and the right edges)
//   page2 PSN_KILLACTIVE PSN_SETACTIVE (what the pages heard from the tab click)
// The picture is the frame with the sheet over it (each with its window
// frame), showing page 1 after the sort.
// False (with the reason as the last fact) when the scene cannot be made or
// its script does not finish.
bool runSheetScene(std::vector<std::string>* facts, win::PixelBuffer* pixels, bool onInstalledScreen = false);

}  // namespace VNT::Probe
