/*
 * Builds a complete FMOD_REVERB_PROPERTIES from an environment index. The figures come from the
 * presets in OpenAL's efx-presets.h, which hold linear gains and fractions; these are turned into
 * hundredths of a decibel and percentages, while times and ratios are copied. Index -1 has no
 * preset and gets a written-out silent setting instead.
 */
#include "platform/sound/ReverbPresets.h"

#include <AL/al.h>
#include <AL/efx-presets.h>

#include <cmath>
#include <stdexcept>

namespace FMOD {

namespace {

// OpenAL's environments are the same I3DL2 set, in linear gains.
const EFXEAXREVERBPROPERTIES environments[reverbPresetCount] = {
    EFX_REVERB_PRESET_GENERIC,    EFX_REVERB_PRESET_PADDEDCELL,    EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,   EFX_REVERB_PRESET_LIVINGROOM,    EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM, EFX_REVERB_PRESET_CONCERTHALL,   EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,      EFX_REVERB_PRESET_HANGAR,        EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,    EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,     EFX_REVERB_PRESET_CITY,          EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,     EFX_REVERB_PRESET_PLAIN,         EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,  EFX_REVERB_PRESET_UNDERWATER,
};

// A gain of 1 gives 0, 0.5 gives -602 and 0.1 gives -2000. The gain must be above zero, because
// log10 of zero is minus infinity, which no int can hold.
int millibels(float gain) { return static_cast<int>(std::lround(2000.0 * std::log10(static_cast<double>(gain)))); }

}  // namespace

FMOD_REVERB_PROPERTIES reverbPreset(int environment) {
    if (environment < -1 || environment >= reverbPresetCount)
        throw std::out_of_range("reverb environment out of range");
    // The values go by the order of the struct's fields. Room is -10000 here, a linear gain of
    // 0.00001, so hardly any reverb is left.
    if (environment == -1)
        return FMOD_REVERB_PROPERTIES{0,     -1,      7.5f,   1.0f, -10000, -10000, 0,    1.0f,  1.0f,
                                      1.0f,  -2602,   0.007f, 200,  0.011f, 0.25f,  0.0f, 0.25f, 0.0f,
                                      -5.0f, 5000.0f, 250.0f, 0.0f, 0.0f,   0.0f,   0x33F};
    const EFXEAXREVERBPROPERTIES& e = environments[environment];
    FMOD_REVERB_PROPERTIES p{};
    p.Instance = 0;
    p.Environment = environment;
    // The size is the same for each environment and does not come from the preset.
    p.EnvSize = 7.5f;
    p.EnvDiffusion = e.flDiffusion;
    p.Room = millibels(e.flGain);
    p.RoomHF = millibels(e.flGainHF);
    p.RoomLF = millibels(e.flGainLF);
    p.DecayTime = e.flDecayTime;
    p.DecayHFRatio = e.flDecayHFRatio;
    p.DecayLFRatio = e.flDecayLFRatio;
    p.Reflections = millibels(e.flReflectionsGain);
    p.ReflectionsDelay = e.flReflectionsDelay;
    p.Reverb = millibels(e.flLateReverbGain);
    p.ReverbDelay = e.flLateReverbDelay;
    p.EchoTime = e.flEchoTime;
    p.EchoDepth = e.flEchoDepth;
    p.ModulationTime = e.flModulationTime;
    p.ModulationDepth = e.flModulationDepth;
    // Air absorption is kept in tenths of a millibel.
    p.AirAbsorptionHF =
        static_cast<float>(std::round(20000.0 * std::log10(static_cast<double>(e.flAirAbsorptionGainHF))) / 10.0);
    p.HFReference = e.flHFReference;
    p.LFReference = e.flLFReference;
    p.RoomRolloffFactor = e.flRoomRolloffFactor;
    // The presets give diffusion and density as fractions, so 0.5 becomes 50 percent.
    p.Diffusion = e.flDiffusion * 100.0f;
    p.Density = e.flDensity * 100.0f;
    p.Flags = 0x1F | (e.iDecayHFLimit ? FMOD_REVERB_FLAGS_DECAYHFLIMIT : 0u);
    return p;
}

}  // namespace FMOD
