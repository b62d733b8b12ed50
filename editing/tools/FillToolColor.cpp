/*
 * Holds the shared fill colour and stores a new value before notifying, so listeners that call
 * get() read it.
 */
#include "editing/tools/FillToolColor.h"

namespace VNT {

FillToolColor& FillToolColor::instance() {
    static FillToolColor fillColor;
    return fillColor;
}

void FillToolColor::set(BrickColor value) {
    if (value == color)
        return;
    color = value;
    notify(FillColorChanged{value});
}

}  // namespace VNT
