// The scene-graph back end of the snapshot command: a place's workspace
// drawn by the scene-graph view into a game window.
#pragma once

#include "Rendering/core/ViewBase.h"

#include <memory>
#include <string>
#include <vector>

namespace VNT {
class DataModel;
class Evaluator;
}  // namespace VNT

namespace VNT::Probe {

// Draws `frames` frames, each with the data model's 2D pass (its
// statistics texts from `metrics`) and 3D adornments, and answers the last
// one as 8-bit RGB, rows from the top. The library's log goes to logFile.
// Throws std::runtime_error when the engine cannot start. With `triangles`
// given, it receives the engine's count of the last frame's triangles, and
// with `passes` the same frame's triangles by pass.
std::vector<unsigned char> drawSceneGraph(const std::shared_ptr<DataModel>& game, int width, int height, int frames,
                                          bool shadows, const std::string& logFile, Evaluator* metrics,
                                          int* triangles = nullptr, ViewBase::PassTriangles* passes = nullptr);

}  // namespace VNT::Probe
