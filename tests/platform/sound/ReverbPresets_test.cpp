/*
 * Checks the reverb preset table through reverbPreset, which takes an environment index and
 * returns a filled property structure. Index -1 stands for reverb off and the environments count
 * up from 0. One test compares two presets field by field, the other checks the indices and the
 * limits of the accepted range.
 */
#include "platform/sound/ReverbPresets.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The two environments whose every value is known: reverb off and Generic.
TEST(ReverbPresets, OffAndGenericHoldThePublishedValues) {
    const FMOD_REVERB_PROPERTIES off = FMOD::reverbPreset(-1);
    const FMOD_REVERB_PROPERTIES generic = FMOD::reverbPreset(0);
    // One row per field: the two expected values, then the two read from the presets, all as
    // double so that one loop can compare integer and floating-point fields.
    struct Row {
        const char* field;
        double off, generic;
        double gotOff, gotGeneric;
    };
    // The double() casts are needed on integer fields, since brace initialization refuses to
    // narrow a non-constant integer to double.
    const Row rows[] = {
        {"Instance", 0, 0, double(off.Instance), double(generic.Instance)},
        {"Environment", -1, 0, double(off.Environment), double(generic.Environment)},
        {"EnvSize", 7.5, 7.5, off.EnvSize, generic.EnvSize},
        {"EnvDiffusion", 1.0, 1.0, off.EnvDiffusion, generic.EnvDiffusion},
        {"Room", -10000, -1000, double(off.Room), double(generic.Room)},
        {"RoomHF", -10000, -100, double(off.RoomHF), double(generic.RoomHF)},
        {"RoomLF", 0, 0, double(off.RoomLF), double(generic.RoomLF)},
        {"DecayTime", 1.0, 1.49, off.DecayTime, generic.DecayTime},
        {"DecayHFRatio", 1.0, 0.83, off.DecayHFRatio, generic.DecayHFRatio},
        {"DecayLFRatio", 1.0, 1.0, off.DecayLFRatio, generic.DecayLFRatio},
        {"Reflections", -2602, -2602, double(off.Reflections), double(generic.Reflections)},
        {"ReflectionsDelay", 0.007, 0.007, off.ReflectionsDelay, generic.ReflectionsDelay},
        {"Reverb", 200, 200, double(off.Reverb), double(generic.Reverb)},
        {"ReverbDelay", 0.011, 0.011, off.ReverbDelay, generic.ReverbDelay},
        {"EchoTime", 0.25, 0.25, off.EchoTime, generic.EchoTime},
        {"EchoDepth", 0, 0, off.EchoDepth, generic.EchoDepth},
        {"ModulationTime", 0.25, 0.25, off.ModulationTime, generic.ModulationTime},
        {"ModulationDepth", 0, 0, off.ModulationDepth, generic.ModulationDepth},
        {"AirAbsorptionHF", -5.0, -5.0, off.AirAbsorptionHF, generic.AirAbsorptionHF},
        {"HFReference", 5000, 5000, off.HFReference, generic.HFReference},
        {"LFReference", 250, 250, off.LFReference, generic.LFReference},
        {"RoomRolloffFactor", 0, 0, off.RoomRolloffFactor, generic.RoomRolloffFactor},
        {"Diffusion", 0, 100, off.Diffusion, generic.Diffusion},
        {"Density", 0, 100, off.Density, generic.Density},
        {"Flags", 0x33F, 0x3F, double(off.Flags), double(generic.Flags)},
    };
    // The tolerance absorbs rounding where a field has less precision than double: 1.49 held as a
    // float is not exactly the double 1.49. The field name in the message tells which row failed.
    for (const Row& row : rows) {
        EXPECT_NEAR(row.off, row.gotOff, 1e-5) << "off " << row.field;
        EXPECT_NEAR(row.generic, row.gotGeneric, 1e-5) << "Generic " << row.field;
    }
}

TEST(ReverbPresets, EachEnvironmentKeepsItsIndexAndOthersAreRefused) {
    // Starts at 0 because "off" lies outside the count. A row missing or swapped in the table
    // would show as an index that differs from its Environment.
    for (int i = 0; i < FMOD::reverbPresetCount; ++i)
        EXPECT_EQ(i, FMOD::reverbPreset(i).Environment);
    EXPECT_NE(FMOD::reverbPreset(1).DecayTime, FMOD::reverbPreset(2).DecayTime) << "Padded cell and Room differ";
    // -1 is valid, so -2 is the first index refused below; 23 is refused above.
    EXPECT_THROW(FMOD::reverbPreset(-2), std::out_of_range);
    EXPECT_THROW(FMOD::reverbPreset(23), std::out_of_range);
}

}  // namespace
