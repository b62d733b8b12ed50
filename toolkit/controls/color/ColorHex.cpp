/*
 * Shows a honeycomb of fixed colours, greys and large white and black cells, and lets the user
 * pick one by mouse or arrow keys. buildCells turns the colour table into m_cells, whose pixel
 * lists serve painting and hit testing and whose links drive the keys; the lookups and paint call
 * it first, so that the cells exist before they are indexed. A click or an arrow key ends in
 * selectCell, which stores the colour, tells the notify window and repaints. The coloured cells
 * are kept in m_bitmap until the size changes, and the selection outline is drawn over them at
 * each paint.
 */
#include "toolkit/controls/color/ColorDialog.h"

#include "platform/window/Input.h"
#include "toolkit/controls/color/ColorDrawing.h"
#include "toolkit/common/drawing/DeviceContextScopes.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/drawing/Raster.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace VNT {

using win::CStatic;
IMPLEMENT_DYNAMIC(CSTColorHex, CStatic)

namespace {

// The honeycomb's colours in list order, RRGGBB: thirteen rows of small
// cells, two grey rows, then the large white and black cells.
const char* const kHexRows[] = {
    "003366 336699 3366CC 003399 000099 0000CC 000066",
    "006666 006699 0099CC 0066CC 0033CC 0000FF 3333FF 333399",
    "008080 009999 33CCCC 00CCFF 0099FF 0066FF 3366FF 3333CC 666699",
    "339966 00CC99 00FFCC 00FFFF 33CCFF 3399FF 6699FF 6666FF 6600FF 6600CC",
    "339933 00CC66 00FF99 66FFCC 66FFFF 66CCFF 99CCFF 9999FF 9966FF 9933FF 9900FF",
    "006600 00CC00 00FF00 66FF99 99FFCC CCFFFF CCECFF CCCCFF CC99FF CC66FF CC00FF 9900CC",
    "003300 008000 33CC33 66FF66 99FF99 CCFFCC FFFFFF FFCCFF FF99FF FF66FF FF00FF CC00CC 660066",
    "336600 009900 66FF33 99FF66 CCFF99 FFFFCC FFCCCC FF99CC FF66CC FF33CC CC0099 800080",
    "333300 669900 99FF33 CCFF66 FFFF99 FFCC99 FF9999 FF6699 FF3399 CC3399 990099",
    "666633 99CC00 CCFF33 FFFF66 FFCC66 FF9966 FF7C80 FF0066 D60093 993366",
    "808000 CCCC00 FFFF00 FFCC00 FF9933 FF6600 FF5050 CC0066 660033",
    "996633 CC9900 FF9900 CC6600 FF3300 FF0000 CC0000 990033",
    "663300 996600 CC3300 993300 990000 800000 A50021",
    "F8F8F8 DDDDDD B2B2B2 808080 5F5F5F 333333 1C1C1C 080808",
    "EAEAEA C0C0C0 969696 777777 4D4D4D 292929 111111",
    "FFFFFF 000000",
};
constexpr int kHexSmallRows = 13;
// The rows grow from 7 cells to 13 and shrink back to 7, which sums to 127. A change to the table
// must keep this count and the literal indices in buildCells in step.
constexpr int kHexSmallCount = 127;

std::vector<win::COLORREF> hexRowColors(const char* row) {
    std::vector<win::COLORREF> colors;
    for (const char* p = row; *p;) {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        const unsigned long v = std::strtoul(p, nullptr, 16);
        colors.push_back(
            win::RGB(static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v & 0xFF)));
        // Relies on each entry having exactly six digits; strtoul itself stops at the blank.
        p += 6;
    }
    return colors;
}

// The pixels of a hexagon at (x, y): columns of the given heights, each
// centred on the cell's middle row (the first column's).
std::vector<win::POINT> hexPixels(int x, int y, const std::vector<int>& heights) {
    std::vector<win::POINT> pixels;
    const int first = heights.front();
    for (std::size_t c = 0; c < heights.size(); ++c) {
        // A taller column starts higher by half the difference: with a first column of 9 and y =
        // 3, a column of 15 starts at 0. The origin is therefore not the cell's topmost pixel.
        const int top = y - (heights[c] - first) / 2;
        for (int row = 0; row < heights[c]; ++row)
            pixels.push_back(win::POINT{x + static_cast<int>(c), top + row});
    }
    return pixels;
}

// Fourteen columns match the 14-pixel cell spacing. Each column and the one seven further on add
// up to 24 pixels, twice the 12-pixel row spacing, so rows shifted by half a cell interlock with
// no gap or overlap.
const std::vector<int>& hexSmallColumns() {
    static const std::vector<int> columns = {9, 9, 11, 11, 13, 13, 15, 15, 15, 13, 13, 11, 11, 9};
    return columns;
}

