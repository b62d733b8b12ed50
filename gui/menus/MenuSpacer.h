// A gap of a fixed size in a bar; it draws nothing.
#pragma once

#include "gui/items/GuiItem.h"

namespace VNT {

class MenuSpacer : public GuiItem {
public:
    MenuSpacer(float width, float height) { size = V3D::Vector2(width, height); }
};

}  // namespace VNT
