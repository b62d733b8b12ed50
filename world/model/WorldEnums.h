// The reflected enums of the world's faces, shapes, surfaces and
// controllers, defined in WorldEnums.cpp.
#pragma once

#include "core/reflection/EnumDescriptor.h"
#include "V3D/NormalId.h"
#include "world/parts/ControllerType.h"
#include "world/parts/PartType.h"
#include "world/parts/SurfaceType.h"

namespace VNT {
namespace Reflection {

template <>
EnumDesc<NormalId>::EnumDesc();
template <>
EnumDesc<Part::PartType>::EnumDesc();
template <>
EnumDesc<SurfaceType>::EnumDesc();
template <>
EnumDesc<Controller::InputType>::EnumDesc();
template <>
EnumDesc<Controller::ControllerType>::EnumDesc();

}  // namespace Reflection
}  // namespace VNT
