// The "paint" scene of vntprobe's ui family: a window with two tools, A and
// B, and a strip of classic-look glyphs (check box, radio button, arrows,
// a split button, an embossed disabled caption). A script hovers A, waits,
// then moves to B; last, with the rich-text look, it hovers A again, whose
// text is then RTF.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   tip A after=MS     (virtual milliseconds from hovering A to its tip)
//   tip B after=MS     (from moving onto B to its tip)
//   cmdbar-font H      (the command-bar font's height)
//   theme N            (the global paint manager's theme number)
//   rich-tip shown     (A's rich-text tip is up; "hidden" when not)
// False (with the reason as the last fact) when the scene cannot be made.
bool runPaintScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
