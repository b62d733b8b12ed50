/*
 * Paints the caption and its button in three looks. One factory for captions and one for buttons
 * pick the class from the theme number: 1 and 2 have classes of their own, and other numbers get
 * the default. Caption themes read colours, style, text and icon straight from the CSTCaption they
 * are handed. Button themes reach their caption through captionOf and fall back to the base button
 * drawing when there is none. In a text-button caption the button draws the caption's text again
 * over its own background, so both sides must agree on font and format.
 */
#include "toolkit/controls/caption/Caption.h"

#include "toolkit/controls/color/ColorDrawing.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Windows.h"

#include <algorithm>

namespace VNT {

using win::CObject;
IMPLEMENT_DYNCREATE(CSTCaptionThemeFactory, CSTThemeManagerStyleFactory)
IMPLEMENT_DYNCREATE(CSTCaptionButtonThemeFactory, CSTThemeManagerStyleFactory)

namespace {

// Used for the text of both the caption and the button, so the two are cut alike. DT_NOPREFIX
// prints an ampersand as it is. GetShownText repeats these flags and has to change with them.
constexpr win::UINT kCaptionTextFormat =
    win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX | win::DT_END_ELLIPSIS;

win::COLORREF captionThemeColor(int index) {
    return CSTKColorManager::Instance().GetColor(static_cast<win::COLORREF>(index));
}

win::COLORREF captionLunaColor(int index) {
    return CSTKColorManager::Instance().GetLunaColor(static_cast<win::COLORREF>(index));
}

win::RECT captionDeflated(win::RECT r, int by) {
    r.left += by;
    r.top += by;
    r.right -= by;
    r.bottom -= by;
    return r;
}

// Gradient numbers start at 1 here while the array starts at 0, so 4 selects m_grcGradients[3] and
// 0 is not allowed.
void captionGradient(win::CDC* dc, const win::RECT& r, int gradient) {
    CSTKDrawHelpers::Instance().GradientFillSplit(dc, &r, CSTKColorManager::Instance().m_grcGradients[gradient - 1],
                                                  win::FALSE);
}

// Null for a button of another class and for a caption button that isn't linked yet, as during
// CSTCaption::Create. Callers take null to mean plain button drawing.
CSTCaption* captionOf(CSTButton* button) {
    auto* own = dynamic_cast<CSTCaptionButton*>(button);
    return own ? own->m_pCaption : nullptr;
}

// The caption's text over the button, for a text-button caption.
void captionButtonText(win::CDC* dc, win::UINT state, const win::RECT& rect, CSTButton* button, bool offset,
                       win::COLORREF color) {
    CSTCaption* caption = captionOf(button);
    // A caption with a close button leaves m_bTextButton unset, so its text isn't repeated on the
    // button.
    if (!caption || !caption->m_bTextButton || caption->m_strText.empty())
        return;
    win::RECT r = rect;
    // Moves the text of a pushed button by one pixel without resizing its area: {0, 0, 80, 18}
    // becomes {1, 1, 81, 19}.
    if (offset && (state & win::ODS_SELECTED)) {
        ++r.left;
        ++r.top;
        ++r.right;
        ++r.bottom;
    }
    win::CFont* old = dc->SelectObject(caption->GetCaptionFont());
    dc->SetBkMode(win::TRANSPARENT);
    dc->SetTextColor(color);
    dc->DrawText(caption->m_strText.c_str(), static_cast<int>(caption->m_strText.size()), &r, kCaptionTextFormat);
    if (old)
        dc->SelectObject(old);
}

}  // namespace

// Caption themes.

void CSTCaptionTheme::RefreshMetrics() {
    // DrawCaptionBack uses these stored colours for its frames. They don't follow the system by
    // themselves, so the caption calls this method on colour and setting changes.
    m_clrDark.SetStandardValue(captionThemeColor(16));
    m_clrLight.SetStandardValue(captionThemeColor(20));
}

// Paints from the outside in: the border colour over everything, the 3-D frame on top, then the
// background colour inside. What the last fill leaves uncovered is the visible border.
void CSTCaptionTheme::DrawCaptionBack(win::CDC* dc, CSTCaption* caption, win::RECT* rect) {
    dc->SetBkMode(win::TRANSPARENT);
    win::RECT r = *rect;
    dc->FillSolidRect(&r, caption->m_clrBorder);
    const int style = caption->m_nCaptionStyle;
    // Sunken wins when both frame styles are set. Its second frame, one pixel further in, has the
    // two colours swapped, which gives the etched look.
    if (style & CaptionStyleSunken) {
        STColorFrame3d(dc, r, m_clrDark, m_clrLight);
        r = captionDeflated(r, 1);
        STColorFrame3d(dc, r, m_clrLight, m_clrDark);
        // Without a border, r still begins on the inner frame and the background would cover it,
        // so one more pixel is taken off. A border of 0 starts the background 2 pixels in; a
        // border of 3 starts it 4 pixels in, with 2 pixels of border colour showing.
        if (caption->m_nBorder == 0)
            r = captionDeflated(r, 1);
    } else if (style & CaptionStyleRaised) {
        STColorFrame3d(dc, r, m_clrLight, m_clrDark);
    }
    r = captionDeflated(r, caption->m_nBorder);
    dc->FillSolidRect(&r, caption->m_clrBack);
}

// The sunken and raised styles have no effect in this theme. A text-button caption is flat, with a
// border ring around m_clrBack; any other is filled with the border colour and framed, and
// m_clrBack goes unused.
void CSTCaptionThemeOfficeXP::DrawCaptionBack(win::CDC* dc, CSTCaption* caption, win::RECT* rect) {
    dc->FillSolidRect(rect, caption->m_clrBorder);
    if (caption->m_bTextButton) {
        const win::RECT r = captionDeflated(*rect, caption->m_nBorder);
        dc->FillSolidRect(&r, caption->m_clrBack);
    } else {
        STColorFrame3d(dc, *rect, captionThemeColor(20), captionThemeColor(16));
    }
}

void CSTCaptionThemeOffice2003::DrawCaptionBack(win::CDC* dc, CSTCaption* caption, win::RECT* rect) {
    const win::COLORREF line = captionLunaColor(54);
    // The caption's own border and background colours aren't used here. The choice between
    // gradients 1 and 4 is repeated in GetCaptionGradient and must stay the same, or an idle
    // button would stand out from the bar.
    if (caption->m_bTextButton) {
        captionGradient(dc, *rect, 1);
        STColorFrame3d(dc, *rect, line, line);
    } else {
        captionGradient(dc, *rect, 4);
        const win::RECT bottom{rect->left, rect->bottom - 1, rect->right, rect->bottom};
        dc->FillSolidRect(&bottom, line);
    }
}

void CSTCaptionTheme::DrawCaptionText(win::CDC* dc, CSTCaption* caption) {
    if (caption->m_strText.empty())
        return;
    win::RECT r{};
    // The text is centred, but in a rectangle barely wider than itself that starts at the border,
    // so it appears at the left of the bar.
    caption->GetTextRect(&r);
    win::CFont* old = dc->SelectObject(caption->GetCaptionFont());
    dc->SetBkMode(win::TRANSPARENT);
    dc->SetTextColor(caption->m_clrText);
    dc->DrawText(caption->m_strText.c_str(), static_cast<int>(caption->m_strText.size()), &r, kCaptionTextFormat);
    if (old)
        dc->SelectObject(old);
}

// Places the icon at the right end of the given area, which the caption has already shortened for
// a close button.
void CSTCaptionTheme::DrawCaptionIcon(win::CDC* dc, CSTCaption* caption, win::RECT* rect) {
    if (!caption->m_hIcon)
        return;
    const int border = caption->m_nBorder;
    const int x = std::max<int>(border, rect->right - border - caption->m_cxIcon - 2);
    // Skips the icon when it doesn't fit. With a right edge of 200, a border of 1 and a 16-pixel
    // icon, x is 181 and 197 < 199 draws it; with a right edge of 18, x is 1 and 17 < 17 fails.
    if (x + caption->m_cxIcon < rect->right - border)
        win::DrawIconEx(dc->GetSafeHdc(), x, (rect->bottom - rect->top - caption->m_cyIcon) / 2, caption->m_hIcon,
                        caption->m_cxIcon, caption->m_cyIcon, 0, nullptr, win::DI_NORMAL);
}

CSTThemeManagerStyle* CSTCaptionThemeFactory::CreateTheme(int theme) {
    CSTCaptionTheme* style = theme == 1   ? new CSTCaptionThemeOfficeXP
                             : theme == 2 ? static_cast<CSTCaptionTheme*>(new CSTCaptionThemeOffice2003)
                                          : new CSTCaptionTheme;
    // The kind recorded always matches the class made: theme 5, for instance, gives the default
    // class and kind 0.
    style->m_nThemeKind = theme == 1 || theme == 2 ? theme : 0;
    return style;
}

// Caption-button themes.

CSTCaptionButtonTheme::CSTCaptionButtonTheme() { m_bOffsetHiliteText = win::FALSE; }

// The state doesn't matter for a linked button: hot, pushed or disabled, it keeps the caption's
// text colour.
win::COLORREF CSTCaptionButtonTheme::GetTextColor(win::UINT state, CSTButton* button) const {
    if (CSTCaption* caption = captionOf(button))
        return caption->m_clrText;
    return CSTButtonTheme::GetTextColor(state, button);
}

void CSTCaptionButtonTheme::DrawButtonText(win::CDC* dc, win::UINT state, const win::RECT& rect, CSTButton* button) {
    if (!captionOf(button)) {
        CSTButtonTheme::DrawButtonText(dc, state, rect, button);
        return;
    }
    captionButtonText(dc, state, rect, button, m_bOffsetHiliteText != win::FALSE, GetTextColor(state, button));
}

void CSTCaptionButtonTheme::DrawButtonBackground(win::DRAWITEMSTRUCT* item, CSTButton* button) {
    // Copies the caption's current background into the theme just before the base class draws, so
    // a colour changed since the last draw is picked up.
    if (CSTCaption* caption = captionOf(button))
        SetBackColor(caption->m_clrBack);
    CSTButtonTheme::DrawButtonBackground(item, button);
}

CSTCaptionButtonThemeOfficeXP::CSTCaptionButtonThemeOfficeXP() : CSTButtonThemeOfficeXP(win::FALSE) {
    m_bOffsetHiliteText = win::FALSE;
    m_bFadedIcon = win::FALSE;
    m_bRaiseIcon = win::FALSE;
}

win::COLORREF CSTCaptionButtonThemeOfficeXP::GetTextColor(win::UINT state, CSTButton* button) const {
    CSTCaption* caption = captionOf(button);
    if (!caption)
        return CSTButtonThemeOfficeXP::GetTextColor(state, button);
    // Disabled is tested first, so a disabled button stays grey even under the mouse. Otherwise a
    // hot or pushed button takes the hot colour and an idle one the caption's.
    if (state & win::ODS_DISABLED)
        return captionThemeColor(win::COLOR_GRAYTEXT);
    if (!button->IsHotOrCaptured() && !(state & win::ODS_SELECTED))
        return caption->m_clrText;
    return m_crHotText;
}

void CSTCaptionButtonThemeOfficeXP::DrawButtonText(win::CDC* dc, win::UINT state, const win::RECT& rect,
                                                   CSTButton* button) {
    if (!captionOf(button)) {
        CSTButtonThemeOfficeXP::DrawButtonText(dc, state, rect, button);
        return;
    }
    captionButtonText(dc, state, rect, button, false, GetTextColor(state, button));
}

void CSTCaptionButtonThemeOfficeXP::DrawButtonBackground(win::DRAWITEMSTRUCT* item, CSTButton* button) {
    CSTCaption* caption = captionOf(button);
    if (!caption) {
        CSTButtonThemeOfficeXP::DrawButtonBackground(item, button);
        return;
    }
    win::CDC dc;
    dc.Attach(item->hDC);
    const win::RECT r = item->rcItem;
    const bool pushed = (item->itemState & win::ODS_SELECTED) != 0;
    if (button->IsHotOrCaptured() || pushed) {
        // Pushed takes precedence over hot when both are true.
        dc.FillSolidRect(&r, captionThemeColor(pushed ? 33 : 31));
        STColorFrame3d(&dc, r, captionThemeColor(32), captionThemeColor(32));
    } else {
        // An idle button is filled with the caption's background colour, so it blends into the bar
        // around it.
        dc.FillSolidRect(&r, caption->m_clrBack);
        if (m_bNormalBorder)
            STColorFrame3d(&dc, r, m_crBorderShadow, m_crBorderShadow);
    }
    // The device context came with the draw request and isn't owned here; without Detach, the CDC
    // destructor would delete it.
    dc.Detach();
}

CSTCaptionButtonThemeOffice2003::CSTCaptionButtonThemeOffice2003() : CSTButtonThemeOffice2003(win::FALSE) {
    m_bOffsetHiliteText = win::FALSE;
}

void CSTCaptionButtonThemeOffice2003::DrawButtonText(win::CDC* dc, win::UINT state, const win::RECT& rect,
                                                     CSTButton* button) {
    if (!captionOf(button)) {
        CSTButtonThemeOffice2003::DrawButtonText(dc, state, rect, button);
        return;
    }
    captionButtonText(dc, state, rect, button, false, GetTextColor(state, button));
}

// Finds the colours by drawing the caption's whole gradient into a memory bitmap and reading the
// pixels under the button's top-left and bottom-right corners. It leaves both outputs untouched
// when it returns FALSE.
win::BOOL CSTCaptionButtonThemeOffice2003::GetCaptionGradient(const win::RECT* button, CSTCaption* caption,
                                                              win::COLORREF* from, win::COLORREF* to) {
    if (!caption || !win::IsWindow(caption->GetSafeHwnd()))
        return win::FALSE;
    win::RECT client{};
    caption->GetClientRect(&client);
    // An empty client area has no pixels to read, so there is nothing to sample.
    if (client.right <= 0 || client.bottom <= 0)
        return win::FALSE;
    win::CClientDC screen(caption);
    win::CDC memory;
    memory.CreateCompatibleDC(&screen);
    win::CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, client.right, client.bottom);
    win::CBitmap* old = memory.SelectObject(&bitmap);
    captionGradient(&memory, client, caption->m_bTextButton ? 1 : 4);
    win::POINT tl{button->left, button->top};
    // The right and bottom of a rectangle lie just outside it, so one is subtracted to reach the
    // last pixel inside: {100, 50, 180, 68} gives (179, 67).
    win::POINT br{button->right - 1, button->bottom - 1};
    win::ScreenToClient(caption->GetSafeHwnd(), &tl);
    win::ScreenToClient(caption->GetSafeHwnd(), &br);
    *from = memory.GetPixel(tl.x, tl.y);
    *to = memory.GetPixel(br.x, br.y);
    // The bitmap is destroyed before the memory DC, being declared after it, and GDI can't delete
    // a bitmap that is still selected into a DC.
    memory.SelectObject(old);
    return win::TRUE;
}

