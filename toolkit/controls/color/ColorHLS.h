// Colour conversions of the colour controls.
//
// CSTColorHLS turns hue, saturation and luminance (doubles, 0..1) into a
// COLORREF, dropping the fraction of each channel: a channel that computes
// to 0.9999999999999998 gives 254. Inputs outside 0..1 are neither clamped
// nor checked.
//
// The colour dialog's custom page keeps its own pair of conversions
// (STColorRgbToHsl, STColorHslToRgb) on 0..255 integer components: its
// spin-edits and its pick point round-trip through them.
#pragma once

#include "platform/window/WinTypes.h"

#include <string>

namespace VNT {

class CSTColorHLS {
public:
    CSTColorHLS(double hue, double saturation, double luminance) { SetHLS(hue, saturation, luminance); }
    void SetHLS(double hue, double saturation, double luminance);
    static double HueToChannel(double m1, double m2, double hue);
    operator win::COLORREF() const { return color; }

    win::COLORREF color = 0;
};

// Hue, saturation and luminance as 0..255 integers (each truncated).
struct STColorHsl {
    int hue = 0;
    int saturation = 0;
    int luminance = 0;
};

STColorHsl STColorRgbToHsl(win::COLORREF color);
// Components 0..1; channels truncated to 0..255.
win::COLORREF STColorHslToRgb(double hue, double saturation, double luminance);

// "Hex=RRGGBB" with upper-case digits; a red below 16 gets a blank before
// its leading zero ("Hex= 0000FF").
std::string STColorHexText(win::COLORREF color);

}  // namespace VNT