const std::vector<int>& hexLargeColumns() {
    static const std::vector<int> columns = {17, 17, 19, 19, 21, 21, 23, 25, 25, 27, 27, 29, 29, 31, 31,
                                             31, 29, 29, 27, 27, 25, 25, 23, 21, 21, 19, 19, 17, 17};
    return columns;
}

}  // namespace

void CSTColorHex::Init() {
    // Without SS_NOTIFY a static control is transparent to hit tests, and the mouse messages would
    // go to the parent.
    win::SetWindowLongPtr(GetSafeHwnd(), win::GWL_STYLE, static_cast<win::LONG_PTR>(GetStyle() | win::SS_NOTIFY));
}

// Reads the table and not m_cells, so it works before the cells are built.
win::BOOL CSTColorHex::IsHexColor(win::COLORREF color) const {
    for (const char* row : kHexRows)
        for (win::COLORREF c : hexRowColors(row))
            if (c == color)
                return win::TRUE;
    return win::FALSE;
}

// The order of insertion fixes the indices that the links and the path below use: small cells 0 to
// 126, greys 127 to 141, large white 142, large black 143.
void CSTColorHex::buildCells() {
    win::RECT client{};
    if (GetSafeHwnd())
        GetClientRect(&client);
    const int width = client.right - client.left;
    // Only the width matters, as it centres the cells while the vertical positions are fixed.
    // Cells built without a window use width 0 and are rebuilt once a real width is known.
    if (!m_cells.empty() && width == m_nBuiltWidth)
        return;
    m_nBuiltWidth = width;
    m_cells.clear();
    // 182 is the widest row, 13 cells of 14 pixels. The large cells, 29 columns each at a and a +
    // 153, span the same width.
    const int a = (width - 182) / 2;
    std::vector<int> rowStart;
    std::vector<int> rowCount;
    for (int r = 0; r < kHexSmallRows; ++r) {
        // m rises from 0 in the outer rows to 6 in the middle one, and each step less indents a
        // row by half a cell: row 0 starts at a + 42, row 6 at a.
        const int m = std::min(r, 12 - r);
        const std::vector<win::COLORREF> colors = hexRowColors(kHexRows[r]);
        rowStart.push_back(static_cast<int>(m_cells.size()));
        rowCount.push_back(static_cast<int>(colors.size()));
        for (std::size_t k = 0; k < colors.size(); ++k) {
            HEXCOLOR_CELL cell;
            cell.origin = win::POINT{a + 7 * (6 - m) + 14 * static_cast<int>(k), 3 + 12 * r};
            cell.color = colors[k];
            m_cells.push_back(cell);
        }
    }
    const struct { int row, x, y; } greys[] = {{13, a + 35, 172}, {14, a + 42, 184}};
    for (const auto& g : greys) {
        const std::vector<win::COLORREF> colors = hexRowColors(kHexRows[g.row]);
        for (std::size_t k = 0; k < colors.size(); ++k) {
            HEXCOLOR_CELL cell;
            cell.origin = win::POINT{g.x + 14 * static_cast<int>(k), g.y};
            cell.color = colors[k];
            m_cells.push_back(cell);
        }
    }
    HEXCOLOR_CELL white;
    white.small = win::FALSE;
    white.origin = win::POINT{a, 172};
    white.color = win::RGB(255, 255, 255);
    m_cells.push_back(white);
    HEXCOLOR_CELL black = white;
    black.origin = win::POINT{a + 153, 172};
    black.color = win::RGB(0, 0, 0);
    m_cells.push_back(black);
    for (HEXCOLOR_CELL& cell : m_cells)
        cell.pixels = hexPixels(cell.origin.x, cell.origin.y, cell.small ? hexSmallColumns() : hexLargeColumns());

    // Neighbours of the small cells: by position, with the fixed exceptions
    // at the honeycomb's edges.
    std::map<std::pair<int, int>, int> at;
    // Only the honeycomb goes into the map, so the greys are never found by position; the path
    // further down links them.
    for (int i = 0; i < kHexSmallCount; ++i)
        at[{m_cells[i].origin.x, m_cells[i].origin.y}] = i;
    auto find = [&at](int x, int y) {
        const auto it = at.find({x, y});
        return it == at.end() ? -1 : it->second;
    };
    for (int r = 0; r < kHexSmallRows; ++r) {
        for (int k = 0; k < rowCount[r]; ++k) {
            const int i = rowStart[r] + k;
            HEXCOLOR_CELL& cell = m_cells[i];
            const bool firstInRow = k == 0;
            const bool lastInRow = k == rowCount[r] - 1;
            cell.left = i - 1;
            cell.right = i == kHexSmallCount - 1 ? kLargeWhite : i + 1;
            // Up leads to the cell above and half a cell to the left. Where the upper half has
            // none at its left edge, the key wraps: the first cell of row 2, index 15, goes to the
            // last of row 0, index 6.
            cell.up = find(cell.origin.x - 7, cell.origin.y - 12);
            if (cell.up < 0 && firstInRow && r >= 2 && r <= 6)
                cell.up = rowStart[r - 2] + rowCount[r - 2] - 1;
            // Down leads below and half a cell to the right. Past the right edge of the lower half
            // it wraps: the last cell of row 6, index 69, goes to the first of row 8, index 82.
            cell.down = find(cell.origin.x + 7, cell.origin.y + 12);
            if (cell.down < 0 && lastInRow && r >= 6 && r <= 10)
                cell.down = rowStart[r + 2];
            else if (cell.down < 0 && lastInRow && r == 11)
                cell.down = kLargeWhite;
            else if (cell.down < 0 && r == 12)
                cell.down = cell.right;
        }
    }
    // Greys and the large cells: one zig-zag path where left is up and
    // right is down.
    const int path[] = {126, 142, 127, 135, 128, 136, 129, 137, 130, 138, 131, 139, 132, 140, 133, 141, 134, 143};
    const int steps = static_cast<int>(sizeof path / sizeof path[0]);
    // Starts at 1 because cell 126 is only the way in and keeps the links set above. The path ends
    // at 143, whose right and down are -1, meaning no move.
    for (int s = 1; s < steps; ++s) {
        HEXCOLOR_CELL& cell = m_cells[path[s]];
        cell.left = cell.up = path[s - 1];
        cell.right = cell.down = s + 1 < steps ? path[s + 1] : -1;
    }
}

