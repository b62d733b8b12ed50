#include "characters/backpack/Backpack.h"

namespace VNT {

const char sBackpack[] = "Backpack";

void Backpack::registerClass() {
    classDescriptor();
    creator();
}

Backpack::Backpack() { setName("Backpack"); }

}  // namespace VNT
