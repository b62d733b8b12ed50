/*
 * Adds the rich-edit messages to the plain edit by translating a character format to and from a
 * GDI font and two colours kept in EditState. Setting a format builds a font from the current one
 * and hands it to the window with WM_SETFONT, so layout follows the same route as for a font set
 * by the caller. Colours are stored as CLR_DEFAULT while they follow the system, and are resolved
 * only when painted or reported.
 */
#include "platform/comctl/edit/RichEdit.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/edit/Edit.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/edit/EditState.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Messaging.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"

#include <cstring>

namespace win {

namespace {

constexpr LRESULT kTextModeFailed = 1;

// The face, size and weight of a format applied to the edit's font.
void applyFont(EditState& st, const CHARFORMAT& cf) {
    // A format that changes only the colour leaves the font alone.
    if (!(cf.dwMask & (CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC)))
        return;
    LOGFONT lf;
    // Starting from the font in use keeps every attribute the mask does not name.
    HGDIOBJ current = st.font ? static_cast<HGDIOBJ>(st.font) : GetStockObject(DEFAULT_GUI_FONT);
    if (!GetObject(current, sizeof lf, &lf))
        return;
    if (cf.dwMask & CFM_FACE) {
        std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
        // The caller's name may fill all 32 bytes without a terminator, so the length is bounded.
        // The copy leaves room for one, and the memset has already put it there.
        const std::size_t n = strnlen(cf.szFaceName, sizeof cf.szFaceName);
        std::memcpy(lf.lfFaceName, cf.szFaceName, std::min(n, sizeof lf.lfFaceName - 1));
    }
    // The upper bound also keeps the multiplication within 32 bits. Adding 720, half the divisor,
    // rounds to the nearest pixel: 200 twips give (19200 + 720) / 1440 = 13. The negative sign
    // asks GDI for a character height rather than a cell height. A size outside the range leaves
    // the old height.
    if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0 && cf.yHeight <= 1440 * 20)
        lf.lfHeight = -(cf.yHeight * 96 + 720) / 1440;  // twips to pixels at 96 DPI
    if (cf.dwMask & CFM_BOLD)
        lf.lfWeight = (cf.dwEffects & CFE_BOLD) ? 700 : 400;
    if (cf.dwMask & CFM_ITALIC)
        lf.lfItalic = (cf.dwEffects & CFE_ITALIC) ? 1 : 0;
    // Made before the old one is given up, so a failure leaves the edit with its present font.
    HFONT made = CreateFontIndirect(&lf);
    if (!made)
        return;
    // Only a font made here is deleted; st.font may be the caller's.
    if (st.ownFont)
        DeleteObject(st.ownFont);
    st.ownFont = made;
    SendMessage(st.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
}

LRESULT setCharFormat(EditState& st, LPARAM lParam) {
    const auto* cf = reinterpret_cast<const CHARFORMAT*>(lParam);
    // cbSize tells the two records apart. Either may be read through CHARFORMAT because the shared
    // fields have the same offsets.
    if (!cf || (cf->cbSize != sizeof(CHARFORMAT) && cf->cbSize != sizeof(CHARFORMAT2)))
        return 0;
    if (cf->dwMask & CFM_COLOR)
        st.textColor = (cf->dwEffects & CFE_AUTOCOLOR) ? CLR_DEFAULT : cf->crTextColor;
    applyFont(st, *cf);
    InvalidateRect(st.hwnd, nullptr, FALSE);
    return 1;
}

LRESULT getCharFormat(const EditState& st, LPARAM lParam) {
    auto* cf = reinterpret_cast<CHARFORMAT*>(lParam);
    if (!cf || (cf->cbSize != sizeof(CHARFORMAT) && cf->cbSize != sizeof(CHARFORMAT2)))
        return 0;
    LOGFONT lf;
    HGDIOBJ current = st.font ? static_cast<HGDIOBJ>(st.font) : GetStockObject(DEFAULT_GUI_FONT);
    GetObject(current, sizeof lf, &lf);
    // The caller's mask is overwritten, not consulted: all the supported attributes are reported.
    cf->dwMask = CFM_COLOR | CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC;
    // Weights from 600 up count as bold, so a font set by the caller with a weight other than 400
    // or 700 is still classed.
    cf->dwEffects = (st.textColor == CLR_DEFAULT ? CFE_AUTOCOLOR : 0) | (lf.lfWeight >= 600 ? CFE_BOLD : 0) |
                    (lf.lfItalic ? CFE_ITALIC : 0);
    cf->crTextColor = st.textColor == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : st.textColor;
    const int pixels = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    // Whole pixels are reported, so a size may not come back exactly: 200 twips became 13 pixels,
    // which read back as 195.
    cf->yHeight = pixels * 1440 / 96;
    std::memset(cf->szFaceName, 0, sizeof cf->szFaceName);
    std::memcpy(cf->szFaceName, lf.lfFaceName,
                std::min(sizeof cf->szFaceName - 1, strnlen(lf.lfFaceName, sizeof lf.lfFaceName)));
    return static_cast<LRESULT>(cf->dwMask);
}

}  // namespace

bool handleRichMessage(EditState& st, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case EM_SETCHARFORMAT: *result = setCharFormat(st, lParam); return true;
    case EM_GETCHARFORMAT: *result = getCharFormat(st, lParam); return true;
    case EM_SETBKGNDCOLOR: {
        const COLORREF old = st.background == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : st.background;
        // A non-zero wParam returns to the system colour and lParam is then ignored. The answer is
        // the previous colour, already resolved to a real one.
        st.background = wParam ? CLR_DEFAULT : static_cast<COLORREF>(lParam);
        InvalidateRect(st.hwnd, nullptr, FALSE);
        *result = static_cast<LRESULT>(old);
        return true;
    }
    case EM_SETEVENTMASK: {
        const unsigned long old = st.eventMask;
        // Keeps 32 bits where unsigned long is wider, so a sign-extended lParam leaves no stray
        // high bits.
        st.eventMask = static_cast<unsigned long>(lParam) & 0xFFFFFFFFul;
        *result = static_cast<LRESULT>(old);
        return true;
    }
    case EM_GETEVENTMASK: *result = static_cast<LRESULT>(st.eventMask); return true;
    case EM_SETTEXTMODE: {
        // Only an empty control changes mode; every mode shows plain text.
        const WPARAM kinds = TM_PLAINTEXT | TM_RICHTEXT;
        // Plain and rich text exclude each other, so asking for both fails. An accepted mode is
        // not stored, and EM_GETTEXTMODE gives a fixed answer.
        if (!st.text.empty() || (wParam & kinds) == kinds) {
            *result = kTextModeFailed;
            return true;
        }
        *result = 0;
        return true;
    }
    case EM_GETTEXTMODE:
        *result = static_cast<LRESULT>(TM_PLAINTEXT | TM_SINGLELEVELUNDO | TM_MULTICODEPAGE);
        return true;
    default: return false;
    }
}

void registerRichEditClasses() {
    registerControlClass("RichEdit20A", &richEditWindowProc, LoadCursor(nullptr, IDC_IBEAM));
    registerControlClass("RICHEDIT", &richEditWindowProc, LoadCursor(nullptr, IDC_IBEAM));
}

}  // namespace win
