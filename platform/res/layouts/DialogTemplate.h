// Dialog templates (the classic form): style, extended style (32 bits
// each), item count, x, y, cx, cy (16 bits each, dialog units); menu, class
// and title (each 0xFFFF and an ordinal, or a zero-terminated UTF-16
// string; an empty string for none); with DS_SETFONT the point size (16
// bits) and the face name. Each item starts on a 4-byte boundary: style,
// extended style, x, y, cx, cy, id (16 bits), class, title, and a 16-bit
// count of creation bytes that follow.
//
// The extended form starts with version 1 and 0xFFFF, a help id, then the
// extended style before the style; its font adds a 16-bit weight and the
// italic and character-set bytes; each item starts with a help id, has the
// extended style before the style and a 32-bit id.
#pragma once

#include "platform/window/WinTypes.h"

#include <string>
#include <vector>

namespace win {

constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CONTROL = 0x400;
constexpr DWORD DS_CENTER = 0x800;

struct DialogTemplateItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    WORD classOrdinal = 0;  // 0x80 button, 0x81 edit, 0x82 static, 0x83 list box, 0x84 scroll bar, 0x85 combo box
    std::string className;  // when classOrdinal is 0
    WORD titleOrdinal = 0;
    std::string title;
    std::vector<BYTE> creationData;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    WORD menuOrdinal = 0;
    std::string menu;
    WORD classOrdinal = 0;
    std::string className;
    std::string title;
    int pointSize = 0;  // with DS_SETFONT
    int weight = 0;     // the extended form's font weight
    std::string face;
    bool extended = false;
    std::vector<DialogTemplateItem> items;
};

// False when the header or any counted item lies past the end (the item
// count is checked against the bytes before anything is read by it).
bool readDialogTemplate(const BYTE* data, DWORD size, DialogTemplate* out);

}  // namespace win
