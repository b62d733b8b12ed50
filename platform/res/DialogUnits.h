// Dialog units of a template's font. The horizontal base unit is the
// average width of the 52 Latin letters, the vertical one the font's
// height, both measured with the face the font maps to, so layouts follow
// the pinned face rather than any other system's metrics. A rectangle in
// dialog units maps as x * baseX / 4 and y * baseY / 8 (rounded).
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/window/WinTypes.h"

namespace win {

struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

// The base units of `face` at `points` (at 96 pixels per inch); false when
// the font cannot be made or measured.
bool dialogBaseUnits(const char* face, int points, DialogBaseUnits* units);
// Maps the rectangle in place, as MapDialogRect does for a dialog.
void mapDialogUnits(const DialogBaseUnits& units, RECT* rect);

}  // namespace win
