// The plain types of the sound system: result codes, mode and capability
// bits, vectors, the sound-creation record, the reverb record and the
// channel callback. The values 0, 36 and 56 and the bits the world code sets
// are the ones its callers rely on; the other numbers are this layer's own.
#pragma once

#include <cstdint>

namespace FMOD {
class Channel;
}

typedef int FMOD_RESULT;
enum : FMOD_RESULT {
    FMOD_OK = 0,
    FMOD_ERR_CHANNEL_ALLOC = 3,
    FMOD_ERR_FORMAT = 19,
    FMOD_ERR_INITIALIZATION = 29,
    FMOD_ERR_INITIALIZED = 30,
    FMOD_ERR_INVALID_HANDLE = 36,
    FMOD_ERR_INVALID_PARAM = 37,
    FMOD_ERR_MEMORY = 43,
    FMOD_ERR_NEEDS3D = 46,
    FMOD_ERR_OUTPUT_CREATEBUFFER = 56,
    FMOD_ERR_OUTPUT_INIT = 60,
    FMOD_ERR_UNSUPPORTED = 70,
};

// Version of this implementation: 4.14.06, the oldest the world accepts.
const std::uint32_t FMOD_VERSION = 0x41406;

typedef std::uint32_t FMOD_MODE;
const FMOD_MODE FMOD_DEFAULT = 0x0;
const FMOD_MODE FMOD_LOOP_OFF = 0x1;
const FMOD_MODE FMOD_LOOP_NORMAL = 0x2;
const FMOD_MODE FMOD_2D = 0x8;
const FMOD_MODE FMOD_3D = 0x10;
const FMOD_MODE FMOD_HARDWARE = 0x20;
const FMOD_MODE FMOD_SOFTWARE = 0x40;
const FMOD_MODE FMOD_OPENMEMORY = 0x800;

typedef std::uint32_t FMOD_CAPS;
const FMOD_CAPS FMOD_CAPS_NONE = 0x0;
const FMOD_CAPS FMOD_CAPS_HARDWARE_EMULATED = 0x4;

typedef int FMOD_SPEAKERMODE;
const FMOD_SPEAKERMODE FMOD_SPEAKERMODE_RAW = 0;
const FMOD_SPEAKERMODE FMOD_SPEAKERMODE_MONO = 1;
const FMOD_SPEAKERMODE FMOD_SPEAKERMODE_STEREO = 2;
const FMOD_SPEAKERMODE FMOD_SPEAKERMODE_QUAD = 3;
const FMOD_SPEAKERMODE FMOD_SPEAKERMODE_SURROUND = 4;
const FMOD_SPEAKERMODE FMOD_SPEAKERMODE_5POINT1 = 5;
const FMOD_SPEAKERMODE FMOD_SPEAKERMODE_7POINT1 = 6;

typedef std::uint32_t FMOD_INITFLAGS;
const FMOD_INITFLAGS FMOD_INIT_NORMAL = 0;

// Channel index for playSound: any free channel.
const int FMOD_CHANNEL_FREE = -1;

struct FMOD_VECTOR {
    float x;
    float y;
    float z;
};

// Only the fields this layer reads; cbsize must be the record's size as the
// callers state it (108), length the number of bytes of an in-memory sound.
struct FMOD_CREATESOUNDEXINFO {
    int cbsize;
    std::uint32_t length;
};
const int FMOD_CREATESOUNDEXINFO_SIZE = 108;

// One reverb environment. Levels are in millibels, times in seconds,
// diffusion and density in percent. Environment -1 switches reverb off.
struct FMOD_REVERB_PROPERTIES {
    int Instance;
    int Environment;
    float EnvSize;
    float EnvDiffusion;
    int Room;
    int RoomHF;
    int RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int Reflections;
    float ReflectionsDelay;
    int Reverb;
    float ReverbDelay;
    float EchoTime;
    float EchoDepth;
    float ModulationTime;
    float ModulationDepth;
    float AirAbsorptionHF;
    float HFReference;
    float LFReference;
    float RoomRolloffFactor;
    float Diffusion;
    float Density;
    std::uint32_t Flags;
};
// Flag 0x20: the high-frequency decay is limited by the air absorption.
const std::uint32_t FMOD_REVERB_FLAGS_DECAYHFLIMIT = 0x20;

typedef int FMOD_CHANNEL_CALLBACKTYPE;
const FMOD_CHANNEL_CALLBACKTYPE FMOD_CHANNEL_CALLBACKTYPE_END = 0;

// Called with the channel whose playback ended (also when it was stopped);
// the two command data are unused and null.
typedef FMOD_RESULT (*FMOD_CHANNEL_CALLBACK)(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* commanddata1,
                                             void* commanddata2);
