// The palettes of the tab painter: the base colours, the default set, the
// shadowed set, the Office 2003, Whidbey and Office 2007 sets and the
// visual-style set.
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/CheckerFill.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/common/theme/WinThemeWrapper.h"
#include "toolkit/dockingpane/tabs/TabManager.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

namespace VNT {

namespace {

using namespace win;

// Indexes go through the shared colour manager rather than straight to Windows, so the same call
// serves the COLOR_ constants and the plain numbers, such as 36 or 57, that the sets below pass
// in.
COLORREF tabcolorSys(int index) { return CSTKColorManager::Instance().GetColor(static_cast<COLORREF>(index)); }

// The visual style's palettes are off for this painter or for the whole
// toolkit.
bool tabcolorLunaDisabled(const CSTKTabPaintManager* painter) {
    // A null painter skips its own switch, so only the toolkit-wide flag then counts.
    return (painter && painter->m_bDisableThemePalettes) || CSTKColorManager::Instance().m_bDisableLunaColors;
}

// A null painter reads as appearance 0, so the later tests for appearances 4, 5 and 7 all fail for
// it.
int tabcolorAppearance(const CSTKTabPaintManager* painter) { return painter ? painter->GetAppearance() : 0; }

// The Office 2003 palette of one visual style.
struct TabcolorLuna {
    // The tables below fill these fields by position, so reordering them silently swaps colours.
    // In the blue table the tenth value, RGB(255, 240, 201), lands in hot.
    COLORREF frameBorder, darkShadow, shadow, stateBorder, headerOuter, headerClient, panelOuter, panelClient, normal,
        hot;
};

const TabcolorLuna kTabcolorBlue = {RGB(59, 97, 156),   RGB(0, 53, 154),    RGB(117, 166, 241), RGB(0, 0, 128),
                                    RGB(196, 218, 250), RGB(252, 253, 254), RGB(158, 190, 245), RGB(196, 218, 250),
                                    RGB(162, 192, 246), RGB(255, 240, 201)};
const TabcolorLuna kTabcolorOlive = {RGB(96, 128, 88),   RGB(96, 119, 107),  RGB(176, 194, 140), RGB(63, 93, 56),
                                     RGB(242, 241, 228), RGB(252, 254, 254), RGB(217, 217, 167), RGB(242, 241, 228),
                                     RGB(208, 222, 170), RGB(255, 240, 199)};
const TabcolorLuna kTabcolorSilver = {RGB(124, 124, 148), RGB(118, 116, 146), RGB(186, 185, 206), RGB(75, 75, 111),
                                      RGB(243, 243, 247), RGB(252, 254, 254), RGB(215, 215, 229), RGB(243, 243, 247),
                                      RGB(217, 217, 230), RGB(255, 238, 194)};

// Copies one palette into the set. Several entries feed two colours: frameBorder, for example,
// colours both the frame and the slanted border of the selected tab. The text colours and
// m_clrButtonPressed are left alone, so callers that want them changed must set them separately.
void tabcolorApplyLuna(CSTKTabPaintManager::CColorSetOffice2003& set, const TabcolorLuna& luna) {
    set.m_clrFrameBorder.SetStandardValue(luna.frameBorder);
    set.m_clrSlantedSelectedBorder.SetStandardValue(luna.frameBorder);
    set.m_csPropertyPage[2].SetStandardValue(luna.darkShadow);
    set.m_clrSlantedBorder.SetStandardValue(luna.darkShadow);
    set.m_csPropertyPage[1].SetStandardValue(luna.shadow);
    set.m_clrSlantedInnerShadow.SetStandardValue(luna.shadow);
    set.m_clrSlantedInnerHighlight.SetStandardValue(RGB(255, 255, 255));
    // This value, the white inner highlight and the selected button colour are literals because
    // they are the same for all three palettes.
    set.m_clrStateButtonFace.SetStandardColor(RGB(255, 192, 111));
    set.m_clrStateButtonBorder.SetStandardColor(luna.stateBorder);
    set.m_clrNavigateButtonBorder.SetStandardValue(luna.stateBorder);
    set.m_clrHeaderFace.SetStandardValue(luna.headerOuter, luna.headerClient);
    set.m_clrAutoHideFace.SetStandardValue(luna.panelOuter, luna.panelClient);
    set.m_clrButtonNormal.SetStandardValue(luna.normal);
    set.m_clrButtonSelected.SetStandardValue(RGB(255, 194, 115));
    set.m_clrButtonHighlighted.SetStandardValue(luna.hot);
}

// Every colour of `set` whose standard value is -1 takes the standard
// value of the same colour in `fallback`.
void tabcolorKeepWhereMissing(CSTKTabPaintManager::CColorSetOffice2003& set,
                              const CSTKTabPaintManager::CColorSetOffice2003& fallback) {
    auto keep = [](CSTKPaintManagerColor& to, const CSTKPaintManagerColor& from) {
        // Only a colour still at CLR_NONE is replaced, so a value that was found is kept. If the
        // fallback is CLR_NONE as well, the colour stays without a value.
        if (to.GetStandardColor() == CLR_NONE)
            to.SetStandardValue(from.GetStandardColor());
    };
    keep(set.m_clrFrameBorder, fallback.m_clrFrameBorder);
    keep(set.m_clrSlantedSelectedBorder, fallback.m_clrSlantedSelectedBorder);
    keep(set.m_csPropertyPage[2], fallback.m_csPropertyPage[2]);
    keep(set.m_clrSlantedBorder, fallback.m_clrSlantedBorder);
    keep(set.m_csPropertyPage[1], fallback.m_csPropertyPage[1]);
    keep(set.m_clrSlantedInnerShadow, fallback.m_clrSlantedInnerShadow);
    // The two ends of a gradient are checked one by one, so a face with a single missing end gets
    // just that end from the fallback.
    keep(set.m_clrHeaderFace.clrLight, fallback.m_clrHeaderFace.clrLight);
    keep(set.m_clrHeaderFace.clrDark, fallback.m_clrHeaderFace.clrDark);
    keep(set.m_clrAutoHideFace.clrLight, fallback.m_clrAutoHideFace.clrLight);
    keep(set.m_clrAutoHideFace.clrDark, fallback.m_clrAutoHideFace.clrDark);
    keep(set.m_clrButtonNormal, fallback.m_clrButtonNormal);
    keep(set.m_clrButtonSelected, fallback.m_clrButtonSelected);
    keep(set.m_clrButtonHighlighted, fallback.m_clrButtonHighlighted);
    keep(set.m_clrNavigateButtonBorder, fallback.m_clrNavigateButtonBorder);
    // Text colours fall back to the system button text, since tabcolorApplyLuna gives the fallback
    // set no text colours to copy.
    const COLORREF text = tabcolorSys(COLOR_BTNTEXT);
    for (CSTKPaintManagerColor* c : {&set.m_clrButtonText, &set.m_clrHighlightText, &set.m_clrSelectedText})
        if (c->GetStandardColor() == CLR_NONE)
            c->SetStandardValue(text);
}

// Being hot is recorded on the strip, not on the button: the button is compared with the one its
// strip holds as highlighted. A button without an owner is never hot.
bool tabcolorHot(CSTKTabManagerNavigateButton* button) {
    CSTKTabManager* strip = button->GetOwner();
    return strip && strip->GetHighlightedButton() == button;
}

// A flat navigate button: a fill or a top-to-bottom gradient and a frame.
void tabcolorButtonBox(CDC* dc, const RECT& rc, COLORREF top, COLORREF bottom, COLORREF frame) {
    // A CLR_NONE end or an empty rectangle skips the fill, but the frame below is drawn
    // regardless. Passing the same colour for top and bottom gives a flat fill.
    if (top != CLR_NONE && bottom != CLR_NONE && rc.right > rc.left && rc.bottom > rc.top)
        CSTKDrawHelpers::Instance().GradientFill(dc, &rc, top, bottom, FALSE);
    CSTKTabPaintManager::Draw3dFrame(dc, rc, frame, frame);
}

}  // namespace

// Gives the colours their standard values from the system palette. The derived sets run this
// first, directly or through their own base, and then overwrite what differs, so an assignment
// placed before that call would be lost.
void CSTKTabPaintManager::CColorSet::RefreshMetrics() {
    // The manager's shared colours are refreshed before the lookups below, so that these read
    // current values after a system colour change.
    CSTKColorManager::RefreshGlobalColors();
    const COLORREF face = tabcolorSys(COLOR_3DFACE);
    const COLORREF shadow = tabcolorSys(COLOR_BTNSHADOW);
    const COLORREF highlight = tabcolorSys(COLOR_3DHIGHLIGHT);
    const COLORREF text = tabcolorSys(COLOR_BTNTEXT);
    m_clrHeaderFace.SetStandardColor(face);
    // Reads back the header face set on the line above, so the two lines must stay in this order.
    m_clrAutoHideFace.SetStandardValue(m_clrHeaderFace.clrLight, m_clrHeaderFace.clrDark);
    m_clrFrameBorder.SetStandardValue(shadow);
    m_clrControlFace.SetStandardValue(face);
    m_clrButtonHighlight.SetStandardValue(highlight);
    // The painter may still be null here, so it is tested before its appearance is read.
    // Appearance 7 gives the selected tab the window colour, the others the button face.
    const bool sheetShape = m_pPaintManager && m_pPaintManager->GetAppearance() == 7;
    m_clrButtonSelected.SetStandardValue(sheetShape ? tabcolorSys(COLOR_WINDOW) : face);
    m_clrButtonHighlighted.SetStandardValue(face);
    m_clrButtonPressed.SetStandardValue(face);
    m_clrButtonNormal.SetStandardValue(face);
    m_clrButtonText.SetStandardValue(text);
    m_clrButtonTextInactive.SetStandardValue(text);
    m_clrSelectedText.SetStandardValue(text);
    m_clrHighlightText.SetStandardValue(RGB(0, 0, 128));
    m_clrDisabledText.SetStandardValue(tabcolorSys(COLOR_GRAYTEXT));
    m_clrStateButtonFace.SetStandardColor(tabcolorSys(COLOR_WINDOW));
    m_clrStateButtonBorder.SetStandardColor(tabcolorSys(COLOR_HIGHLIGHT));
    m_csPropertyPage[0].SetStandardValue(highlight);
    m_csPropertyPage[1].SetStandardValue(shadow);
    m_csPropertyPage[2].SetStandardValue(tabcolorSys(COLOR_3DDKSHADOW));
    m_clrSlantedBorder.SetStandardValue(shadow);
    m_clrSlantedSelectedBorder.SetStandardValue(shadow);
    m_clrSlantedInnerShadow.SetStandardValue(face);
    m_clrSlantedInnerHighlight.SetStandardValue(face);
    // The two arrays run in parallel with the six sheet edges. CLR_NONE marks an edge without a
    // colour: the selected tab has three of these, the normal tab one.
    const COLORREF selected[6] = {text, shadow, text, CLR_NONE, CLR_NONE, CLR_NONE};
    const COLORREF normal[6] = {text, shadow, text, tabcolorSys(COLOR_WINDOW), shadow, CLR_NONE};
    for (int i = 0; i < 6; ++i) {
        m_csSheetSelectedEdges[i].SetStandardValue(selected[i]);
        m_csSheetNormalEdges[i].SetStandardValue(normal[i]);
    }
}

// The tests run in order of priority: disabled, inactive strip, selected, highlighted. A selected
// tab in an inactive strip therefore gets the inactive colour, and a disabled one is grey whatever
// else holds. An item without a strip is treated as if its strip were active.
void CSTKTabPaintManager::CColorSet::SetTextColor(CDC* dc, CSTKTabManagerItem* item) {
    CSTKTabManager* strip = item->GetTabManager();
    COLORREF color = m_clrButtonText;
    if (!item->IsEnabled())
        color = m_clrDisabledText;
    else if (strip && !strip->IsActive())
        color = m_clrButtonTextInactive;
    else if (item->IsSelected())
        color = m_clrSelectedText;
    else if (item->IsHighlighted())
        color = m_clrHighlightText;
    dc->SetTextColor(color);
}

COLORREF CSTKTabPaintManager::CColorSet::GetItemColor(CSTKTabManagerItem* item) {
    // With item colours on, the item's own colour is used whether it is selected or not. Unlike
    // RefreshMetrics, this needs a painter, as the pointer is used without a test.
    if (m_pPaintManager->m_bItemColors)
        return item->GetColor();
    return item->IsSelected() ? m_clrButtonSelected.GetColor() : m_clrButtonNormal.GetColor();
}

// Callers name the colours by side, outer edge and client edge, and this turns them into the start
// and end that the drawing helper expects. For a bottom strip (position 2) with outer A and client
// B, the swap paints B at the top and A at the bottom, so A still lies on the outer edge.
void CSTKTabPaintManager::CColorSet::FillGradient(CDC* dc, RECT rc, COLORREF outer, COLORREF client, int position) {
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    // The value -2 is a marker for a checker pattern, not a colour; CColorSetDefault stores it in
    // its state button face. It has to be caught before the swaps and the gradient, which would
    // take it for a real colour.
    if (outer == static_cast<COLORREF>(-2)) {
        STKFillCheckerRect(*dc, rc, tabcolorSys(COLOR_3DFACE), tabcolorSys(COLOR_3DHIGHLIGHT));
        return;
    }
    // Inversion is applied before the swap for positions 2 and 3, so on those strips the two swaps
    // cancel out.
    if (m_pPaintManager->m_bInvertGradient)
        std::swap(outer, client);
    if (outer == CLR_NONE || client == CLR_NONE)
        return;
    // Top to bottom for a top strip, the other way for a bottom one; left
    // to right for a left strip, the other way for a right one.
    const bool horizontal = position == 1 || position == 3;
    if (position == 2 || position == 3)
        std::swap(outer, client);
    CSTKDrawHelpers::Instance().GradientFill(dc, &rc, outer, client, horizontal ? TRUE : FALSE);
}

void CSTKTabPaintManager::CColorSet::FillHeader(CDC* dc, RECT rc, CSTKTabManager* strip) {
    const COLORREF face = tabcolorSys(COLOR_3DFACE);
    // Only a header that is plain button face at both ends lets the parent's background show
    // through. The test order matters: DrawParentBackground paints, so it must not run for a
    // coloured header. If it returns false, the gradient below fills the header instead.
    if (m_clrHeaderFace.clrLight.GetColor() == face && m_clrHeaderFace.clrDark.GetColor() == face &&
        strip->DrawParentBackground(dc, rc))
        return;
    FillGradient(dc, rc, m_clrHeaderFace.clrLight, m_clrHeaderFace.clrDark, strip->GetPosition());
}

void CSTKTabPaintManager::CColorSet::FillClient(CDC* dc, RECT rc, CSTKTabManager* strip) {
    CSTKTabManagerItem* selected = strip->GetSelectedItem();
    // The page takes the colour of the selected tab so that the two look joined. Without a
    // selection it falls back to the selected button colour.
    const COLORREF color = selected ? GetItemColor(selected) : m_clrButtonSelected.GetColor();
    if (color != CLR_NONE && rc.right > rc.left && rc.bottom > rc.top)
        dc->FillSolidRect(&rc, color);
}

// A selected button gets a fill and a frame, while an unselected one gets only a separator line
// after it. The item must belong to a strip, because the strip's position decides the direction of
// both.
void CSTKTabPaintManager::CColorSet::FillStateButton(CDC* dc, RECT rc, CSTKTabManagerItem* item) {
    CSTKTabManager* strip = item->GetTabManager();
    if (item->IsSelected()) {
        if (m_pPaintManager->m_bItemColors)
            dc->FillSolidRect(&rc, item->GetColor());
        else
            FillGradient(dc, rc, m_clrStateButtonFace.clrLight, m_clrStateButtonFace.clrDark, strip->GetPosition());
        CSTKTabPaintManager::Draw3dFrame(dc, rc, m_clrStateButtonBorder.clrLight, m_clrStateButtonBorder.clrDark);
        return;
    }
    const COLORREF shadow = tabcolorSys(COLOR_BTNSHADOW);
    const COLORREF highlight = tabcolorSys(COLOR_3DHIGHLIGHT);
    // The separator is two pixels wide and lies just past the button, inset by two at its ends. On
    // a horizontal strip a button at {10, 0, 60, 20} gets its line at {60, 2, 62, 18}, outside the
    // rectangle passed in.
    if (strip->IsHorizontalPosition())
        CSTKTabPaintManager::Draw3dFrame(dc, RECT{rc.right, rc.top + 2, rc.right + 2, rc.bottom - 2}, shadow,
                                         highlight);
    else
        CSTKTabPaintManager::Draw3dFrame(dc, RECT{rc.left + 2, rc.bottom, rc.right - 2, rc.bottom + 2}, shadow,
                                         highlight);
}

COLORREF CSTKTabPaintManager::CColorSet::FillPropertyButton(CDC* dc, RECT rc, CSTKTabManagerItem* item) {
    const COLORREF color = GetItemColor(item);
    if (color != CLR_NONE && rc.right > rc.left && rc.bottom > rc.top)
        dc->FillSolidRect(&rc, color);
    // The colour is returned even if nothing was painted, so CLR_NONE tells the caller that the
    // tab has no flat fill behind it.
    return color;
}

void CSTKTabPaintManager::CColorSetDefault::RefreshMetrics() {
    CColorSet::RefreshMetrics();
    const COLORREF text = tabcolorSys(COLOR_BTNTEXT);
    const COLORREF shadow = tabcolorSys(COLOR_BTNSHADOW);
    const COLORREF window = tabcolorSys(COLOR_WINDOW);
    // This is the marker FillGradient turns into a checker pattern. Sets built on this one must
    // store real colours here to get a gradient.
    m_clrStateButtonFace.SetStandardColor(static_cast<COLORREF>(-2));
    m_clrStateButtonBorder.SetStandardValue(shadow, tabcolorSys(COLOR_3DHIGHLIGHT));
    // These edges replace the ones the base call stored, so the loop has to follow that call.
    const COLORREF selected[6] = {text, text, text, window, shadow, shadow};
    const COLORREF normal[6] = {text, text, text, CLR_NONE, CLR_NONE, CLR_NONE};
    for (int i = 0; i < 6; ++i) {
        m_csSheetSelectedEdges[i].SetStandardValue(selected[i]);
        m_csSheetNormalEdges[i].SetStandardValue(normal[i]);
    }
    // For appearance 7 this reverses the base choice: the selected tab becomes button face and the
    // others window colour.
    if (m_pPaintManager && m_pPaintManager->GetAppearance() == 7) {
        m_clrButtonSelected.SetStandardValue(tabcolorSys(COLOR_3DFACE));
        m_clrButtonNormal.SetStandardValue(window);
        m_clrFrameBorder.SetStandardValue(text);
    }
}

// Pressed and hot use the same two frame colours in opposite order, which makes the button look
// sunk or raised. A disabled button gets no frame. It reads system colours only, so it works on a
// set whose RefreshMetrics has not run.
void CSTKTabPaintManager::CColorSetDefault::FillNavigateButton(CDC* dc, CSTKTabManagerNavigateButton* button,
                                                               RECT& rc) {
    const COLORREF shadow = tabcolorSys(COLOR_BTNSHADOW);
    const COLORREF highlight = tabcolorSys(COLOR_3DHIGHLIGHT);
    CSTKTabManager* strip = button->GetOwner();
    if (button->IsEnabled() && button->IsPressed()) {
        CSTKTabPaintManager::Draw3dFrame(dc, rc, shadow, highlight);
        // The rectangle belongs to the caller, so moving it one pixel right and down also shifts
        // whatever the caller then draws in it: {0, 0, 14, 15} becomes {1, 1, 15, 16}.
        rc = RECT{rc.left + 1, rc.top + 1, rc.right + 1, rc.bottom + 1};
    } else if (button->IsEnabled() && strip && strip->GetHighlightedButton() == button) {
        CSTKTabPaintManager::Draw3dFrame(dc, rc, highlight, shadow);
    }
    dc->SetTextColor(tabcolorSys(COLOR_BTNTEXT));
}

// ---- shadowed set ----

void CSTKTabPaintManager::CColorSetVisualStudio::RefreshMetrics() {
    CColorSet::RefreshMetrics();
    const int appearance = tabcolorAppearance(m_pPaintManager);
    // Appearances 4 and 7 keep the plain button face from the base call, which also lets
    // FillHeader ask for the parent's background.
    if (appearance != 7 && appearance != 4)
        m_clrHeaderFace.SetStandardColor(tabcolorSys(48));
    if (appearance == 5) {
        m_clrButtonText.SetStandardValue(tabcolorSys(49));
        m_clrButtonTextInactive.SetStandardValue(tabcolorSys(49));
    }
    // Comes after the header face is final, because the auto-hide panel copies its dark end. On a
    // low-resolution display the panel uses plain button face instead.
    if (CSTKColorManager::Instance().IsLowResolution())
        m_clrAutoHideFace.SetStandardColor(tabcolorSys(COLOR_3DFACE));
    else
        m_clrAutoHideFace.SetStandardColor(m_clrHeaderFace.clrDark);
}

void CSTKTabPaintManager::CColorSetVisualStudio::FillNavigateButton(CDC* dc, CSTKTabManagerNavigateButton* button,
                                                                    RECT& rc) {
    const int appearance = tabcolorAppearance(m_pPaintManager);
    if (appearance == 7 || appearance == 4) {
        // Borrows the default drawing through a temporary set. It is never refreshed, which is
        // enough because that method takes its colours from the system and not from the set.
        CColorSetDefault fallback;
        fallback.m_pPaintManager = m_pPaintManager;
        fallback.FillNavigateButton(dc, button, rc);
        return;
    }
    const COLORREF text = tabcolorSys(COLOR_BTNTEXT);
    const COLORREF face = tabcolorSys(COLOR_3DFACE);
    // Works like the default set, including the one-pixel shift of the caller's rectangle, but
    // uses the text and face colours for a stronger frame.
    if (button->IsEnabled() && button->IsPressed()) {
        CSTKTabPaintManager::Draw3dFrame(dc, rc, text, face);
        rc = RECT{rc.left + 1, rc.top + 1, rc.right + 1, rc.bottom + 1};
    } else if (button->IsEnabled() && tabcolorHot(button)) {
        CSTKTabPaintManager::Draw3dFrame(dc, rc, face, text);
    }
    dc->SetTextColor(tabcolorSys(49));
}

// ---- Office 2003 ----

void CSTKTabPaintManager::CColorSetOffice2003::RefreshMetrics() {
    // The default values come first, then the colours below, then a palette if the system theme
    // has one. Each stage overwrites the one before, so the order decides the result.
    CColorSetDefault::RefreshMetrics();
    const COLORREF face = tabcolorSys(COLOR_3DFACE);
    m_clrHeaderFace.SetStandardValue(face, CSTKColorManager::BlendColors(face, tabcolorSys(COLOR_WINDOW), 205));
    m_clrStateButtonFace.SetStandardColor(tabcolorSys(36));
    m_clrButtonHighlighted.SetStandardValue(tabcolorSys(36));
    m_clrStateButtonBorder.SetStandardColor(tabcolorSys(37));
    m_clrButtonPressed.SetStandardValue(tabcolorSys(33));
    // Replaces the dark blue that the base set gives to highlighted text.
    m_clrHighlightText.SetStandardValue(tabcolorSys(COLOR_BTNTEXT));
    m_clrAutoHideFace.CopyStandardValue(m_clrHeaderFace);
    // Cleared on every refresh, so that a change to a theme without a palette does not leave
    // FillNavigateButton drawing the old gradients.
    m_bLunaColors = FALSE;
    if (!tabcolorLunaDisabled(m_pPaintManager)) {
        // Royale and Aero have no table of their own and share the blue one. With the palettes
        // disabled the switch is skipped, and the selected button keeps its value from the default
        // set.
        switch (CSTKColorManager::Instance().GetCurrentSystemTheme()) {
        case stkSystemThemeBlue:
        case stkSystemThemeRoyale:
        case stkSystemThemeAero:
            tabcolorApplyLuna(*this, kTabcolorBlue);
            m_bLunaColors = TRUE;
            break;
        case stkSystemThemeOlive:
            tabcolorApplyLuna(*this, kTabcolorOlive);
            m_bLunaColors = TRUE;
            break;
        case stkSystemThemeSilver:
            tabcolorApplyLuna(*this, kTabcolorSilver);
            m_bLunaColors = TRUE;
            break;
        default: m_clrButtonSelected.SetStandardValue(tabcolorSys(36)); break;
        }
    }
    // The palette tables hold no pressed colour, so it is set here for all three.
    if (m_bLunaColors)
        m_clrButtonPressed.SetStandardValue(RGB(254, 142, 75));
    // Runs after the palette has settled the frame border: edges 0 to 2 take that colour and edges
    // 3 to 5 get none.
    for (int i = 0; i < 6; ++i) {
        const COLORREF edge = i < 3 ? m_clrFrameBorder.GetColor() : CLR_NONE;
        m_csSheetSelectedEdges[i].SetStandardValue(edge);
        m_csSheetNormalEdges[i].SetStandardValue(edge);
    }
    // Must stay last, as it undoes the header and panel gradients of the palette. With both ends
    // at button face, FillHeader then tries the parent's background first.
    if (tabcolorAppearance(m_pPaintManager) == 4) {
        m_clrHeaderFace.SetStandardColor(face);
        m_clrAutoHideFace.SetStandardColor(face);
    }
}

// Pressed outranks highlighted, and either one replaces the item's own colour. The tab is painted
// from a blend with white on the outer side to the full colour on the client side, and the full
// colour is what the caller gets back.
COLORREF CSTKTabPaintManager::CColorSetOffice2003::FillPropertyButton(CDC* dc, RECT rc, CSTKTabManagerItem* item) {
    COLORREF c = GetItemColor(item);
    if (item->IsPressed())
        c = m_clrButtonPressed;
    else if (item->IsHighlighted())
        c = m_clrButtonHighlighted;
    if (c != CLR_NONE)
        FillGradient(dc, rc, CSTKColorManager::BlendColors(c, RGB(255, 255, 255), 300), c,
                     item->GetTabManager()->GetPosition());
    return c;
}

void CSTKTabPaintManager::CColorSetOffice2003::FillNavigateButton(CDC* dc, CSTKTabManagerNavigateButton* button,
                                                                  RECT& rc) {
    const bool hot = tabcolorHot(button);
    const bool pressed = button->IsPressed() != FALSE;
    COLORREF glyph = tabcolorSys(COLOR_BTNTEXT);
    if (button->IsEnabled() && (hot || pressed)) {
        // Only a button that is pressed with the pointer still on it gets the pressed look.
        // Pressed with the pointer moved away, or merely hot, it gets the lighter one. The
        // rectangle is not shifted here, unlike in the default set.
        const bool both = hot && pressed;
        if (m_bLunaColors) {
            tabcolorButtonBox(dc, rc, both ? RGB(254, 142, 75) : RGB(255, 242, 200),
                              both ? RGB(255, 207, 139) : RGB(255, 212, 151), m_clrNavigateButtonBorder);
        } else {
            // Without a palette the fill is flat, so the same colour is passed for both ends, and
            // the glyph changes colour along with it.
            const COLORREF fill = tabcolorSys(both ? 50 : 32);
            tabcolorButtonBox(dc, rc, fill, fill, tabcolorSys(both ? 33 : 31));
            glyph = tabcolorSys(both ? 47 : 45);
        }
    }
    dc->SetTextColor(glyph);
}

// ---- Whidbey ----

void CSTKTabPaintManager::CColorSetWhidbey::RefreshMetrics() {
    // Cleared first because only some themes below turn it on, and a value from an earlier theme
    // must not survive.
    m_bGradientButtons = FALSE;
    // If the style's palettes are allowed, the whole set is the Office 2003 one and the rest is
    // skipped. FillPropertyButton makes the same test, and the two must agree or tabs would be
    // drawn with the wrong set's rules.
    if (!tabcolorLunaDisabled(m_pPaintManager)) {
        CColorSetOffice2003::RefreshMetrics();
        return;
    }
    // This path starts from the plain base set, so neither the default set's checker face nor the
    // Office 2003 palettes are involved.
    CColorSet::RefreshMetrics();
    m_clrButtonSelected.SetStandardValue(tabcolorSys(COLOR_WINDOW));
    m_clrSelectedText.SetStandardValue(tabcolorSys(COLOR_WINDOWTEXT));
    m_clrButtonHighlighted.SetStandardValue(tabcolorSys(36));
    m_clrButtonPressed.SetStandardValue(tabcolorSys(33));
    m_clrHighlightText.SetStandardValue(tabcolorSys(COLOR_BTNTEXT));
    m_bLunaColors = FALSE;
    // The theme still matters with the palettes off: it picks the header colour and decides
    // whether tabs get a gradient. Themes not listed keep the system header colour and flat tabs.
    switch (CSTKColorManager::Instance().GetCurrentSystemTheme()) {
    case stkSystemThemeBlue:
    case stkSystemThemeOlive:
        m_clrHeaderFace.SetStandardColor(RGB(228, 226, 213));
        m_bGradientButtons = TRUE;
        break;
    case stkSystemThemeSilver:
        m_clrButtonNormal.SetStandardValue(RGB(245, 245, 248));
        m_clrHeaderFace.SetStandardColor(RGB(238, 238, 238));
        m_bGradientButtons = TRUE;
        break;
    default: break;
    }
    m_clrFrameBorder.SetStandardValue(tabcolorSys(57));
    m_clrSlantedSelectedBorder.SetStandardValue(tabcolorSys(57));
}

COLORREF CSTKTabPaintManager::CColorSetWhidbey::FillPropertyButton(CDC* dc, RECT rc, CSTKTabManagerItem* item) {
    // While the style's colours are allowed this set is the Office 2003
    // set, tab fills included.
    if (!tabcolorLunaDisabled(m_pPaintManager))
        return CColorSetOffice2003::FillPropertyButton(dc, rc, item);
    // On this path only highlighting changes the item's colour; being pressed makes no difference.
    COLORREF c = GetItemColor(item);
    if (item->IsHighlighted())
        c = m_clrButtonHighlighted;
    if (c == CLR_NONE)
        return c;
    // FillGradient rejects an empty rectangle itself, while the solid fill needs the test in its
    // own branch.
    if (m_bGradientButtons)
        FillGradient(dc, rc, CSTKColorManager::BlendColors(c, RGB(255, 255, 255), 300), c,
                     item->GetTabManager()->GetPosition());
    else if (rc.right > rc.left && rc.bottom > rc.top)
        dc->FillSolidRect(&rc, c);
    return c;
}

// ---- Office 2007 ----

void CSTKTabPaintManager::CColorSetOffice2007::RefreshMetrics() {
    // Supplies values for colours the image set does not cover, such as the control face and the
    // pressed button.
    CColorSetOffice2003::RefreshMetrics();
    const CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    if (images.IsValid()) {
        auto color = [&images](const char* section, const char* key) { return images.GetImageColor(section, key); };
        m_clrFrameBorder.SetStandardValue(color("TabManager", "FrameBorder"));
        // Related colours are read back from the one just set, so a single key drives both. If the
        // key is missing, CLR_NONE passes on to both, and the fallback step below repairs each.
        m_clrSlantedSelectedBorder.SetStandardValue(m_clrFrameBorder.GetColor());
        m_csPropertyPage[2].SetStandardValue(color("TabManager", "DarkShadow"));
        m_clrSlantedBorder.SetStandardValue(m_csPropertyPage[2].GetColor());
        m_csPropertyPage[1].SetStandardValue(color("TabManager", "LightShadow"));
        m_clrSlantedInnerShadow.SetStandardValue(m_csPropertyPage[1].GetColor());
        m_clrHeaderFace.SetStandardColor(color("Ribbon", "RibbonFace"));
        m_clrAutoHideFace.CopyStandardValue(m_clrHeaderFace);
        m_clrButtonNormal.SetStandardValue(color("Window", "ButtonFace"));
        m_clrButtonSelected.SetStandardValue(color("Window", "HighlightChecked"));
        m_clrButtonHighlighted.SetStandardValue(color("Window", "HighlightSelected"));
        m_clrNavigateButtonBorder.SetStandardValue(color("Window", "WindowFrame"));
        m_clrButtonText.SetStandardValue(color("Ribbon", "TabNormalText"));
        m_clrHighlightText.SetStandardValue(color("Ribbon", "TabNormalText"));
        m_clrSelectedText.SetStandardValue(color("Ribbon", "TabSelectedText"));
        m_clrSlantedInnerHighlight.SetStandardValue(RGB(255, 255, 255));
        // A key the set lacks keeps the blue Office 2003 value rather than
        // drawing nothing.
        CColorSetOffice2003 blue;
        // This helper set is never refreshed. The palette applied to it fills each colour that
        // tabcolorKeepWhereMissing copies from it.
        blue.m_pPaintManager = m_pPaintManager;
        tabcolorApplyLuna(blue, kTabcolorBlue);
        tabcolorKeepWhereMissing(*this, blue);
    } else {
        // Without an image set: the blue Office 2003 palette.
        tabcolorApplyLuna(*this, kTabcolorBlue);
        // tabcolorApplyLuna leaves these two alone, so they are set explicitly over what the
        // Office 2003 refresh stored.
        m_clrButtonPressed.SetStandardValue(tabcolorSys(33));
        m_clrHighlightText.SetStandardValue(tabcolorSys(COLOR_BTNTEXT));
    }
    m_bLunaColors = TRUE;
}

void CSTKTabPaintManager::CColorSetOffice2007::FillNavigateButton(CDC* dc, CSTKTabManagerNavigateButton* button,
                                                                  RECT& rc) {
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    // Without images this goes straight to the default frames and bypasses the Office 2003
    // gradients.
    if (!images.IsValid()) {
        CColorSetDefault::FillNavigateButton(dc, button, rc);
        return;
    }
    // A button tied to an item leaves the text colour already in the device context as it is.
    if (!button->GetItem())
        dc->SetTextColor(m_clrButtonText);
    // Pressed wins over hot: it selects state 1 of the picture's four, hot selects state 0. The
    // text turns black in both cases, even if the picture could not be loaded.
    if (button->IsEnabled() && (button->IsPressed() || tabcolorHot(button))) {
        // A missing picture draws no background.
        if (CSTKOffice2007Image* face = images.LoadImage("ToolbarButtons22"))
            face->DrawImageState(dc, rc, face->GetSource(button->IsPressed() ? 1 : 0, 4), RECT{8, 8, 8, 8}, CLR_NONE);
        dc->SetTextColor(RGB(0, 0, 0));
    }
}

// ---- visual style ----

CSTKTabPaintManager::CColorSetWinXP::CColorSetWinXP()
    : m_pTabTheme(new CSTKWinThemeWrapper()), m_pToolbarTheme(new CSTKWinThemeWrapper()) {}

CSTKTabPaintManager::CColorSetWinXP::~CColorSetWinXP() {
    // Both wrappers were allocated by the constructor and belong to this set, so they are released
    // here.
    delete m_pTabTheme;
    delete m_pToolbarTheme;
}

// Speaks for the tab theme only. State and navigate buttons test the toolbar theme themselves, so
// one kind can be themed while the other falls back to the default drawing.
BOOL CSTKTabPaintManager::CColorSetWinXP::IsAppThemed() {
    return m_pTabTheme->IsThemeOpen() && m_pTabTheme->IsAppThemed() ? TRUE : FALSE;
}

void CSTKTabPaintManager::CColorSetWinXP::RefreshMetrics() {
    CColorSetDefault::RefreshMetrics();
    // Has to be opened before IsAppThemed is asked, since that call reports false while the theme
    // is closed.
    m_pTabTheme->OpenThemeData(nullptr, "TAB");
    if (IsAppThemed()) {
        // The theme paints the page with its own border, so the edge colours are removed to avoid
        // a second frame around it.
        for (CSTKPaintManagerColor& edge : m_csPropertyPage)
            edge.SetStandardValue(CLR_NONE);
        m_clrHighlightText = m_clrButtonText;
    }
    m_pToolbarTheme->OpenThemeData(nullptr, "TOOLBAR");
}

void CSTKTabPaintManager::CColorSetWinXP::FillClient(CDC* dc, RECT rc, CSTKTabManager* strip) {
    if (!IsAppThemed()) {
        CColorSetDefault::FillClient(dc, rc, strip);
        return;
    }
    // On a bottom or right strip the page grows by one pixel towards the tabs: with position 2,
    // {0, 0, 100, 80} is painted as {0, 0, 100, 81}. The rectangle is a copy, so the caller's
    // stays unchanged.
    if (strip->GetPosition() == 2)
        rc.bottom += 1;
    else if (strip->GetPosition() == 3)
        rc.right += 1;
    m_pTabTheme->DrawThemeBackground(*dc, 9, 0, &rc, nullptr);
}

void CSTKTabPaintManager::CColorSetWinXP::FillStateButton(CDC* dc, RECT rc, CSTKTabManagerItem* item) {
    // Unselected buttons also take the default path, which gives them the separator line rather
    // than a themed background.
    if (!(m_pToolbarTheme->IsThemeOpen() && m_pToolbarTheme->IsAppThemed()) || !item->IsSelected()) {
        CColorSetDefault::FillStateButton(dc, rc, item);
        return;
    }
    m_pToolbarTheme->DrawThemeBackground(*dc, 1, item->IsHighlighted() ? 6 : 5, &rc, nullptr);
}

COLORREF CSTKTabPaintManager::CColorSetWinXP::FillPropertyButton(CDC* dc, RECT rc, CSTKTabManagerItem* item) {
    if (!IsAppThemed())
        return CColorSetDefault::FillPropertyButton(dc, rc, item);
    CSTKTabManager* strip = item->GetTabManager();
    const bool selected = item->IsSelected() != FALSE;
    const int last = strip->GetItemCount() - 1;
    // The first tab gets part 6, even when it is the only one. The last gets part 7 only while
    // unselected. With four tabs, index 3 gives 7 unselected and 5 selected.
    const int part = item->GetIndex() == 0 ? 6 : item->GetIndex() == last && !selected ? 7 : 5;
    // Selected outranks highlighted, so a selected tab looks the same under the pointer.
    const int state = selected ? 3 : item->IsHighlighted() ? 2 : 1;
    const int position = strip->GetPosition();
    // On top and left strips a selected tab is first stretched towards the page, then widened by
    // the switch below. With position 0, {10, 0, 60, 20} becomes {9, -1, 61, 22}; the same tab
    // unselected ends at 20.
    if (selected) {
        if (position == 0)
            rc.bottom += 2;
        else if (position == 1)
            rc.right += 1;
    }
    switch (position) {
    case 1: rc = RECT{rc.left - 1, rc.top - 1, rc.right, rc.bottom + 1}; break;
    case 2: rc = RECT{rc.left - 1, rc.top, rc.right + 1, rc.bottom + 2}; break;
    case 3: rc = RECT{rc.left, rc.top - 1, rc.right + 2, rc.bottom + 1}; break;
    default: rc = RECT{rc.left - 1, rc.top - 1, rc.right + 1, rc.bottom}; break;
    }
    m_pTabTheme->DrawThemeBackground(*dc, part, state, &rc, nullptr);
    // The background is not one flat colour, so the caller is told there is none.
    return CLR_NONE;
}

// Cuts a single pixel at a corner of the page out of the clip region, so that later drawing leaves
// it untouched. The exclusion stays in the device context until its clip region is reset or
// restored.
void CSTKTabPaintManager::CColorSetWinXP::AdjustClipRegion(CDC* dc, RECT rcControl, CSTKTabManager* strip) {
    if (!IsAppThemed())
        return;
    const RECT client = m_pPaintManager->GetAppearanceSet()->GetClientRect(rcControl, strip);
    POINT p{client.left, client.top};
    // The corner depends on the strip's side. For a client area of {0, 20, 100, 80}, position 2
    // gives (0, 78), position 3 gives (98, 20), and the other two give (0, 20).
    if (strip->GetPosition() == 2)
        p = POINT{client.left, client.bottom - 2};
    else if (strip->GetPosition() == 3)
        p = POINT{client.right - 2, client.top};
    ExcludeClipRect(*dc, p.x, p.y, p.x + 1, p.y + 1);
}

void CSTKTabPaintManager::CColorSetWinXP::FillNavigateButton(CDC* dc, CSTKTabManagerNavigateButton* button, RECT& rc) {
    if (!(m_pToolbarTheme->IsThemeOpen() && m_pToolbarTheme->IsAppThemed())) {
        CColorSetDefault::FillNavigateButton(dc, button, rc);
        return;
    }
    if (button->IsEnabled()) {
        // Pressed comes before hot, and an enabled button in neither state still gets a themed
        // background. A disabled one gets none, only the text colour below.
        const int state = button->IsPressed() ? 3 : tabcolorHot(button) ? 2 : 1;
        m_pToolbarTheme->DrawThemeBackground(*dc, 1, state, &rc, nullptr);
    }
    dc->SetTextColor(tabcolorSys(COLOR_BTNTEXT));
}

}  // namespace VNT
