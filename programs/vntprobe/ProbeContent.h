#pragma once
// Where the probe finds the shipped content (fonts, sky images).

#include <string>

namespace VNT::Probe {

// The source tree's content folder the build names, else "content" below
// the working folder.
const std::string& contentFolder();

}  // namespace VNT::Probe
