#include "characters/registerCharacters.h"

#include "characters/humanoid/FilteredSelection.h"
#include "characters/humanoid/Humanoid.h"
#include "world/registerWorld.h"

#include <mutex>

namespace VNT {

void registerCharacters() {
    registerWorld();
    static std::once_flag once;
    std::call_once(once, [] {
        Humanoid::registerClass();
        FilteredSelection::registerClass();
    });
}

}  // namespace VNT
