/*
 * Paints a rectangle with a two-colour checker through a monochrome pattern brush built and freed
 * within each call; the shorter overload takes its colours from the shared colour table and passes
 * them to the longer one.
 */
#include "toolkit/common/drawing/CheckerFill.h"

#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "toolkit/common/color/ColorManager.h"

namespace VNT {

void STKFillCheckerRect(win::HDC dc, const win::RECT& rect) {
    const CSTKColorManager& colors = CSTKColorManager::Instance();
    STKFillCheckerRect(dc, rect, colors.GetColor(15), colors.GetColor(20));
}

void STKFillCheckerRect(win::HDC dc, const win::RECT& rect, win::COLORREF face, win::COLORREF highlight) {
    // Word-aligned rows of the monochrome bitmap.
    static const win::WORD kPattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    win::HBITMAP bitmap = win::CreateBitmap(8, 8, 1, 1, kPattern);
    win::HBRUSH brush = bitmap ? win::CreatePatternBrush(bitmap) : nullptr;
    if (brush) {
        win::HGDIOBJ oldBrush = win::SelectObject(dc, brush);
        // A monochrome pattern brush paints its 1 bits in the DC's background colour and its 0
        // bits in the text colour, so both must be set before PatBlt.
        const win::COLORREF oldBack = win::SetBkColor(dc, face);
        const win::COLORREF oldText = win::SetTextColor(dc, highlight);
        win::PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, win::PATCOPY);
        win::SelectObject(dc, oldBrush);
        win::SetBkColor(dc, oldBack);
        win::SetTextColor(dc, oldText);
        win::DeleteObject(brush);
    }
    // Outside the brush test, so the bitmap is freed even when CreatePatternBrush fails.
    if (bitmap)
        win::DeleteObject(bitmap);
}

}  // namespace VNT
