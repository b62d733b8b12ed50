#include "world/joints/MotorFeature.h"

namespace VNT {

const char sMotorFeature[] = "MotorFeature";

void MotorFeature::registerClass() {
    classDescriptor();
    creator();
}

MotorFeature::MotorFeature() { setName("MotorFeature"); }

}  // namespace VNT
