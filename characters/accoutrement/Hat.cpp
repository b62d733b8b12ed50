/*
 * Registers Hat, which names itself and leaves all behaviour to Accoutrement.
 */
#include "characters/accoutrement/Hat.h"

namespace VNT {

const char sHat[] = "Hat";

void Hat::registerClass() {
    classDescriptor();
    creator();
}

Hat::Hat() : DescribedCreatable("Hat") {}

}  // namespace VNT
