// The colour that identifies a player by name where teams are not in use:
// one of eight, picked by the name's string hash (world/gameplay/NameHash),
// so equal names share a colour on every machine.
#pragma once

#include "V3D/Color3.h"

#include <string>

namespace VNT {

V3D::Color3 nameColor(const std::string& name);

}  // namespace VNT
