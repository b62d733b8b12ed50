// The X display's gamma ramps through XRandR, for the gamma calls
// (Gamma.h): one ramp per CRTC that has one. It keeps an X connection of
// its own.
#pragma once

#include <memory>

namespace win {

class GammaSource;

// Null when no display opens, the server has no XRandR, or no CRTC has a
// ramp.
std::unique_ptr<GammaSource> makeX11Gamma();

}  // namespace win
