// The face of a backpack item's square slot, shared by the backpack bar and
// the starter pack's panel: the translucent backing, the number box in the
// lower-left corner, a green outline while the item is selected, and the
// item's icon inset by the scaled font size.
#pragma once

#include "characters/backpack/BackpackItem.h"
#include "gui/widgets/WidgetImageGroup.h"

#include "V3D/Rect2D.h"

namespace VNT {

class Adorn;

namespace BackpackItemFace {

// The backing, then the number box with the number unless it is 0.
void drawSlot(Adorn* adorn, const V3D::Rect2D& r, int number, bool backing);
// The outline of a selected item and its icon; false when the icon is not
// there (the caller then shows the name).
bool drawItem(Adorn* adorn, const V3D::Rect2D& r, const BackpackItem& item, WidgetImageGroup& images,
              const Instance* context, bool enabled, int state);

}  // namespace BackpackItemFace
}  // namespace VNT
