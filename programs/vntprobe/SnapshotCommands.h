#pragma once
// The "snapshot" family: a place drawn by the OpenGL view in a GL window,
// written as a PNG, with colour probes and the frame's statistics.

#include <string>
#include <vector>

namespace VNT::Probe {

extern const char kSnapshotUsage[];

int runSnapshot(const std::vector<std::string>& args);

}  // namespace VNT::Probe
