// The "mdi" scene of vntprobe's ui family: an MDI frame whose
// multiple-document template opens Doc1 to Doc3 (cascaded), Doc2 split in
// two rows by a static splitter, then a scripted Ctrl+F6 through the
// application's message loop.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// The facts:
//   mdi children=N active=TITLE
//   initialupdate Doc1=N Doc2=N Doc3=N   (WM_INITIALUPDATE each view of the
//                                         document got; "a,b" when they differ)
//   splitter rows=N row0=N               (Doc2's splitter)
//   mdinext active=TITLE                 (after Ctrl+F6)
// The pixels are the frame's, frame included. The scene makes a headless
// screen of its own unless told to use the one installed (the X display).
// False when the frame or a document could not be made.
bool runMdiScene(std::vector<std::string>* facts, win::PixelBuffer* pixels, bool onInstalledScreen = false);

}  // namespace VNT::Probe
