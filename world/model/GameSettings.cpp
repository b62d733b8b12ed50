#include "world/model/GameSettings.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/registerClassDescriptors.h"

namespace VNT {

const char sGameSettings[] = "GameSettings";

namespace {

using namespace Reflection;


const ClassDescriptorRegistration registration(&GameSettings::classDescriptor);
const GameSettings::Creator gameSettingsCreator;

BoundProp<GameSettings, bool> propFunnyPhysics("FunnyPhysics", "Debug", &GameSettings::funnyPhysics, PropertyFlags::Standard);
BoundProp<GameSettings, std::int32_t> propChatHistory("ChatHistory", "Online", &GameSettings::chatHistory, PropertyFlags::Standard);
BoundProp<GameSettings, std::int32_t> propChatScrollLength("ChatScrollLength", "Online",
                                                           &GameSettings::chatScrollLength, PropertyFlags::Standard);
BoundProp<GameSettings, bool> propSoundEnabled("SoundEnabled", "Sound", &GameSettings::soundEnabled, PropertyFlags::Standard);
BoundProp<GameSettings, bool> propSoftwareSound("SoftwareSound", "Sound", &GameSettings::softwareSound, PropertyFlags::Standard);

}  // namespace

GameSettings::GameSettings() { setName("Game Options"); }

}  // namespace VNT
