// The "frame" scene of vntprobe's ui family: an MDI frame with command
// bars as a user first meets it. A menu bar made from a demo menu (File,
// Edit, Window), the "Standard" tool bar with the studio's buttons and
// icons, the classic theme, and twelve documents, the last maximised so
// that its buttons show at the menu bar's end. Keys and a click go through
// the application's own message loop, as a user's would.
#pragma once

#include "platform/window/PixelBuffer.h"

#include "platform/window/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace VNT::Probe {

// The facts:
//   menubar File Edit Window      (the menu bar's items, without "&")
//   alt-f 10328 10331             (what the frame hears after Alt, then F)
//   new WM_COMMAND 57600          (the commands a click on File's "&New" sends)
//   windowlist 9                  (the documents the Window menu lists)
//   mdi-buttons 9153 9152 9151    (the maximised child's buttons, in order)
//   saved FILE CommandBars Shortcuts Options   (with a save file: the
//                                  sections written under the root "IDE")
// The pixels are the frame's, frame included, with every popup closed;
// `shown` (when given) is called with the frame once facts and pixels are
// filled. The scene makes a headless screen of its own unless told to use
// the one installed (the X display); there, with seconds above 0, the frame
// then stays up that long (or until it is closed) with the application's
// loop running. False (with the reason as the last fact) when the scene
// cannot be made.
bool runFrameScene(const std::string& save, double seconds, std::vector<std::string>* facts, win::PixelBuffer* pixels,
                   bool onInstalledScreen = false, const std::function<void(win::HWND frame)>& shown = nullptr);

}  // namespace VNT::Probe
