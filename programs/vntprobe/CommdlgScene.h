// The "commdlg" scene of vntprobe's ui family: a frame with two list boxes
// owns the common dialogs, and a script its frame runs whenever a dialog's
// modal loop goes idle (WM_ENTERIDLE) answers them. The file dialog opens
// over a fixture folder it makes (removed afterwards: a "scenes" folder
// with three models and a text file): it types the folder's name and Enter,
// which enters it, then a model's name and Enter; a second, multi-select
// dialog takes the three models in quotes. The colour dialog picks red and
// adds it as the first custom colour. The modeless find dialog then
// checks Match case and presses Find Next and Close. Last, the two lists are
// drop targets: an item of the first is dragged onto the second (moved),
// and a second drag is cancelled with Escape. Runs on the installed screen
// (the headless one or the X display).
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   open scenes/b.vntm title=b ext=vntm filter=1  (the chosen path, from the
//                                                 fixture folder, and its parts)
//   multi 3                                       (the paths of the selection)
//   color 255,0,0 custom0=255,0,0                 (the chosen and first custom colour)
//   find next down matchcase                      (the frame's first find message)
//   drag enter over drop MOVE                     (what the second list heard)
//   drag-escape none                              (the cancelled drag's effect)
// The picture is the file dialog, frame included, inside the folder. False
// (with the reason as the last fact) when the scene cannot be made or its
// script does not finish.
bool runCommdlgScene(std::vector<std::string>* facts, win::PixelBuffer* pixels, bool onInstalledScreen = false);

}  // namespace VNT::Probe
