// ChooseColor: the modal colour dialog, drawn by the dialog manager.
//
// The left part holds the 48 basic colours (kBasicColors, eight columns of
// six rows), the caller's 16 custom colours, "Define Custom Colors >>",
// OK and Cancel. The custom part (shown at once with CC_FULLOPEN, on the
// button otherwise; CC_PREVENTFULLOPEN disables the button) holds the
// hue/saturation field, the luminance bar, a sample of the colour, the six
// number edits (hue, saturation and luminance 0..239, red, green and blue
// 0..255) and "Add to Custom Colors". A click on a swatch, in the field or
// on the bar, or a number typed into an edit makes the current colour, and
// every other control follows it.
//
// CC_RGBINIT starts with rgbResult (the swatch holding it, if one does, is
// selected); without it the dialog starts black. "Add to Custom Colors"
// puts the current colour into the selected custom slot (slot 0 at first,
// or the custom swatch last clicked) and selects the next one. OK writes
// rgbResult and the 16 colours back to the caller's array and answers
// TRUE; Cancel, Escape or closing answers FALSE with CommDlgExtendedError
// 0 and writes nothing. Every colour is solid on this system's 32-bit
// screens, so CC_SOLIDCOLOR and CC_ANYCOLOR change nothing.
//
// CC_ENABLEHOOK calls lpfnHook with every message first (WM_INITDIALOG's
// lParam is the record); a non-zero answer stops the default handling.
// Caller templates are not offered: CC_ENABLETEMPLATE and
// CC_ENABLETEMPLATEHANDLE are refused.
//
// Failures answer FALSE with CommDlgExtendedError: CDERR_STRUCTSIZE,
// CDERR_INITIALIZATION (no record, no custom-colour array), CDERR_NOHOOK
// (the hook flag without a hook), CDERR_NOTEMPLATE (a template asked for),
// CDERR_DIALOGFAILURE (the dialog could not be made).
#pragma once

#include "platform/comctl/CommonDialogErrors.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/window/WinTypes.h"

namespace win {

using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORA {
    DWORD lStructSize = sizeof(CHOOSECOLORA);
    HWND hwndOwner = nullptr;
    HWND hInstance = nullptr;
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr;  // 16 entries, kept by the caller
    DWORD Flags = 0;
    LPARAM lCustData = 0;
    LPCCHOOKPROC lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};
using CHOOSECOLOR = CHOOSECOLORA;

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_SHOWHELP = 0x00000008;
constexpr DWORD CC_ENABLEHOOK = 0x00000010;
constexpr DWORD CC_ENABLETEMPLATE = 0x00000020;
constexpr DWORD CC_ENABLETEMPLATEHANDLE = 0x00000040;
constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

// The controls' ids, for scripts and tests.
constexpr int kColorBasicFirst = 720;   // the 48 basic swatches: 720..767
constexpr int kColorCustomFirst = 800;  // the 16 custom swatches: 800..815
constexpr int kColorDefineCustom = 719;
constexpr int kColorField = 710;  // hue across, saturation up
constexpr int kColorLumBar = 702;
constexpr int kColorSample = 709;
constexpr int kColorHue = 703;
constexpr int kColorSat = 704;
constexpr int kColorLum = 705;
constexpr int kColorRed = 706;
constexpr int kColorGreen = 707;
constexpr int kColorBlue = 708;
constexpr int kColorAddCustom = 712;

constexpr int kBasicColorCount = 48;
constexpr int kCustomColorCount = 16;
extern const COLORREF kBasicColors[kBasicColorCount];

// Hue, luminance and saturation on the dialog's 0..240 scale (hue 0..239;
// a grey has hue 160 and saturation 0).
void ColorRGBToHLS(COLORREF rgb, WORD* hue, WORD* luminance, WORD* saturation);
COLORREF ColorHLSToRGB(WORD hue, WORD luminance, WORD saturation);

BOOL ChooseColor(CHOOSECOLORA* cc);

}  // namespace win
