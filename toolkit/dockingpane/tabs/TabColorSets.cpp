// The palettes of the tab painter: the base colours and the default set.
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/CheckerFill.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/dockingpane/tabs/TabManager.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

namespace VNT {

namespace {

using namespace win;

COLORREF tabcolorSys(int index) { return CSTKColorManager::Instance().GetColor(static_cast<COLORREF>(index)); }

}  // namespace

void CSTKTabPaintManager::CColorSet::RefreshMetrics() {
    CSTKColorManager::RefreshGlobalColors();
    const COLORREF face = tabcolorSys(COLOR_3DFACE);
    const COLORREF shadow = tabcolorSys(COLOR_BTNSHADOW);
    const COLORREF highlight = tabcolorSys(COLOR_3DHIGHLIGHT);
    const COLORREF text = tabcolorSys(COLOR_BTNTEXT);
    m_clrHeaderFace.SetStandardColor(face);
    m_clrAutoHideFace.SetStandardValue(m_clrHeaderFace.clrLight, m_clrHeaderFace.clrDark);
    m_clrFrameBorder.SetStandardValue(shadow);
    m_clrControlFace.SetStandardValue(face);
    m_clrButtonHighlight.SetStandardValue(highlight);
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
    const COLORREF selected[6] = {text, shadow, text, CLR_NONE, CLR_NONE, CLR_NONE};
    const COLORREF normal[6] = {text, shadow, text, tabcolorSys(COLOR_WINDOW), shadow, CLR_NONE};
    for (int i = 0; i < 6; ++i) {
        m_csSheetSelectedEdges[i].SetStandardValue(selected[i]);
        m_csSheetNormalEdges[i].SetStandardValue(normal[i]);
    }
}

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
    if (m_pPaintManager->m_bItemColors)
        return item->GetColor();
    return item->IsSelected() ? m_clrButtonSelected.GetColor() : m_clrButtonNormal.GetColor();
}

void CSTKTabPaintManager::CColorSet::FillGradient(CDC* dc, RECT rc, COLORREF outer, COLORREF client, int position) {
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    if (outer == static_cast<COLORREF>(-2)) {
        STKFillCheckerRect(*dc, rc, tabcolorSys(COLOR_3DFACE), tabcolorSys(COLOR_3DHIGHLIGHT));
        return;
    }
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
    if (m_clrHeaderFace.clrLight.GetColor() == face && m_clrHeaderFace.clrDark.GetColor() == face &&
        strip->DrawParentBackground(dc, rc))
        return;
    FillGradient(dc, rc, m_clrHeaderFace.clrLight, m_clrHeaderFace.clrDark, strip->GetPosition());
}

void CSTKTabPaintManager::CColorSet::FillClient(CDC* dc, RECT rc, CSTKTabManager* strip) {
    CSTKTabManagerItem* selected = strip->GetSelectedItem();
    const COLORREF color = selected ? GetItemColor(selected) : m_clrButtonSelected.GetColor();
    if (color != CLR_NONE && rc.right > rc.left && rc.bottom > rc.top)
        dc->FillSolidRect(&rc, color);
}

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
    if (strip->IsHorizontalPosition())
        CSTKTabPaintManager::Draw3dFrame(dc, RECT{rc.right, rc.top + 2, rc.right + 2, rc.bottom - 2}, shadow, highlight);
    else
        CSTKTabPaintManager::Draw3dFrame(dc, RECT{rc.left + 2, rc.bottom, rc.right - 2, rc.bottom + 2}, shadow, highlight);
}

COLORREF CSTKTabPaintManager::CColorSet::FillPropertyButton(CDC* dc, RECT rc, CSTKTabManagerItem* item) {
    const COLORREF color = GetItemColor(item);
    if (color != CLR_NONE && rc.right > rc.left && rc.bottom > rc.top)
        dc->FillSolidRect(&rc, color);
    return color;
}

void CSTKTabPaintManager::CColorSetDefault::RefreshMetrics() {
    CColorSet::RefreshMetrics();
    const COLORREF text = tabcolorSys(COLOR_BTNTEXT);
    const COLORREF shadow = tabcolorSys(COLOR_BTNSHADOW);
    const COLORREF window = tabcolorSys(COLOR_WINDOW);
    m_clrStateButtonFace.SetStandardColor(static_cast<COLORREF>(-2));
    m_clrStateButtonBorder.SetStandardValue(shadow, tabcolorSys(COLOR_3DHIGHLIGHT));
    const COLORREF selected[6] = {text, text, text, window, shadow, shadow};
    const COLORREF normal[6] = {text, text, text, CLR_NONE, CLR_NONE, CLR_NONE};
    for (int i = 0; i < 6; ++i) {
        m_csSheetSelectedEdges[i].SetStandardValue(selected[i]);
        m_csSheetNormalEdges[i].SetStandardValue(normal[i]);
    }
    if (m_pPaintManager && m_pPaintManager->GetAppearance() == 7) {
        m_clrButtonSelected.SetStandardValue(tabcolorSys(COLOR_3DFACE));
        m_clrButtonNormal.SetStandardValue(window);
        m_clrFrameBorder.SetStandardValue(text);
    }
}

void CSTKTabPaintManager::CColorSetDefault::FillNavigateButton(CDC* dc, CSTKTabManagerNavigateButton* button,
                                                              RECT& rc) {
    const COLORREF shadow = tabcolorSys(COLOR_BTNSHADOW);
    const COLORREF highlight = tabcolorSys(COLOR_3DHIGHLIGHT);
    CSTKTabManager* strip = button->GetOwner();
    if (button->IsEnabled() && button->IsPressed()) {
        CSTKTabPaintManager::Draw3dFrame(dc, rc, shadow, highlight);
        rc = RECT{rc.left + 1, rc.top + 1, rc.right + 1, rc.bottom + 1};
    } else if (button->IsEnabled() && strip && strip->GetHighlightedButton() == button) {
        CSTKTabPaintManager::Draw3dFrame(dc, rc, highlight, shadow);
    }
    dc->SetTextColor(tabcolorSys(COLOR_BTNTEXT));
}

}  // namespace VNT
