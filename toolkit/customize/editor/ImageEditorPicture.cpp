/*
 * Keeps the edited button image as a series of shared states and turns mouse input into changes of
 * it. A mouse message is converted to a cell and handed to the tool methods, which build a new
 * state instead of altering the one shown, because the undo and redo lists hold the same objects.
 * An edit stores the old state in m_previous, sets m_current, then calls commit, which files
 * m_previous for undo. While a stroke is tracked, undo, redo and whole-image changes are refused,
 * and the stroke becomes one undo level when it ends. A null state stands for an all-transparent
 * image.
 */
#include "toolkit/customize/editor/ImageEditorPicture.h"

#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/customize/editor/ImageEditorDlg.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

namespace VNT {

using win::CStatic;
IMPLEMENT_DYNAMIC(CSTKImageEditorPicture, CStatic)

namespace {

// Indexed by tool value: pencil, fill, pick, and the last slot for the drawing shapes, so the
// order must follow STKEditorTool.
constexpr int kEditorCursorIds[4] = {9113, 9112, 9111, 9110};

bool editorInside(const CSTKImageEditorPicture::CAlphaBitmap& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.Width() && y < image.Height();
}

win::COLORREF editorRgb(int r, int g, int b) {
    return static_cast<win::COLORREF>(r) | (static_cast<win::COLORREF>(g) << 8) | (static_cast<win::COLORREF>(b) << 16);
}

void editorFill(win::HDC dc, const win::RECT& rect, win::COLORREF color) {
    win::HBRUSH brush = win::CreateSolidBrush(color);
    win::FillRect(dc, &rect, brush);
    win::DeleteObject(brush);
}

// Plots the points of a line from a to b (every cell it passes).
template <typename Plot>
void editorLine(win::POINT a, win::POINT b, Plot plot) {
    const int dx = std::abs(b.x - a.x);
    const int dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1;
    const int sy = a.y < b.y ? 1 : -1;
    // err weighs the x steps against the y steps, so integers suffice for any slope. From (0,0) to
    // (3,1), dx is 3, dy is -1 and err starts at 2; the cells plotted are (0,0), (1,0), (2,1) and
    // (3,1).
    int err = dx + dy;
    for (;;) {
        plot(a.x, a.y);
        if (a.x == b.x && a.y == b.y)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            a.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            a.y += sy;
        }
    }
}

// The cells of the ellipse inside the box: those on its outline and those
// inside it (for the fill), by the distance of each cell's centre.
template <typename Plot>
void editorEllipse(const win::RECT& box, Plot outline, Plot inside) {
    const double cx = (box.left + box.right) / 2.0;
    const double cy = (box.top + box.bottom) / 2.0;
    // The box includes its right and bottom cells, hence the + 1. It also keeps the radius at 0.5
    // or more, so a one-cell box does not divide by zero. For cells 0 to 3 both ways the centre is
    // 1.5 and the radius 2: corner (0,0) gives 1.125 and is left out, (1,0) gives 0.625 and is in.
    const double rx = (box.right - box.left + 1) / 2.0;
    const double ry = (box.bottom - box.top + 1) / 2.0;
    const auto in = [&](int x, int y) {
        const double nx = (x - cx) / rx;
        const double ny = (y - cy) / ry;
        return nx * nx + ny * ny <= 1.0;
    };
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) {
            if (!in(x, y))
                continue;
            // A cell is on the outline when one of its four direct neighbours lies outside the
            // ellipse; diagonal neighbours do not count.
            const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            (edge ? outline : inside)(x, y);
        }
}

}  // namespace

// Sides are forced into 1 to kEditorMaxSide, so a state has at least one pixel and Width() may
// differ from the width asked for. Callers that need the real size must read it back.
CSTKImageEditorPicture::CAlphaBitmap::CAlphaBitmap(int width, int height, win::BOOL alpha)
    : m_nWidth(std::clamp(width, 1, kEditorMaxSide)),
      m_nHeight(std::clamp(height, 1, kEditorMaxSide)),
      m_bAlpha(alpha) {
    Clear();
}

void CSTKImageEditorPicture::CAlphaBitmap::Clear() {
    const std::size_t count = static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_nHeight);
    m_colors.assign(count, kEditorKeyColor);
    m_alpha.assign(count, 0);
}

