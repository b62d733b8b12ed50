/*
 * Measures a font to find a dialog's base units, then uses them to turn dialog units into pixels.
 * Horizontally a dialog unit is a quarter of the average letter width, vertically an eighth of the
 * font height.
 */
#include "platform/res/DialogUnits.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/text/Text.h"

#include <cstring>

namespace win {

namespace {

constexpr int kPixelsPerInch = 96;

// Multiplies in 64 bits so the product cannot overflow. The denominator must be positive for the
// rounding to hold.
int scaled(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    // Rounded half away from zero, as MulDiv rounds.
    return static_cast<int>(product >= 0 ? (product + denominator / 2) / denominator
                                         : (product - denominator / 2) / denominator);
}

}  // namespace

bool dialogBaseUnits(const char* face, int points, DialogBaseUnits* units) {
    if (!face || points <= 0 || points > 1000 || !units)
        return false;
    LOGFONT lf;
    // A negative height asks for the character height rather than the cell height. At 9 points it
    // is -(864 + 36) / 72 = -12.
    lf.lfHeight = -scaled(points, kPixelsPerInch, 72);
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    HFONT font = CreateFontIndirect(&lf);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!font || !dc) {
        if (font)
            DeleteObject(font);
        if (dc)
            DeleteDC(dc);
        return false;
    }
    HGDIOBJ old = SelectObject(dc, font);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent;
    TEXTMETRIC metrics;
    const bool measured =
        GetTextExtentPoint32(dc, kLetters, 52, &extent) && GetTextMetrics(dc, &metrics) && extent.cx > 0;
    // The font must be out of the device context before it is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    if (!measured)
        return false;
    // Rounds the average over 52 letters to the nearest pixel: a width of 338 gives 13, then 14 /
    // 2 = 7, for an average of 6.5.
    units->x = (extent.cx / 26 + 1) / 2;
    units->y = metrics.tmHeight;
    return true;
}

// Scales edges rather than sizes, so rectangles sharing an edge still share it. With x at 6, an
// edge at 7 gives (42 + 2) / 4 = 11.
void mapDialogUnits(const DialogBaseUnits& units, RECT* rect) {
    rect->left = scaled(rect->left, units.x, 4);
    rect->right = scaled(rect->right, units.x, 4);
    rect->top = scaled(rect->top, units.y, 8);
    rect->bottom = scaled(rect->bottom, units.y, 8);
}

}  // namespace win
