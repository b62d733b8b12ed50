/*
 * Picks the colours of a colour selector and paints its cells in three looks: plain, Office XP and
 * Office 2003. The factory creates the theme for a number, stores the kind in it and then has it
 * load its colours, so painting only reads members that are already filled. STColorNone in a
 * colour member means "no fill", which is how one DrawCell serves all the looks: the plain theme
 * shows cell states by frames and a checker pattern, the Office ones by solid fills.
 */
#include "toolkit/controls/color/ColorSelectorCtrl.h"

#include "toolkit/controls/color/ColorDrawing.h"

#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/CheckerFill.h"

#include "platform/mfc/window/CDC.h"
#include "platform/window/WindowConstants.h"

namespace VNT {

using win::CObject;
IMPLEMENT_DYNCREATE(CSTColorSelectorCtrlThemeFactory, CSTThemeManagerStyleFactory)

namespace {

win::COLORREF selectorThemeColor(int index, bool office2003) {
    CSTKColorManager& colors = CSTKColorManager::Instance();
    const auto i = static_cast<win::COLORREF>(index);
    // Only indices 30 to 62 have a Luna variant here. With office2003 set, 41 goes to GetLunaColor
    // while 18 still goes to GetColor.
    return office2003 && index >= 30 && index <= 62 ? colors.GetLunaColor(i) : colors.GetColor(i);
}

void selectorFill(win::CDC* dc, const win::RECT& r, win::COLORREF color) {
    if (color != STColorNone)
        dc->FillSolidRect(&r, color);
}

}  // namespace

void CSTColorSelectorCtrlTheme::RefreshMetrics() {
    m_clrBorderLight = selectorThemeColor(20, false);
    m_clrBorderDark = selectorThemeColor(16, false);
    m_clrBack = selectorThemeColor(15, false);
    // With no state fills, DrawCell falls back to the checker pattern for a selected cell and to
    // frames alone for hot and pushed ones.
    m_clrPushed = m_clrHot = m_clrChecked = STColorNone;
    m_clrText = selectorThemeColor(18, false);
}

void CSTColorSelectorCtrlThemeOfficeXP::RefreshMetrics() {
    const bool luna = m_nThemeKind == 2;
    // One colour for both edges makes the state frames flat instead of raised or sunken.
    m_clrBorderLight = m_clrBorderDark = selectorThemeColor(32, luna);
    m_clrBack = selectorThemeColor(41, luna);
    m_clrPushed = selectorThemeColor(33, luna);
    m_clrHot = selectorThemeColor(31, luna);
    m_clrChecked = selectorThemeColor(36, luna);
    m_clrText = selectorThemeColor(18, luna);
}

// The Luna choice comes from m_nThemeKind, so the inherited code already yields the 2003 colours.
void CSTColorSelectorCtrlThemeOffice2003::RefreshMetrics() { CSTColorSelectorCtrlThemeOfficeXP::RefreshMetrics(); }

void CSTColorSelectorCtrlTheme::FillBackground(win::CDC* dc, const win::RECT* rect, CSTColorSelectorCtrl*) {
    selectorFill(dc, *rect, m_clrBack);
}

void CSTColorSelectorCtrlTheme::DrawCell(const STColorCell* cell, win::CDC* dc, win::BOOL hot, win::BOOL pushed,
                                         CSTColorSelectorCtrl* control) {
    const win::RECT r = cell->rect;
    const bool selected = cell->selected;
    // Hot wins over selected, and pushed suppresses both fills so that the pushed colour below is
    // the only one laid down.
    if ((selected || hot) && !pushed) {
        if (hot)
            selectorFill(dc, r, m_clrHot);
        else if (m_clrChecked != STColorNone)
            dc->FillSolidRect(&r, m_clrChecked);
        else
            STKFillCheckerRect(dc->GetSafeHdc(), r);
    }
    if (selected || hot || pushed) {
        if ((!selected && !hot) || pushed)
            selectorFill(dc, r, m_clrPushed);
        // Pushed and selected cells get the dark colour first, a merely hot cell the reverse, so
        // in the plain theme the two states differ by the swapped edges.
        if (pushed || selected)
            STColorFrame3d(dc, r, m_clrBorderDark, m_clrBorderLight);
        else if (hot)
            STColorFrame3d(dc, r, m_clrBorderLight, m_clrBorderDark);
    }
    if (!cell->label.empty()) {
        win::RECT text = r;
        dc->SetTextColor(m_clrText);
        dc->DrawText(cell->label.c_str(), static_cast<int>(cell->label.size()), &text,
                     win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
    }
    const win::DWORD style = control->GetColorStyle();
    win::RECT box{};
    bool drawBox = false;
    if (cell->kind == STColorCellMore) {
        // The box of a "more" cell appears only while it is selected, 12 wide and 5 in from the
        // right: with r.right at 100 it spans 83 to 95.
        if (selected) {
            box = win::RECT{r.right - 5 - 12, r.top + 6, r.right - 5, r.bottom - 6};
            drawBox = true;
        }
    } else if (cell->kind == STColorCellSwatch || (style & ColorStyleSwatchButton)) {
        box = win::RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        drawBox = true;
    } else if (!(style & ColorStyleNoFill)) {
        // A small box at the left, 12 by 11: for a cell at 0,0 it spans 7 to 19 across and 6 to 17
        // down.
        box = win::RECT{r.left + 6 + 1, r.top + 6, r.left + 6 + 1 + 12, r.top + 6 + 11};
        drawBox = true;
    }
    // Insets can use up a small cell: a "more" cell 12 high has top + 6 equal to bottom - 6, and
    // no box is drawn.
    if (drawBox && box.right > box.left && box.bottom > box.top) {
        STColorFrame3d(dc, box, m_clrBorderDark, m_clrBorderDark);
        const win::RECT inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
        // A cell without a concrete colour keeps just the frame, with the cell's background
        // showing inside.
        if (inner.right > inner.left && inner.bottom > inner.top && cell->color != STColorNone &&
            cell->color != STColorDefault)
            dc->FillSolidRect(&inner, cell->color);
    }
}

CSTThemeManagerStyle* CSTColorSelectorCtrlThemeFactory::CreateTheme(int theme) {
    CSTColorSelectorCtrlTheme* style = nullptr;
    if (theme == 1)
        style = new CSTColorSelectorCtrlThemeOfficeXP;
    else if (theme == 2)
        style = new CSTColorSelectorCtrlThemeOffice2003;
    else
        style = new CSTColorSelectorCtrlTheme;
    // The kind must be set before RefreshMetrics, because the Office XP version reads it to choose
    // between the two palettes. Numbers other than 1 and 2 give the plain theme with kind 0.
    style->m_nThemeKind = theme == 1 || theme == 2 ? theme : 0;
    style->RefreshMetrics();
    return style;
}

}  // namespace VNT
