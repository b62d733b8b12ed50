#include "world/model/GameSettings.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/registerClassDescriptors.h"

namespace VNT {

const char sGameSettings[] = "GameSettings";

namespace {

using namespace Reflection;

const int BOTH = PropertyDescriptor::PUBLIC | PropertyDescriptor::STREAMING;

const ClassDescriptorRegistration registration(&GameSettings::classDescriptor);
const GameSettings::Creator gameSettingsCreator;

BoundProp<GameSettings, bool> propFunnyPhysics("FunnyPhysics", "Debug", &GameSettings::funnyPhysics, BOTH);
BoundProp<GameSettings, std::int32_t> propChatHistory("ChatHistory", "Online", &GameSettings::chatHistory, BOTH);
BoundProp<GameSettings, std::int32_t> propChatScrollLength("ChatScrollLength", "Online",
                                                           &GameSettings::chatScrollLength, BOTH);
BoundProp<GameSettings, bool> propSoundEnabled("SoundEnabled", "Sound", &GameSettings::soundEnabled, BOTH);
BoundProp<GameSettings, bool> propSoftwareSound("SoftwareSound", "Sound", &GameSettings::softwareSound, BOTH);

}  // namespace

GameSettings::GameSettings() { setName("Game Options"); }

}  // namespace VNT
