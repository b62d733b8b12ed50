#pragma once
// The "scenegraph" family of vntprobe: the scene-graph engine started in a
// game window on the X display.

#include <string>
#include <vector>

namespace VNT::Probe {

// vntprobe scenegraph [--log FILE] [--frames N] [--size WxH] [--sky SECONDS] [--text "..."] --out PNG
int runSceneGraph(const std::vector<std::string>& args);
extern const char* const kSceneGraphUsage;

}  // namespace VNT::Probe
