/*
 * Registers the options as reflected properties bound straight to the public fields, so a write
 * through reflection lands in the field with no setter in between to check its range.
 */
#include "world/model/GameSettings.h"

#include "core/reflection/PropertyDescriptor.h"

namespace VNT {

const char sGameSettings[] = "GameSettings";

void GameSettings::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    property<GameSettings>("FunnyPhysics", "Debug", &GameSettings::funnyPhysics, PropertyFlags::Standard);
    property<GameSettings>("ChatHistory", "Online", &GameSettings::chatHistory, PropertyFlags::Standard);
    property<GameSettings>("ChatScrollLength", "Online", &GameSettings::chatScrollLength, PropertyFlags::Standard);
    property<GameSettings>("SoundEnabled", "Sound", &GameSettings::soundEnabled, PropertyFlags::Standard);
    property<GameSettings>("SoftwareSound", "Sound", &GameSettings::softwareSound, PropertyFlags::Standard);
}

// The instance name differs from the class name "GameSettings"; the two are not interchangeable.
GameSettings::GameSettings() { setName("Game Options"); }

}  // namespace VNT
