// The published reverb environments of the sound system: index -1 switches
// reverb off, 0 to 22 are Generic, Padded cell, Room, Bathroom, Living room,
// Stone room, Auditorium, Concert hall, Cave, Arena, Hangar, Carpetted
// hallway, Hallway, Stone corridor, Alley, Forest, City, Mountains, Quarry,
// Plain, Parking lot, Sewer pipe and Under water.
#pragma once

#include "platform/sound/FmodTypes.h"

namespace FMOD {

const int reverbPresetCount = 23;

// Throws std::out_of_range for an index outside -1 to 22.
FMOD_REVERB_PROPERTIES reverbPreset(int environment);

}  // namespace FMOD
