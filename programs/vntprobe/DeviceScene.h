// Drawing steps of "vntprobe device" that draw through the engine's own
// drawing code: text in the shipped bitmap font and the sky of a time of
// day with the shipped sky images.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace V3D {
class RenderDevice;
}

namespace VNT::Probe {

using DeviceStep = std::function<void(V3D::RenderDevice&)>;

// --text "TEXT" X,Y: the text in white with a black outline, its first
// cell's top left at pixel (X, Y), 24 pixels high.
bool parseTextStep(const std::vector<std::string>& words, std::vector<DeviceStep>& steps);

// --sky SECONDS: the default sky with sun, moon and stars for that time of
// day, seen through a 60 degree view from the device's camera (looking
// along -z at the horizon by default), then its lens flare.
bool parseSkyStep(const std::vector<std::string>& words, std::vector<DeviceStep>& steps);

}  // namespace VNT::Probe
