#pragma once
// The "device" family of vntprobe: the render device on a GL window.

#include <string>
#include <vector>

namespace VNT::Probe {

// vntprobe device --size WxH --log FILE [drawing options] [--frames N] --probe X,Y...
int runDevice(const std::vector<std::string>& args);
// The usage line of the family (after "vntprobe ").
extern const char* const kDeviceUsage;

}  // namespace VNT::Probe
