// The "colour-tree" scene of vntprobe's ui family: a frame with a caption
// bar ("Properties" with an icon and a close button), a narrow caption
// whose text does not fit, a multi-select tree of 50 items and an open
// colour popup. A script runs the colour dialog on red and then on blue,
// clicks item 3, Shift+clicks item 6 and Ctrl+clicks item 4, searches the
// tree for the whole word "ab", and chooses nine custom colours.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   hex FF0000                  (the colour dialog's hex text on red)
//   hex  0000FF                 (and on blue)
//   hls 0.5,1,0.5=0,254,255     (the HLS conversion of cyan)
//   select 3,5,6                (the tree's selection after the clicks)
//   find ab: x ab               (the label whole-word "ab" finds)
//   caption-ellipsis yes        (the narrow caption's text ends in "...")
//   recent 8                    (recent colours kept after nine custom ones)
// The picture is the screen. False (with the reason as the last fact) when
// the scene cannot be made.
bool runColourTreeScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
