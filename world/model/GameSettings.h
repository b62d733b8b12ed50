// The settings item "Game Options": the user options that the sound system,
// the chat and the physics read at run time, saved with all settings.
#pragma once

#include "core/settings/GlobalSettingsItem.h"

#include <cstdint>

namespace VNT {

extern const char sGameSettings[];

class GameSettings : public GlobalSettingsItem<GameSettings, sGameSettings> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    GameSettings();

    // Reflected directly; readers take the item each time they need a value.
    std::int32_t chatHistory = 50;
    std::int32_t chatScrollLength = 5;
    bool soundEnabled = true;
    bool softwareSound = false;
    bool funnyPhysics = false;
};

}  // namespace VNT
