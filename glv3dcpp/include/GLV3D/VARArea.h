// One block of vertex memory, an OpenGL buffer object or main memory, from
// which vertex arrays (VAR) are carved one after another and which is
// emptied as a whole by reset. Every live area is held by a process-wide
// registry; the bytes of all areas are counted for the render statistics.
#pragma once

#include "GLV3D/Milestone.h"

#include <cstdint>
#include <memory>

namespace V3D {

class RenderDevice;
class VARArea;

typedef std::shared_ptr<VARArea> VARAreaRef;

class VARArea {
public:
    // Where areas keep their memory; chosen once per process when the first
    // area is made.
    enum Mode { VBO_MEMORY = 1, MAIN_MEMORY = 2 };

    // Drops registered areas nobody else holds, then makes and registers a
    // new one of `bytes` bytes. usageHint: 0 written once, 1 every few
    // frames, other values every frame (matters for buffer objects only).
    static VARAreaRef create(int bytes, int usageHint = 0);
    // Resets every registered area, releases its memory and empties the
    // registry.
    static void cleanupAllVARAreas();

    virtual ~VARArea();
    VARArea(const VARArea&) = delete;
    VARArea& operator=(const VARArea&) = delete;

    // Waits for the milestone, drops it, starts a new generation and
    // empties the area; the VARs made before become invalid.
    void reset();

    int freeSize() const { return size_ - allocated_; }
    int totalSize() const { return size_; }
    int allocatedSize() const { return allocated_; }
    int peakAllocatedSize() const { return peakAllocated_; }
    std::uint64_t currentGeneration() const { return generation_; }
    unsigned int glBuffer() const { return glBuffer_; }
    // Start of the memory in main-memory mode; null (offsets) for buffers.
    std::uint8_t* basePointer() const { return basePointer_; }
    const MilestoneRef& milestone() const { return milestone_; }
    RenderDevice* renderDevice() const { return renderDevice_; }

    // The device places a milestone after drawing from the area.
    void setMilestone(RenderDevice* device, const MilestoneRef& milestone);
    void setRenderDevice(RenderDevice* device) { renderDevice_ = device; }

    // The memory mode of the process (0 before the first area).
    static int mode();
    // The bytes of all live areas.
    static int totalAllocatedBytes();
    // The number of registered areas.
    static int registeredCount();
    // Forgets the mode so the next area chooses again (tests).
    static void resetModeForTesting();
    // Sets the generation (tests of its 64-bit carry).
    void setGenerationForTesting(std::uint64_t generation) { generation_ = generation; }

private:
    friend class VAR;
    VARArea(int bytes, int usageHint);
    void releaseMemory();

    MilestoneRef milestone_;
    int allocated_ = 0;
    std::uint64_t generation_ = 1;
    int peakAllocated_ = 0;
    RenderDevice* renderDevice_ = nullptr;
    int size_ = 0;
    unsigned int glBuffer_ = 0;
    std::uint8_t* basePointer_ = nullptr;
};

}  // namespace V3D
