// The "colors" scene of vntprobe's ui family: the toolkit's colour table as
// labelled swatches, its gradients and a tracker frame on the classic
// colours, and facts read back from the toolkit's foundation.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/WinTypes.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   color 30 R,G,B
//   color 36 R,G,B
//   hsl white H,S,L
//   hsl red H,S,L
//   os xp=X vista=V comctl=0xVERSION
//   png alpha=A   (a paletted image with a transparency chunk)
// False (with the reason as the last fact) when the picture cannot be made.
bool runColorsScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

// A borderless top-level at (0, 0) that paints a picture, shown and painted
// on the installed back end (the X11 screen) when made.
class ColorsWindow {
public:
    explicit ColorsWindow(const win::PixelBuffer& picture);
    ~ColorsWindow();
    ColorsWindow(const ColorsWindow&) = delete;
    ColorsWindow& operator=(const ColorsWindow&) = delete;
    win::HWND frame() const { return frame_; }

private:
    win::HWND frame_ = nullptr;
    win::HBITMAP bitmap_ = nullptr;
};

}  // namespace VNT::Probe
