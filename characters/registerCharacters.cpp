/*
 * Registers the reflected classes of the characters on top of those of the world, once per
 * process. A once flag guards the list, so later calls do nothing here beyond calling
 * registerWorld again.
 */
#include "characters/registerCharacters.h"

#include "characters/accoutrement/Accoutrement.h"
#include "characters/accoutrement/Hat.h"
#include "characters/appearance/BodyColors.h"
#include "characters/appearance/CharacterAppearance.h"
#include "characters/appearance/Clothing.h"
#include "characters/appearance/Pants.h"
#include "characters/appearance/Shirt.h"
#include "characters/appearance/ShirtGraphic.h"
#include "characters/appearance/Skin.h"
#include "characters/backpack/Backpack.h"
#include "characters/backpack/BackpackItem.h"
#include "characters/backpack/HopperBin.h"
#include "characters/backpack/LegacyHopperService.h"
#include "characters/backpack/StarterPackService.h"
#include "characters/controllers/ControllerService.h"
#include "characters/humanoid/Humanoid.h"
#include "characters/mouse/Mouse.h"
#include "characters/tools/Flag.h"
#include "characters/tools/Tool.h"
#include "world/registerWorld.h"

#include <mutex>

namespace VNT {

void registerCharacters() {
    // Outside the once flag, so it runs on every call, and before the classes below.
    registerWorld();
    static std::once_flag once;
    // Threads that arrive during the first run wait until it ends, so each caller returns with the
    // classes registered. If a registration throws, the flag stays unset and the next call starts
    // the list again from Humanoid.
    std::call_once(once, [] {
        Humanoid::registerClass();
        CharacterAppearance::registerClass();
        ShirtGraphic::registerClass();
        Clothing::registerClass();
        Shirt::registerClass();
        Pants::registerClass();
        Skin::registerClass();
        BodyColors::registerClass();
        Accoutrement::registerClass();
        Hat::registerClass();
        Backpack::registerClass();
        StarterPackService::registerClass();
        LegacyHopperService::registerClass();
        ControllerService::registerClass();
        BackpackItem::registerClass();
        HopperBin::registerClass();
        Tool::registerClass();
        Flag::registerClass();
        // Fills the signal pointers that Mouse::handleEvent dereferences, so it must have run
        // before a mouse receives events.
        Mouse::registerClass();
    });
}

}  // namespace VNT
