// A pen: the style, width and colour that lines and outlines are drawn with.
#pragma once

#include "platform/gdi/objects/GdiObject.h"

namespace win {

class Pen : public GdiObject {
public:
    Pen(int style, int width, COLORREF color) : GdiObject(OBJ_PEN), style(style), width(width), color(color) {}

    int style;
    int width;
    COLORREF color;
    bool dcPen = false;  // the stock DC_PEN: its colour is the DC's pen colour
};

}  // namespace win