void CSTCaptionButtonThemeOffice2003::DrawButtonBackground(win::DRAWITEMSTRUCT* item, CSTButton* button) {
    CSTCaption* caption = captionOf(button);
    if (!caption) {
        CSTButtonThemeOffice2003::DrawButtonBackground(item, button);
        return;
    }
    win::CDC dc;
    dc.Attach(item->hDC);
    const win::RECT r = item->rcItem;
    const bool pushed = (item->itemState & win::ODS_SELECTED) != 0;
    if (pushed || button->IsHotOrCaptured()) {
        captionGradient(&dc, r, pushed ? 9 : 10);
        STColorFrame3d(&dc, r, captionLunaColor(32), captionLunaColor(32));
    } else {
        // An idle button continues the caption's gradient, using the colours found behind its
        // corners. GetCaptionGradient wants screen coordinates, hence GetWindowRect and not the
        // item rectangle.
        win::RECT screenRect{};
        button->GetWindowRect(&screenRect);
        win::COLORREF from = 0;
        win::COLORREF to = 0;
        if (GetCaptionGradient(&screenRect, caption, &from, &to))
            CSTKDrawHelpers::Instance().GradientFill(&dc, &r, from, to, win::FALSE);
    }
    dc.Detach();
}

// Uses the same theme numbers as CSTCaptionThemeFactory, so that a given number yields a caption
// and a button that match; keep the two in step.
CSTThemeManagerStyle* CSTCaptionButtonThemeFactory::CreateTheme(int theme) {
    CSTButtonTheme* style = theme == 1   ? new CSTCaptionButtonThemeOfficeXP
                            : theme == 2 ? static_cast<CSTButtonTheme*>(new CSTCaptionButtonThemeOffice2003)
                                         : new CSTCaptionButtonTheme;
    style->m_nThemeKind = theme == 1 || theme == 2 ? theme : 0;
    return style;
}

}  // namespace VNT
