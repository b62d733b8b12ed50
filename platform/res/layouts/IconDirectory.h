// The directory of an RT_GROUP_ICON or RT_GROUP_CURSOR resource: reserved,
// type (1 icons, 2 cursors) and count (16 bits each), then per image an
// entry of 14 bytes. Icons: width, height, colour count, reserved (bytes),
// planes, bit count (16 bits), bytes (32), id (16). Cursors: width and
// height (16 bits each; the height covers the image and its mask), planes,
// bit count, bytes, id.
#pragma once

#include "platform/window/WinTypes.h"

#include <vector>

namespace win {

struct IconDirectoryEntry {
    int width = 0;   // a 0 byte in an icon entry means 256
    int height = 0;  // the image's height (a cursor's halved)
    int colorCount = 0;
    int planes = 0;
    int bitCount = 0;
    DWORD bytes = 0;
    WORD id = 0;
};

// False when the directory is not of the kind asked for or its entries lie
// past the end.
bool readIconDirectory(const BYTE* data, DWORD size, bool icon, std::vector<IconDirectoryEntry>* entries);

// The entry that best fits (cx, cy): an exact size first, else the
// smallest larger one, else the largest; among equals the deepest colour.
// -1 for an empty directory.
int bestIconEntry(const std::vector<IconDirectoryEntry>& entries, int cx, int cy);

}  // namespace win
