// What the 3D window turns on for a graphics card: shadows and their level,
// the antialiasing request and bevels, from the render settings, the card's
// name and its video memory. Pure decisions, taken once per device creation.
#pragma once

#include "Rendering/settings/CRenderSettings.h"

#include <cstdint>
#include <string>

namespace GraphicsCardPolicy {

// Cards grouped by how much video memory their shadows need.
enum class CardClass { Default, Ati, Intel };

// Case-insensitive match of a pattern where '*' stands for any run of
// characters and '?' for one character.
bool matchesWildcard(const std::string& text, const std::string& pattern);

// "*XPRESS*", "*Radeon*" and "*ALL-IN-WONDER*" are ATI; else "*Intel*" is
// Intel; else the default class.
CardClass classify(const std::string& cardName);

// The video memory as the signed 32-bit figure the thresholds compare
// with: larger figures saturate at INT_MAX rather than wrap.
int comparableVideoMemory(std::int64_t bytes);

struct Shadows {
    bool enabled;
    int level;  // 0..2
};

// "On" and "Off" as set (any other value is off); "Automatic" by the class's three thresholds: below
// the first off (level unchanged), then levels 0, 1 and 2.
Shadows shadows(CRenderSettings::ShadowMode mode, CardClass card, int videoMemory, int currentLevel);

// The engine's antialiasing request: probe for a multisample level, or off.
enum class AntialiasingRequest { Probe = 0, Off = 2 };

// "Automatic" is off for Radeon, ALL-IN-WONDER and Intel cards and below
// 200,000,000 bytes, else probe; "On" probes; "Off" is off. Any other value
// prints the info "Unknown antialiasing mode" and is off.
AntialiasingRequest antialiasing(CRenderSettings::AntialiasingMode mode, const std::string& cardName, int videoMemory);

// "Automatic" is on unless below 100,000,000 bytes or with software vertex
// processing; "On" on; anything else off.
bool bevels(CRenderSettings::BevelMode mode, int videoMemory, bool softwareVertexProcessing);

}  // namespace GraphicsCardPolicy