win::COLORREF CSTKImageEditorPicture::CAlphaBitmap::GetColor(int x, int y) const {
    return editorInside(*this, x, y) ? m_colors[static_cast<std::size_t>(y * m_nWidth + x)] : kEditorKeyColor;
}

int CSTKImageEditorPicture::CAlphaBitmap::GetAlpha(int x, int y) const {
    return editorInside(*this, x, y) ? m_alpha[static_cast<std::size_t>(y * m_nWidth + x)] : 0;
}

// Points outside the image are dropped silently; MoveImage relies on this for the pixels it pushes
// over the edge. The alpha byte is stored even in an ordinary state, where painting judges
// transparency by colour instead.
void CSTKImageEditorPicture::CAlphaBitmap::SetPixel(int x, int y, win::COLORREF color, int alpha) {
    if (!editorInside(*this, x, y))
        return;
    const auto i = static_cast<std::size_t>(y * m_nWidth + x);
    m_colors[i] = color & 0x00FFFFFF;
    m_alpha[i] = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
}

CSTKImageEditorPicture::CSTKImageEditorPicture() {
    for (int i = 0; i < 4; ++i)
        m_cursors[i] = CSTKResourceManager::Instance().LoadCursor(static_cast<win::UINT>(kEditorCursorIds[i]));
}

int CSTKImageEditorPicture::GetCurrentTool() const { return m_pDialog ? m_pDialog->GetCurrentTool() : stkToolPencil; }

int CSTKImageEditorPicture::CursorIdForTool(int tool) {
    return tool >= stkToolPencil && tool <= stkToolPick ? kEditorCursorIds[tool] : kEditorCursorIds[3];
}

// The size of a given state wins over width and height, which count only when the state is null.
// The lists must be emptied here because their states belong to the former image and may have
// another size.
void CSTKImageEditorPicture::Reset(State state, int width, int height) {
    m_current = std::move(state);
    m_nImageWidth = m_current ? m_current->Width() : std::clamp(width, 1, kEditorMaxSide);
    m_nImageHeight = m_current ? m_current->Height() : std::clamp(height, 1, kEditorMaxSide);
    m_previous.reset();
    m_undo.clear();
    m_redo.clear();
    m_bTracking = win::FALSE;
    repaint();
}

win::COLORREF CSTKImageEditorPicture::CellColor(int x, int y) const {
    return m_current ? m_current->GetColor(x, y) : kEditorKeyColor;
}

// Gives the tools a private copy to draw on; writing into the shared state itself would change the
// undo history too. From null it makes a blank ordinary state, without alpha, of the current image
// size.
CSTKImageEditorPicture::State CSTKImageEditorPicture::copyOrEmpty(const State& state) const {
    if (state)
        return std::make_shared<CAlphaBitmap>(*state);
    return std::make_shared<CAlphaBitmap>(m_nImageWidth, m_nImageHeight, win::FALSE);
}

// Files the state from before the edit, so the caller must have set m_previous first; it may be
// null. A new edit makes the redo states unreachable, and the oldest undo state falls out once
// sixteen are held.
void CSTKImageEditorPicture::commit() {
    m_redo.clear();
    if (static_cast<int>(m_undo.size()) >= kEditorUndoDepth)
        m_undo.pop_front();
    m_undo.push_back(m_previous);
    repaint();
}

