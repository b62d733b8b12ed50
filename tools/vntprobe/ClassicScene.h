// The "classic" scene of vntprobe's ui family: a window with a masked edit
// (mask 000-0000, literal ___-____) that is typed into and pasted into,
// two window hooks on one window that is then destroyed, and the classic
// controls' shared colours. Runs on a headless screen of its own.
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
// The picture is the window with the edit. False (with the reason as the
// last fact) when the scene cannot be made.
bool runClassicScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
