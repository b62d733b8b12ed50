/*
 * Runs the modal drag of a docking pane or group, from taking the mouse capture to docking,
 * attaching or floating what was dragged. Drag prepares the state, Track reads messages, and each
 * accepted step goes to Move, which shifts the rectangle, looks for a target and redraws the
 * preview. The search leaves its result in m_pTarget, m_bAttach, m_nDirection and m_rcDock, which
 * both the preview and the final drop read. The preview is either translucent windows with guide
 * windows or a frame inverted on the desktop, and EndLoop has to clear it before the drop. The
 * snapping methods also serve frames being resized.
 */
#include "toolkit/dockingpane/panes/DockingPaneContext.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/mfc/window/CWinThread.h"
#include "platform/window/Input.h"
#include "platform/window/Layered.h"
#include "platform/window/Messaging.h"
#include "platform/window/Monitors.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/WindowClass.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"
#include "toolkit/dockingpane/panes/DockingPaneRects.h"
#include "toolkit/dockingpane/panes/DockingPaneSplitterContainer.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include <algorithm>
#include <cstdlib>

namespace VNT {

namespace {

constexpr const char* kContextStickerClass = "STKDockingPaneContextSticker";
constexpr const char* kContextAlphaClass = "STKDockingPaneContextAlpha";
constexpr win::COLORREF kContextGreen = 0x0000FF00;  // RGB(0, 255, 0): transparent in the guide bitmaps
constexpr int kContextStepKeys = 10;                 // pixels an arrow key moves
// Compared with a strict greater-than in Track, so a shift of 4 pixels is still a click and the
// fifth pixel starts the drag.
constexpr int kContextDragThreshold = 4;

// Right and bottom edges are outside, so two rectangles that share an edge never both contain the
// same point.
bool contextInside(const win::RECT& rc, win::POINT pt) {
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// Inverted rectangles count as empty too. An all-zero rectangle is used throughout as the mark for
// "no target" or "nothing drawn".
bool contextEmpty(const win::RECT& rc) { return rc.left >= rc.right || rc.top >= rc.bottom; }

// Takes the monitor nearest to the rectangle, so a rectangle off every screen still gets a usable
// area. If the monitor can't be queried, the whole desktop window stands in.
win::RECT contextWorkArea(const win::RECT& rc) {
    win::MONITORINFO info;
    if (win::HMONITOR monitor = win::MonitorFromRect(&rc, win::MONITOR_DEFAULTTONEAREST))
        if (win::GetMonitorInfo(monitor, &info))
            return info.rcWork;
    win::RECT screen{};
    win::GetWindowRect(win::GetDesktopWindow(), &screen);
    return screen;
}

// The point becomes a one-pixel rectangle, because a rectangle with no extent would be empty.
win::RECT contextWorkAreaAt(win::POINT pt) { return contextWorkArea(win::RECT{pt.x, pt.y, pt.x + 1, pt.y + 1}); }

// Shifts by the difference to the wanted corner, so width and height stay the same. The snapping
// code relies on that.
void contextMoveTo(win::RECT* rc, int left, int top) { STKOffsetRect(rc, left - rc->left, top - rc->top); }

// Climbs from the node itself through its containers, so a floating frame passed in finds itself.
// A docked node reaches the root and gives null.
CSTKDockingPaneMiniWnd* contextFrameOf(const CSTKDockingPaneBase* node) {
    for (const CSTKDockingPaneBase* n = node; n; n = n->GetContainer())
        if (n->GetType() == stkDockingPaneTypeMiniWnd)
            return static_cast<CSTKDockingPaneMiniWnd*>(const_cast<CSTKDockingPaneBase*>(n));
    return nullptr;
}

// Whether `lower` comes after `upper` in the window order.
bool contextLiesBelow(win::HWND lower, win::HWND upper) {
    if (!lower || !upper || lower == upper)
        return false;
    // GW_HWNDNEXT steps downwards in the window order, so meeting `lower` on the way proves it is
    // beneath. Null or equal handles were answered with false before this walk.
    for (win::HWND h = win::GetWindow(upper, win::GW_HWNDNEXT); h; h = win::GetWindow(h, win::GW_HWNDNEXT))
        if (h == lower)
            return true;
    return false;
}

// Null means the node isn't inside a floating frame; contextLiesBelow accepts that and answers
// false.
win::HWND contextFrameHwnd(const CSTKDockingPaneBase* node) {
    CSTKDockingPaneMiniWnd* frame = contextFrameOf(node);
    return frame ? frame->m_hWnd : nullptr;
}

// Gives a border 4 pixels thick. A rectangle 8 pixels or less in either direction has no inside
// left and stays solid: for a width of 8, left + 4 equals right - 4.
win::BandRegion contextRing(const win::RECT& rc) {
    win::BandRegion ring(rc);
    const win::RECT inner{rc.left + 4, rc.top + 4, rc.right - 4, rc.bottom - 4};
    if (!contextEmpty(inner))
        ring.subtract(inner);
    return ring;
}

// Union minus intersection, that is, the area covered by exactly one of the two. Equal regions
// give an empty result, which is why an unmoved frame causes no drawing.
win::BandRegion contextXor(const win::BandRegion& a, const win::BandRegion& b) {
    win::BandRegion both = a;
    both.intersect(b);
    win::BandRegion out = a;
    out.unite(b);
    out.subtract(both);
    return out;
}

// One guide part: where it goes inside a cross and where it comes from.
struct ContextStickerPart {
    win::UINT part;
    // Used only when the part is drawn in a cross; a single side guide is drawn at the window's
    // origin.
    win::POINT offset;
    win::RECT normal;
    // Source rectangle for the highlighted look. The drawn size is taken from whichever source is
    // chosen, so both must have the same size for the part to keep its shape.
    win::RECT hot;
};

// The cross background has part 0 in these tables.
constexpr ContextStickerPart kContextClassicParts[] = {
    {stkStickerTop, {25, 0}, {0, 0, 43, 30}, {0, 76, 43, 106}},
    {stkStickerLeft, {0, 25}, {30, 33, 60, 76}, {90, 33, 120, 76}},
    {stkStickerBottom, {25, 63}, {43, 0, 86, 30}, {43, 76, 86, 106}},
    {stkStickerRight, {63, 25}, {0, 33, 30, 76}, {60, 33, 90, 76}},
    {stkStickerCenter, {30, 30}, {86, 0, 119, 33}, {86, 76, 119, 109}},
    {0, {25, 25}, {0, 0, 43, 43}, {0, 0, 43, 43}},
};

// The centre entry has the same source for both looks here, while the background (part 0) has two.
// The classic table is the other way round. DrawSticker therefore highlights the background in
// this style and the centre in the classic one.
constexpr ContextStickerPart kContext2005Parts[] = {
    {stkStickerTop, {30, 0}, {61, 29, 90, 59}, {61, 90, 90, 120}},
    {stkStickerLeft, {0, 30}, {90, 30, 120, 59}, {90, 91, 120, 120}},
    {stkStickerBottom, {30, 59}, {91, 0, 120, 30}, {91, 61, 120, 91}},
    {stkStickerRight, {60, 30}, {62, 0, 92, 29}, {62, 61, 92, 90}},
    {stkStickerCenter, {30, 30}, {120, 82, 148, 111}, {120, 82, 148, 111}},
    {0, {24, 24}, {120, 0, 161, 41}, {120, 41, 161, 82}},
};

// The single side guides of the second style.
constexpr ContextStickerPart kContext2005Sides[] = {
    {stkStickerTop, {0, 0}, {0, 29, 29, 61}, {0, 90, 29, 122}},
    {stkStickerLeft, {0, 0}, {29, 32, 61, 61}, {29, 93, 61, 122}},
    {stkStickerBottom, {0, 0}, {32, 0, 61, 32}, {32, 61, 61, 93}},
    {stkStickerRight, {0, 0}, {0, 0, 32, 29}, {0, 61, 32, 90}},
};

// Takes the array by reference so that its length is known to the loop. A part missing from the
// table gives null, and DrawStickerPart then draws nothing.
template <size_t N>
const ContextStickerPart* contextFindPart(const ContextStickerPart (&table)[N], win::UINT part) {
    for (const ContextStickerPart& entry : table)
        if (entry.part == part)
            return &entry;
    return nullptr;
}

// Shared by drawing and hit testing. The centre isn't listed because both treat it separately,
// after these four.
constexpr win::UINT kContextPartOrder[] = {stkStickerTop, stkStickerLeft, stkStickerBottom, stkStickerRight};

// Keeps a node alive across calls that let the site run.
win::CCmdTarget* contextHold(CSTKDockingPaneBase* node) {
    // A null node, or one that isn't a CCmdTarget, gives null and no reference. Any other result
    // carries one added reference that the caller must drop with InternalRelease.
    auto* target = dynamic_cast<win::CCmdTarget*>(node);
    if (target)
        target->InternalAddRef();
    return target;
}

// The new frame and the site settle before the next move: one waiting
// message is handled and the thread's idle pass runs once. The drag's own
// input (keys, the mouse and a quit) stays queued for the drag loop.
void contextPumpAfterFloat() {
    win::MSG msg{};
    // Only looks at the message and leaves it queued, since AfxPumpMessage fetches it itself. With
    // an empty queue nothing is pumped, so this can't block waiting for a message.
    if (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_NOREMOVE)) {
        const bool input = (msg.message >= win::WM_KEYFIRST && msg.message <= win::WM_KEYLAST) ||
                           (msg.message >= win::WM_MOUSEFIRST && msg.message <= win::WM_MOUSELAST) ||
                           msg.message == win::WM_QUIT;
        if (!input)
            win::AfxPumpMessage();
    }
    if (win::CWinThread* thread = win::AfxGetThread())
        thread->OnIdle(0);
}

}  // namespace

// The preview windows.

win::BOOL CSTKDockingPaneContextAlphaWnd::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                                   win::LRESULT* result) {
    // Reporting the background as erased stops the default erase, which would flicker; the paint
    // handler fills the whole client area anyway.
    if (message == win::WM_ERASEBKGND) {
        *result = win::TRUE;
        return win::TRUE;
    }
    if (message == win::WM_PAINT) {
        win::PAINTSTRUCT ps;
        win::HDC dc = win::BeginPaint(m_hWnd, &ps);
        win::RECT rc{};
        win::GetClientRect(m_hWnd, &rc);
        win::CDC wrap;
        wrap.Attach(dc);
        // An opaque fill: the translucent look comes from the layered attribute that
        // createAlphaWindow sets on the window.
        wrap.FillSolidRect(&rc, win::GetSysColor(win::COLOR_HIGHLIGHT));
        // The handle belongs to BeginPaint. Left attached, it would be deleted by the wrapper's
        // destructor instead of being given back through EndPaint.
        wrap.Detach();
        win::EndPaint(m_hWnd, &ps);
        *result = 0;
        return win::TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

win::BOOL CSTKDockingPaneContextStickerWnd::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                                     win::LRESULT* result) {
    if (message == win::WM_ERASEBKGND) {
        *result = win::TRUE;
        return win::TRUE;
    }
    if (message == win::WM_PAINT) {
        win::PAINTSTRUCT ps;
        win::HDC dc = win::BeginPaint(m_hWnd, &ps);
        win::RECT rc{};
        win::GetClientRect(m_hWnd, &rc);
        // Drawn off screen first, then copied in one go.
        win::CDC screen;
        screen.Attach(dc);
        win::CDC buffer;
        win::CBitmap bitmap;
        // If either object can't be made, the window stays unpainted for now, but the code still
        // reaches EndPaint, which validates the area and prevents an endless run of paint
        // messages.
        if (buffer.CreateCompatibleDC(&screen) && bitmap.CreateCompatibleBitmap(&screen, rc.right, rc.bottom)) {
            win::CBitmap* old = buffer.SelectObject(&bitmap);
            buffer.FillSolidRect(&rc, win::GetSysColor(win::COLOR_BTNFACE));
            DrawSticker(&buffer);
            screen.BitBlt(0, 0, rc.right, rc.bottom, &buffer, 0, 0, win::SRCCOPY);
            // The bitmap is destroyed before the buffer, being declared after it, and a bitmap
            // still selected into a device context can't be deleted.
            buffer.SelectObject(old);
        }
        screen.Detach();
        win::EndPaint(m_hWnd, &ps);
        *result = 0;
        return win::TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

// Reads the kind as a set of bits and paints from back to front: cross background, the four arms,
// then the centre. GetStickerRegion uses the same method on a sticker without a window, so the
// window's shape and its picture agree.
void CSTKDockingPaneContextStickerWnd::DrawSticker(win::CDC* dc) {
    if (!m_pContext)
        return;
    const bool style2005 = m_pContext->GetStickerStyle() == 1;
    if (m_nKind & stkStickerCross)
        m_pContext->DrawStickerPart(dc, m_nKind, 0, style2005 && m_nSelectedPart == stkStickerCenter);
    for (win::UINT part : kContextPartOrder)
        if (m_nKind & part)
            m_pContext->DrawStickerPart(dc, m_nKind, part, m_nSelectedPart == part);
    // Drawn last so that it lies on top of the background. In the 2005 style it never asks for the
    // highlighted look, since the background has already shown the selection.
    if (m_nKind & stkStickerCenter)
        m_pContext->DrawStickerPart(dc, m_nKind, stkStickerCenter, !style2005 && m_nSelectedPart == stkStickerCenter);
}

// Finds the part by drawing rather than by rectangles: each candidate is painted alone into a
// buffer as large as the window and the pixel under the point is read back. Returns 0 for a miss,
// for no window and when the buffer can't be made.
win::UINT CSTKDockingPaneContextStickerWnd::HitTest(win::POINT screen) {
    if (!m_hWnd || !m_pContext)
        return 0;
    win::POINT pt = screen;
    win::ScreenToClient(m_hWnd, &pt);
    win::RECT rc{};
    win::GetClientRect(m_hWnd, &rc);
    if (!contextInside(rc, pt))
        return 0;
    win::CDC buffer;
    win::CBitmap bitmap;
    win::HDC screenDC = win::GetDC(nullptr);
    win::CDC screenWrap;
    screenWrap.Attach(screenDC);
    const bool made =
        buffer.CreateCompatibleDC(&screenWrap) && bitmap.CreateCompatibleBitmap(&screenWrap, rc.right, rc.bottom);
    // The screen context was needed only as a pattern for the buffer. It must leave the wrapper
    // before ReleaseDC, or the wrapper would later delete a handle it doesn't own.
    screenWrap.Detach();
    win::ReleaseDC(nullptr, screenDC);
    if (!made)
        return 0;
    win::CBitmap* old = buffer.SelectObject(&bitmap);
    win::UINT found = 0;
    // Each part alone on black: a pixel it paints under the point hits it.
    const auto hits = [&](win::UINT part) {
        buffer.FillSolidRect(&rc, 0);
        // Always tests the normal look, so the current highlight has no influence on what is hit.
        m_pContext->DrawStickerPart(&buffer, m_nKind, part, win::FALSE);
        return (buffer.GetPixel(pt.x, pt.y) & 0x00FFFFFF) != 0;
    };
    // The first part that paints the point wins, so the arms take precedence over the centre where
    // they overlap the background.
    for (win::UINT part : kContextPartOrder)
        if ((m_nKind & part) && hits(part)) {
            found = part;
            break;
        }
    // The centre is tested with the cross background, not with the centre picture, so the whole
    // painted background outside the arms selects it. A cross without the centre bit gives no hit
    // there.
    if (!found && (m_nKind & stkStickerCenter) && hits(0))
        found = stkStickerCenter;
    buffer.SelectObject(old);
    return found;
}

// The context.

CSTKDockingPaneContext::CSTKDockingPaneContext() {
    // May be null; BeginDrag tests it and then falls back to the frame inverted on the desktop.
    m_pfnSetLayeredWindowAttributes = STKDockingLayeredAttributes();
    // Both classes have to be registered before CreateSticker and createAlphaWindow name them in
    // CreateEx.
    STKRegisterWindowClass(nullptr, kContextStickerClass, 0);
    STKRegisterWindowClass(nullptr, kContextAlphaClass, 0);
}

// Also covers a context destroyed in the middle of a drag: the windows, the desktop lock and the
// reference on the dragged node are all given up here.
CSTKDockingPaneContext::~CSTKDockingPaneContext() {
    if (m_wndAlpha.m_hWnd)
        m_wndAlpha.DestroyWindow();
    if (m_wndAlphaTab.m_hWnd)
        m_wndAlphaTab.DestroyWindow();
    DestroyStickers();
    m_stickerRegions.clear();
    if (m_hDesktopDC)
        releaseDesktopDC();
    EndDrag();
}

// Without a manager the classic style, 0, applies. The drawing code compares with 1 and treats
// every other value as classic.
int CSTKDockingPaneContext::GetStickerStyle() const {
    return m_pManager ? m_pManager->m_nDockingContextStickerStyle : 0;
}

// Asks the current layout whether it still has the node. The answer also turns false when the site
// switches to another layout during the drag, so it is repeated after calls that let the site run.
bool CSTKDockingPaneContext::nodeAlive(const CSTKDockingPaneBase* node) const {
    CSTKDockingPaneLayout* layout = m_pManager ? m_pManager->GetCurrentLayout() : nullptr;
    return layout && layout->HasNode(node);
}

// Sets up the state of one drag and returns the start point, which may differ from the one passed
// in. The point (-1, -1) asks for keyboard mode. A node outside the current layout leaves m_pNode
// null, which Drag reads as a refusal.
win::POINT CSTKDockingPaneContext::BeginDrag(CSTKDockingPaneBase* node, win::POINT pt) {
    // Drops the reference that an earlier drag may still hold before m_pNodeHold is overwritten.
    EndDrag();
    if (!m_pManager || !nodeAlive(node))
        return pt;
    m_bKeyboardMode = pt.x == -1 && pt.y == -1;
    // A floating frame's content moves with its frame: the frame's own
    // rectangle is what moves (and what the drop puts back).
    CSTKDockingPaneBase* parent = node->GetContainer();
    win::RECT rc = parent && parent->GetType() == stkDockingPaneTypeMiniWnd && parent->GetPaneHwnd()
                       ? static_cast<CSTKDockingPaneMiniWnd*>(parent)->GetWindowRect()
                       : node->GetWindowRect();
    if (m_bKeyboardMode) {
        // Puts the cursor in the middle of the top part: a rectangle from (100, 200) to (300, 400)
        // gives the start point (200, 215).
        pt = win::POINT{(rc.left + rc.right) / 2, rc.top + 15};
        win::SetCursorPos(pt.x, pt.y);
    }
    // m_ptStart is what the drag threshold is measured from; m_ptLast is what each Move takes its
    // shift from.
    m_ptLast = m_ptStart = pt;
    // The rectangle follows the point when the point lies outside it.
    if (pt.x < rc.left)
        STKOffsetRect(&rc, pt.x - rc.left, 0);
    else if (pt.x > rc.right)
        STKOffsetRect(&rc, pt.x - rc.right, 0);
    // For a rectangle from 50 to 90 vertically and a point at 120, the shift is 30 and the
    // rectangle becomes 80 to 120, so it touches the pointer.
    if (pt.y < rc.top)
        STKOffsetRect(&rc, 0, pt.y - rc.top);
    else if (pt.y > rc.bottom)
        STKOffsetRect(&rc, 0, pt.y - rc.bottom);
    // Two copies, because Move limits and snaps only m_rcFloat. m_rcUnclippedFloat keeps the pure
    // pointer movement, so a snapped frame comes loose again once the pointer has gone far enough.
    m_rcFloat = m_rcUnclippedFloat = rc;
    m_pNode = node;
    m_pNodeHold = contextHold(node);
    m_hDesktopDC = nullptr;
    m_pTarget = nullptr;
    m_bLastAttach = m_bAttach = win::FALSE;
    m_bCanFloat = m_bCanDock = win::TRUE;
    m_nDirection = -1;
    m_bDropped = false;
    // Translucent windows need both the manager's setting and the system function. The guides
    // depend on them in turn, so without alpha windows the edges are found by distance alone.
    m_bUseAlphaWindows = m_pManager->m_bAlphaDockingContext && m_pfnSetLayeredWindowAttributes;
    m_bUseStickers = m_pManager->m_bShowDockingContextStickers && m_bUseAlphaWindows;
    // One pane is enough to forbid floating or docking for the whole dragged node. A nonzero
    // answer from NotifyAction counts as a refusal, and a pane that a handler removed from the
    // layout is no longer asked about floating.
    for (CSTKDockingPane* pane : holdPanes()) {
        if (nodeAlive(pane) &&
            (m_pManager->NotifyAction(stkPaneActionFloating, pane) || (pane->GetOptions() & stkPaneNoFloatable)))
            m_bCanFloat = win::FALSE;
        if (pane->GetOptions() & stkPaneNoDockable)
            m_bCanDock = win::FALSE;
        pane->InternalRelease();
    }
    return pt;
}

// Can be called repeatedly, also when no drag is running. m_bDropped is left alone, so the outcome
// can still be read afterwards.
void CSTKDockingPaneContext::EndDrag() {
    m_pNode = nullptr;
    m_pTarget = nullptr;
    m_pStickerTarget = nullptr;
    m_pStickersShownFor = nullptr;
    if (win::CCmdTarget* hold = m_pNodeHold) {
        // Cleared before the release, so that code run by the release can't drop the same
        // reference a second time.
        m_pNodeHold = nullptr;
        hold->InternalRelease();
    }
}

// Collects the panes inside the dragged node into a separate list with one added reference each.
// Callers notify the site while walking it, and a handler may rearrange or remove panes meanwhile.
// The caller owns those references.
std::vector<CSTKDockingPane*> CSTKDockingPaneContext::holdPanes() const {
    std::vector<CSTKDockingPane*> panes;
    if (!m_pNode)
        return panes;
    CSTKDockingPaneList nodes;
    m_pNode->FindPane(stkDockingPaneTypePane, &nodes);
    for (CSTKDockingPaneBase* node : nodes) {
        auto* pane = static_cast<CSTKDockingPane*>(node);
        pane->InternalAddRef();
        panes.push_back(pane);
    }
    return panes;
}

void CSTKDockingPaneContext::Drag(CSTKDockingPaneBase* node, win::POINT pt) {
    if (!m_pManager || !node)
        return;
    BeginDrag(node, pt);
    if (!m_pNode)
        return;
    if (m_pManager->m_bShowMoveCursorOverCaption)
        win::SetCursor(win::LoadCursor(nullptr, win::IDC_SIZEALL));
    // Track relies on the cleared preview state and, without alpha windows, on the desktop context
    // that this call prepares.
    InitLoop();
    Track();
    EndDrag();
}

// Asks the site about each dragged pane until one is refused; a nonzero answer cancels the
// docking. As this runs site code, callers ask only about a concrete target and direction.
win::BOOL CSTKDockingPaneContext::CanDock(CSTKDockingPaneBase* target, int direction) {
    if (!m_pManager)
        return win::FALSE;
    for (CSTKDockingPane* pane : holdPanes()) {
        const win::BOOL cancelled = m_pManager->NotifyAction(stkPaneActionDocking, pane, target, direction);
        pane->InternalRelease();
        if (cancelled)
            return win::FALSE;
    }
    return win::TRUE;
}

// Same question as CanDock for joining the target as a tab; there is no direction to pass.
win::BOOL CSTKDockingPaneContext::CanAttach(CSTKDockingPaneBase* target) {
    if (!m_pManager)
        return win::FALSE;
    for (CSTKDockingPane* pane : holdPanes()) {
        const win::BOOL cancelled = m_pManager->NotifyAction(stkPaneActionAttaching, pane, target);
        pane->InternalRelease();
        if (cancelled)
            return win::FALSE;
    }
    return win::TRUE;
}

// The lock keeps other windows from painting while an inverted frame is on the screen; such
// painting would leave remains when the frame is inverted again.
void CSTKDockingPaneContext::takeDesktopDC() {
    const win::HWND desktop = win::GetDesktopWindow();
    m_bLocked = win::LockWindowUpdate(desktop);
    // The lock can fail, for example when another window already holds it. The extra flag, which
    // allows drawing despite the lock, is passed only when the lock was obtained.
    m_hDesktopDC =
        win::GetDCEx(desktop, nullptr, win::DCX_WINDOW | win::DCX_CACHE | (m_bLocked ? win::DCX_LOCKWINDOWUPDATE : 0));
}

// Unlocks only if takeDesktopDC got the lock, so a lock held by someone else isn't lifted. A null
// context is accepted.
void CSTKDockingPaneContext::releaseDesktopDC() {
    if (m_bLocked)
        win::LockWindowUpdate(nullptr);
    m_bLocked = win::FALSE;
    if (m_hDesktopDC)
        win::ReleaseDC(win::GetDesktopWindow(), m_hDesktopDC);
    m_hDesktopDC = nullptr;
}

void CSTKDockingPaneContext::InitLoop() {
    // An empty last rectangle says that no frame is on the screen, so the first draw has nothing
    // to take off.
    m_rcLast = win::RECT{0, 0, 0, 0};
    m_rcStickerTarget = win::RECT{0, 0, 0, 0};
    m_pStickerTarget = nullptr;
    m_pStickersShownFor = nullptr;
    m_bDesktopDCReleased = win::FALSE;
    if (m_bUseAlphaWindows)
        return;
    win::MSG msg{};
    // Pending paints are delivered before the desktop is locked; otherwise the frame would be
    // inverted over outdated contents.
    while (win::PeekMessage(&msg, nullptr, win::WM_PAINT, win::WM_PAINT, win::PM_REMOVE))
        win::DispatchMessage(&msg);
    takeDesktopDC();
}

// A modal loop that lasts as long as the site window holds the mouse capture. It refuses to start
// when some window already has the capture. Losing the capture later ends it without a drop.
void CSTKDockingPaneContext::Track() {
    win::CWnd* site = m_pManager ? m_pManager->GetSite() : nullptr;
    if (win::GetCapture() || !site || !site->m_hWnd || !m_pNode)
        return;
    win::SetCapture(site->m_hWnd);
    bool drop = false;
    bool moved = false;
    while (win::GetCapture() == site->m_hWnd) {
        win::MSG msg{};
        // Paint messages normally come only when the queue has nothing else, so a stream of mouse
        // moves would starve them. They are taken out first on each round.
        while (win::PeekMessage(&msg, nullptr, win::WM_PAINT, win::WM_PAINT, win::PM_REMOVE))
            win::DispatchMessage(&msg);
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            // The quit message has been consumed here, so it is posted again for the outer message
            // loop, which would otherwise keep running.
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        bool done = false;
        switch (msg.message) {
        case win::WM_KEYDOWN:
        case win::WM_KEYUP: {
            const int key = static_cast<int>(msg.wParam);
            // Enter and the arrows work only in keyboard mode, whereas Ctrl and Escape below work
            // in a mouse drag as well.
            if (m_bKeyboardMode && msg.message == win::WM_KEYDOWN) {
                if (key == win::VK_RETURN) {
                    drop = true;
                    done = true;
                    // Leaves the outer switch; the loop then ends at the check of `done`.
                    break;
                }
                win::POINT pt = m_ptLast;
                bool arrow = true;
                switch (key) {
                case win::VK_LEFT: pt.x -= kContextStepKeys; break;
                case win::VK_RIGHT: pt.x += kContextStepKeys; break;
                case win::VK_UP: pt.y -= kContextStepKeys; break;
                case win::VK_DOWN: pt.y += kContextStepKeys; break;
                default: arrow = false; break;
                }
                if (arrow) {
                    const win::RECT work = contextWorkAreaAt(m_ptLast);
                    // Stops at the edge of the monitor the point was on: from x = 1915 with a work
                    // area ending at 1920, a step right gives 1925 and is cut to 1920.
                    pt.x = std::clamp(pt.x, work.left, work.right);
                    pt.y = std::clamp(pt.y, work.top, work.bottom);
                    // Placing the cursor can itself cause a mouse move. Move then sees the same
                    // point as m_ptLast and shifts by zero, so the step isn't doubled.
                    win::SetCursorPos(pt.x, pt.y);
                    Move(pt);
                    m_ptStart = win::POINT{0, 0};
                    moved = true;
                }
            }
            // Reacts to both press and release. Move reads the key state again at the unchanged
            // point, so holding Ctrl drops the target at once and letting go brings it back.
            if (key == win::VK_CONTROL) {
                Move(m_ptLast);
                m_ptStart = win::POINT{0, 0};
                moved = true;
            } else if (key == win::VK_ESCAPE) {
                done = true;
            }
            break;
        }
        case win::WM_MOUSEMOVE:
            // Once a move has happened the threshold no longer applies, so the frame can return
            // close to its start. msg.pt is in screen coordinates, like the stored points.
            if (moved || std::abs(msg.pt.x - m_ptStart.x) > kContextDragThreshold ||
                std::abs(msg.pt.y - m_ptStart.y) > kContextDragThreshold) {
                Move(msg.pt);
                m_ptStart = win::POINT{0, 0};
                moved = true;
            }
            break;
        // Ends the loop as a drop, but a button released before any accepted move changes nothing,
        // as `moved` is also required below.
        case win::WM_LBUTTONUP:
            drop = true;
            done = true;
            break;
        // Timers and other messages go on as usual. Key presses, mouse moves and the left button
        // release are consumed by the cases above and reach no window.
        default: win::DispatchMessage(&msg); break;
        }
        // The site may have replaced the arrangement meanwhile: the drag
        // ends without a drop.
        if (!nodeAlive(m_pNode)) {
            drop = false;
            done = true;
        }
        if (done)
            break;
    }
    // The preview and the desktop lock have to go before the drop, since the windows it moves or
    // creates must be able to paint.
    EndLoop();
    if (drop && moved && nodeAlive(m_pNode))
        this->drop();
}

// Carries out the result of the last Move, in this order: attach as a tab, dock at a side, float.
// Afterwards the site is told about each pane that is still in the layout.
void CSTKDockingPaneContext::drop() {
    // Collected before the layout changes, because attaching or docking may regroup the nodes.
    std::vector<CSTKDockingPane*> panes = holdPanes();
    CSTKDockingPaneBase* node = m_pNode;
    // The target was found during an earlier message and may have left the layout since. It then
    // counts as no target, and the node floats if floating is allowed.
    CSTKDockingPaneBase* target = m_pTarget && nodeAlive(m_pTarget) ? m_pTarget : nullptr;
    win::CCmdTarget* targetHold = contextHold(target);
    int action = -1;
    if (m_bAttach && target) {
        m_pManager->AttachPane(node, target);
        action = stkPaneActionAttached;
    } else if (target) {
        // The docking call gets the direction adjusted for right-to-left layout, while the
        // notification further down passes m_nDirection unadjusted.
        m_pManager->DockPane(node, m_pManager->GetRTLDirection(m_nDirection), target);
        if (nodeAlive(target))
            m_pManager->EnsureVisible(target);
        action = stkPaneActionDocked;
    } else if (m_bCanFloat) {
        const win::RECT work = contextWorkArea(m_rcFloat);
        // Moves a frame that starts above the work area down to its top edge, so its upper part
        // stays reachable.
        if (m_rcFloat.top < work.top)
            contextMoveTo(&m_rcFloat, m_rcFloat.left, work.top);
        CSTKDockingPaneBase* parent = node->GetContainer();
        // The node is already the content of a floating frame, so it is enough to move that frame;
        // floating it again is unnecessary.
        if (node->GetType() == stkDockingPaneTypeSplitterContainer && parent &&
            parent->GetType() == stkDockingPaneTypeMiniWnd) {
            auto* frame = static_cast<CSTKDockingPaneMiniWnd*>(parent);
            if (frame->m_hWnd)
                win::MoveWindow(frame->m_hWnd, m_rcFloat.left, m_rcFloat.top, m_rcFloat.right - m_rcFloat.left,
                                m_rcFloat.bottom - m_rcFloat.top, win::TRUE);
        } else {
            m_pManager->FloatPane(node, m_rcFloat);
        }
        action = stkPaneActionFloated;
    }
    // Stays false when nothing could be done, that is, with no live target and floating forbidden.
    m_bDropped = action >= 0;
    for (CSTKDockingPane* pane : panes) {
        if (action >= 0 && nodeAlive(pane))
            m_pManager->NotifyAction(action, pane, target, m_nDirection);
        pane->InternalRelease();
    }
    if (targetHold)
        targetHold->InternalRelease();
}

// Gives back the capture if the site still has it and removes whichever preview was in use. It
// runs after Track's loop for a drop and for a cancel alike.
void CSTKDockingPaneContext::EndLoop() {
    win::CWnd* site = m_pManager ? m_pManager->GetSite() : nullptr;
    if (site && site->m_hWnd && win::GetCapture() == site->m_hWnd)
        win::ReleaseCapture();
    if (m_bUseAlphaWindows) {
        if (m_wndAlpha.m_hWnd)
            m_wndAlpha.DestroyWindow();
        if (m_wndAlphaTab.m_hWnd)
            m_wndAlphaTab.DestroyWindow();
        DestroyStickers();
        // The shapes are kept for one drag only, so a changed guide style or theme takes effect
        // with the next one.
        m_stickerRegions.clear();
        return;
    }
    // Takes the last inverted frame off by drawing, so it must come before the desktop context is
    // released.
    DrawFocusRect(win::TRUE);
    if (m_hDesktopDC)
        releaseDesktopDC();
}

// One step of the drag. The order matters: the rectangle is placed first, the target is searched
// next, the guides are built from that search and may choose a target of their own, and the
// preview shows the outcome.
void CSTKDockingPaneContext::Move(win::POINT pt) {
    if (!m_pManager || !m_pNode)
        return;
    win::RECT moved = m_rcUnclippedFloat;
    STKOffsetRect(&moved, pt.x - m_ptLast.x, pt.y - m_ptLast.y);
    m_rcUnclippedFloat = moved;
    // Uses the monitor the frame was on before this step. A position entirely outside its work
    // area leaves m_rcFloat where it was, while the unclipped rectangle goes on following the
    // pointer.
    const win::RECT work = contextWorkArea(m_rcFloat);
    if (!contextEmpty(STKIntersectRect(moved, work)))
        m_rcFloat = moved;
    // At least 10 pixels stay on the work area.
    const int keep = 10;
    if (m_rcFloat.top > work.bottom - keep)
        contextMoveTo(&m_rcFloat, m_rcFloat.left, work.bottom - keep);
    // With the work area starting at 0 and a frame 200 high whose bottom is at 5, the top becomes
    // 0 + 10 - 200 = -190 and the bottom ends at 10.
    if (m_rcFloat.bottom < work.top + keep)
        contextMoveTo(&m_rcFloat, m_rcFloat.left, work.top + keep - (m_rcFloat.bottom - m_rcFloat.top));
    if (m_rcFloat.left > work.right - keep)
        contextMoveTo(&m_rcFloat, work.right - keep, m_rcFloat.top);
    if (m_rcFloat.right < work.left + keep)
        contextMoveTo(&m_rcFloat, work.left + keep - (m_rcFloat.right - m_rcFloat.left), m_rcFloat.top);
    if (!contextEmpty(m_rcFloat) && m_pManager->m_bStickyFloatingFrames)
        SnapFloatingRect(&m_rcFloat);
    // The whole search result is cleared on each step, so a target from the previous point can't
    // survive into the drop.
    m_pTarget = nullptr;
    m_bAttach = win::FALSE;
    m_rcStickerTarget = win::RECT{0, 0, 0, 0};
    m_pStickerTarget = nullptr;
    // A negative key state means that the key is down. Holding Ctrl thus suppresses the search and
    // lets the frame float over places where it would dock.
    if (!(win::GetKeyState(win::VK_CONTROL) < 0) && m_bCanDock)
        FindTarget(pt);
    m_ptLast = pt;
    if (m_bUseStickers) {
        // Must follow FindTarget, which sets the rectangle and the target that the guides are
        // built for.
        UpdateStickers();
        win::UINT chosen = 0;
        CSTKDockingPaneContextStickerWnd* chosenWnd = nullptr;
        // From last to first: the guides at the outer edges are created after the cross, so they
        // win where the two overlap.
        for (auto it = m_stickers.rbegin(); it != m_stickers.rend(); ++it) {
            const win::UINT part = (*it)->HitTest(pt);
            if (!part)
                continue;
            chosen = part;
            chosenWnd = *it;
            break;
        }
        if (chosenWnd) {
            const bool cross = (chosenWnd->m_nKind & stkStickerCross) != 0;
            // An arm of the cross docks beside the pane under the pointer; a single guide docks at
            // the edge of the top pane, which holds the whole arrangement.
            CSTKDockingPaneBase* dockTarget = cross ? m_pStickerTarget : m_pManager->GetTopPane();
            const win::RECT dockRect =
                cross ? m_rcStickerTarget : (dockTarget ? dockTarget->GetWindowRect() : win::RECT{});
            win::UINT selected = 0;
            if (chosen == stkStickerCenter) {
                if (dockTarget && CanAttach(dockTarget)) {
                    m_pTarget = dockTarget;
                    m_bAttach = win::TRUE;
                    // Attaching covers the target's full rectangle, whereas docking at a side
                    // previews the part that CalcDockingRect returns.
                    m_rcDock = dockRect;
                    selected = chosen;
                }
            } else {
                const int direction = chosen == stkStickerLeft    ? stkDockLeft
                                      : chosen == stkStickerRight ? stkDockRight
                                      : chosen == stkStickerTop   ? stkDockTop
                                                                  : stkDockBottom;
                m_nDirection = direction;
                if (dockTarget && CanDock(dockTarget, direction)) {
                    m_pTarget = dockTarget;
                    m_rcDock = m_pManager->CalcDockingRect(m_pNode, direction, dockTarget);
                    selected = chosen;
                }
            }
            // Becomes 0 when the site refused, so the guide under the pointer isn't highlighted
            // and no target is set from it.
            chosen = selected;
        }
        for (CSTKDockingPaneContextStickerWnd* sticker : m_stickers) {
            const win::UINT part = sticker == chosenWnd ? chosen : 0;
            // Repaints only guides whose highlight changed; otherwise each mouse move would redraw
            // them all.
            if (sticker->m_nSelectedPart != part) {
                sticker->m_nSelectedPart = part;
                if (sticker->m_hWnd)
                    win::InvalidateRect(sticker->m_hWnd, nullptr, win::FALSE);
            }
        }
    }
    DrawFocusRect(win::FALSE);
}

// Looks for a target under the point, from the most specific to the most general: a floating
// group, docked groups, the client pane, then the top pane. With guides it mostly records where
// they should appear; without them it picks the docking edge directly.
void CSTKDockingPaneContext::FindTarget(win::POINT pt) {
    if (!m_pManager || !m_pNode)
        return;
    const std::vector<STK_DOCKINGPANE_INFO> panes = m_pManager->GetPaneList();
    // Accepts a pane's tab group only if it sits in a splitter container, has a visible window and
    // isn't part of what is being dragged. The last test prevents a group from being docked into
    // itself.
    const auto groupOf = [this](const STK_DOCKINGPANE_INFO& info) -> CSTKDockingPaneTabbedContainer* {
        CSTKDockingPaneBase* parent = info.pane ? info.pane->GetContainer() : nullptr;
        if (!parent || parent->GetType() != stkDockingPaneTypeTabbedContainer || !parent->GetContainer() ||
            parent->GetContainer()->GetType() != stkDockingPaneTypeSplitterContainer)
            return nullptr;
        auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(parent);
        if (!group->m_hWnd || !win::IsWindowVisible(group->m_hWnd) || m_pNode->ContainsPane(group))
            return nullptr;
        return group;
    };
    // The topmost floating group under the point.
    CSTKDockingPaneTabbedContainer* floating = nullptr;
    for (const STK_DOCKINGPANE_INFO& info : panes) {
        CSTKDockingPaneTabbedContainer* group = groupOf(info);
        if (!group || !info.pane->IsFloating() || !contextInside(group->CSTKDockingPaneBase::GetWindowRect(), pt))
            continue;
        // Keeps the group whose frame is higher in the window order, whatever order the pane list
        // has.
        if (!floating || !contextLiesBelow(contextFrameHwnd(group), contextFrameHwnd(floating)))
            floating = group;
    }
    // Panes of one tab group lead to the same group, so it can be tested several times. A pane
    // that may not be docked is skipped, though another pane may still bring up its group.
    for (const STK_DOCKINGPANE_INFO& info : panes) {
        if (info.pane && (info.pane->GetOptions() & stkPaneNoDockable))
            continue;
        CSTKDockingPaneTabbedContainer* group = groupOf(info);
        // With a floating group under the point, the docked groups it covers must not react.
        if (!group || (floating && group != floating))
            continue;
        win::RECT rc = group->CSTKDockingPaneBase::GetWindowRect();
        win::RECT band = rc;
        // The group decides whether the point lies where a tab may be added; only then is the site
        // asked.
        if (group->CanAttach(band, pt) && CanAttach(group)) {
            m_pTarget = group;
            m_bAttach = win::TRUE;
            // Clearing the guide target as well makes UpdateStickers remove the guides while the
            // tab position is previewed.
            m_pStickerTarget = nullptr;
            m_rcStickerTarget = win::RECT{0, 0, 0, 0};
            m_rcDock = rc;
            return;
        }
        if (m_bUseStickers) {
            if (contextInside(rc, pt)) {
                const win::HWND mine = contextFrameHwnd(group);
                const win::HWND kept = contextFrameHwnd(m_pStickerTarget);
                // Replaces the recorded group if it is docked, and so has no frame, or if its
                // frame lies below this one.
                if (!m_pStickerTarget || !kept || (mine && contextLiesBelow(kept, mine))) {
                    m_rcStickerTarget = rc;
                    m_pStickerTarget = group;
                }
            }
        } else if (FindDockingEdge(rc, pt, group, win::TRUE)) {
            return;
        }
    }
    // The area beneath a floating group isn't offered, even when the group itself gave no target.
    if (floating)
        return;
    CSTKDockingPaneBase* client = m_pManager->GetClientPane();
    CSTKDockingPaneBase* top = m_pManager->GetTopPane();
    if (m_bUseStickers) {
        if (m_pStickerTarget || !contextEmpty(m_rcStickerTarget))
            return;
        if (client && !client->IsHidden() && contextInside(client->GetWindowRect(), pt)) {
            m_pStickerTarget = client;
            m_rcStickerTarget = client->GetWindowRect();
        } else if (top && contextInside(top->GetWindowRect(), pt)) {
            // Only the rectangle is set and no target. UpdateStickers then shows the outer guides
            // without a cross.
            m_rcStickerTarget = top->GetWindowRect();
        }
        return;
    }
    if (client && !client->IsHidden() && FindDockingEdge(client->GetWindowRect(), pt, client, win::TRUE))
        return;
    // The top pane is tested on the outside, so a band around the whole arrangement docks at its
    // outer edge.
    if (top)
        FindDockingEdge(top->GetWindowRect(), pt, top, win::FALSE);
}

// Picks the nearest edge of the rectangle and, if the site agrees, stores target, direction and
// preview. `inside` chooses whether the band of 20 pixels lies within the rectangle or around it.
// On failure no result is stored.
win::BOOL CSTKDockingPaneContext::FindDockingEdge(win::RECT rc, win::POINT pt, CSTKDockingPaneBase* candidate,
                                                  win::BOOL inside) {
    double limit = 20.0;
    double aspect = 1.0;
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    if (inside && !m_bCanFloat) {
        // Without floating, each point inside must lead to some edge, so the distance limit is
        // lifted. Scaling horizontal distances by height over width splits the area along its
        // diagonals: at 400 by 200, 60 pixels from the left count as 30 and beat 50 from the top.
        if (width > 1 && height > 1)
            aspect = static_cast<double>(height) / static_cast<double>(width);
        limit = 32000.0;
    }
    if (contextEmpty(rc) || !candidate)
        return win::FALSE;
    if (inside ? !contextInside(rc, pt)
               : !contextInside(win::RECT{rc.left - 20, rc.top - 20, rc.right + 20, rc.bottom + 20}, pt))
        return win::FALSE;
    // Offsets are positive inside and negative outside. Outside, a point 5 above the top has
    // offset -5, and -5 times -1 passes; the left edge is rejected while the point is to its
    // right.
    const int sign = inside ? 1 : -1;
    double best = limit;
    int direction = -1;
    const auto consider = [&](double distance, int offset, int side) {
        // Strictly less, so a distance of exactly 20 is too far, and on a tie the edge considered
        // first is kept.
        if (distance < best && offset * sign >= 0) {
            best = distance;
            direction = side;
        }
    };
    consider(std::abs(pt.y - rc.top), pt.y - rc.top, stkDockTop);
    consider(std::abs(rc.bottom - pt.y), rc.bottom - pt.y, stkDockBottom);
    consider(std::abs(pt.x - rc.left) * aspect, pt.x - rc.left, stkDockLeft);
    consider(std::abs(rc.right - pt.x) * aspect, rc.right - pt.x, stkDockRight);
    // The site is asked only about the nearest edge. A refusal ends the test; the second nearest
    // isn't tried.
    if (direction < 0 || !CanDock(candidate, direction))
        return win::FALSE;
    m_nDirection = direction;
    m_rcDock = m_pManager->CalcDockingRect(m_pNode, direction, candidate);
    m_pTarget = candidate;
    return win::TRUE;
}

// The docking guides.

win::SIZE CSTKDockingPaneContext::GetStickerSize(win::UINT kind) const {
    const bool style2005 = GetStickerStyle() == 1;
    // The cross bit comes first because a cross also carries the bits of its arms. In the classic
    // style the right arm starts at 63 and is 30 wide, which gives 93.
    if (kind & stkStickerCross)
        return style2005 ? win::SIZE{89, 89} : win::SIZE{93, 93};
    if (kind & (stkStickerLeft | stkStickerRight))
        return style2005 ? win::SIZE{32, 29} : win::SIZE{30, 43};
    return style2005 ? win::SIZE{29, 32} : win::SIZE{43, 30};
}

// Copies one part from its picture strip, without scaling. A part that the table doesn't have,
// such as the centre in a single guide, is passed over without drawing.
void CSTKDockingPaneContext::DrawStickerPart(win::CDC* dc, win::UINT kind, win::UINT part, win::BOOL highlighted) {
    const bool style2005 = GetStickerStyle() == 1;
    const bool cross = (kind & stkStickerCross) != 0;
    const ContextStickerPart* entry = nullptr;
    win::UINT bitmapId = 0;
    if (style2005) {
        entry = cross ? contextFindPart(kContext2005Parts, part) : contextFindPart(kContext2005Sides, part);
        bitmapId = STK_IDB_DOCKINGPANE_STICKERS_2005;
    } else {
        entry = contextFindPart(kContextClassicParts, part);
        bitmapId = STK_IDB_DOCKINGPANE_STICKERS_BLUE;
        // The classic background has a bitmap of its own and doesn't depend on the theme; the arms
        // and the centre are recoloured for olive and silver, with blue for every other theme.
        if (part == 0) {
            bitmapId = STK_IDB_DOCKINGPANE_CROSS;
        } else if (CSTKDockingPanePaintManager* painter = m_pManager ? m_pManager->GetPaintManager() : nullptr) {
            const int theme = painter->GetCurrentSystemTheme();
            if (theme == stkSystemThemeOlive)
                bitmapId = STK_IDB_DOCKINGPANE_STICKERS_OLIVE;
            else if (theme == stkSystemThemeSilver)
                bitmapId = STK_IDB_DOCKINGPANE_STICKERS_SILVER;
        }
    }
    if (!entry || !dc)
        return;
    win::CBitmap bitmap;
    if (!CSTKResourceManager::Instance().LoadBitmap(&bitmap, bitmapId))
        return;
    win::CDC source;
    if (!source.CreateCompatibleDC(dc))
        return;
    win::CBitmap* old = source.SelectObject(&bitmap);
    const win::RECT& from = highlighted ? entry->hot : entry->normal;
    const win::POINT at = cross ? entry->offset : win::POINT{0, 0};
    const int w = from.right - from.left;
    const int h = from.bottom - from.top;
    // Green source pixels are skipped and leave the destination as it was. Hit testing and the
    // window shape depend on this, since they look for pixels that are no longer black.
    win::TransparentBlt(dc->m_hDC, at.x, at.y, w, h, source.m_hDC, from.left, from.top, w, h, kContextGreen);
    source.SelectObject(old);
}

// Builds the window shape for a kind by drawing it on black and collecting the pixels that
// changed. Reading pixels one by one is slow, so the result is stored under the kind and reused
// until EndLoop clears the store.
const win::BandRegion& CSTKDockingPaneContext::GetStickerRegion(win::UINT kind) {
    auto found = m_stickerRegions.find(kind);
    if (found != m_stickerRegions.end())
        return found->second;
    win::BandRegion shape;
    const win::SIZE size = GetStickerSize(kind);
    // Serves only to call DrawSticker; no window is created for it.
    CSTKDockingPaneContextStickerWnd painter(this, kind);
    win::HDC screenDC = win::GetDC(nullptr);
    win::CDC screen;
    screen.Attach(screenDC);
    win::CDC buffer;
    win::CBitmap bitmap;
    if (buffer.CreateCompatibleDC(&screen) && bitmap.CreateCompatibleBitmap(&screen, size.cx, size.cy)) {
        win::CBitmap* old = buffer.SelectObject(&bitmap);
        const win::RECT all{0, 0, size.cx, size.cy};
        buffer.FillSolidRect(&all, 0);
        painter.DrawSticker(&buffer);
        // Every run of painted pixels in a row joins the shape.
        for (int y = 0; y < size.cy; ++y) {
            int start = -1;
            // Goes one step past the last column so that a run reaching the edge is closed. With a
            // width of 30 and pixels 10 to 29 painted, x = 30 ends the run as the rectangle from
            // 10 to 30.
            for (int x = 0; x <= size.cx; ++x) {
                const bool painted = x < size.cx && (buffer.GetPixel(x, y) & 0x00FFFFFF) != 0;
                if (painted && start < 0)
                    start = x;
                if (!painted && start >= 0) {
                    shape.unite(win::RECT{start, y, x, y + 1});
                    start = -1;
                }
            }
        }
        buffer.SelectObject(old);
    }
    screen.Detach();
    win::ReleaseDC(nullptr, screenDC);
    return m_stickerRegions.emplace(kind, std::move(shape)).first->second;
}

// Adds one guide window, which m_stickers then owns until DestroyStickers. A cross with no arm and
// no centre would offer nothing to choose, so none is made.
void CSTKDockingPaneContext::CreateSticker(win::RECT rc, win::UINT kind) {
    if (kind == 0 || kind == stkStickerCross || !m_pManager)
        return;
    win::CWnd* site = m_pManager->GetSite();
    auto* sticker = new CSTKDockingPaneContextStickerWnd(this, kind);
    if (!sticker->CreateEx(win::WS_EX_TOOLWINDOW, kContextStickerClass, "", win::WS_POPUP, 0, 0, 0, 0,
                           site ? site->m_hWnd : nullptr, nullptr)) {
        delete sticker;
        return;
    }
    m_stickers.push_back(sticker);
    const win::BandRegion shape = GetStickerRegion(kind);
    // The window is created without size or visibility and gets its shape before it is shown, so
    // it never appears as a full rectangle.
    win::SetWindowRgn(sticker->m_hWnd, &shape, win::FALSE);
    // Shown without activation, so the user's active window doesn't change during the drag.
    win::SetWindowPos(sticker->m_hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                      win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW);
}

void CSTKDockingPaneContext::DestroyStickers() {
    while (!m_stickers.empty()) {
        CSTKDockingPaneContextStickerWnd* sticker = m_stickers.front();
        // Taken off the list before its window is destroyed, so code that runs during the
        // destruction doesn't find it there.
        m_stickers.erase(m_stickers.begin());
        if (sticker->m_hWnd)
            sticker->DestroyWindow();
        delete sticker;
    }
}

// Brings the guide windows in line with what FindTarget recorded: one cross in the middle of the
// target and up to four single guides at the edges of the top pane. An empty rectangle means no
// guides at all.
void CSTKDockingPaneContext::UpdateStickers() {
    if (contextEmpty(m_rcStickerTarget)) {
        m_pStickersShownFor = nullptr;
        DestroyStickers();
        return;
    }
    const win::SIZE crossSize = GetStickerSize(stkStickerCross);
    const int cx = (m_rcStickerTarget.left + m_rcStickerTarget.right) / 2;
    const int cy = (m_rcStickerTarget.top + m_rcStickerTarget.bottom) / 2;
    // The far edges are computed from the near ones plus the size, so odd sizes aren't cut by the
    // division: 93 / 2 is 46, and a centre at 500 gives 454 to 547.
    const win::RECT cross{cx - crossSize.cx / 2, cy - crossSize.cy / 2, cx - crossSize.cx / 2 + crossSize.cx,
                          cy - crossSize.cy / 2 + crossSize.cy};
    // While the pointer stays over the same target the guides are kept. This avoids flicker and
    // spares the site a new round of questions on each mouse move.
    if (m_pStickersShownFor == m_pStickerTarget && !m_stickers.empty())
        return;
    DestroyStickers();
    if (CSTKDockingPaneBase* target = m_pStickerTarget) {
        // Collects only the sides that the site permits, so a forbidden arm isn't drawn and can't
        // be hit.
        win::UINT kind = 0;
        if (CanDock(target, stkDockLeft))
            kind |= stkStickerLeft;
        if (CanDock(target, stkDockRight))
            kind |= stkStickerRight;
        if (CanDock(target, stkDockBottom))
            kind |= stkStickerBottom;
        if (CanDock(target, stkDockTop))
            kind |= stkStickerTop;
        // The client container gets no centre, since nothing can be attached to it as a tab
        // through the guides.
        if (target->GetType() == stkDockingPaneTypeClientContainer)
            kind |= stkStickerCross;
        else
            kind |= CanAttach(target) ? (stkStickerCross | stkStickerCenter) : stkStickerCross;
        CreateSticker(cross, kind);
    }
    if (CSTKDockingPaneBase* top = m_pManager ? m_pManager->GetTopPane() : nullptr) {
        const win::RECT t = top->GetWindowRect();
        // The single guides are centred along their edge and sit 16 pixels inside it: with the top
        // at 100 and a height of 30, the upper one spans 116 to 146.
        const int midX = (t.left + t.right) / 2;
        const int midY = (t.top + t.bottom) / 2;
        if (CanDock(top, stkDockTop)) {
            const win::SIZE s = GetStickerSize(stkStickerTop);
            CreateSticker(win::RECT{midX - s.cx / 2, t.top + 16, midX - s.cx / 2 + s.cx, t.top + 16 + s.cy},
                          stkStickerTop);
        }
        if (CanDock(top, stkDockLeft)) {
            const win::SIZE s = GetStickerSize(stkStickerLeft);
            CreateSticker(win::RECT{t.left + 16, midY - s.cy / 2, t.left + 16 + s.cx, midY - s.cy / 2 + s.cy},
                          stkStickerLeft);
        }
        if (CanDock(top, stkDockBottom)) {
            const win::SIZE s = GetStickerSize(stkStickerBottom);
            CreateSticker(win::RECT{midX - s.cx / 2, t.bottom - 16 - s.cy, midX - s.cx / 2 + s.cx, t.bottom - 16},
                          stkStickerBottom);
        }
        if (CanDock(top, stkDockRight)) {
            const win::SIZE s = GetStickerSize(stkStickerRight);
            CreateSticker(win::RECT{t.right - 16 - s.cx, midY - s.cy / 2, t.right - 16, midY - s.cy / 2 + s.cy},
                          stkStickerRight);
        }
    }
    // Remembered even when it is null, which stands for the outer guides alone.
    m_pStickersShownFor = m_pStickerTarget;
}

// The preview.

win::BandRegion CSTKDockingPaneContext::GetFrameRegion(win::RECT rc, win::BOOL attach, win::BOOL remove) {
    // An empty region for the new state leaves just the old frame in the difference, and inverting
    // that takes it off.
    if (remove || contextEmpty(rc))
        return win::BandRegion();
    if (!attach)
        return contextRing(rc);
    // The attach outline is a body with a tab below. For 200 by 100: h is 20, the body ends at 80,
    // the tab spans 5 to 55 and 76 to 100, and their overlap is 76 to 80. The tab is limited to
    // half the height in low rectangles.
    const int h = std::min(20, (rc.bottom - rc.top) / 2);
    const win::RECT a{rc.left, rc.top, rc.right, rc.bottom - h};
    const win::RECT b{rc.left + 5, a.bottom - 4, rc.left + std::min(55, rc.right - rc.left), rc.bottom};
    win::RECT c = STKIntersectRect(a, b);
    c.left += 4;
    c.right -= 4;
    win::BandRegion outline = contextRing(b);
    if (!contextEmpty(a))
        outline.unite(contextRing(a));
    // Removes the shared strip between the tab's sides, 9 to 51 in that example, so body and tab
    // form one open outline instead of two closed boxes.
    return contextEmpty(c) ? outline : contextXor(outline, contextRing(c));
}

// Does nothing if the window already exists, so callers may ask for it on each redraw.
void CSTKDockingPaneContext::createAlphaWindow(CSTKDockingPaneContextAlphaWnd* wnd) {
    if (wnd->m_hWnd || !m_pManager)
        return;
    win::CWnd* site = m_pManager->GetSite();
    if (!wnd->CreateEx(win::WS_EX_TOPMOST | win::WS_EX_TOOLWINDOW | win::WS_EX_LAYERED, kContextAlphaClass, "",
                       win::WS_POPUP, 0, 0, 0, 0, site ? site->m_hWnd : nullptr, nullptr))
        return;
    // 100 of 255 is about 39 percent opacity. A layered window stays invisible until its
    // attributes have been set, so this precedes placing it.
    if (m_pfnSetLayeredWindowAttributes)
        m_pfnSetLayeredWindowAttributes(wnd->m_hWnd, 0, 100, win::LWA_ALPHA);
}

// An empty rectangle hides the window instead of giving it a size of zero.
void CSTKDockingPaneContext::placeWindow(win::CWnd* wnd, win::RECT rc) {
    if (!wnd->m_hWnd)
        return;
    if (contextEmpty(rc)) {
        win::ShowWindow(wnd->m_hWnd, win::SW_HIDE);
        return;
    }
    win::SetWindowPos(wnd->m_hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                      win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW);
}

// Shows the current state in one of three ways: the real frame follows the pointer, translucent
// windows are placed, or a frame is inverted on the desktop. `remove` takes the last two off
// again. m_rcLast and m_bLastAttach carry what was shown from one call to the next.
void CSTKDockingPaneContext::DrawFocusRect(win::BOOL remove) {
    if (!m_pManager)
        return;
    if (m_pManager->m_bShowContentsWhileDragging && !m_pTarget && m_bCanFloat && !m_bAttach &&
        !contextEmpty(m_rcFloat) && m_pNode) {
        // The floating frame itself follows the pointer.
        if (m_wndAlpha.m_hWnd)
            m_wndAlpha.DestroyWindow();
        if (m_wndAlphaTab.m_hWnd)
            m_wndAlphaTab.DestroyWindow();
        // The inverted frame must be taken off and the desktop unlocked before real windows move,
        // since they couldn't paint under the lock.
        if (!m_bUseAlphaWindows && !m_bDesktopDCReleased) {
            if (m_hDesktopDC)
                for (const win::RECT& r : GetFrameRegion(m_rcLast, m_bLastAttach, win::FALSE).rects()) {
                    win::HGDIOBJ old = win::SelectObject(m_hDesktopDC, win::GetHalftoneBrush());
                    win::PatBlt(m_hDesktopDC, r.left, r.top, r.right - r.left, r.bottom - r.top, win::PATINVERT);
                    win::SelectObject(m_hDesktopDC, old);
                }
            releaseDesktopDC();
            m_bDesktopDCReleased = win::TRUE;
        }
        CSTKDockingPaneBase* parent = m_pNode->GetContainer();
        // True until the node is the splitter container of a floating frame. The first step
        // therefore floats it, and later steps only move the frame.
        if (!(m_pNode->GetType() == stkDockingPaneTypeSplitterContainer && parent &&
              parent->GetType() == stkDockingPaneTypeMiniWnd)) {
            std::vector<CSTKDockingPane*> panes = holdPanes();
            if (m_rcFloat.top < 0)
                contextMoveTo(&m_rcFloat, m_rcFloat.left, 0);
            CSTKDockingPaneMiniWnd* frame = m_pManager->FloatPane(m_pNode, m_rcFloat);
            m_pManager->RecalcFrameLayout(m_pNode, win::FALSE);
            if (frame && frame->GetTopContainer()) {
                frame->RecalcLayout();
                // Floating may put the dragged content under a new top container. The drag goes on
                // with that one, so the reference moves over too.
                if (win::CCmdTarget* hold = m_pNodeHold)
                    hold->InternalRelease();
                m_pNode = frame->GetTopContainer();
                m_pNodeHold = contextHold(m_pNode);
            }
            for (CSTKDockingPane* pane : panes) {
                // Only panes that survived the rearrangement are reported, as handlers may have
                // removed some.
                if (nodeAlive(pane))
                    m_pManager->NotifyAction(stkPaneActionFloated, pane);
                pane->InternalRelease();
            }
            contextPumpAfterFloat();
        } else if (!STKRectEqual(m_rcFloat, m_rcLast) && parent->GetPaneHwnd()) {
            win::MoveWindow(parent->GetPaneHwnd(), m_rcFloat.left, m_rcFloat.top, m_rcFloat.right - m_rcFloat.left,
                            m_rcFloat.bottom - m_rcFloat.top, win::TRUE);
        }
        m_rcLast = m_rcFloat;
        m_bLastAttach = win::FALSE;
        return;
    }
    // Coming back from the moving frame to the inverted one: the lock is taken again, and the
    // empty last rectangle tells the drawing below that nothing is on the screen.
    if (m_bDesktopDCReleased && !m_bUseAlphaWindows) {
        takeDesktopDC();
        m_bDesktopDCReleased = win::FALSE;
        m_rcLast = win::RECT{0, 0, 0, 0};
    }
    win::RECT rc = m_pTarget ? m_rcDock : m_rcFloat;
    // With neither a target nor permission to float, a drop would do nothing, so no preview is
    // shown.
    if (!m_pTarget && !m_bCanFloat)
        rc = win::RECT{0, 0, 0, 0};
    if (m_bUseAlphaWindows) {
        m_rcLast = rc;
        if (remove)
            rc = win::RECT{0, 0, 0, 0};
        // The tab window exists only while an attach is previewed, so it is created or destroyed
        // just when that state changes.
        if (m_bAttach != m_bLastAttach) {
            if (m_bAttach)
                createAlphaWindow(&m_wndAlphaTab);
            else if (m_wndAlphaTab.m_hWnd)
                m_wndAlphaTab.DestroyWindow();
        }
        m_bLastAttach = m_bAttach;
        if (m_bAttach && !contextEmpty(rc)) {
            // The tab strip is 20 pixels high, or half the rectangle if that is less: a height of
            // 30 gives 15. The body gives up the same amount, so the two windows don't overlap.
            const int h = std::min(20, (rc.bottom - rc.top) / 2);
            CSTKDockingPanePaintManager* painter = m_pManager->GetPaintManager();
            CSTKTabPaintManager* tabs = painter ? painter->GetPaneTabPaintManager() : nullptr;
            int tabTop = 0;
            if (tabs && tabs->GetPosition() == 0 && m_pTarget &&
                m_pTarget->GetType() == stkDockingPaneTypeTabbedContainer) {
                const auto* group = static_cast<const CSTKDockingPaneTabbedContainer*>(m_pTarget);
                // Tabs at the top sit below the caption. With rc.top at 100 and a caption height
                // of 17, the strip starts at 120 and the body at 140.
                tabTop = rc.top + (group->IsTitleVisible() && painter ? painter->m_nCaptionHeight + 3 : 0);
                rc.top = tabTop + h;
            } else {
                tabTop = rc.bottom - h;
                rc.bottom -= h;
            }
            // At most 50 wide and starting 5 from the left; a body 40 wide leaves 35.
            placeWindow(&m_wndAlphaTab,
                        win::RECT{rc.left + 5, tabTop, rc.left + 5 + std::min(50, rc.right - rc.left - 5), tabTop + h});
        }
        if (m_wndAlpha.m_hWnd) {
            win::RECT current{};
            win::GetWindowRect(m_wndAlpha.m_hWnd, &current);
            // A window of another size is destroyed and made anew; one of the same size is only
            // moved. An empty rectangle differs from any real size, so the preview disappears with
            // it.
            if (current.right - current.left != rc.right - rc.left ||
                current.bottom - current.top != rc.bottom - rc.top)
                m_wndAlpha.DestroyWindow();
        }
        if (!contextEmpty(rc)) {
            createAlphaWindow(&m_wndAlpha);
            placeWindow(&m_wndAlpha, rc);
        }
        return;
    }
    // Only what changed is inverted: the old frame off, the new one on.
    const win::BandRegion now = GetFrameRegion(rc, m_bAttach, remove);
    const win::BandRegion before = GetFrameRegion(m_rcLast, m_bLastAttach, win::FALSE);
    if (m_hDesktopDC) {
        // Inverting the same pixels twice restores them, so the one pass over the difference both
        // removes the old frame and draws the new one. The brush is put back afterwards.
        win::HGDIOBJ old = win::SelectObject(m_hDesktopDC, win::GetHalftoneBrush());
        for (const win::RECT& r : contextXor(now, before).rects())
            win::PatBlt(m_hDesktopDC, r.left, r.top, r.right - r.left, r.bottom - r.top, win::PATINVERT);
        win::SelectObject(m_hDesktopDC, old);
    }
    // What is on the screen now, so that the next draw takes exactly that off.
    m_rcLast = now.empty() ? win::RECT{0, 0, 0, 0} : rc;
    m_bLastAttach = m_bAttach;
}

// Snapping.

void CSTKDockingPaneContext::SnapToWindow(win::RECT* rect, win::HWND hwnd) const {
    // Moves the rectangle as a whole against another window, first beside it and then flush with
    // its edges. Each test sees the position left by the earlier ones, so horizontal and vertical
    // snaps can combine into a corner.
    if (!rect || !hwnd || !m_pManager)
        return;
    const int d = m_pManager->m_nStickyGap;
    win::RECT s{};
    win::GetWindowRect(hwnd, &s);
    win::RECT& r = *rect;
    // Windows further apart than the gap in either direction don't attract, even if some of their
    // edges happen to line up.
    if (r.left > s.right + d || r.right < s.left - d || r.top > s.bottom + d || r.bottom < s.top - d)
        return;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (std::abs(r.top - s.bottom) < d)
        contextMoveTo(&r, r.left, s.bottom);
    if (std::abs(r.bottom - s.top) < d)
        contextMoveTo(&r, r.left, s.top - h);
    if (std::abs(r.right - s.left) < d)
        contextMoveTo(&r, s.left - w, r.top);
    // With a gap of 10, a rectangle from 507 to 707 next to a window ending at 500 moves to 500 to
    // 700. The comparison is strict, so a distance of exactly 10 doesn't snap.
    if (std::abs(r.left - s.right) < d)
        contextMoveTo(&r, s.right, r.top);
    if (std::abs(r.left - s.left) < d)
        contextMoveTo(&r, s.left, r.top);
    if (std::abs(r.right - s.right) < d)
        contextMoveTo(&r, s.right - w, r.top);
    if (std::abs(r.bottom - s.bottom) < d)
        contextMoveTo(&r, r.left, s.bottom - h);
    if (std::abs(r.top - s.top) < d)
        contextMoveTo(&r, r.left, s.top);
}

// Snaps to the work area, then to the site window, then to the other floating frames. Later steps
// start from the position reached so far and can override an earlier snap. Move calls it only when
// sticky frames are enabled.
void CSTKDockingPaneContext::SnapFloatingRect(win::RECT* rect) {
    if (!rect || !m_pManager)
        return;
    const int d = m_pManager->m_nStickyGap;
    win::RECT& r = *rect;
    const win::RECT w = contextWorkArea(r);
    if (std::abs(w.top - r.top) < d)
        contextMoveTo(&r, r.left, w.top);
    if (std::abs(w.bottom - r.bottom) < d)
        contextMoveTo(&r, r.left, w.bottom - (r.bottom - r.top));
    if (std::abs(w.right - r.right) < d)
        contextMoveTo(&r, w.right - (r.right - r.left), r.top);
    if (std::abs(w.left - r.left) < d)
        contextMoveTo(&r, w.left, r.top);
    win::CWnd* site = m_pManager->GetSite();
    // A minimised or maximised site window has no edges worth aligning to.
    if (site && site->m_hWnd && !win::IsIconic(site->m_hWnd) && !win::IsZoomed(site->m_hWnd))
        SnapToWindow(rect, site->m_hWnd);
    // The frame being dragged must be left out: its window is still at the old place, and small
    // moves would snap back to it.
    const win::HWND own = contextFrameHwnd(m_pNode);
    const CSTKDockingPaneList nodes = m_pManager->GetPaneStack();
    for (CSTKDockingPaneBase* node : nodes) {
        if (node->GetType() != stkDockingPaneTypeMiniWnd)
            continue;
        const win::HWND frame = node->GetPaneHwnd();
        if (frame && frame != own && win::IsWindowVisible(frame))
            SnapToWindow(rect, frame);
    }
}

// Unlike SnapToWindow, changes only the edge being pulled, so the size changes and the opposite
// edge stays. With a gap of 10 and the right edge pulled to 395, a window starting at 400 draws
// that edge to 400.
void CSTKDockingPaneContext::SnapSizingEdges(win::UINT edge, win::RECT* rect, win::HWND hwnd) const {
    if (!rect || !hwnd || !m_pManager)
        return;
    const int d = m_pManager->m_nStickyGap;
    win::RECT s{};
    win::GetWindowRect(hwnd, &s);
    win::RECT& r = *rect;
    if (r.left > s.right + d || r.right < s.left - d || r.top > s.bottom + d || r.bottom < s.top - d)
        return;
    // A corner sets two of these flags, so both of its edges can snap in the same call.
    const bool top = edge == win::WMSZ_TOP || edge == win::WMSZ_TOPLEFT || edge == win::WMSZ_TOPRIGHT;
    const bool bottom = edge == win::WMSZ_BOTTOM || edge == win::WMSZ_BOTTOMLEFT || edge == win::WMSZ_BOTTOMRIGHT;
    const bool left = edge == win::WMSZ_LEFT || edge == win::WMSZ_TOPLEFT || edge == win::WMSZ_BOTTOMLEFT;
    const bool right = edge == win::WMSZ_RIGHT || edge == win::WMSZ_TOPRIGHT || edge == win::WMSZ_BOTTOMRIGHT;
    if (top && std::abs(r.top - s.bottom) < d)
        r.top = s.bottom;
    if (bottom && std::abs(r.bottom - s.top) < d)
        r.bottom = s.top;
    if (left) {
        if (std::abs(r.left - s.left) < d)
            r.left = s.left;
        if (std::abs(r.left - s.right) < d)
            r.left = s.right;
    }
    if (right) {
        if (std::abs(r.right - s.left) < d)
            r.right = s.left;
        if (std::abs(r.right - s.right) < d)
            r.right = s.right;
    }
}

// The counterpart of SnapFloatingRect for resizing. It tests the sticky setting itself and doesn't
// consider the work area. The frame being resized is skipped, as it would otherwise snap to its
// own present edges.
void CSTKDockingPaneContext::SnapSizingRect(CSTKDockingPaneMiniWnd* frame, win::UINT edge, win::RECT* rect) {
    if (!m_pManager || !m_pManager->m_bStickyFloatingFrames || !rect)
        return;
    win::CWnd* site = m_pManager->GetSite();
    if (site && site->m_hWnd && !win::IsIconic(site->m_hWnd) && !win::IsZoomed(site->m_hWnd))
        SnapSizingEdges(edge, rect, site->m_hWnd);
    const CSTKDockingPaneList nodes = m_pManager->GetPaneStack();
    for (CSTKDockingPaneBase* node : nodes) {
        if (node->GetType() != stkDockingPaneTypeMiniWnd || node == frame)
            continue;
        const win::HWND other = node->GetPaneHwnd();
        if (other && win::IsWindowVisible(other))
            SnapSizingEdges(edge, rect, other);
    }
}

}  // namespace VNT