const std::vector<CSTColorHex::HEXCOLOR_CELL>& CSTColorHex::GetCells() {
    buildCells();
    return m_cells;
}

// Compares with each cell's own pixels, so a hit follows the hexagon's shape and not its bounding
// box. A point outside the cells gives -1, which selectCell ignores.
int CSTColorHex::HitTest(win::POINT point) {
    buildCells();
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        for (const win::POINT& p : m_cells[i].pixels)
            if (p.x == point.x && p.y == point.y)
                return static_cast<int>(i);
    return -1;
}

void CSTColorHex::selectCell(int index, bool notify) {
    if (index < 0 || index >= static_cast<int>(m_cells.size()))
        return;
    const HEXCOLOR_CELL& cell = m_cells[static_cast<std::size_t>(index)];
    m_ptSelected = cell.origin;
    m_bSmallSelected = cell.small;
    // White is in the table twice, so going from one white cell to the other updates the selected
    // position but neither notifies nor repaints.
    if (cell.color != m_clrColor) {
        m_clrColor = cell.color;
        // SendMessage returns only after the window has handled the message, so what it changes is
        // in place before the repaint. The outline needs the dialog's new colour to equal
        // m_clrColor by then.
        if (notify && m_pNotify && m_pNotify->GetSafeHwnd())
            m_pNotify->SendMessage(COLOR_PAGE_UPDATE, static_cast<win::WPARAM>(m_clrColor), 0);
        if (GetSafeHwnd()) {
            win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
            win::UpdateWindow(GetSafeHwnd());
        }
    }
}

// Takes a colour from outside without notifying. Before the cells are built only the colour is
// stored, and a colour with no cell leaves the selected position as it was.
void CSTColorHex::SetColor(win::COLORREF color) {
    m_clrColor = color;
    if (m_cells.empty())
        return;
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        if (m_cells[i].color == color) {
            m_ptSelected = m_cells[i].origin;
            m_bSmallSelected = m_cells[i].small;
            break;
        }
    if (GetSafeHwnd())
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
}

// The first cell with the current colour wins, so white gives the small cell in the middle row,
// index 63. A colour outside the table makes the keys start from the large black cell.
int CSTColorHex::GetKeyCell() {
    buildCells();
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        if (m_cells[i].color == m_clrColor)
            return static_cast<int>(i);
    return kLargeBlack;
}

std::vector<int> CSTColorHex::GetOutlinedCells() {
    buildCells();
    std::vector<int> outlined;
    if (!m_pDialog || m_pDialog->GetNewColor() != m_clrColor)
        return outlined;
    // Both white cells get the outline; the search below would stop at the first.
    if (m_clrColor == win::RGB(255, 255, 255)) {
        outlined.push_back(GetKeyCell());
        outlined.push_back(kLargeWhite);
        return outlined;
    }
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        if (m_cells[i].color == m_clrColor) {
            outlined.push_back(static_cast<int>(i));
            break;
        }
    return outlined;
}

