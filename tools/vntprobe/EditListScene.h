// The "edit-list" scene of vntprobe's ui family: a single-line edit, a
// multi-line edit, a rich edit with red default text and an owner-drawn
// list of five items. A script types "abc" into the single-line edit,
// selects it with Home and Shift+End, copies it with Ctrl+C, then presses
// Down twice in the list.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// The facts:
//   clipboard TEXT                 (the clipboard's text afterwards)
//   en_change N                    (EN_CHANGE the single-line edit sent)
//   list cursel=N selchange=N      (the list's selection, LBN_SELCHANGE sent)
//   richedit ink=R,G,B             (the rich edit's pixel farthest from its
//                                   background)
// False when the windows could not be made.
bool runEditListScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
