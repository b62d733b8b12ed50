// The "mdi-tabs" scene of vntprobe's ui family: the docking frame of the
// "dock" scene (Explorer at the left, Output at the bottom) whose MDI
// client the tab client has taken over, with six documents as tabs.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   tabs Doc1 Doc2 Doc3 Doc4 Doc5 Doc6       (one tab per document, in order)
//   hide-show Doc2 removed appended-selected (maximised and hidden: no tab;
//                                             shown again: a tab at the end,
//                                             selected)
//   close Doc3 WM_CLOSE tab-removed          (its close button; the child
//                                             only hides itself)
//   theme6-margin 3,2,3,1                    (the command bars' theme 6)
//   groups 2 equal                           (attached again with tab groups:
//                                             Doc6, active, moved into a new
//                                             group at the right by 9158)
//   ctrl-tab selected=Doc5                   (Ctrl+Tab and release: the
//                                             document active before)
// The pixels are the frame's, frame included, with the two groups side by
// side and Doc5 active.
// False (with the reason as the last fact) when the scene cannot be made.
bool runMdiTabsScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
