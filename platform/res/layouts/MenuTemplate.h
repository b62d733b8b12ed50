// Menu templates. Version 0: a 4-byte header, then items of a 16-bit
// option word (MF_POPUP 0x10, MF_END 0x80 on the last item of a level), a
// 16-bit id (absent for popups) and a zero-terminated UTF-16 text; a popup's
// items follow it. Version 1 (extended): a header of version, offset to
// the items and help id, then items on 4-byte boundaries of type (MFT_),
// state (MFS_) and id (32 bits each), flags (16 bits: 0x01 popup, 0x80
// last) and the text; a popup's help id (32 bits) and its items follow.
#pragma once

#include "platform/window/WinTypes.h"

#include <string>
#include <vector>

namespace win {

struct MenuTemplateItem {
    UINT type = 0;   // MFT_ bits (version 0: separators get MFT_SEPARATOR)
    UINT state = 0;  // MFS_ bits
    UINT id = 0;
    std::string text;  // UTF-8
    bool popup = false;
    std::vector<MenuTemplateItem> items;
};

// Limits on what a template may make: nesting and items in all.
constexpr int kMenuTemplateMaxDepth = 16;
constexpr std::size_t kMenuTemplateMaxItems = 4096;

// False for an unknown version, an item past the end, a level without its
// last item, or a template beyond the limits.
bool readMenuTemplate(const BYTE* data, DWORD size, std::vector<MenuTemplateItem>* items);

}  // namespace win
