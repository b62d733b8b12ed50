#pragma once
// The "mesh" family of vntprobe: the generated shapes, bricks and text mesh
// files as the renderer gets them, headless.

#include <string>
#include <vector>

namespace VNT::Probe {

// vntprobe mesh SHAPE SX SY SZ [--surfaces S,S,S,S,S,S] [--levels] [--dump]
// vntprobe mesh file PATH [SX SY SZ] [--levels] [--dump]
// vntprobe mesh adjacency FILE
int runMesh(const std::vector<std::string>& args);

}  // namespace VNT::Probe
