// The "dock" scene of vntprobe's ui family: a toolkit MDI frame holding a
// docking manager, with "Explorer" docked at the left (200 pixels),
// "Properties" below it, "Output" docked at the bottom (120 pixels) and
// the MDI client in the rest; each pane shows a window the frame attaches
// when the manager asks for one.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts (with a docking theme number, 0 to 10, first "theme N"; -1 keeps
// the default theme and prints no theme line):
//   layout left=Explorer,Properties bottom=Output client   (each pane's side)
//   split 404 100,300 min150=150,250   (two widths with a 4-pixel bar; the
//                                       first held at a minimum of 150)
//   caption-buttons 86-100 70-84 54-68 text-right 52   (close, auto-hide and
//                                       menu buttons of 14 pixels, gap 2,
//                                       right edge 100)
//   tabs-height 24                     (the docked tab strip's height)
//   group Explorer,Toolbox selected=Explorer   (a tab group's tabs in order)
//   single-pane-tabs 0                 (a group of one pane shows no strip)
//   autohide-button floating=0 docked=1   (the pin's state by place)
//   close-refused -1 kept              (the frame answers -1 to closing Output)
//   preview hidden restored            (print preview through the frame)
//   autohide left=Explorer,Toolbox slid=Toolbox   (Explorer's group auto-
//                                       hidden at the left, Toolbox slid out)
//   autohide-collapse 600 actions=10,11   (virtual ms from the slide out, the
//                                       pointer away, to collapsing; the
//                                       actions the frame saw)
//   layout-roundtrip Panes 14 TopContainer 12 Client 5 same   (the layout
//                                       saved as XML and loaded back)
//   float Output caption=Output        (Output floated: its frame's caption)
//   edge-dock 19=right 20=none         (a drag 19 and 20 pixels beyond the
//                                       docking area's right edge)
//   guides 43x43 120x109               (the docking guide bitmaps' sizes)
//   rollup 175 150 125 100 75 50 26 26 (a themed floating frame of 200
//                                       pixels rolling up, step by step)
// The pixels are the screen's with Output floating and Properties dragged
// over Explorer's group, the docking guides up and the pointer on the
// cross's left arm.
// False (with the reason as the last fact) when the scene cannot be made.
// With `saveFile`, the final layout is also saved there as a layout file:
//   saved FILE Panes N TopContainer T Client C
bool runDockScene(int theme, std::vector<std::string>* facts, win::PixelBuffer* pixels,
                  const std::string& saveFile = std::string());

// The "dock-float" scene: the same frame, reporting only its floating,
// auto-hide and drag facts (float, rollup, autohide-collapse, guides,
// edge-dock) and, with `saveFile`, the saved layout's summary.
bool runDockFloatScene(const std::string& saveFile, std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
