/*
 * Converts between COLORREF and hue, saturation and luminance, and writes a colour as hex text.
 * Both conversions back to RGB work alike: zero saturation gives grey at once; otherwise two
 * bounds come from saturation and luminance, and each channel takes a value between them at its
 * own hue, shifted by a third of a turn for red and blue. SetHLS leaves the channels as computed,
 * while STColorHslToRgb clamps them.
 */
#include "toolkit/controls/color/ColorHLS.h"

#include <algorithm>
#include <cstdio>

namespace VNT {

namespace {

constexpr double kHlsOneThird = 0.3333333333333333;
constexpr double kHlsTwoThirds = 0.6666666666666666;

int hlsChannel(double value) { return static_cast<int>(value * 255); }

}  // namespace

void CSTColorHLS::SetHLS(double hue, double saturation, double luminance) {
    if (saturation == 0) {
        const int grey = hlsChannel(luminance);
        color = win::RGB(grey, grey, grey);
        return;
    }
    // m2 and m1 are the highest and lowest channel values. Saturation 1 and luminance 0.5 give m2
    // = 1 and m1 = 0; at hue 0, red is looked up at one third, gets m2 and becomes 255.
    const double m2 =
        luminance < 0.5 ? (saturation + 1) * luminance : (saturation + luminance) - saturation * luminance;
    const double m1 = (luminance + luminance) - m2;
    const int red = hlsChannel(HueToChannel(m1, m2, hue + kHlsOneThird));
    const int green = hlsChannel(HueToChannel(m1, m2, hue));
    const int blue = hlsChannel(HueToChannel(m1, m2, hue - kHlsOneThird));
    // The packing relies on each channel lying in 0 to 255, since nothing is masked here.
    color = static_cast<win::COLORREF>(red) | static_cast<win::COLORREF>(green) << 8 |
            static_cast<win::COLORREF>(blue) << 16;
}

double CSTColorHLS::HueToChannel(double m1, double m2, double hue) {
    // One step is enough for a hue in 0 to 1, as SetHLS shifts it by a third at most.
    if (hue < 0)
        hue += 1;
    if (hue > 1)
        hue -= 1;
    if (6 * hue < 1)
        return m1 + ((m2 - m1) * hue) * 6;
    if (2 * hue < 1)
        return m2;
    if (3 * hue < 2)
        return m1 + ((m2 - m1) * (kHlsTwoThirds - hue)) * 6;
    return m1;
}

STColorHsl STColorRgbToHsl(win::COLORREF color) {
    const double r = win::GetRValue(color) / 255.0;
    const double g = win::GetGValue(color) / 255.0;
    const double b = win::GetBValue(color) / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double lum = (high + low) / 2;
    double sat = 0;
    double hue = 0;
    // Greys skip this block, which would divide by zero, and keep hue and saturation 0. Yellow
    // (255, 255, 0) has d = 1 and hue 1/6, and comes out as 42, 255, 127.
    if (high != low) {
        const double d = high - low;
        sat = lum < 0.5 ? d / (high + low) : d / (2 - high - low);
        if (high == r)
            hue = (g - b) / d;
        else if (high == g)
            hue = (b - r) / d + 2;
        else
            hue = (r - g) / d + 4;
        hue /= 6;
        // With red highest and more blue than green the hue is negative: magenta has -1/6, which
        // becomes 5/6.
        if (hue < 0)
            hue += 1;
    }
    return STColorHsl{static_cast<int>(hue * 255), static_cast<int>(sat * 255), static_cast<int>(lum * 255)};
}

win::COLORREF STColorHslToRgb(double hue, double saturation, double luminance) {
    if (saturation == 0) {
        const int grey = static_cast<int>(luminance * 255);
        return win::RGB(grey, grey, grey);
    }
    const double q = luminance < 0.5 ? luminance * (1 + saturation) : luminance + saturation - luminance * saturation;
    const double p = 2 * luminance - q;
    // The usual hue-to-channel function, with exact thirds.
    auto channel = [p, q](double t) {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        double v = p;
        if (t < 1.0 / 6)
            v = p + (q - p) * 6 * t;
        else if (t < 0.5)
            v = q;
        else if (t < 2.0 / 3)
            v = p + (q - p) * (2.0 / 3 - t) * 6;
        return std::clamp(static_cast<int>(v * 255), 0, 255);
    };
    return win::RGB(channel(hue + 1.0 / 3), channel(hue), channel(hue - 1.0 / 3));
}

std::string STColorHexText(win::COLORREF color) {
    const unsigned r = win::GetRValue(color);
    const unsigned g = win::GetGValue(color);
    const unsigned b = win::GetBValue(color);
    char text[32];
    // %X prints no leading zero, so a channel below 16 gets one here: green 10 becomes 0A.
    std::snprintf(text, sizeof text, "Hex=%s%X%s%X%s%X", r < 16 ? " 0" : "", r, g < 16 ? "0" : "", g, b < 16 ? "0" : "",
                  b);
    return text;
}

}  // namespace VNT
