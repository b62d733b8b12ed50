#include "characters/backpack/StarterPackService.h"

namespace VNT {

const char sStarterPack[] = "StarterPack";

void StarterPackService::registerClass() {
    classDescriptor();
    creator();
}

StarterPackService::StarterPackService() { setName("StarterPack"); }

}  // namespace VNT
