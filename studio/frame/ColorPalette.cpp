/*
 * Shows the brick colour palette as a grid inside one command bar control and turns mouse and
 * keyboard picks into a chosen colour. Mouse moves set the hot cell; a click or a button release
 * sets the pressed cell just long enough for OnExecute to turn it into the selected colour, after
 * which the base class carries on with the execution. Drawing and hit testing share the geometry
 * of GetItemRect, so they cannot disagree about a cell. Constructor and destructor keep a
 * process-wide set of the controls alive.
 */
#include "studio/frame/ColorPalette.h"

#include "core/BrickColor.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/ControlColor.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"

namespace VNT {

IMPLEMENT_DYNCREATE(CVantorControlColorSelector, CSTKControl)

namespace {

// A function-local static exists as soon as the first selector needs it, whatever the order of
// static initialization. The set does not own its pointers.
std::set<CVantorControlColorSelector*>& liveSelectors() {
    static std::set<CVantorControlColorSelector*> all;
    return all;
}

// The right and bottom edges are excluded, so neighbouring cells never share a point: with the
// control at 0, x = 34 belongs to the second column only.
bool paletteCellContains(const win::RECT& r, win::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Red sits in the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
V3D::Color3uint8 rgbOf(win::COLORREF color) {
    return V3D::Color3uint8(static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>((color >> 8) & 0xFF),
                            static_cast<std::uint8_t>((color >> 16) & 0xFF));
}

}  // namespace

win::COLORREF brickColorRef(int number) {
    const V3D::Color3uint8 c = BrickColor(number).color3uint8();
    return win::RGB(c.r, c.g, c.b);
}

const std::vector<CVantorControlColorSelector::Entry>& CVantorControlColorSelector::palette() {
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> list;
        // The position equals the index in the list, and OnExecute relies on that when it looks up
        // the pressed cell.
        int position = 0;
        for (const BrickColor& color : BrickColor::colorPalette())
            list.push_back(Entry{brickColorRef(color.number()), position++, color.name()});
        return list;
    }();
    return entries;
}

CVantorControlColorSelector::CVantorControlColorSelector() : selectedColor(kSTKNoColor) {
    palette();
    m_dwFlags = stkFlagNoMovable;
    liveSelectors().insert(this);
}

CVantorControlColorSelector::~CVantorControlColorSelector() { liveSelectors().erase(this); }

const std::set<CVantorControlColorSelector*>& CVantorControlColorSelector::instances() { return liveSelectors(); }

// Cells run left to right, then down. With the control at (0, 0), position 10 is column 2 of row
// 1, so its corner is at (66, 34).
win::RECT CVantorControlColorSelector::GetItemRect(int position) const {
    const int left = m_rcControl.left + (position % kColumns) * kCellSize + 2;
    const int top = m_rcControl.top + (position / kColumns) * kCellSize + 2;
    return win::RECT{left, top, left + kCellSize, top + kCellSize};
}

int CVantorControlColorSelector::HitTest(win::POINT point) const {
    if (!paletteCellContains(m_rcControl, point))
        return -1;
    // A point on the 2-pixel border lies inside the control but in no cell, and so falls through
    // to -1.
    for (const Entry& entry : palette())
        if (paletteCellContains(GetItemRect(entry.position), point))
            return entry.position;
    return -1;
}

win::SIZE CVantorControlColorSelector::GetSize(win::CDC*) {
    // Rounds up to whole rows: 32 colours give 39 / 8 = 4 rows, and 33 would give 5.
    const int rows = static_cast<int>((palette().size() + kColumns - 1) / kColumns);
    return win::SIZE{kColumns * kCellSize + 4, rows * kCellSize + 4};
}

void CVantorControlColorSelector::Draw(win::CDC* dc) {
    CSTKPaintManager* pm = m_pParent ? m_pParent->GetPaintManager() : CSTKPaintManager::Instance();
    const bool enabled = GetEnabled() != 0;
    for (const Entry& entry : palette()) {
        const win::RECT cell = GetItemRect(entry.position);
        const bool hot = entry.position == hotIndex;
        // Compared by colour, not position, so no cell is checked while the selected colour is one
        // outside the palette.
        const bool checked = entry.color == selectedColor;
        // The frame goes first because the colour square is painted over it.
        if (pm && (hot || checked))
            pm->DrawRectangle(dc, cell, hot, m_bPressed && hot, GetEnabled(), checked ? 1 : 0, win::FALSE,
                              stkBarTypePopup, stkBarPopup);
        STKDrawColorSquare(dc, cell, entry.color, enabled);
    }
}

void CVantorControlColorSelector::OnMouseMove(win::POINT point) {
    const int cell = HitTest(point);
    // Over the border the last hot cell stays hot, and moving within one cell causes no redraw.
    if (cell == -1 || cell == hotIndex)
        return;
    hotIndex = cell;
    RedrawParent(win::FALSE);
}

win::BOOL CVantorControlColorSelector::OnSetSelected(int selected) {
    if (!selected)
        hotIndex = -1;
    return CSTKControl::OnSetSelected(selected);
}

void CVantorControlColorSelector::OnClick(win::BOOL keyboard, win::POINT point) {
    if (!GetEnabled())
        return;
    // A keyboard click carries no useful point, so it takes the hot cell.
    const int cell = keyboard ? hotIndex : HitTest(point);
    // Must be set before the calls below, since OnExecute reads the pick from pressedIndex.
    if (cell != -1)
        pressedIndex = cell;
    if (keyboard)
        OnExecute();
    else if (cell != -1 && m_pParent && m_pParent->GetPosition() != stkBarPopup)
        TrackPress(GetItemRect(cell));
    // In a drop-down the button's release picks the cell.
    pressedIndex = -1;
}

win::BOOL CVantorControlColorSelector::OnLButtonUp(win::POINT point) {
    if (!GetEnabled() || !m_pParent || m_pParent->GetPosition() != stkBarPopup)
        return win::FALSE;
    const int cell = HitTest(point);
    // A release on the border is reported as handled but picks nothing, so the drop-down stays
    // open.
    if (cell == -1)
        return win::TRUE;
    pressedIndex = cell;
    OnExecute();
    pressedIndex = -1;
    return win::TRUE;
}

void CVantorControlColorSelector::OnExecute() {
    // Without a pressed cell the old colour is kept, yet the execution below still takes place.
    if (pressedIndex >= 0 && pressedIndex < static_cast<int>(palette().size()))
        selectedColor = palette()[static_cast<std::size_t>(pressedIndex)].color;
    // A pick in the drop-down closes it, as a menu command closes its menu:
    // left open, it would take the next click in the view (the first fill)
    // only to close. A torn-off palette stays.
    if (m_pParent && m_pParent->GetPosition() == stkBarPopup)
        CSTKMouseManager::Instance().SendTrackLostAll();
    // Called last so that whoever is notified already reads the new colour from GetColor.
    CSTKControl::OnExecute();
}

void CVantorControlColorSelector::SetColor(win::COLORREF color) {
    // Snapping comes before the comparison, so a colour that maps to the current one causes no
    // redraw.
    const win::COLORREF nearest = brickColorRef(BrickColor::closest(rgbOf(color)).number());
    if (nearest == selectedColor)
        return;
    selectedColor = nearest;
    RedrawParent(win::FALSE);
}

win::HRESULT CVantorControlColorSelector::get_accName(win::VARIANT child, win::BSTR* name) {
    if (GetChildIndex(&child) != CHILDID_SELF)
        return win::E_INVALIDARG;
    UpdateIfClosed();
    if (selectedColor == kSTKNoColor)
        return AnswerText("Color", name);
    return AnswerText(BrickColor::closest(rgbOf(selectedColor)).name().c_str(), name);
}

void CVantorControlColorSelector::Copy(const CSTKControl* source, win::BOOL recursive) {
    CSTKControl::Copy(source, recursive);
    // The hot and pressed cells are not copied, as they describe the pointer over one particular
    // control.
    if (const auto* other = dynamic_cast<const CVantorControlColorSelector*>(source))
        selectedColor = other->selectedColor;
}

}  // namespace VNT
