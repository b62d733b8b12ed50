// Benchmarks of the physics core.
//  - Free fall: N free blocks stepped for one simulated second; prints the
//    wall time per kernel step.
//  - Pile: N blocks dropped in layers onto an anchored plate, with
//    collisions, contacts and sleeping, stepped for a few simulated seconds;
//    prints the wall time per simulated second, second by second.
// Usage: physicsbench [N]. Without N: free fall of 1000 blocks and piles of
// 100, 1000 and 5000 blocks.
#include "physics/geometry/Geometry.h"
#include "physics/kernel/Kernel.h"
#include "physics/Primitive.h"
#include "physics/World.h"
#include "V3D/System.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A whole decimal number of blocks within the range, and nothing else.
bool parseCount(const char* text, long& out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < 0 || value > 1000000)
        return false;
    out = value;
    return true;
}

typedef std::vector<std::unique_ptr<VNT::Primitive>> Blocks;

VNT::Primitive* addBlock(VNT::World& world, Blocks& blocks, const V3D::Vector3& size, const V3D::CoordinateFrame& at,
                         bool anchored) {
    blocks.emplace_back(new VNT::Primitive(VNT::Geometry::BLOCK));
    VNT::Primitive* p = blocks.back().get();
    p->setSize(size);
    p->setFriction(0.3f);
    p->setElasticity(0.5f);
    p->setAnchor(anchored);
    p->setCoordinateFrame(at);
    world.insertPrimitive(p);
    return p;
}

void removeAll(VNT::World& world, Blocks& blocks) {
    for (auto& p : blocks)
        world.removePrimitive(p.get());
}

void freeFall(long n) {
    VNT::World world;
    Blocks blocks;
    for (long i = 0; i < n; ++i)
        addBlock(world, blocks, V3D::Vector3(4, 1.2f, 2),
                 V3D::CoordinateFrame(V3D::Vector3(float(i % 32) * 5.0f, 10.0f + float(i / 1024) * 2.0f,
                                                   float((i / 32) % 32) * 3.0f)),
                 false);
    const double start = V3D::System::getTick();
    for (int i = 0; i < 30; ++i)
        world.step(1.0f / 30.0f, false);
    const double elapsed = V3D::System::getTick() - start;
    const int steps = world.getStepCounter();
    // A kernel step simulates 1/240 s: below 4.167 ms per step runs faster
    // than real time.
    std::printf("free fall: %ld blocks, %d kernel steps in %.3f s: %.3f ms per kernel step (real time allows %.3f ms)\n",
                n, steps, elapsed, elapsed * 1000.0 / steps, 1000.0 / 240.0);
    removeAll(world, blocks);
}

void pile(long n) {
    const int seconds = 4;
    VNT::World world;
    Blocks blocks;
    addBlock(world, blocks, V3D::Vector3(512, 1, 512), V3D::CoordinateFrame(V3D::Vector3(80, -0.5f, 80)), true);
    // Five layers of bricks 2.5 studs apart on a square-ish grid, every other
    // layer shifted by half a brick, each brick a little off the grid and
    // turned a little, so that the layers land on each other unevenly. Every
    // N gives a pile of the same shape.
    const long perLayer = (n + 4) / 5;
    const long columns = std::max(1L, static_cast<long>(std::ceil(std::sqrt(double(perLayer)))));
    for (long i = 0; i < n; ++i) {
        const long layer = i / perLayer;
        const long inLayer = i % perLayer;
        const float jitter = float((i * 37) % 11) * 0.1f - 0.5f;
        const float shift = layer % 2 == 1 ? 1.0f : 0.0f;
        const V3D::Vector3 at(float(inLayer % columns) * 4.5f + jitter + 2.25f * shift, 1.5f + float(layer) * 2.5f,
                              float(inLayer / columns) * 2.5f - jitter + 1.25f * shift);
        const V3D::Matrix3 turn = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), jitter * 0.2f);
        addBlock(world, blocks, V3D::Vector3(4, 1.2f, 2), V3D::CoordinateFrame(turn, at), false);
    }
    std::printf("pile: %ld blocks on a plate\n", n);
    double total = 0.0;
    for (int s = 1; s <= seconds; ++s) {
        const double start = V3D::System::getTick();
        for (int i = 0; i < 30; ++i)
            world.step(1.0f / 30.0f, false);
        const double elapsed = V3D::System::getTick() - start;
        total += elapsed;
        int awake = 0;
        for (auto& p : blocks)
            awake += world.isAwake(p.get());
        std::printf("  second %d: %.3f s wall time; %d awake, %d contacts, %d touching, %d connectors\n", s, elapsed,
                    awake, world.getNumContacts(), world.getMetric(2), world.getKernel()->getNumConnectors());
    }
    std::printf("  %.3f s wall time per simulated second (mean of %d)\n", total / seconds, seconds);
    removeAll(world, blocks);
}

}  // namespace

int main(int argc, char** argv) {
    long n = -1;
    if (argc > 2 || (argc == 2 && !parseCount(argv[1], n))) {
        std::fprintf(stderr, "usage: physicsbench [number of blocks, 0 to 1000000]\n");
        return 1;
    }
    VNT::World::setThrottle(VNT::World::Disabled);
    if (n >= 0) {
        freeFall(n);
        pile(n);
        return 0;
    }
    freeFall(1000);
    for (long count : {100L, 1000L, 5000L})
        pile(count);
    return 0;
}
