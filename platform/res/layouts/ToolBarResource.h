// An RT_TOOLBAR resource: version, bitmap width, bitmap height and item
// count (16 bits each), then one 16-bit command id per item (0 is a
// separator).
#pragma once

#include "platform/window/WinTypes.h"

#include <vector>

namespace win {

struct ToolBarResource {
    WORD version = 0;
    WORD width = 0;
    WORD height = 0;
    std::vector<WORD> ids;  // every item, separators as 0
};

// False when the header or any of the counted ids lies past the end.
bool readToolBarResource(const BYTE* data, DWORD size, ToolBarResource* out);

}  // namespace win
