/*
 * Allocates areas of vertex memory, either as OpenGL buffer objects or as heap blocks, and keeps a
 * process-wide registry of them with a running byte total. The first area built picks the kind of
 * memory and later ones follow it. Callers hold areas by counted reference: create drops those
 * that only the registry still holds, while cleanupAllVARAreas frees the memory of every
 * registered area at once, even of those still referenced.
 */
#include "GLV3D/VARArea.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/GLFunctions.h"
#include "GLV3D/RenderDevice.h"
#include "glv3dcpp/GLAssert.h"

// clang-format off
#include <GL/gl.h>
#include <GL/glext.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace V3D {
namespace {

struct Registry {
    // 0 means undecided; the next VARArea constructor then stores VBO_MEMORY or MAIN_MEMORY here.
    int mode = 0;
    int totalBytes = 0;
    std::vector<VARAreaRef> areas;
};

Registry& registry() {
    static Registry r;
    return r;
}

GLenum usage(int hint) { return hint == 0 ? GL_STATIC_DRAW_ARB : hint == 1 ? GL_DYNAMIC_DRAW_ARB : GL_STREAM_DRAW_ARB; }

}  // namespace

VARAreaRef VARArea::create(int bytes, int usageHint) {
    auto& areas = registry().areas;
    // A use count of 1 means the registry's own reference is the last. Erasing it runs the
    // destructor, which lowers totalBytes and may delete a GL buffer.
    areas.erase(std::remove_if(areas.begin(), areas.end(), [](const VARAreaRef& a) { return a.use_count() == 1; }),
                areas.end());
    VARAreaRef area(new VARArea(bytes, usageHint));
    areas.push_back(area);
    return area;
}

VARArea::VARArea(int bytes, int usageHint) {
    Registry& r = registry();
    const GLFunctions& gl = GLFunctions::current();
    if (r.mode == 0)
        r.mode = (GLCaps::supports_GL_ARB_vertex_buffer_object() && gl.glGenBuffersARB && gl.glBufferDataARB &&
                  gl.glDeleteBuffersARB && gl.glBindBufferARB && !GLCaps::hasBugSlowVBO())
                     ? VBO_MEMORY
                     : MAIN_MEMORY;
    // A negative size makes an empty area rather than a huge one.
    size_ = std::max(bytes, 0);
    r.totalBytes += size_;
    switch (r.mode) {
    case VBO_MEMORY:
        gl.glGenBuffersARB(1, &glBuffer_);
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, glBuffer_);
        gl.glBufferDataARB(GL_ARRAY_BUFFER_ARB, size_, nullptr, usage(usageHint));
        basePointer_ = nullptr;
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        break;
    case MAIN_MEMORY:
        glBuffer_ = 0;
        // malloc(0) may return null, so an empty area asks for one byte.
        basePointer_ = static_cast<std::uint8_t*>(std::malloc(size_ ? size_ : 1));
        break;
    default: GLV3D_ASSERT(false, "Fell through switch.", "glv3dcpp/VARArea"); break;
    }
}

VARArea::~VARArea() {
    // Must precede releaseMemory, which zeroes size_. After cleanupAllVARAreas size_ is already 0,
    // so a reference that outlives the cleanup does not lower the total twice.
    registry().totalBytes -= size_;
    releaseMemory();
    milestone_.reset();
}

void VARArea::releaseMemory() {
    if (size_ == 0 && !basePointer_ && !glBuffer_)
        return;
    if (glBuffer_) {
        const GLFunctions& gl = GLFunctions::current();
        if (gl.glDeleteBuffersARB)
            gl.glDeleteBuffersARB(1, &glBuffer_);
        glBuffer_ = 0;
    }
    std::free(basePointer_);
    basePointer_ = nullptr;
    size_ = 0;
}

void VARArea::reset() {
    // The wait comes before allocated_ goes back to 0, so that memory guarded by the milestone is
    // not reused too early.
    if (milestone_) {
        if (renderDevice_)
            renderDevice_->waitForMilestone(milestone_);
        else
            milestone_->wait();
        milestone_.reset();
    }
    ++generation_;
    allocated_ = 0;
}

void VARArea::setMilestone(RenderDevice* device, const MilestoneRef& milestone) {
    renderDevice_ = device;
    milestone_ = milestone;
}

void VARArea::cleanupAllVARAreas() {
    Registry& r = registry();
    for (const VARAreaRef& area : r.areas) {
        area->reset();
        r.totalBytes -= area->size_;
        area->releaseMemory();
    }
    r.areas.clear();
}

int VARArea::mode() { return registry().mode; }

int VARArea::totalAllocatedBytes() { return registry().totalBytes; }

int VARArea::registeredCount() { return static_cast<int>(registry().areas.size()); }

void VARArea::resetModeForTesting() { registry().mode = 0; }

}  // namespace V3D
