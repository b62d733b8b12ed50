/*
 * Builds the name tables through which reflection translates the two sound enums, pairing each
 * name with its position in a list.
 */
#include "world/sound/SoundTypes.h"

namespace VNT {
namespace Reflection {

template <>
EnumDesc<Soundscape::ReverbType>::EnumDesc() : EnumDescriptor("ReverbType", typeid(Soundscape::ReverbType)) {
    const char* const names[] = {
        "NoReverb",         "GenericReverb", "PaddedCell",    "Room",       "Bathroom",  "LivingRoom",
        "StoneRoom",        "Auditorium",    "ConcertHall",   "Cave",       "Arena",     "Hangar",
        "CarpettedHallway", "Hallway",       "StoneCorridor", "Alley",      "Forest",    "City",
        "Mountains",        "Quarry",        "Plain",         "ParkingLot", "SewerPipe", "UnderWater"};
    // Position is the value, so the list must follow the enum's order without gaps: "Cave", the
    // tenth name, gets 9. A name inserted in only one place would shift all later pairs.
    int value = 0;
    for (const char* name : names)
        addPair(value++, name);
}

template <>
EnumDesc<SoundType>::EnumDesc() : EnumDescriptor("SoundType", typeid(SoundType)) {
    // Same rule as above: "Slingshot" is seventh and gets 6.
    const char* const names[] = {"NoSound", "Boing", "Bomb",  "Break", "Click",  "Clock",  "Slingshot", "Page",
                                 "Ping",    "Snap",  "Splat", "Step",  "StepOn", "Swoosh", "Victory"};
    int value = 0;
    for (const char* name : names)
        addPair(value++, name);
}

}  // namespace Reflection
}  // namespace VNT