void CSTKImageEditorPicture::ToolDown(win::POINT cell) {
    if (m_bTracking || cell.x < 0 || cell.y < 0 || cell.x >= m_nImageWidth || cell.y >= m_nImageHeight)
        return;
    const win::COLORREF drawing = m_pDialog ? m_pDialog->GetDrawingColor() : 0;
    switch (GetCurrentTool()) {
    case stkToolFill: {
        m_previous = m_current;
        State next = copyOrEmpty(m_current);
        const win::COLORREF target = next->GetColor(cell.x, cell.y);
        const int alpha = (drawing & 0x00FFFFFF) == kEditorKeyColor ? 0 : 255;
        // Without this test the loop would never end: a cell filled with its own colour would
        // still match target and be pushed again.
        if (target != (drawing & 0x00FFFFFF)) {
            // An explicit stack replaces recursion, which could go as deep as the number of
            // pixels. Neighbours are pushed unchecked; those off the image, of another colour or
            // already filled are dropped when popped.
            std::vector<win::POINT> todo{cell};
            while (!todo.empty()) {
                const win::POINT p = todo.back();
                todo.pop_back();
                if (p.x < 0 || p.y < 0 || p.x >= next->Width() || p.y >= next->Height() ||
                    next->GetColor(p.x, p.y) != target)
                    continue;
                next->SetPixel(p.x, p.y, drawing, alpha);
                todo.push_back({p.x + 1, p.y});
                todo.push_back({p.x - 1, p.y});
                todo.push_back({p.x, p.y + 1});
                todo.push_back({p.x, p.y - 1});
            }
        }
        m_current = next;
        commit();
        return;
    }
    // Picking changes no pixel, so it starts no stroke and leaves no undo level.
    case stkToolPick:
        if (m_pDialog) {
            m_pDialog->SetPickerColor(kEditorPickerFree, CellColor(cell.x, cell.y));
            m_pDialog->SelectPicker(kEditorPickerFree);
            m_pDialog->RestorePreviousTool();
        }
        return;
    default: break;
    }
    m_previous = m_current;
    // Pressing on a cell that already has the drawing colour turns the stroke into an eraser. The
    // choice is made once, at the press, and holds for the whole stroke: with red chosen, starting
    // on a red cell clears all cells the stroke covers.
    m_clrStroke = CellColor(cell.x, cell.y) == (drawing & 0x00FFFFFF) ? kEditorKeyColor : drawing;
    m_bTracking = win::TRUE;
    m_ptStart = cell;
    if (GetSafeHwnd())
        win::SetCapture(GetSafeHwnd());
    // Applies the tool to the pressed cell at once, so a click without movement still draws.
    // Tracking and m_ptStart must be set before, since ToolMove returns when no stroke is tracked.
    ToolMove(cell);
}

void CSTKImageEditorPicture::ToolMove(win::POINT cell) {
    if (!m_bTracking)
        return;
    // With the mouse captured the pointer can leave the picture; the stroke then sticks to the
    // nearest border cell.
    cell.x = std::clamp(cell.x, 0, m_nImageWidth - 1);
    cell.y = std::clamp(cell.y, 0, m_nImageHeight - 1);
    if (GetCurrentTool() == stkToolPencil) {
        // The pencil builds on m_current so that its marks add up, whereas drawShape starts again
        // from m_previous.
        State next = copyOrEmpty(m_current);
        next->SetPixel(cell.x, cell.y, m_clrStroke, m_clrStroke == kEditorKeyColor ? 0 : 255);
        m_current = next;
    } else {
        drawShape(cell);
    }
    repaint();
}

void CSTKImageEditorPicture::drawShape(win::POINT to) {
    // Each move redraws the shape on the picture from before the stroke, so the shape of the
    // previous move vanishes instead of leaving a trail.
    State next = copyOrEmpty(m_previous);
    const int alpha = m_clrStroke == kEditorKeyColor ? 0 : 255;
    const auto stroke = [&](int x, int y) { next->SetPixel(x, y, m_clrStroke, alpha); };
    // Sorted corners let the user drag in any direction; all four sides belong to the shape.
    const win::RECT box{std::min(m_ptStart.x, to.x), std::min(m_ptStart.y, to.y), std::max(m_ptStart.x, to.x),
                        std::max(m_ptStart.y, to.y)};
    switch (GetCurrentTool()) {
    case stkToolLine: editorLine(m_ptStart, to, stroke); break;
    case stkToolRectangle:
        editorLine({box.left, box.top}, {box.right, box.top}, stroke);
        editorLine({box.right, box.top}, {box.right, box.bottom}, stroke);
        editorLine({box.right, box.bottom}, {box.left, box.bottom}, stroke);
        editorLine({box.left, box.bottom}, {box.left, box.top}, stroke);
        break;
    case stkToolEllipse: {
        // editorEllipse takes both callbacks as one template type, and two lambdas never share a
        // type, so they are wrapped. Unlike the rectangle, which leaves its interior alone, the
        // ellipse clears its inside to transparent.
        const std::function<void(int, int)> line = stroke;
        const std::function<void(int, int)> fill = [&](int x, int y) { next->SetPixel(x, y, kEditorKeyColor, 0); };
        editorEllipse(box, line, fill);
        break;
    }
    default: break;
    }
    m_current = next;
}