bool CSTColorHex::onKey(win::UINT key) {
    switch (key) {
    case win::VK_RETURN:
    case win::VK_SPACE:
        if (m_pDialog)
            m_pDialog->EndWithOK();
        return true;
    case win::VK_LEFT:
    case win::VK_RIGHT:
    case win::VK_UP:
    case win::VK_DOWN: {
        const int from = GetKeyCell();
        const HEXCOLOR_CELL& start = m_cells[static_cast<std::size_t>(from)];
        const int to = key == win::VK_LEFT    ? start.left
                       : key == win::VK_RIGHT ? start.right
                       : key == win::VK_UP    ? start.up
                                              : start.down;
        if (to >= 0)
            selectCell(to, true);
        // True even with no neighbour to go to, so the arrow key is used up here.
        return true;
    }
    default: return false;
    }
}

// MFC asks the target window before its parents, so Enter and the arrows are taken before the
// dialog can act on them. TRUE also stops the dispatch, so WindowProc does not handle the same key
// again.
win::BOOL CSTColorHex::PreTranslateMessage(win::MSG* msg) {
    if (msg->message == win::WM_KEYDOWN && msg->hwnd == GetSafeHwnd() && onKey(static_cast<win::UINT>(msg->wParam)))
        return win::TRUE;
    return CStatic::PreTranslateMessage(msg);
}

void CSTColorHex::paint(win::CDC* dc) {
    buildCells();
    win::RECT client{};
    GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (width <= 0 || height <= 0)
        return;
    win::CDC memory;
    memory.CreateCompatibleDC(dc);
    // Setting the pixels one by one is slow, so it happens only when no bitmap exists: at the
    // first paint and after WM_SIZE has deleted the old one. The parent's background is stored in
    // it too.
    if (!m_bitmap.GetSafeHandle()) {
        m_bitmap.CreateCompatibleBitmap(dc, width, height);
        win::CBitmap* old = memory.SelectObject(&m_bitmap);
        STColorFillParentBack(this, &memory, client);
        for (const HEXCOLOR_CELL& cell : m_cells)
            for (const win::POINT& p : cell.pixels)
                memory.SetPixel(p.x, p.y, cell.color);
        memory.SelectObject(old);
    }
    win::CBitmap* old = memory.SelectObject(&m_bitmap);
    dc->BitBlt(0, 0, width, height, &memory, 0, 0, win::SRCCOPY);
    memory.SelectObject(old);
    // Outlines: white along the inside of the cell's border, black just
    // outside it.
    for (int index : GetOutlinedCells()) {
        const std::vector<win::POINT>& pixels = m_cells[static_cast<std::size_t>(index)].pixels;
        auto inside = [&pixels](int x, int y) {
            return std::any_of(pixels.begin(), pixels.end(),
                               [x, y](const win::POINT& p) { return p.x == x && p.y == y; });
        };
        for (const win::POINT& p : pixels) {
            const win::POINT around[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
            bool edge = false;
            // The loop does not stop at the first outside neighbour, because each of them has to
            // turn black.
            for (const win::POINT& n : around)
                if (!inside(n.x, n.y)) {
                    edge = true;
                    dc->SetPixel(n.x, n.y, win::RGB(0, 0, 0));
                }
            if (edge)
                dc->SetPixel(p.x, p.y, win::RGB(255, 255, 255));
        }
    }
}

win::LRESULT CSTColorHex::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // The casts to short keep negative coordinates negative. The value is a point only for mouse
    // messages.
    const win::POINT point{static_cast<short>(win::LOWORD(lParam)), static_cast<short>(win::HIWORD(lParam))};
    switch (message) {
    case win::WM_PAINT: {
        win::CPaintDC paintDC(this);
        CSTKBufferDC dc(paintDC);
        paint(&dc);
        return 0;
    }
    // Claims the background is erased, since paint covers the whole client area and erasing first
    // would flicker.
    case win::WM_ERASEBKGND: return 1;
    // Without this a dialog would use the arrow keys to move the focus between its controls.
    case win::WM_GETDLGCODE: return win::DLGC_WANTARROWS;
    case win::WM_KEYDOWN:
        if (onKey(static_cast<win::UINT>(wParam)))
            return 0;
        break;
    case win::WM_LBUTTONDOWN:
        win::SetFocus(GetSafeHwnd());
        selectCell(HitTest(point), true);
        m_bTracking = win::TRUE;
        return 0;
    case win::WM_MOUSEMOVE:
        if (m_bTracking)
            selectCell(HitTest(point), true);
        return 0;
    case win::WM_LBUTTONUP: m_bTracking = win::FALSE; return 0;
    case win::WM_LBUTTONDBLCLK: {
        win::SetFocus(GetSafeHwnd());
        const int hit = HitTest(point);
        if (hit >= 0) {
            selectCell(hit, true);
            if (m_pDialog)
                m_pDialog->EndWithOK();
        }
        return 0;
    }
    case win::WM_SIZE: m_bitmap.DeleteObject(); break;
    default: break;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
