// The header's small buttons: placement, the press loop and the glyphs.
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/dockingpane/tabs/TabManager.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

namespace VNT {

namespace {

using namespace win;

// String ids of the button tooltips; the base constructor loads the text.
constexpr UINT kTabNavScrollLeftText = 9800;
constexpr UINT kTabNavScrollRightText = 9801;
constexpr UINT kTabNavCloseText = 9802;
// Both arrows together take this much room.
constexpr int kTabNavArrowsRoom = 28;
// Auto-repeat period of a held button, in milliseconds.
constexpr DWORD kTabNavRepeatMs = 20;
// The timer runs on the host's window, so the press loop checks both this id and the window handle
// before it swallows a timer message.
constexpr UINT_PTR kTabNavTimerId = 0x7ab5;

// The right and bottom edges lie outside, so the empty rectangle of a hidden button contains no
// point.
bool tabnavContains(const RECT& rc, POINT pt) {
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

void tabnavTriangle(CDC* dc, POINT a, POINT b, POINT c) {
    const POINT points[3] = {a, b, c};
    Polygon(*dc, points, 3);
}

}  // namespace

// A tooltip id of 0 leaves the tooltip text empty.
CSTKTabManagerNavigateButton::CSTKTabManagerNavigateButton(CSTKTabManager* owner, UINT id, int visibility,
                                                           UINT tooltipId)
    : m_nID(id), m_nVisibility(visibility), m_pManager(owner) {
    if (tooltipId)
        m_strToolTip = CSTKResourceManager::Instance().LoadString(tooltipId);
}

// The strip keeps a bare pointer to its highlighted button, which would dangle if it were not
// cleared here. The strip must therefore still be alive when its buttons are deleted.
CSTKTabManagerNavigateButton::~CSTKTabManagerNavigateButton() {
    if (m_pManager && m_pManager->GetHighlightedButton() == this)
        m_pManager->SetHighlightedButton(nullptr);
}

SIZE CSTKTabManagerNavigateButton::GetSize() const { return m_pManager->GetPaintManager()->m_szNavigateButton; }

// Applies the same visibility test as Reposition, so the length taken off here matches the room
// the button takes later.
void CSTKTabManagerNavigateButton::AdjustWidth(int& length) {
    if (m_nVisibility == 2 || (m_nVisibility == 1 && m_pManager->IsNavigateButtonAutoVisible(this))) {
        const SIZE size = GetSize();
        length -= m_pManager->IsHorizontalPosition() ? size.cx : size.cy;
    }
}

// Cuts the button's room off the header, so the next button placed lands just before this one. A
// header of 0..200 by 0..24 and a 14 by 15 button give the rectangle 186, 4, 200, 19 and leave
// header.right at 186.
void CSTKTabManagerNavigateButton::placeAtFarEnd(RECT& header) {
    const SIZE size = GetSize();
    if (!m_pManager->IsHorizontalPosition()) {
        const int x = (header.left + header.right) / 2 - size.cx / 2;
        m_rcButton = RECT{x, header.bottom - size.cy, x + size.cx, header.bottom};
        header.bottom -= size.cy;
    } else {
        const int y = (header.top + header.bottom) / 2 + size.cy / 2;
        m_rcButton = RECT{header.right - size.cx, y - size.cy, header.right, y};
        header.right -= size.cx;
    }
}

void CSTKTabManagerNavigateButton::Reposition(RECT& header) {
    if (m_nVisibility == 0 || (m_nVisibility == 1 && !m_pManager->IsNavigateButtonAutoVisible(this))) {
        m_rcButton = RECT{};
        return;
    }
    placeAtFarEnd(header);
}

void CSTKTabManagerNavigateButton::Draw(CDC* dc) {
    if (m_rcButton.right <= m_rcButton.left || m_rcButton.bottom <= m_rcButton.top)
        return;
    m_pManager->GetPaintManager()->DrawNavigateButton(dc, this, m_rcButton);
}

// Runs a message loop of its own until release, cancel or loss of capture. It refuses to start
// while this thread already has the mouse captured, so press loops do not nest.
void CSTKTabManagerNavigateButton::PerformClick(HWND hwnd, POINT pt) {
    if (GetCapture() || !m_bEnabled)
        return;
    SetCapture(hwnd);
    bool accepted = false;
    DWORD t0 = GetTickCount();
    POINT last = pt;
    CSTKTabManager* owner = m_pManager;
    // The loop waits for messages; a timer just longer than the repeat
    // period wakes it for the next tick while nothing else arrives.
    SetTimer(hwnd, kTabNavTimerId, kTabNavRepeatMs + 1, nullptr);
    MSG msg{};
    for (;;) {
        // The first tick comes only after more than 20 ms of holding. The enabled state is read
        // afresh each round because a layout during scrolling may switch an arrow off at the end
        // of its range. The unsigned difference stays right when the tick count wraps.
        if (m_bEnabled && GetTickCount() - t0 > kTabNavRepeatMs) {
            t0 = GetTickCount();
            OnExecute(TRUE);
        }
        // Redraws only when the mouse crosses the button's edge; the first round shows the button
        // pressed.
        const BOOL inside = tabnavContains(m_rcButton, last) ? TRUE : FALSE;
        if (inside != m_bPressed) {
            m_bPressed = inside;
            owner->RedrawControl(&m_rcButton, TRUE);
        }
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // WM_QUIT was meant for the outer message loop, so it is posted again after being
            // taken here.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Capture went elsewhere: the message still reaches its window, and the press ends without
        // executing.
        if (GetCapture() != hwnd) {
            DispatchMessage(&msg);
            break;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hwnd && msg.wParam == kTabNavTimerId)
            continue;
        if (msg.message == WM_MOUSEMOVE) {
            // The coordinates are signed words, since a captured mouse can be left of or above the
            // window: 0xFFFB is -5, not 65531.
            last = POINT{static_cast<short>(msg.lParam & 0xFFFF), static_cast<short>((msg.lParam >> 16) & 0xFFFF)};
            continue;
        }
        if (msg.message == WM_CANCELMODE || msg.message == WM_RBUTTONDOWN)
            break;
        if (msg.message == WM_KEYDOWN) {
            if (msg.wParam == VK_ESCAPE)
                break;
            continue;
        }
        if (msg.message == WM_LBUTTONUP) {
            // m_bPressed holds the result of the last inside test, so a release after dragging off
            // the button does nothing.
            accepted = m_bPressed != FALSE;
            break;
        }
        DispatchMessage(&msg);
    }
    KillTimer(hwnd, kTabNavTimerId);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // Cleared before the redraw so that the button is painted released; the replayed mouse move
    // lets the strip update its highlight for where the mouse ended up.
    m_bPressed = FALSE;
    owner->PerformMouseMove(hwnd, last);
    owner->RedrawControl(nullptr, FALSE);
    // Last: a tab's close button closes its tab, which deletes the button.
    if (accepted)
        OnExecute(FALSE);
}

// ---- arrows ----

void CSTKTabManager::CNavigateButtonArrow::AdjustWidth(int& length) {
    // Only an arrow that shows in any case takes length here; an automatic one is decided in
    // Reposition from the length of the tabs.
    if (m_nVisibility == 2) {
        const SIZE size = GetSize();
        length -= m_pManager->IsHorizontalPosition() ? size.cx : size.cy;
    }
}

void CSTKTabManager::CNavigateButtonArrow::Reposition(RECT& header) {
    CSTKTabPaintManager* painter = m_pManager->GetPaintManager();
    const RECT margin = painter->GetAppearanceSet()->GetHeaderMargin();
    const int length = m_pManager->GetRectLength(header);
    // Uses the header length before this arrow is cut off it.
    m_bEnabled = computeEnabled(length, margin.left, margin.right);
    const int layout = painter->GetLayout();
    // A multi-row strip has no arrows, not even with visibility 2.
    if (layout == 4) {
        m_rcButton = RECT{};
        return;
    }
    if (m_nVisibility == 1) {
        const int offset = m_pManager->GetScrollOffset();
        // With length 300 and no right margin, tabs of 290 at offset 0 need no arrows, while tabs
        // of 310 do. A negative offset keeps them shown so the user can scroll back. Once one
        // automatic arrow is placed the header is shorter, so the next one passes too.
        const bool shows =
            layout != 1 && (m_pManager->GetItemsLength() + offset > length - margin.right + 1 || offset < 0);
        if (!shows) {
            m_rcButton = RECT{};
            return;
        }
        placeAtFarEnd(header);
        return;
    }
    CSTKTabManagerNavigateButton::Reposition(header);
}

CSTKTabManager::CNavigateButtonArrowLeft::CNavigateButtonArrowLeft(CSTKTabManager* owner, int visibility)
    : CNavigateButtonArrow(owner, 0, visibility, kTabNavScrollLeftText) {}

// The offset is 0 at the start and negative once tabs have moved out past the near end.
BOOL CSTKTabManager::CNavigateButtonArrowLeft::computeEnabled(int, int, int) const {
    return m_pManager->GetScrollOffset() < 0;
}

// Scrolls on the repeat ticks only; the final call on release is ignored. A step of 20 takes the
// offset from -40 to -20.
void CSTKTabManager::CNavigateButtonArrowLeft::OnExecute(BOOL tick) {
    if (tick)
        m_pManager->ScrollStep(FALSE);
}

void CSTKTabManager::CNavigateButtonArrowLeft::DrawEntry(CDC* dc, RECT rc) {
    const int cx = (rc.left + rc.right) / 2;
    const int cy = (rc.top + rc.bottom) / 2;
    if (m_pManager->IsHorizontalPosition())
        tabnavTriangle(dc, POINT{cx + 2, cy - 5}, POINT{cx - 2, cy - 1}, POINT{cx + 2, cy + 3});
    else
        tabnavTriangle(dc, POINT{cx - 5, cy + 2}, POINT{cx - 1, cy - 2}, POINT{cx + 3, cy + 2});
}

CSTKTabManager::CNavigateButtonArrowRight::CNavigateButtonArrowRight(CSTKTabManager* owner, int visibility)
    : CNavigateButtonArrow(owner, 1, visibility, kTabNavScrollRightText) {}

// Both arrows count as shown. With length 300, no margins and tabs of 300, the limit is 272:
// offset -20 leaves 280 and the arrow enabled, -40 leaves 260 and disables it.
BOOL CSTKTabManager::CNavigateButtonArrowRight::computeEnabled(int length, int marginLeft, int marginRight) const {
    return m_pManager->GetItemsLength() + m_pManager->GetScrollOffset() >
           length - marginLeft - marginRight - kTabNavArrowsRoom;
}

void CSTKTabManager::CNavigateButtonArrowRight::OnExecute(BOOL tick) {
    if (tick)
        m_pManager->ScrollStep(TRUE);
}

void CSTKTabManager::CNavigateButtonArrowRight::DrawEntry(CDC* dc, RECT rc) {
    const int cx = (rc.left + rc.right) / 2;
    const int cy = (rc.top + rc.bottom) / 2;
    if (m_pManager->IsHorizontalPosition())
        tabnavTriangle(dc, POINT{cx - 2, cy - 5}, POINT{cx + 2, cy - 1}, POINT{cx - 2, cy + 3});
    else
        tabnavTriangle(dc, POINT{cx - 5, cy - 2}, POINT{cx - 1, cy + 2}, POINT{cx + 3, cy - 2});
}

// ---- close buttons ----

CSTKTabManager::CNavigateButtonClose::CNavigateButtonClose(CSTKTabManager* owner, int visibility)
    : CSTKTabManagerNavigateButton(owner, 2, visibility, kTabNavCloseText) {}

// Each diagonal is drawn twice, one pixel apart, for thickness. LineTo leaves out its end point,
// so the ends are given one pixel beyond the glyph.
void CSTKTabManager::CNavigateButtonClose::DrawEntry(CDC* dc, RECT rc) {
    const int cx = (rc.left + rc.right) / 2;
    const int cy = (rc.top + rc.bottom) / 2;
    const POINT lines[4][2] = {
        {{cx - 4, cy - 3}, {cx + 3, cy + 4}},
        {{cx - 3, cy - 3}, {cx + 4, cy + 4}},
        {{cx - 4, cy + 3}, {cx + 3, cy - 4}},
        {{cx - 3, cy + 3}, {cx + 4, cy - 4}},
    };
    for (const auto& line : lines) {
        dc->MoveTo(line[0].x, line[0].y);
        dc->LineTo(line[1].x, line[1].y);
    }
}

// The reverse of the arrows: ticks are ignored, so holding the button does not close anything
// before the release.
void CSTKTabManager::CNavigateButtonClose::OnExecute(BOOL tick) {
    if (!tick)
        m_pManager->OnNavigateButtonClick(this);
}

CSTKTabManager::CNavigateButtonTabClose::CNavigateButtonTabClose(CSTKTabManager* owner, CSTKTabManagerItem* item,
                                                                 int visibility)
    : CNavigateButtonClose(owner, visibility) {
    // The id is the same as that of the header's close button, so GetItem is what tells a handler
    // which tab is meant.
    m_pItem = item;
}

}  // namespace VNT
