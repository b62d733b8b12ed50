// The text of a sound-system result code.
#pragma once

#include "platform/sound/FmodTypes.h"

// "Unknown error." for a number this layer does not use.
const char* FMOD_ErrorString(FMOD_RESULT result);
