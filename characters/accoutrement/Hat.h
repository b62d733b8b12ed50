// The accoutrement worn on the head.
#pragma once

#include "characters/accoutrement/Accoutrement.h"

namespace VNT {

extern const char sHat[];

class Hat : public DescribedCreatable<Hat, Accoutrement, sHat> {
public:
    static void registerClass();

    Hat();
};

}  // namespace VNT