void CSTKImageEditorPicture::ToolUp() {
    if (!m_bTracking)
        return;
    // Must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; with tracking
    // still set, that handler would commit the same stroke a second time.
    m_bTracking = win::FALSE;
    if (GetSafeHwnd() && win::GetCapture() == GetSafeHwnd())
        win::ReleaseCapture();
    commit();
}

win::BOOL CSTKImageEditorPicture::Undo() {
    if (m_undo.empty() || m_bTracking)
        return win::FALSE;
    // The current state goes to the redo list even when it is null, so a cleared image can be
    // brought back by Redo.
    m_redo.push_back(m_current);
    m_current = m_undo.back();
    m_undo.pop_back();
    repaint();
    return win::TRUE;
}

win::BOOL CSTKImageEditorPicture::Redo() {
    if (m_redo.empty() || m_bTracking)
        return win::FALSE;
    // No depth check is needed: Undo and Redo just move states between the lists, so their total
    // stays at what commit left, at most kEditorUndoDepth.
    m_undo.push_back(m_current);
    m_current = m_redo.back();
    m_redo.pop_back();
    repaint();
    return win::TRUE;
}

void CSTKImageEditorPicture::ClearImage() {
    if (m_bTracking)
        return;
    m_previous = m_current;
    // Null is the blank image; the image size stays in m_nImageWidth and m_nImageHeight, from
    // which copyOrEmpty builds the next state.
    m_current.reset();
    commit();
}

void CSTKImageEditorPicture::MoveImage(int dx, int dy) {
    if (m_bTracking)
        return;
    m_previous = m_current;
    // Starts all transparent, so cells that receive no pixel stay so. With dx = 1, column 0 is
    // uncovered and the last column is lost.
    State next =
        std::make_shared<CAlphaBitmap>(m_nImageWidth, m_nImageHeight, m_current ? m_current->IsAlpha() : win::FALSE);
    if (m_current)
        for (int y = 0; y < m_nImageHeight; ++y)
            for (int x = 0; x < m_nImageWidth; ++x)
                next->SetPixel(x + dx, y + dy, m_current->GetColor(x, y), m_current->GetAlpha(x, y));
    m_current = next;
    commit();
}

void CSTKImageEditorPicture::SetNewState(State state) {
    if (m_bTracking || !state)
        return;
    m_previous = m_current;
    // The image size is not changed here: the state is not scaled, and cells beyond its sides read
    // as the key colour.
    m_current = std::move(state);
    commit();
}

void CSTKImageEditorPicture::SetCellSize(int width, int height) {
    // cellOf divides by these sizes, so zero must not get in.
    m_nCellWidth = std::max(1, width);
    m_nCellHeight = std::max(1, height);
}

void CSTKImageEditorPicture::repaint() {
    if (GetSafeHwnd())
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
    if (m_pDialog && m_pDialog->GetSafeHwnd())
        win::InvalidateRect(m_pDialog->GetSafeHwnd(), nullptr, win::FALSE);
}

