// String resources: RT_STRING blocks of 16 (layouts/StringBlock.h), looked
// up in the given module, then in the application's. An empty entry counts
// as absent.
#pragma once

#include "platform/window/WinTypes.h"

#include <string>

namespace win {

// Copies at most size - 1 bytes of the UTF-8 text (never splitting a
// character) and a terminating zero; answers the bytes copied, 0 when the
// string does not exist or the buffer is null or empty.
int LoadString(HINSTANCE module, UINT id, char* buffer, int size);
// The whole text; false when the string does not exist.
bool loadStringText(HINSTANCE module, UINT id, std::string* text);

}  // namespace win
