/*
 * Marks a point in the GL command stream with an NV fence and waits until the driver has got
 * there. Fence names come from a pool shared by all milestones and go back to it when a milestone
 * ends. Without the extension, waiting falls back to glFinish.
 */
#include "GLV3D/Milestone.h"

#include "GLV3D/GLFunctions.h"

// clang-format off
#include <GL/gl.h>
#include <GL/glext.h>
// clang-format on

#include <vector>

namespace V3D {
namespace {

constexpr int kFencesMadeAtOnce = 10;
constexpr std::size_t kFencesKept = 20;

// Fence names for reuse; the pool has storage once it was first filled.
struct FencePool {
    std::vector<unsigned int> names;
    bool hasStorage = false;
};

FencePool& pool() {
    static FencePool p;
    return p;
}

}  // namespace

Milestone::Milestone(const std::string& name) : name_(name) {
    const GLFunctions& gl = GLFunctions::current();
    if (!gl.glGenFencesNV)
        return;
    FencePool& p = pool();
    // An empty pool is refilled with ten names; one is taken at once and nine stay for later
    // milestones.
    if (p.names.empty()) {
        p.names.resize(kFencesMadeAtOnce);
        p.hasStorage = true;
        gl.glGenFencesNV(kFencesMadeAtOnce, p.names.data());
    }
    glFence_ = p.names.back();
    p.names.pop_back();
}

Milestone::~Milestone() {
    const GLFunctions& gl = GLFunctions::current();
    if (!gl.glDeleteFencesNV || !gl.glGenFencesNV)
        return;
    FencePool& p = pool();
    // After clearFencePool the pool has no storage, so a milestone that outlives it deletes its
    // own fence and does not refill the pool.
    if (p.hasStorage) {
        p.names.push_back(glFence_);
        // With 21 names only the last, the one just returned, is deleted.
        if (p.names.size() > kFencesKept) {
            gl.glDeleteFencesNV(static_cast<int>(p.names.size() - kFencesKept), p.names.data() + kFencesKept);
            p.names.resize(kFencesKept);
        }
    } else {
        gl.glDeleteFencesNV(1, &glFence_);
    }
}

void Milestone::set() {
    const GLFunctions& gl = GLFunctions::current();
    if (gl.glSetFenceNV)
        gl.glSetFenceNV(glFence_, GL_ALL_COMPLETED_NV);
    isSet_ = true;
}

void Milestone::wait() {
    const GLFunctions& gl = GLFunctions::current();
    if (gl.glFinishFenceNV)
        gl.glFinishFenceNV(glFence_);
    else
        gl.glFinish();
    isSet_ = false;
}

int Milestone::pooledFenceCount() { return static_cast<int>(pool().names.size()); }

void Milestone::clearFencePool() {
    FencePool& p = pool();
    const GLFunctions& gl = GLFunctions::current();
    if (!p.names.empty() && gl.glDeleteFencesNV)
        gl.glDeleteFencesNV(static_cast<int>(p.names.size()), p.names.data());
    p.names.clear();
    p.hasStorage = false;
}

}  // namespace V3D
