#pragma once
// The "chunks" family of vntprobe: the render chunks a view makes for a
// place, headless, and what a few property changes rebuild.

#include <string>
#include <vector>

namespace VNT::Probe {

// vntprobe chunks PLACE [--set NAME.PROP=VALUE]...
int runChunks(const std::vector<std::string>& args);

}  // namespace VNT::Probe
