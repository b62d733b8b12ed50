/*
 * Lays out, draws and runs the colour grid, and adds a colour to a button and to a split button.
 * The grid keeps three things apart: the cell under the mouse or keyboard, the cell being pressed,
 * and the colour last chosen. Mouse moves and keys change the first; a click copies it, or the
 * cell hit, into the second; executing turns that into the colour before the base class runs, so
 * whoever handles the command reads the new one. Cell positions come from one rectangle
 * calculation, which drawing, hit testing and tool tips share.
 */
#include "toolkit/commandbars/controls/ControlColor.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/controls/StandardColors.h"
#include "toolkit/common/tips/ToolInfo.h"
#include "toolkit/common/tips/ToolTipContext.h"

#include <algorithm>

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKControlColorSelector, CSTKControl)
IMPLEMENT_DYNCREATE(CSTKControlButtonColor, CSTKControlButton)
IMPLEMENT_DYNCREATE(CSTKControlPopupColor, CSTKControlPopup)

namespace {

// The right and bottom edges are excluded, so a point on the border between two neighbouring cells
// belongs to just one of them.
bool colorCellContains(const win::RECT& r, win::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A control without a bar falls back to the shared paint manager; callers still check the result
// for null.
CSTKPaintManager* colorPaintManager(const CSTKControl* control) {
    return control->GetParent() ? control->GetParent()->GetPaintManager() : CSTKPaintManager::Instance();
}

}  // namespace

void STKDrawColorSquare(win::CDC* dc, const win::RECT& rect, win::COLORREF color, bool enabled) {
    // An 18-pixel cell leaves a 12-pixel square. A disabled square gets the frame alone.
    const win::RECT inner{rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3};
    if (enabled)
        dc->FillSolidRect(&inner, color);
    win::CBrush frame(win::GetSysColor(win::COLOR_BTNSHADOW));
    dc->FrameRect(&inner, &frame);
}

CSTKControlColorSelector::CSTKControlColorSelector() {
    m_dwFlags = stkFlagNoMovable;
    STKLoadStandardColorNames();
}

int CSTKControlColorSelector::GetItemCount() const { return kSTKStandardColorCount; }

// Index 10 is column 2, row 1, so its cell starts 38 pixels right of and 20 below the control's
// corner.
win::RECT CSTKControlColorSelector::GetItemRect(int index) const {
    const int left = m_rcControl.left + (index % kColumns) * kCellSize + 2;
    const int top = m_rcControl.top + (index / kColumns) * kCellSize + 2;
    return win::RECT{left, top, left + kCellSize, top + kCellSize};
}

int CSTKControlColorSelector::HitTest(win::POINT point) const {
    if (!colorCellContains(m_rcControl, point))
        return -1;
    // A point on the 2-pixel edge around the grid is inside the control but in no cell, so the
    // loop can end without a match.
    for (int i = 0; i < GetItemCount(); ++i)
        if (colorCellContains(GetItemRect(i), point))
            return i;
    return -1;
}

int CSTKControlColorSelector::FindColor(win::COLORREF color) {
    const STKStandardColor* table = STKStandardColors();
    for (int i = 0; i < kSTKStandardColorCount; ++i)
        if (table[i].clrButton == color)
            return i;
    return -1;
}

void CSTKControlColorSelector::SetSelectedItem(int index) {
    if (index == m_nSelected)
        return;
    m_nSelected = index;
    RedrawParent(win::FALSE);
}

win::SIZE CSTKControlColorSelector::GetSize(win::CDC*) {
    // The division drops a partly filled last row, so the colour count has to stay a multiple of
    // kColumns.
    return win::SIZE{kColumns * kCellSize + 4, (kSTKStandardColorCount / kColumns) * kCellSize + 4};
}

void CSTKControlColorSelector::Draw(win::CDC* dc) {
    CSTKPaintManager* pm = colorPaintManager(this);
    const STKStandardColor* table = STKStandardColors();
    const bool enabled = GetEnabled() != 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        const win::RECT cell = GetItemRect(i);
        const bool checked = table[i].clrButton == m_clr;
        // The highlight is painted before the square, which then lies on top of it. A cell can be
        // selected, checked or both; checked follows the chosen colour, so a colour outside the
        // table marks no cell.
        if (pm && (i == m_nSelected || checked))
            pm->DrawRectangle(dc, cell, i == m_nSelected, m_bPressed && i == m_nSelected, GetEnabled(), checked ? 1 : 0,
                              win::FALSE, stkBarTypePopup, stkBarPopup);
        STKDrawColorSquare(dc, cell, table[i].clrButton, enabled);
    }
}

