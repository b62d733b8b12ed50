// Steps a world of N free blocks for one simulated second and prints the
// wall time per kernel step. Usage: physicsbench [N] (default 1000).
#include "V3D/System.h"
#include "physics/Geometry.h"
#include "physics/Primitive.h"
#include "physics/World.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (n < 0) {
        std::fprintf(stderr, "usage: physicsbench [number of blocks]\n");
        return 1;
    }
    VNT::World::setThrottle(VNT::World::Disabled);
    VNT::World world;
    std::vector<std::unique_ptr<VNT::Primitive>> blocks;
    for (int i = 0; i < n; ++i) {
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
    std::printf("%d blocks, %d kernel steps, %.3f ms per kernel step\n", n, steps, elapsed * 1000.0 / steps);
    for (auto& p : blocks)
        world.removePrimitive(p.get());
    return 0;
}
