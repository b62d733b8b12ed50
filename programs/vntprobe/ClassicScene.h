// The "classic" scene of vntprobe's ui family: a window with two masked
// edits (000-0000 typed into, 000000 pasted into), four themed buttons
// (default owner-drawn, Office XP, Office 2003 disabled, image above its
// text) and a three-column splitter whose column 1 is hidden and shown;
// two window hooks on a window that is then destroyed, and the shared
// colours. Drawn on a headless screen of its own (--x11 shows the picture).
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   mask 5551234=555-1234                      (typed into 000-0000)
//   mask-paste 12ab34=1234__                   (pasted into 000000)
//   hooks later-first unlink-before-ncdestroy  (the hook chain's order and
//                                               its removal on destruction)
//   auxdata colors 40                          (colours equal to the table)
//   button-dlgcode focus=DEFPUSH nofocus=UNDEFPUSH (the owner-drawn button)
//   splitter restore 100,150,200               (pane widths after hide/show)
// The picture is the window with the edit. False (with the reason as the
// last fact) when the scene cannot be made.
bool runClassicScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