int CSTKControlColorSelector::OnHookKeyDown(win::UINT key, win::LPARAM) {
    if (!m_bSelected)
        return 0;
    // In a right-to-left layout the left key steps to the next index and the right key to the
    // previous one; the other keys keep their meaning.
    if (m_pParent && m_pParent->IsLayoutRTL()) {
        if (key == win::VK_LEFT)
            key = win::VK_RIGHT;
        else if (key == win::VK_RIGHT)
            key = win::VK_LEFT;
    }
    const int last = GetItemCount() - 1;
    int next = -1;
    switch (key) {
    case win::VK_HOME: next = 0; break;
    case win::VK_END: next = last; break;
    // Left and right run through the index order, so they cross rows: right from cell 7 goes to
    // cell 8, the start of the second row.
    case win::VK_LEFT: next = m_nSelected >= 1 ? m_nSelected - 1 : -1; break;
    case win::VK_UP: next = m_nSelected >= kColumns ? m_nSelected - kColumns : -1; break;
    case win::VK_RIGHT: next = m_nSelected >= 0 && m_nSelected < last ? m_nSelected + 1 : -1; break;
    // A move down must land on a cell: 35 + 8 passes the last one.
    case win::VK_DOWN:
        // With 40 cells the limit is 32: from cell 31 the move lands on 39, while from 32 the key
        // is left unhandled.
        next = m_nSelected >= 0 && m_nSelected < last + 1 - kColumns ? m_nSelected + kColumns : -1;
        break;
    default: break;
    }
    if (next < 0)
        return 0;
    SetSelectedItem(next);
    return 1;
}

win::BOOL CSTKControlColorSelector::OnSetSelected(int selected) {
    // Leaving the grid clears the cell. The value 2 enters at the first cell and 3 at the last,
    // but only if the control was not selected yet, so the test has to read m_bSelected before the
    // base class handles the call. Other values keep the current cell.
    if (!selected)
        m_nSelected = -1;
    else if (!m_bSelected && selected == 2)
        m_nSelected = 0;
    else if (!m_bSelected && selected == 3)
        m_nSelected = GetItemCount() - 1;
    return CSTKControl::OnSetSelected(selected);
}

void CSTKControlColorSelector::OnMouseMove(win::POINT point) {
    const int cell = HitTest(point);
    // Off the cells the last selection stays.
    if (cell != -1)
        SetSelectedItem(cell);
}

void CSTKControlColorSelector::OnClick(win::BOOL keyboard, win::POINT point) {
    if (!GetEnabled() || !m_pParent)
        return;
    const int cell = keyboard ? m_nSelected : HitTest(point);
    if (cell < 0)
        return;
    // OnExecute takes the cell from m_nPressed, so it is set before either path and cleared only
    // after both. On a popup bar a mouse press does neither; the choice is made when the button
    // comes up.
    m_nPressed = cell;
    if (keyboard)
        OnExecute();
    else if (m_pParent->GetPosition() != stkBarPopup && m_pParent->GetType() != stkBarTypePopup)
        TrackPress(GetItemRect(cell));
    m_nPressed = -1;
}

win::BOOL CSTKControlColorSelector::OnLButtonUp(win::POINT) {
    if (!GetEnabled() || !m_pParent || m_pParent->GetPosition() != stkBarPopup)
        return win::FALSE;
    // Runs as a keyboard click, so it picks the cell that mouse moves have selected and ignores
    // the release point.
    OnClick(win::TRUE);
    return win::TRUE;
}

