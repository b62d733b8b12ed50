#pragma once
// The OpenGL families of vntprobe: the driver facts of a GL window and a
// texture drawn over one.

#include <string>
#include <vector>

namespace VNT::Probe {

// vntprobe gl-caps [--log FILE]
int runGlCaps(const std::vector<std::string>& args);
// vntprobe texture FILE --draw WxH --probe X,Y
int runTexture(const std::vector<std::string>& args);

}  // namespace VNT::Probe
