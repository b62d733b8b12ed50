// The colour that identifies a player by name where teams are not in use:
// one of eight, picked by a string hash of the name, so equal names share a
// colour on every machine.
#pragma once

#include "V3D/Color3.h"

#include <cstdint>
#include <string>

namespace VNT {

// The RS string hash of the name's bytes, kept to its low 31 bits.
std::uint32_t nameHash(const std::string& name);
V3D::Color3 nameColor(const std::string& name);

}  // namespace VNT
