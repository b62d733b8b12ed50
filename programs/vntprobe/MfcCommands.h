#pragma once
// The "mfc" family of vntprobe: the framework base's run-time classes,
// archive counts and date parsing.

#include <string>
#include <vector>

namespace VNT::Probe {

int runMfc(const std::vector<std::string>& args);

}  // namespace VNT::Probe