void CSTKControlColorSelector::OnExecute() {
    // Without a pressed cell the colour stays as it was, and the command still executes.
    if (m_nPressed >= 0 && m_nPressed < GetItemCount())
        m_clr = STKStandardColors()[m_nPressed].clrButton;
    CSTKControl::OnExecute();
}

win::INT_PTR CSTKControlColorSelector::OnToolHitTest(win::POINT point, void* toolInfo) const {
    const int cell = HitTest(point);
    auto* info = static_cast<STKToolInfo*>(toolInfo);
    if (cell < 0 || !info)
        return -1;
    const STKStandardColor& entry = STKStandardColors()[cell];
    CSTKToolTipContext::FillInToolInfo(info, m_pParent ? m_pParent->GetSafeHwnd() : nullptr, GetItemRect(cell),
                                       entry.toolTipId, entry.strName.GetString());
    return static_cast<win::INT_PTR>(entry.toolTipId);
}

CSTKControlButtonColor::CSTKControlButtonColor() { m_buttonStyle = stkButtonCaption; }

win::SIZE CSTKControlButtonColor::GetSize(win::CDC*) {
    CSTKPaintManager* pm = colorPaintManager(this);
    // 148 is also the width of the grid: 8 cells of 18 pixels plus 4.
    return win::SIZE{148, std::max(pm ? pm->GetControlHeight() : 0, 23)};
}

void CSTKControlButtonColor::Draw(win::CDC* dc) {
    CSTKControlButton::Draw(dc);
    if (m_clr == kSTKNoColor)
        return;
    const int middle = (m_rcControl.top + m_rcControl.bottom) / 2;
    // An 18-pixel box centred on the height, with the same 2-pixel left offset as the grid's first
    // column.
    STKDrawColorSquare(dc, win::RECT{m_rcControl.left + 2, middle - 9, m_rcControl.left + 20, middle + 9}, m_clr,
                       GetEnabled() != 0);
}

void CSTKControlButtonColor::Copy(const CSTKControl* source, win::BOOL recursive) {
    CSTKControlButton::Copy(source, recursive);
    // A source of another type leaves the colour alone.
    if (const auto* other = dynamic_cast<const CSTKControlButtonColor*>(source))
        m_clr = other->m_clr;
}

CSTKControlPopupColor::CSTKControlPopupColor() { m_controlType = stkControlSplitButtonPopup; }

void CSTKControlPopupColor::SetColor(win::COLORREF color) {
    if (color == m_clr)
        return;
    m_clr = color;
    RedrawParent(win::FALSE);
}

win::RECT CSTKControlPopupColor::GetColorStripRect() const {
    if (m_clr == kSTKNoColor || !m_pParent)
        return win::RECT{0, 0, 0, 0};
    CSTKPaintManager* pm = m_pParent->GetPaintManager();
    const win::RECT command =
        pm ? pm->GetSplitButtonCommandRect(const_cast<CSTKControlPopupColor*>(this)) : m_rcControl;
    const win::SIZE icon = GetIconSizeOrBar();
    const int left = (command.left + command.right - icon.cx) / 2;
    const int top = (command.top + command.bottom - icon.cy) / 2;
    // A fifth of the icon height, at least one row: a 16-pixel icon gets 3 rows. With a command
    // area from 0 to 22, the icon starts at 3 and the strip covers 16 to 19.
    const int rows = std::max<int>(icon.cy / 5, 1);
    return win::RECT{left, top + icon.cy - rows, left + icon.cx, top + icon.cy};
}

void CSTKControlPopupColor::Draw(win::CDC* dc) {
    CSTKControlPopup::Draw(dc);
    // Drawn after the base class, so that the strip covers the bottom of the icon. The empty
    // rectangle returned without a colour or bar fails the width test.
    const win::RECT strip = GetColorStripRect();
    if (strip.right > strip.left && GetEnabled())
        dc->FillSolidRect(&strip, m_clr);
}

void CSTKControlPopupColor::Copy(const CSTKControl* source, win::BOOL recursive) {
    CSTKControlPopup::Copy(source, recursive);
    if (const auto* other = dynamic_cast<const CSTKControlPopupColor*>(source))
        m_clr = other->m_clr;
}

}  // namespace VNT
