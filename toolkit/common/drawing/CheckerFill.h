// The checker fill of checked buttons and colour cells: an 8 x 8 pattern
// whose rows alternate 0x55 and 0xAA, its set bits in the face colour and
// its clear bits in the highlight colour, aligned to the DC's brush origin.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/window/WinTypes.h"

namespace VNT {

// In the colour table's face (15) and highlight (20) colours.
void STKFillCheckerRect(win::HDC dc, const win::RECT& rect);
// In the given colours. The DC's brush and colours are restored; nothing
// is drawn when GDI cannot make the pattern.
void STKFillCheckerRect(win::HDC dc, const win::RECT& rect, win::COLORREF face, win::COLORREF highlight);

}  // namespace VNT
