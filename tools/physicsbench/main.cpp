// Steps a world of N free blocks for one simulated second and prints the
// wall time per kernel step. Usage: physicsbench [N] (default 1000).
#include "V3D/System.h"
#include "physics/Geometry.h"
#include "physics/Primitive.h"
#include "physics/World.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// A whole decimal number of blocks within the range, and nothing else.
static bool parseCount(const char* text, long& out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < 0 || value > 1000000)
        return false;
    out = value;
    return true;
}

int main(int argc, char** argv) {
    long n = 1000;
    if (argc > 2 || (argc == 2 && !parseCount(argv[1], n))) {
        std::fprintf(stderr, "usage: physicsbench [number of blocks, 0 to 1000000]\n");
        return 1;
    }
    VNT::World::setThrottle(VNT::World::Disabled);
    VNT::World world;
    std::vector<std::unique_ptr<VNT::Primitive>> blocks;
    for (long i = 0; i < n; ++i) {
        blocks.emplace_back(new VNT::Primitive(VNT::Geometry::BLOCK));
        VNT::Primitive* p = blocks.back().get();
        p->setSize(V3D::Vector3(4, 1.2f, 2));
        p->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(float(i % 32) * 5.0f, 10.0f + float(i / 1024) * 2.0f,
                                                                 float((i / 32) % 32) * 3.0f)));
        world.insertPrimitive(p);
    }
    const double start = V3D::System::getTick();
    for (int i = 0; i < 30; ++i)
        world.step(1.0f / 30.0f, false);
    const double elapsed = V3D::System::getTick() - start;
    const int steps = world.getStepCounter();
    // A kernel step simulates 1/240 s: below 4.167 ms per step runs faster
    // than real time.
    std::printf("%ld blocks, %d kernel steps in %.3f s: %.3f ms per kernel step (real time allows %.3f ms)\n", n,
                steps, elapsed, elapsed * 1000.0 / steps, 1000.0 / 240.0);
    for (auto& p : blocks)
        world.removePrimitive(p.get());
    return 0;
}
