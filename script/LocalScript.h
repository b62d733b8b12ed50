// A script that runs on the client of the player it belongs to (in that
// player's character or backpack).
#pragma once

#include "script/Script.h"

namespace VNT {

extern const char sLocalScript[];

class LocalScript : public DescribedCreatable<LocalScript, Script, sLocalScript> {
public:
    static void registerClass();

    LocalScript();
};

}  // namespace VNT
