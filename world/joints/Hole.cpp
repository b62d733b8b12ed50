#include "world/joints/Hole.h"

namespace VNT {

const char sHole[] = "Hole";

void Hole::registerClass() {
    classDescriptor();
    creator();
}

Hole::Hole() { setName("Hole"); }

}  // namespace VNT
