// The reflected enums of the sound service: the reverb environments and
// the numbers of the stock sounds.
#pragma once

#include "core/reflection/EnumDescriptor.h"

#include <cstdint>

namespace VNT {

namespace Soundscape {

enum ReverbType : std::int32_t {
    NoReverb = 0,
    GenericReverb,
    PaddedCell,
    Room,
    Bathroom,
    LivingRoom,
    StoneRoom,
    Auditorium,
    ConcertHall,
    Cave,
    Arena,
    Hangar,
    CarpettedHallway,
    Hallway,
    StoneCorridor,
    Alley,
    Forest,
    City,
    Mountains,
    Quarry,
    Plain,
    ParkingLot,
    SewerPipe,
    UnderWater,
};

}  // namespace Soundscape

enum SoundType : std::int32_t {
    NoSound = 0,
    Boing,
    Bomb,
    Break,
    Click,
    Clock,
    Slingshot,
    Page,
    Ping,
    Snap,
    Splat,
    Step,
    StepOn,
    Swoosh,
    Victory,
};

namespace Reflection {
template <>
EnumDesc<Soundscape::ReverbType>::EnumDesc();
template <>
EnumDesc<SoundType>::EnumDesc();
}  // namespace Reflection

}  // namespace VNT
