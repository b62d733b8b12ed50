// The "customize" scene of vntprobe's ui family: a frame with a menu bar
// and a tool bar whose customise command (35001) opens the customise
// sheet; the script adds a tool bar, drags "&New" from the Commands page
// onto it and draws one pixel of its button image in the image editor.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   sheet Toolbars Commands Options    (the sheet's tabs, mnemonics dropped)
//   second-35001 cancel                (a second customise command while it runs)
//   new-bar NAME                       (the bar "&New..." made with its proposal)
//   rename-taken ID                    (the string refusing another bar's title)
//   drag copy=N move=N escape=N        (the list drag's results: Ctrl, plain, Escape)
//   undo 17=N                          (undos available after 17 edits)
//   pencil-same transparent|COLOUR     (the pencil on a pixel of its own colour)
//   image custom|none                  (the edited button got its own image)
// False (with the reason as the last fact) when the scene cannot be made.
bool runCustomizeScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
