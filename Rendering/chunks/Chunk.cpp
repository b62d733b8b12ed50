/*
 * Keeps a process-wide atomic count of living chunks, raised on construction and lowered on
 * destruction.
 */
#include "Rendering/chunks/Chunk.h"

#include <atomic>

namespace VNT::RenderBase {

namespace {
std::atomic<int> live{0};
}

Chunk::Chunk(float polygonOffset) : polygonOffset_(polygonOffset) { ++live; }

Chunk::~Chunk() { --live; }

int Chunk::liveCount() { return live; }

}  // namespace VNT::RenderBase
