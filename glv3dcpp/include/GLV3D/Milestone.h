// A fence in the OpenGL command stream. Resetting a vertex memory area in
// main memory waits for the milestone placed after drawing from it, so the
// memory is not rewritten while the driver may still read it. With NV fences
// the names come from a process-wide pool (10 made at a time, at most 20
// kept); without them wait() finishes all of OpenGL's work.
#pragma once

#include <memory>
#include <string>

namespace V3D {

class Milestone {
public:
    explicit Milestone(const std::string& name);
    virtual ~Milestone();
    Milestone(const Milestone&) = delete;
    Milestone& operator=(const Milestone&) = delete;

    void set();
    void wait();

    const std::string& name() const { return name_; }
    bool isSet() const { return isSet_; }
    unsigned int glFence() const { return glFence_; }

    // The fence names held for reuse.
    static int pooledFenceCount();
    // Deletes the pooled names and forgets the pool (tests, context loss).
    static void clearFencePool();

private:
    unsigned int glFence_ = 0;
    std::string name_;
    bool isSet_ = false;
};

typedef std::shared_ptr<Milestone> MilestoneRef;

}  // namespace V3D
