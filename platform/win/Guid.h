// Globally unique identifiers in the shape of the OLE32 GUID services:
// a new random identifier and its registry text form.
#pragma once

#include <cstdint>
#include <string>

namespace win {

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

// Fills guid with a new random (version 4) identifier. False when the
// system's random source cannot be read; guid is then unchanged.
bool CoCreateGuid(GUID& guid);

// The registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": 38 characters,
// upper-case hexadecimal digits.
std::string StringFromGUID(const GUID& guid);

}  // namespace win