void CSTKImageEditorPicture::paint() {
    win::PAINTSTRUCT ps{};
    win::HDC dc = win::BeginPaint(GetSafeHwnd(), &ps);
    win::RECT client{};
    win::GetClientRect(GetSafeHwnd(), &client);
    // Drawn into a buffer first so that a stroke does not flicker.
    win::HDC buffer = win::CreateCompatibleDC(dc);
    win::HBITMAP bitmap = win::CreateCompatibleBitmap(dc, client.right, client.bottom);
    win::HGDIOBJ old = win::SelectObject(buffer, bitmap);
    editorFill(buffer, client, editorRgb(255, 255, 255));
    for (int y = 0; y < m_nImageHeight; ++y)
        for (int x = 0; x < m_nImageWidth; ++x) {
            const win::RECT cell{x * m_nCellWidth, y * m_nCellHeight, (x + 1) * m_nCellWidth, (y + 1) * m_nCellHeight};
            const win::COLORREF color = CellColor(x, y);
            const int alpha = m_current ? m_current->GetAlpha(x, y) : 0;
            // Transparent pixels show a checkerboard of 4-pixel squares.
            const bool clear = m_current && m_current->IsAlpha() ? alpha == 0 : color == kEditorKeyColor;
            if (!clear) {
                editorFill(buffer, cell, color);
                continue;
            }
            for (int py = cell.top; py < cell.bottom; py += 4)
                for (int px = cell.left; px < cell.right; px += 4) {
                    const win::RECT square{px, py, std::min(px + 4, static_cast<int>(cell.right)),
                                           std::min(py + 4, static_cast<int>(cell.bottom))};
                    const bool grey = ((px / 4) + (py / 4)) % 2 == 0;
                    editorFill(buffer, square, grey ? editorRgb(235, 235, 235) : editorRgb(255, 255, 255));
                }
        }
    win::HBRUSH black = win::CreateSolidBrush(0);
    win::FrameRect(buffer, &client, black);
    win::DeleteObject(black);
    win::BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, win::SRCCOPY);
    // The bitmap has to leave the device context before it is deleted, since GDI does not delete a
    // bitmap that is still selected.
    win::SelectObject(buffer, old);
    win::DeleteObject(bitmap);
    win::DeleteDC(buffer);
    win::EndPaint(GetSafeHwnd(), &ps);
}

win::LRESULT CSTKImageEditorPicture::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    const auto cellOf = [&]() {
        // The cast to short keeps the sign: during capture, positions left of or above the window
        // are negative.
        const int x = static_cast<short>(lParam & 0xFFFF);
        const int y = static_cast<short>((lParam >> 16) & 0xFFFF);
        // Division drops the fraction towards zero, so -3 / 8 would give cell 0. Negative
        // positions therefore become -1, which ToolDown rejects and ToolMove clamps.
        return win::POINT{x < 0 ? -1 : x / m_nCellWidth, y < 0 ? -1 : y / m_nCellHeight};
    };
    switch (message) {
    case win::WM_PAINT: paint(); return 0;
    // Claims the background as erased, because paint covers the whole client area and an erase
    // would flicker.
    case win::WM_ERASEBKGND: return 1;
    // A static control may otherwise report itself as transparent to the mouse, and the clicks
    // would go to the window behind it.
    case win::WM_NCHITTEST: return win::HTCLIENT;
    case win::WM_SETCURSOR: {
        const int tool = GetCurrentTool();
        const int slot = tool >= stkToolPencil && tool <= stkToolPick ? tool : 3;
        if (m_cursors[slot])
            win::SetCursor(m_cursors[slot]);
        return win::TRUE;
    }
    case win::WM_LBUTTONDOWN: ToolDown(cellOf()); return 0;
    case win::WM_MOUSEMOVE: ToolMove(cellOf()); return 0;
    case win::WM_LBUTTONUP: ToolUp(); return 0;
    case win::WM_CAPTURECHANGED:
        // Losing the capture ends the stroke as a committed change.
        if (m_bTracking && reinterpret_cast<win::HWND>(lParam) != GetSafeHwnd()) {
            m_bTracking = win::FALSE;
            commit();
        }
        return 0;
    default: return CStatic::WindowProc(message, wParam, lParam);
    }
}

void STKUnpremultiplyAlpha(std::uint8_t* bits, unsigned count) {
    if (!bits)
        return;
    for (unsigned i = 0; i < count; ++i) {
        std::uint8_t* p = bits + static_cast<std::size_t>(i) * 4;
        if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0) {
            p[0] = 255;
            p[1] = 254;
            p[2] = 255;
            continue;
        }
        // Colour with no alpha cannot be divided, so such a pixel stays as it is.
        if (p[3] == 0)
            continue;
        // Blue 64 with alpha 128 gives 16320 / 128 = 127. The limit catches colours larger than
        // their alpha: 200 with alpha 100 would give 510.
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>(std::min(255u, p[c] * 255u / p[3]));
    }
}

}  // namespace VNT
