// Keeps fast parts from passing through anchored blocks between two kernel
// steps. The contacts see the world once per kernel step (1/240 s): a brick
// landing at a few hundred studs per second on a thin plate is above it at
// one look and below it at the next, or so deep in it that its contact
// cannot hold it. After each kernel step the guard sweeps the motion of
// every part that moved far (its centre, or its corners by its spin)
// against the anchored blocks near its path; a part that entered a block's
// face from outside and got past the block's far face (its deepest point
// beyond it) is set back along the face's normal until it just touches
// that face, and loses its velocity into the face, as in a hit that does
// not bounce. The contact then takes over as usual. Slow parts and parts
// that were already inside a block cost one comparison.
#pragma once

#include "V3D/Array.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT {

class Body;
class ContactManager;
class Kernel;
class Primitive;

class TunnelGuard {
public:
    // Motion per kernel step below which a part is not swept: well under
    // the thinnest part's thickness.
    static constexpr float kSweepFrom = 0.1f;
    // Motion per kernel step from which a part is not swept either (15,360
    // studs per second): the overlap query over such a path would visit
    // more cells than it is worth.
    static constexpr float kSweepUpTo = 64.0f;
    // The broadphase cells, nodes and entries the sweeps of one kernel step
    // may walk: once they are spent, the step's later fast parts (in the
    // world's order) are not swept. Long parts turning through a crowd of
    // others meet thousands of entries a sweep, seconds a step for a few
    // hundred rods (some 30 ns an entry: this bound is about 2 ms); a
    // settling pile of 5,000 bricks sweeps none.
    static constexpr std::int64_t kWalkPerStep = 1 << 16;

    // Before a kernel step: the positions the moving parts start from (the
    // centres of the extents the broadphase has just read).
    void start(const V3D::Array<Primitive*>& moving);
    // After it: when a body of the kernel ends the step fast enough to have
    // moved kSweepFrom (a look at the kernel's own list, which the step has
    // just written), sweeps the moving parts of such bodies.
    void finish(const V3D::Array<Primitive*>& moving, const Kernel& kernel, ContactManager& contacts);

    // The test of one part against one anchored block, from the centre the
    // part started at; answers whether it moved the part back.
    static bool keepOut(Primitive* part, const V3D::Vector3& from, Primitive* block);
    // The cells, nodes and entries the last step's sweeps walked.
    std::int64_t getWalked() const { return walked; }
    // A smaller bound lets a test reach it with a small scene.
    void setWalkPerStep(std::int64_t bound) { walkPerStep = bound; }

private:
    V3D::Array<V3D::Vector3> starts;
    V3D::Array<Primitive*> near;
    V3D::Array<Body*> fast;
    std::int64_t walked = 0;
    std::int64_t walkPerStep = kWalkPerStep;
};

}  // namespace VNT
