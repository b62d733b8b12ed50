/*
 * Shows command bars as menus in a popup window of their own: lays them out, finds a place on the
 * screen, animates them and follows the input until they close. Popup stores the opener, creates
 * the window, then runs UpdateFlags (side and anchor), CalcDynamicLayout (size) and
 * CalculatePopupRect (screen place) in that order, as each step reads what the one before stored.
 * While the popup is tracked, OnRecalcLayout repeats the same chain and compares the result with
 * m_rcLast. Closing goes through SetTrackingMode(0), which destroys the window, resets the parent
 * bar and forgets the opener. Site handlers and nested message loops can close the bar in the
 * middle of a method, so such methods hold a reference and look at m_hWnd again afterwards.
 */
#include "toolkit/commandbars/bars/PopupBar.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Monitors.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ShadowsManager.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MenuSoundPlayer.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace VNT {

// The runtime class records let createThrough build a bar from a CRuntimeClass pointer.
IMPLEMENT_DYNCREATE(CSTKPopupBar, CSTKCommandBar)
IMPLEMENT_DYNCREATE(CSTKPopupToolBar, CSTKPopupBar)

namespace {

// Replaces the system sound of an opening menu while it is set; null means playMenuSound falls
// back to the sound player.
STKMenuSoundHandler g_menuSound = nullptr;

// Set on a new popup window when the parent bar is laid out right to left, and read back by
// UpdateFlags to open the popup to the left.
constexpr win::DWORD kExLayoutRtl = 0x00400000;
// Tested by UpdateFlags beside the layout style: either one turns the popup to the left.
constexpr win::DWORD kExRtlReading = 0x00002000;
constexpr win::DWORD kExpandButtonFlags = 0x5A;
// Extra bottom border of a resizable popup: height only, or both ways.
constexpr int kResizeGripHeight = 8;
// Taken for each non-zero resize mode other than 2. With mode 2 only the height follows the mouse
// and the strip is 8 high; with mode 3 width and height both follow and it is 11 high.
constexpr int kResizeGripBoth = 11;

// True as soon as one dimension is zero or negative, so a rectangle with a height but no width
// counts as empty too.
bool isEmpty(const win::RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10. A cleared
// rectangle of four zeros therefore holds no point, which is how unused scroll buttons and
// grippers are kept from being hit.
bool contains(const win::RECT& r, win::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The casts to short keep the sign: a low word of 0xFFFF becomes -1, not 65535, as happens when
// the mouse is captured and left of the client area.
win::POINT pointOf(win::LPARAM lParam) {
    return win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

// Called when a popup opens and again when ExpandBar has unfolded it.
void playMenuSound() {
    if (g_menuSound)
        g_menuSound();
    else
        CSTKMenuSoundPlayer::Instance().PlaySystemSound(CSTKMenuSoundPlayer::kMenuPopup);
}

// The button at the bottom of a personalised menu: executing it shows the
// hidden commands.
class ExpandButton : public CSTKControlButton {
public:
    // The button is made by CalcDynamicLayout when commands are hidden and removed there when none
    // are.
    ExpandButton() {
        // The layout, the scrolling, the expand timer and the tear-off copy all recognise the
        // button by this id.
        m_nId = kExpandButtonId;
        m_dwFlags = kExpandButtonFlags;
        m_bTemporary = win::TRUE;
        m_strTooltipText = "Expand";
    }
    // Does nothing when the button's parent is not a popup bar.
    void OnExecute() override {
        if (auto* popup = dynamic_cast<CSTKPopupBar*>(m_pParent))
            popup->ExpandBar();
    }
    // A click runs the command straight away, whatever the two arguments are.
    void OnClick(win::BOOL, win::POINT) override { OnExecute(); }
};

// A bar of the class the pointer names (the class itself when the pointer
// names none of its kind), attached to the command bars.
template <class Bar>
Bar* createThrough(win::CRuntimeClass* cls, CSTKCommandBars* commandBars) {
    // A null class pointer gives a null object, which takes the fallback below like an object of
    // the wrong kind does.
    win::CObject* object = cls ? cls->CreateObject() : nullptr;
    auto* bar = dynamic_cast<Bar*>(object);
    if (!bar) {
        // An object of another kind is discarded here; deleting null is harmless, so both cases
        // share the path.
        delete object;
        bar = new Bar;
    }
    // The bar is attached before it is handed out, since creating the window and laying out ask
    // the command bars for their options.
    bar->SetCommandBars(commandBars);
    return bar;
}

// The rectangle the bar leaves free around its opener: a popup control
// decides (a gallery opens over itself), other openers take the theme's.
void popupAdjustOpenerExclude(CSTKControl* opener, CSTKCommandBar* parent, win::RECT& rect, win::BOOL vertical) {
    // The parent is used without a check on the second path, so a caller must have one whenever
    // the opener is not a popup control.
    if (auto* popup = dynamic_cast<CSTKControlPopup*>(opener))
        popup->AdjustExcludeRect(rect, vertical);
    else if (parent->GetPaintManager())
        parent->GetPaintManager()->AdjustExcludeRect(rect, opener, vertical);
}

}  // namespace

// Passing null brings the system sound back.
void STKSetMenuSoundHandler(STKMenuSoundHandler handler) { g_menuSound = handler; }

// The type decides the layout used later: a popup type goes through CalcPopupLayout, a normal type
// through CalcLayout with m_nMRUWidth.
CSTKPopupBar::CSTKPopupBar() {
    m_barType = stkBarTypePopup;
    m_barPosition = stkBarPopup;
    m_nMRUWidth = 0;
}

// A window still open is taken down through destroyPopupWindow, so its shadows go and child
// windows placed in it return to the site before it is destroyed.
CSTKPopupBar::~CSTKPopupBar() {
    if (m_hWnd)
        destroyPopupWindow();
}

// The class pointer decides which bar class is made, so a derived popup can be put in place of the
// plain one.
CSTKPopupBar* CSTKPopupBar::CreatePopupBar(CSTKCommandBars* commandBars) {
    return createThrough<CSTKPopupBar>(STKPopupBarClass, commandBars);
}

// Works like CreatePopupBar, with the class pointer of popup tool bars.
CSTKPopupToolBar* CSTKPopupToolBar::CreatePopupToolBar(CSTKCommandBars* commandBars) {
    return createThrough<CSTKPopupToolBar>(STKPopupToolBarClass, commandBars);
}

// Null for a popup shown with PopupAt, which has no opener; callers have to allow for it.
CSTKCommandBar* CSTKPopupBar::GetParentCommandBar() const { return m_pOpener ? m_pOpener->GetParent() : nullptr; }

// Asks the window itself, so a popup hidden during a tear-off does not count as visible.
win::BOOL CSTKPopupBar::IsVisible() const { return m_hWnd && win::IsWindowVisible(m_hWnd); }

// Makes the window with no size and not yet shown; placeWindow gives it both later. Calling it
// with a window already there changes nothing.
win::BOOL CSTKPopupBar::createPopupWindow() {
    if (m_hWnd)
        return win::TRUE;
    CSTKCommandBars* bars = GetCommandBars();
    // CS_SAVEBITS lets the system keep the screen under the popup and restore it on closing
    // without repainting the windows below. It is used by default when there are no command bars
    // to ask.
    const win::UINT classStyle =
        (!bars || bars->GetOptions().bPopupsSaveBits) ? win::CS_DBLCLKS | win::CS_SAVEBITS : win::CS_DBLCLKS;
    const char* cls = win::AfxRegisterWndClass(classStyle, win::LoadCursor(nullptr, win::IDC_ARROW));
    win::DWORD ex = win::WS_EX_TOOLWINDOW;
    win::CWnd* site = GetSite();
    // Needs m_pOpener, which Popup sets before it creates the window; otherwise the direction of
    // the parent bar would be missed.
    CSTKCommandBar* parent = GetParentCommandBar();
    if (parent && parent->IsLayoutRTL())
        ex |= kExLayoutRtl;
    // For a WS_POPUP window the site is the owner, not the parent: the popup stays above the site,
    // is not clipped to it and is placed in screen coordinates.
    return CreateEx(ex, cls, m_strTitle, win::WS_POPUP | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN, 0, 0, 0, 0,
                    site ? site->GetSafeHwnd() : nullptr, nullptr);
}

// Needs a window. The children have to be moved out before DestroyWindow, which destroys the
// children still in the window.
void CSTKPopupBar::destroyPopupWindow() {
    CSTKShadowsManager::Instance().RemoveShadows(this);
    // Child windows a control placed in the popup go back to the site.
    win::CWnd* site = GetSite();
    for (win::HWND child = win::GetWindow(m_hWnd, win::GW_CHILD); child;) {
        // The next sibling is read first, because after SetParent the child belongs to the site
        // and its next sibling would be one of the site's windows.
        const win::HWND next = win::GetWindow(child, win::GW_HWNDNEXT);
        win::ShowWindow(child, win::SW_HIDE);
        if (site && site->GetSafeHwnd())
            win::SetParent(child, site->GetSafeHwnd());
        child = next;
    }
    DestroyWindow();
}

// Opens the popup at a screen point without an opener. UpdateFlags returns early in that case, so
// the anchor, the rectangle and the placement flags set beforehand stay in force.
win::BOOL CSTKPopupBar::PopupAt(int x, int y, const win::RECT* exclude) {
    m_ptAnchor = win::POINT{x, y};
    // Without a rectangle to keep free, an empty one at the point is stored; CalculatePopupRect
    // reads its zero width and height as no exclusion.
    m_rcExclude = exclude ? *exclude : win::RECT{x, y, x, y};
    return Popup(nullptr, win::FALSE);
}

// Returns TRUE once the popup is shown and tracked. On the failures after the window was made, the
// redraw lock and the reference are both given back before returning.
win::BOOL CSTKPopupBar::Popup(CSTKControl* opener, win::BOOL selectFirst) {
    m_pOpener = opener;
    if (!createPopupWindow())
        return win::FALSE;
    // Everything below may run the site's handlers: the bar is held.
    InternalAddRef();
    LockRedraw();
    win::CWnd* site = GetSite();
    // SendMessage waits for the handler, so changes it makes to the controls are in before the
    // layout measures them.
    if (site && site->GetSafeHwnd())
        win::SendMessage(site->GetSafeHwnd(), STKWM_POPUPSHOWING, 0, reinterpret_cast<win::LPARAM>(this));
    m_bGripperHot = win::FALSE;
    m_bHasHidden = win::FALSE;
    // A popup opens in full while customising, or when ExpandBar has already set the expanded
    // state in the mouse manager; the layout hides rarely used commands only when this is not set.
    m_bExpanded = IsCustomizeMode() || CSTKMouseManager::Instance().IsMenuExpanded();
    // Has to come before CalculatePopupRect, which starts from the anchor, the exclusion and the
    // flags stored here.
    UpdateFlags();
    // The site's command UI can change captions ("Undo Insert Part"): the
    // popup is laid out for the texts it will show.
    UpdateCommandUI();
    const win::SIZE size = CalcDynamicLayout(0, 0);
    const win::RECT rect = CalculatePopupRect(size);
    if (m_hWnd)
        placeWindow(rect);
    // The handlers run above may have destroyed the window; then there is nothing left to show or
    // track.
    if (!m_hWnd) {
        UnlockRedraw(win::FALSE);
        InternalRelease();
        return win::FALSE;
    }
    CSTKCommandBar* parent = GetParentCommandBar();
    // An opener whose bar is gone or has no window cannot anchor the popup, so the window just
    // made is destroyed again.
    if (m_pOpener && (!parent || !parent->GetSafeHwnd())) {
        UnlockRedraw(win::FALSE);
        destroyPopupWindow();
        InternalRelease();
        return win::FALSE;
    }
    // Comes after the placing, so the window has its size and place when tracking starts.
    SetTrackingMode(win::TRUE, selectFirst, selectFirst);
    m_dwState &= ~kBarLayoutPending;
    UpdateCommandUI();
    animatePopup();
    placeShadows();
    playMenuSound();
    m_dwState |= kBarLayoutPending;
    UnlockRedraw(win::TRUE);
    // The base for OnRecalcLayout and UpdateLocation, which compare against it to see whether the
    // window must move or grow.
    m_rcLast = rect;
    InternalRelease();
    return win::TRUE;
}

// Shows the popup above other windows without activating it, so the frame keeps the activation and
// the keyboard focus.
void CSTKPopupBar::placeWindow(const win::RECT& rect) {
    win::SetWindowPos(m_hWnd, win::HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE);
}

// Chooses the side on which the popup opens and stores the opener's free rectangle and the anchor
// in screen coordinates. Without an opener it leaves everything as it was.
void CSTKPopupBar::UpdateFlags() {
    CSTKCommandBar* parent = GetParentCommandBar();
    if (!m_pOpener || !parent)
        return;
    const auto ex = m_hWnd ? static_cast<win::DWORD>(win::GetWindowLongPtr(m_hWnd, win::GWL_EXSTYLE)) : 0u;
    // Starts the flags afresh for this opener, so directions from an earlier opening do not
    // linger.
    m_popupFlags =
        ((m_pOpener->GetFlags() & stkFlagLeftPopup) || (ex & (kExLayoutRtl | kExRtlReading))) ? kPopupLeft : 0;
    const int position = parent->GetPosition();
    const bool floatingPopup = parent->GetType() == stkBarTypePopup && position == stkBarFloating;
    if ((parent->GetFlags() & kBarFlagShrinkLayout) && position == stkBarPopup) {
        m_popupFlags |= kPopupDown;
    } else if (position == stkBarRight) {
        // Assigned rather than added: beside a bar docked on the right the popup opens to the
        // left, whatever the opener's own flags say.
        m_popupFlags = kPopupLeft;
    } else if (position == stkBarLeft || position == stkBarPopup || floatingPopup) {
        // A submenu of a menu that opened to the left opens to the left too.
        auto* parentPopup = dynamic_cast<CSTKPopupBar*>(parent);
        // The parent's own flag is read after its placement, so a parent that CalculatePopupRect
        // flipped at the screen edge passes its direction on to the submenu.
        if (parentPopup && (parentPopup->m_popupFlags & kPopupLeft) && parent->GetType() == stkBarTypePopup)
            m_popupFlags = kPopupLeft;
    } else {
        // Bars docked at the top or bottom, and floating bars that are not popups, drop their
        // menus downwards.
        m_popupFlags |= kPopupDown;
    }
    // Still in client coordinates of the parent bar; converted to screen coordinates below.
    win::RECT exclude = m_pOpener->GetRect();
    // A combo box in an ordinary bar drops its list below itself and keeps its full rectangle
    // free, without the adjustment other openers get.
    if (m_pOpener->GetType() == stkControlComboBox && parent->GetType() != stkBarTypePopup) {
        m_popupFlags |= kPopupDown;
    } else {
        const bool vertical =
            position == stkBarLeft || position == stkBarRight || position == stkBarPopup || floatingPopup;
        popupAdjustOpenerExclude(m_pOpener, parent, exclude, vertical);
    }
    win::POINT topLeft{exclude.left, exclude.top};
    win::POINT bottomRight{exclude.right, exclude.bottom};
    if (parent->GetSafeHwnd()) {
        win::ClientToScreen(parent->GetSafeHwnd(), &topLeft);
        win::ClientToScreen(parent->GetSafeHwnd(), &bottomRight);
    }
    m_rcExclude = win::RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    // An opener at 100,20 to 150,42 on the screen gives the anchor 100,42 when dropping down, and
    // 150,20 when opening to the side.
    m_ptAnchor = (m_popupFlags & kPopupDown) ? win::POINT{m_rcExclude.left, m_rcExclude.bottom}
                                             : win::POINT{m_rcExclude.right, m_rcExclude.top};
}

// Turns a size into a screen rectangle, correcting the height first and the width after it. The
// flags may change on the way, and submenus read them later; a popup too tall for the area scrolls
// or is laid out again in columns.
win::RECT CSTKPopupBar::CalculatePopupRect(win::SIZE size) {
    int cx = size.cx, cy = size.cy;
    if (m_popupFlags & (kPopupCentre | kPopupVCentre)) {
        // The anchor moves to the corner that centres the popup on the
        // point; the usual placement then keeps it on the screen.
        if (m_popupFlags & kPopupCentre)
            m_ptAnchor.x -= cx / 2;
        if (m_popupFlags & kPopupVCentre)
            m_ptAnchor.y -= cy / 2;
        m_rcExclude = win::RECT{m_ptAnchor.x, m_ptAnchor.y, m_ptAnchor.x, m_ptAnchor.y};
        // The centring flags are used up here: a second pass would otherwise move the anchor by
        // half the size again.
        m_popupFlags &= ~(kPopupCentre | kPopupVCentre | kPopupLeft);
    }
    const bool noExclusion = isEmpty(m_rcExclude) && (m_rcExclude.right - m_rcExclude.left) <= 0;
    // An exclusion without width names no area, so the monitor is found from the point instead.
    win::HMONITOR monitor = noExclusion ? win::MonitorFromPoint(m_ptAnchor, win::MONITOR_DEFAULTTONEAREST)
                                        : win::MonitorFromRect(&m_rcExclude, win::MONITOR_DEFAULTTONEAREST);
    win::MONITORINFO info;
    win::RECT area{0, 0, 0, 0};
    if (monitor && win::GetMonitorInfo(monitor, &info)) {
        area = info.rcWork;
        const bool zeroExclusion =
            m_rcExclude.right - m_rcExclude.left <= 0 && m_rcExclude.bottom - m_rcExclude.top <= 0;
        // A point on the monitor but outside its work area, such as one on the taskbar, gets the
        // whole monitor, so the popup can open right there.
        if (zeroExclusion && contains(info.rcMonitor, m_ptAnchor) && !contains(info.rcWork, m_ptAnchor))
            area = info.rcMonitor;
    } else {
        // Without monitor data the work area of the primary screen is used.
        win::SystemParametersInfo(win::SPI_GETWORKAREA, 0, &area, 0);
    }
    area.bottom -= kWorkAreaBottomMargin;
    CSTKCommandBars* bars = GetCommandBars();
    // Where columns are allowed, a popup that is too tall is not made to scroll.
    const bool columns = (bars && bars->GetOptions().bAllowColumns) || m_bMultiColumn;
    const bool comboOpener = m_pOpener && m_pOpener->GetType() == stkControlComboBox;
    bool scroll = false;
    const bool zeroHeight = m_rcExclude.bottom == m_rcExclude.top;
    int x = m_ptAnchor.x;
    int y = m_ptAnchor.y;
    if (zeroHeight && m_ptAnchor.y > area.bottom) {
        // Opens upwards from the point, but never into the margin above
        // the area's bottom.
        y = area.bottom - cy;
    } else if (y + cy > area.bottom) {
        const int middle = (area.top + area.bottom) / 2;
        if (zeroHeight) {
            // With an area from 0 to 1000, a height of 400 and the anchor at 700, the popup would
            // end at 1100, so it goes above the point, to 300. An anchor in the upper half, at 450
            // with height 600, gives 400, against the area's bottom.
            y = (m_ptAnchor.y < middle ? area.bottom : m_ptAnchor.y) - cy;
        } else if (m_popupFlags & kPopupDown) {
            // A menu that does not fit below its opener is tried above it. With the opener from
            // 700 to 720 and a height of 400 the top becomes 300.
            y = m_rcExclude.top - cy;
            if (y < area.top) {
                if (columns) {
                    // It fits neither below nor above, but columns are allowed: the popup moves
                    // beside the opener, so the exclusion is worked out again for a sideways
                    // opening.
                    m_popupFlags &= ~kPopupDown;
                    CSTKCommandBar* parent = GetParentCommandBar();
                    if (m_pOpener && parent && (!comboOpener || parent->GetType() == stkBarTypePopup)) {
                        win::RECT exclude = m_pOpener->GetRect();
                        popupAdjustOpenerExclude(m_pOpener, parent, exclude, win::TRUE);
                        win::POINT a{exclude.left, exclude.top}, b{exclude.right, exclude.bottom};
                        win::ClientToScreen(parent->GetSafeHwnd(), &a);
                        win::ClientToScreen(parent->GetSafeHwnd(), &b);
                        m_rcExclude = win::RECT{a.x, a.y, b.x, b.y};
                    }
                    y = area.bottom - cy;
                    if (!(m_popupFlags & kPopupLeft))
                        x = m_rcExclude.right;
                } else {
                    scroll = true;
                    // The side with more room wins. With an area from 0 to 1000 and the opener
                    // from 600 to 620, its centre 610 lies below 500, so the popup takes 0 to 600
                    // and scrolls in it.
                    if ((m_rcExclude.top + m_rcExclude.bottom) / 2 > middle) {
                        y = area.top;
                        cy = m_rcExclude.top - area.top;
                    } else {
                        y = m_rcExclude.bottom;
                        cy = area.bottom - m_rcExclude.bottom;
                    }
                }
            }
        } else {
            // A sideways popup slides up until its bottom meets the area's bottom; it stays beside
            // its opener, so it does not cover it.
            y = area.bottom - cy;
        }
        // The top of the area wins over the bottom: what is still too tall sticks out below and is
        // dealt with next.
        y = std::max<int>(y, area.top);
        if (y + cy > area.bottom) {
            if (!columns) {
                cy = area.bottom - y;
                scroll = true;
            } else if (!m_bMultiColumn && m_barType == stkBarTypePopup) {
                // Laid out once more with the area's height as the limit, which gives a lower and
                // wider popup. The horizontal placing below uses the new width.
                const win::SIZE again = CalcDynamicLayout(area.bottom - area.top, 0);
                cx = again.cx;
                cy = again.cy;
            }
        }
    }
    const bool hasExclusionWidth = m_rcExclude.right - m_rcExclude.left > 0;
    // Left and down together line up the right edges, left alone puts the popup beside the opener.
    // With an opener from 300 to 350 and a width of 120 the left edge is 230 in the first case and
    // 180 in the second.
    if (m_popupFlags == (kPopupLeft | kPopupDown) && hasExclusionWidth)
        x = m_rcExclude.right - cx;
    else if (m_popupFlags & kPopupLeft)
        x = (hasExclusionWidth ? m_rcExclude.left : m_ptAnchor.x) - cx;
    if (x + cx > area.right) {
        if (!hasExclusionWidth) {
            x = x > area.right ? x - cx : area.right - cx;
        } else {
            // A dropped menu is pushed back inside the right edge, while a sideways one flips to
            // the other side of its opener. The flag records the turn so that submenus follow it.
            x = ((m_popupFlags & kPopupDown) ? area.right : m_rcExclude.left) - cx;
            m_popupFlags |= kPopupLeft;
        }
        // Keeps the left edge of a popup wider than the room in view.
        x = std::max<int>(x, area.left);
    } else if (x < area.left) {
        if (hasExclusionWidth) {
            // The mirrored case at the left edge: a dropped menu moves to the edge, a sideways one
            // flips to the right of its opener.
            x = (m_popupFlags & kPopupDown) ? area.left : m_rcExclude.right;
            m_popupFlags &= ~kPopupLeft;
        } else if (m_popupFlags & kPopupLeft) {
            x = area.left;
            m_popupFlags &= ~kPopupLeft;
        }
    }
    // The shortened size is passed in because the window does not have it yet. Scrolling starts
    // again at the first control.
    if (scroll && m_barType == stkBarTypePopup && m_barPosition == stkBarPopup) {
        m_bScrolling = win::TRUE;
        m_nFirstVisible = 0;
        const win::SIZE sz{cx, cy};
        AdjustScrolling(&sz, win::FALSE, win::FALSE);
    } else {
        m_bScrolling = win::FALSE;
        // Cleared rectangles hold no point, so old scroll buttons are neither hit nor drawn.
        m_rcScrollDown = m_rcScrollUp = win::RECT{0, 0, 0, 0};
    }
    return win::RECT{x, y, x + cx, y + cy};
}

// A bar of normal type shown as a popup uses its own stored borders; otherwise the theme gives
// them.
win::RECT CSTKPopupBar::GetBorders() const {
    if (m_barType == stkBarTypeNormal)
        return m_rcToolBarBorders;
    return GetPaintManager()->GetCommandBarBorders(const_cast<CSTKPopupBar*>(this));
}

// The first visible gallery decides the resize mode and is the control trackResize changes; null
// when there is none.
CSTKControl* CSTKPopupBar::findResizable() const {
    for (int i = 0; i < m_pControls->GetCount(); ++i) {
        CSTKControl* c = m_pControls->GetAt(i);
        if (c->IsVisible() && c->GetType() == stkControlGallery)
            return c;
    }
    return nullptr;
}

// Measures and places the controls and returns the size of the whole popup. A length of 0 is the
// free layout and also refreshes sizes and hidden commands; another length limits the height and
// keeps that state as it is.
win::SIZE CSTKPopupBar::CalcDynamicLayout(int length, win::DWORD) {
    // While this is set, OnRecalcLayout and UpdateLocation return at once, so adding or removing
    // the expand button below cannot start a layout inside this one.
    m_bLayoutGuard = win::TRUE;
    CSTKPaintManager* pm = GetPaintManager();
    win::RECT borders = GetBorders();
    // With no device context and the draw flag off, the call serves for the height alone.
    const int tearOff =
        m_bTearOffPopup ? pm->DrawTearOffGripper(nullptr, win::RECT{0, 0, 0, 0}, win::FALSE, win::FALSE).cy : 0;
    // The gripper counts as border, so the controls start below it.
    borders.top += tearOff;
    m_nResizeMode = 0;
    int grip = 0;
    if (CSTKControl* resizable = findResizable()) {
        auto* gallery = dynamic_cast<CSTKControlGallery*>(resizable);
        m_nResizeMode = gallery ? gallery->GetResizeMode() : 0;
        if (m_nResizeMode != 0)
            grip = m_nResizeMode == 2 ? kResizeGripHeight : kResizeGripBoth;
    }
    // Grip and expand button are added to the bottom border, which makes the layout reserve room
    // for them below the last control.
    borders.bottom += grip;
    if (m_barType == stkBarTypeNormal) {
        UpdateShortcuts();
    } else if (length == 0) {
        for (int i = 0; i < m_pControls->GetCount(); ++i)
            if (m_pControls->GetAt(i)->GetParent() == this)
                m_pControls->GetAt(i)->OnCalcDynamicSize(0);
        // Must run before the expand button is handled: it sets m_bHasHidden and the hide flags
        // the measuring below depends on.
        UpdateExpandingState();
        UpdateShortcuts();
    }
    CSTKControl* expand = m_pControls->FindControl(kExpandButtonId);
    int expandHeight = 0;
    if (m_bHasHidden) {
        if (!expand) {
            expand = new ExpandButton;
            m_pControls->Add(expand);
        }
        expandHeight = pm->GetControlHeight();
        borders.bottom += expandHeight;
        // Hidden during the layout so that it is not placed among the commands; it is shown again
        // and placed by hand afterwards.
        expand->SetHideFlag(stkHideGeneric, win::TRUE);
    } else if (expand) {
        m_pControls->Remove(expand);
        expand = nullptr;
    }
    // The screen's device context serves for measuring text, so a size can be had without a popup
    // window.
    win::HDC screen = win::GetDC(nullptr);
    win::CDC dc;
    dc.Attach(screen);
    win::CFont* old = dc.SelectObject(pm->GetControlFont(m_barPosition, win::FALSE));
    win::SIZE size{0, 0};
    if (m_barType == stkBarTypeNormal) {
        win::DWORD mode = stkLayoutCommit | stkLayoutHorz | stkLayoutBalanced;
        size = m_pControls->CalcLayout(&dc, m_nMRUWidth, &mode, borders);
    } else {
        size = m_pControls->CalcPopupLayout(&dc, length, borders);
    }
    if (old)
        dc.SelectObject(old);
    // The context belongs to the system: without the detach, the CDC would delete it in its
    // destructor.
    dc.Detach();
    win::ReleaseDC(nullptr, screen);
    // The end of the commands. With a height of 200, a border of 2, a grip of 8 and an expand
    // button of 20 the bottom border is 30: commands end at 170, the button takes 170 to 190 and
    // the grip 192 to 200.
    const int bottom = size.cy - borders.bottom;
    if (expand) {
        expand->SetHideFlag(stkHideGeneric, win::FALSE);
        expand->SetRect(win::RECT{borders.left, bottom, size.cx - borders.right, bottom + expandHeight});
    }
    m_rcTearOffGripper = m_bTearOffPopup
                             ? win::RECT{borders.left, borders.top - tearOff, size.cx - borders.right, borders.top}
                             : win::RECT{0, 0, 0, 0};
    m_rcResize = m_nResizeMode ? win::RECT{borders.left, size.cy - grip, size.cx - borders.right, size.cy}
                               : win::RECT{0, 0, 0, 0};
    // AdjustScrolling falls back to this size when it gets none and there is no window.
    m_szLast = size;
    m_bLayoutGuard = win::FALSE;
    return size;
}

// Drops the length, so a popup tool bar gets the free layout whatever height is asked for.
win::SIZE CSTKPopupToolBar::CalcDynamicLayout(int, win::DWORD mode) { return CSTKPopupBar::CalcDynamicLayout(0, mode); }

// Shows the run of controls that fits, from m_nFirstVisible up to but not including m_nEndIndex.
// Without anchorEnd the first index is given and the end is found; with anchorEnd the end is given
// and the walk goes upwards to find the first. Controls outside the run get stkHideScroll.
void CSTKPopupBar::AdjustScrolling(const win::SIZE* size, win::BOOL anchorEnd, win::BOOL redraw) {
    win::SIZE client = m_szLast;
    if (size) {
        client = *size;
    } else if (m_hWnd) {
        win::RECT r;
        GetClientRect(&r);
        client = win::SIZE{r.right, r.bottom};
    }
    CSTKPaintManager* pm = GetPaintManager();
    const win::RECT borders = GetBorders();
    const int top = borders.top + (m_rcTearOffGripper.bottom - m_rcTearOffGripper.top);
    CSTKControl* expand = m_pControls->FindControl(kExpandButtonId);
    const int expandHeight = expand ? expand->GetRect().bottom - expand->GetRect().top : 0;
    // Border, resize strip and expand button stay in place while the commands scroll between top
    // and bottom.
    const int bottomReserve = borders.bottom + (m_rcResize.bottom - m_rcResize.top) + expandHeight;
    const int bottom = client.cy - bottomReserve;
    const int count = m_pControls->GetCount();
    const int separator = pm->DrawCommandBarSeparator(nullptr, this, nullptr, win::FALSE).cy;
    m_rcScrollDown = m_rcScrollUp = win::RECT{0, 0, 0, 0};
    // A control the walk visits loses its scroll hiding; the walk places
    // it when it shows (the expand button keeps its own place).
    const auto visit = [&](int i) -> CSTKControl* {
        CSTKControl* c = m_pControls->GetAt(i);
        if (c == expand)
            return nullptr;
        // Cleared before the question, as a control hidden by an earlier scroll would otherwise
        // count as invisible and be skipped.
        c->SetHideFlag(stkHideScroll, win::FALSE);
        return c->IsVisible() ? c : nullptr;
    };
    const auto place = [&](CSTKControl* c, int y) {
        const win::RECT r = c->GetRect();
        c->SetRect(win::RECT{r.left, y, r.right, y + (r.bottom - r.top)});
    };
    if (!anchorEnd) {
        // Hiding a single control would need a scroll button in its place, so the first control is
        // shown again. Scrolling up from 2 thus goes straight to 0.
        if (m_nFirstVisible == 1)
            m_nFirstVisible = 0;
        int y = top;
        if (m_nFirstVisible > 0) {
            m_rcScrollUp = win::RECT{borders.left, top, client.cx - borders.right, top + kScrollButtonHeight};
            y += kScrollButtonHeight;
        }
        int i = m_nFirstVisible;
        bool placedAny = false;
        for (; i < count; ++i) {
            CSTKControl* c = visit(i);
            if (!c)
                continue;
            const int h = c->GetRect().bottom - c->GetRect().top;
            // A separator is left out above the first control shown, even when that control begins
            // a group.
            const int gap = placedAny && c->GetBeginGroup() ? separator : 0;
            // Room for the down button is kept free even if it turns out not to be needed.
            if (placedAny && y + gap + h > bottom - kScrollButtonHeight)
                break;
            y += gap;
            // The first control is placed even when it is too tall, cut to the room between the
            // borders; otherwise nothing would be shown and scrolling could not get past it.
            if (!placedAny && y + h > bottom - kScrollButtonHeight) {
                place(c, y);
                win::RECT r = c->GetRect();
                r.bottom = r.top + std::max(0, bottom - top);
                c->SetRect(r);
            } else {
                place(c, y);
            }
            y += c->GetRect().bottom - c->GetRect().top;
            placedAny = true;
        }
        m_nEndIndex = i;
        for (int j = i; j < count; ++j)
            if (m_pControls->GetAt(j) != expand)
                m_pControls->GetAt(j)->SetHideFlag(stkHideScroll, win::TRUE);
        bool remain = false;
        // The loop above has just set the scroll flag on these controls, so IsVisible is given
        // that flag. Controls hidden for another reason do not bring up a down button.
        for (int j = i; j < count; ++j)
            remain = remain || (m_pControls->GetAt(j) != expand && m_pControls->GetAt(j)->IsVisible(stkHideScroll));
        if (remain)
            m_rcScrollDown = win::RECT{borders.left, bottom - kScrollButtonHeight, client.cx - borders.right, bottom};
        else
            m_nEndIndex = count;
    } else {
        // The same rule at the other end: one last hidden control is shown instead of a down
        // button.
        if (m_nEndIndex == count - 1)
            m_nEndIndex = count;
        int y = bottom;
        bool remain = false;
        for (int j = m_nEndIndex; j < count; ++j) {
            CSTKControl* c = m_pControls->GetAt(j);
            if (c == expand)
                continue;
            c->SetHideFlag(stkHideScroll, win::TRUE);
            remain = remain || c->IsVisible(stkHideScroll);
        }
        if (remain) {
            m_rcScrollDown = win::RECT{borders.left, bottom - kScrollButtonHeight, client.cx - borders.right, bottom};
            y -= kScrollButtonHeight;
        }
        int i = m_nEndIndex - 1;
        for (; i >= 0; --i) {
            CSTKControl* c = visit(i);
            if (!c)
                continue;
            const int h = c->GetRect().bottom - c->GetRect().top;
            // The control next to the given end is placed in any case, so at least one stays in
            // view.
            if (y - h < top + kScrollButtonHeight && i != m_nEndIndex - 1)
                break;
            place(c, y - h);
            // Going upwards, the separator of a group lies above its first control, so it is taken
            // off after that control is placed.
            y -= h + (c->GetBeginGroup() ? separator : 0);
        }
        for (int j = i; j >= 0; --j)
            if (m_pControls->GetAt(j) != expand)
                m_pControls->GetAt(j)->SetHideFlag(stkHideScroll, win::TRUE);
        // The walk stopped at the first control that did not fit, or at -1 when all did, which
        // gives 0 and no up button.
        m_nFirstVisible = i + 1;
        if (m_nFirstVisible > 0)
            m_rcScrollUp = win::RECT{borders.left, top, client.cx - borders.right, top + kScrollButtonHeight};
    }
    if (redraw)
        Redraw();
}

// Moves by one control. Downwards the end index grows and the first is worked out again; upwards
// the first index falls and the end follows.
void CSTKPopupBar::Scroll(int direction) {
    if (!m_bScrolling)
        return;
    // An open submenu is closed first, since its opener is about to move or be hidden.
    SetPopuped(-1);
    if (direction > 0) {
        if (m_nEndIndex >= m_pControls->GetCount())
            return;
        ++m_nEndIndex;
        AdjustScrolling(nullptr, win::TRUE, win::TRUE);
    } else {
        if (m_nFirstVisible <= 0)
            return;
        --m_nFirstVisible;
        AdjustScrolling(nullptr, win::FALSE, win::TRUE);
    }
}

// Brings a control hidden by scrolling into view. With 5 to 14 shown and an end index of 15,
// control 2 becomes the first one shown, while control 17 sets the end to 18 and becomes the last.
void CSTKPopupBar::EnsureVisible(CSTKControl* control) {
    if (!m_bScrolling || !control || !(control->GetHideFlags() & stkHideScroll))
        return;
    const int index = control->GetIndex();
    if (index < m_nEndIndex) {
        m_nFirstVisible = index;
        AdjustScrolling(nullptr, win::FALSE, win::TRUE);
    } else {
        m_nEndIndex = index + 1;
        AdjustScrolling(nullptr, win::TRUE, win::TRUE);
    }
}

// Marks the rarely used commands and hides them while the menu is not expanded. It works on the
// controls whose parent is this bar.
void CSTKPopupBar::UpdateExpandingState() {
    CSTKCommandBars* bars = GetCommandBars();
    // Without command bars there is nothing to say which commands are rare, so the menu is full;
    // this also keeps the null pointer from being used below.
    const bool always = !bars || bars->GetOptions().bAlwaysShowFullMenus;
    if (always)
        m_bExpanded = win::TRUE;
    bool visibleCommand = false;
    for (int i = 0; i < m_pControls->GetCount(); ++i) {
        CSTKControl* c = m_pControls->GetAt(i);
        if (c->GetParent() != this)
            continue;
        const bool rare = !always && bars->IsControlHidden(c);
        c->SetRarelyUsed(rare);
        if (!rare && c->GetID() != kExpandButtonId && c->IsVisible(stkHideExpand))
            visibleCommand = true;
    }
    // A menu made up of rarely used commands alone is shown in full, as it would otherwise open
    // with nothing but the expand button.
    const bool hide = !m_bExpanded && visibleCommand;
    bool any = false;
    for (int i = 0; i < m_pControls->GetCount(); ++i) {
        CSTKControl* c = m_pControls->GetAt(i);
        if (c->GetParent() != this)
            continue;
        // The old flag is cleared before it is decided again, so a command that is no longer rare
        // comes back.
        c->SetHideFlag(stkHideExpand, win::FALSE);
        if (hide && c->IsRarelyUsed()) {
            c->SetHideFlag(stkHideExpand, win::TRUE);
            any = true;
        }
    }
    m_bHasHidden = any;
}

// Does nothing when the menu is already full or hides nothing.
void CSTKPopupBar::ExpandBar() {
    if (m_bExpanded || !m_bHasHidden)
        return;
    // Makes OnRecalcLayout treat the bigger popup as a fresh one: it may animate, and the menu
    // sound plays again.
    m_bFirstShow = win::TRUE;
    m_bExpanded = win::TRUE;
    // The popup lets go of its open submenu and selection before controls appear and the expand
    // button goes.
    SetPopuped(-1);
    SetSelected(-1);
    // Kept in the mouse manager, so menus opened after this one start expanded too: Popup reads
    // it.
    CSTKMouseManager::Instance().SetMenuExpanded(win::TRUE);
    UpdateExpandingState();
    m_bHasHidden = win::FALSE;
    OnRecalcLayout();
}

// Looks at visible controls and returns the first default one, as its index or its id; -1 when
// there is none.
int CSTKPopupBar::GetDefaultItem(win::BOOL byPosition) const {
    for (int i = 0; i < m_pControls->GetCount(); ++i) {
        CSTKControl* c = m_pControls->GetAt(i);
        if (c->IsVisible() && c->IsItemDefault())
            return byPosition ? i : c->GetID();
    }
    return -1;
}

// An id of 0 switches tearing off. The id later finds the torn-off bar again, and caption and
// width are used when a new one has to be made.
void CSTKPopupBar::SetTearOffPopup(const win::CString& caption, int id, int width) {
    m_bTearOffPopup = id != 0;
    m_strTearOffCaption = caption;
    m_nTearOffId = id;
    m_nTearOffWidth = width;
}

// Gives the type animatePopup acts on: 2 to 4 animate, and 5 means the popup simply appears, as it
// does when child windows sit in it.
int CSTKPopupBar::GetAnimationType() const {
    CSTKCommandBars* bars = GetCommandBars();
    if (!bars || win::GetWindow(m_hWnd, win::GW_CHILD))
        return 5;
    int type = bars->GetOptions().animation;
    // Type 0 follows the system settings: no menu animation gives 5, fading gives 4, and otherwise
    // 3.
    if (type == 0) {
        win::BOOL on = win::FALSE;
        win::SystemParametersInfo(win::SPI_GETMENUANIMATION, 0, &on, 0);
        if (!on)
            return 5;
        win::BOOL fade = win::FALSE;
        win::SystemParametersInfo(win::SPI_GETMENUFADE, 0, &fade, 0);
        return fade ? 4 : 3;
    }
    if (type == 1) {
        // Type 1 picks one of 4, 3 and 2 by chance at each opening.
        const int pick = std::rand() % 3;
        return pick == 0 ? 4 : pick == 1 ? 3 : 2;
    }
    return type;
}

void CSTKPopupBar::animatePopup() {
    CSTKCommandBar* parent = GetParentCommandBar();
    // The parent's permission is read here and withdrawn just below, so it covers one popup; the
    // next opens without animation unless the parent allows it again.
    const bool allowed =
        (!parent || parent->GetAnimateNextPopup()) && !IsCustomizeMode() && !win::GetWindow(m_hWnd, win::GW_CHILD);
    if (parent)
        parent->SetAnimateNextPopup(win::FALSE);
    const int type = allowed ? GetAnimationType() : 5;
    if (type < 2 || type > 4 || !m_hWnd)
        return;
    // The popup drawn into a buffer, then brought in over the screen.
    win::RECT client;
    GetClientRect(&client);
    win::HDC windowDC = win::GetDC(m_hWnd);
    win::HDC memory = win::CreateCompatibleDC(windowDC);
    win::HBITMAP bitmap = win::CreateCompatibleBitmap(windowDC, client.right, client.bottom);
    win::HGDIOBJ oldBitmap = win::SelectObject(memory, bitmap);
    win::CDC target, image;
    target.Attach(windowDC);
    image.Attach(memory);
    DrawCommandBar(&image, client);
    GetPaintManager()->Animate(&target, &image, client, type);
    // Whatever the last animation step left on the screen, the complete picture is copied at the
    // end.
    win::BitBlt(windowDC, 0, 0, client.right, client.bottom, memory, 0, 0, win::SRCCOPY);
    // Both contexts are detached before they are freed by hand, or the CDC destructors would
    // delete them a second time.
    image.Detach();
    target.Detach();
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
    win::SelectObject(memory, oldBitmap);
    win::DeleteObject(bitmap);
    win::DeleteDC(memory);
    win::ReleaseDC(m_hWnd, windowDC);
}

// Lays an open popup out again and moves it if its rectangle changed. It does nothing for a popup
// that is closed or in the middle of a layout.
void CSTKPopupBar::OnRecalcLayout() {
    if (!m_hWnd || m_nTrackingMode == 0 || m_bLayoutGuard)
        return;
    UpdateFlags();
    const win::SIZE size = CalcDynamicLayout(0, 0);
    const win::RECT rect = CalculatePopupRect(size);
    const bool moved = rect.left != m_rcLast.left || rect.top != m_rcLast.top || rect.right != m_rcLast.right ||
                       rect.bottom != m_rcLast.bottom;
    // With the same rectangle a redraw is enough, which avoids moving the window and its shadows.
    if (!moved && !m_bFirstShow) {
        Redraw();
        return;
    }
    // Only the unfolding after ExpandBar is animated; other changes of size take effect at once.
    const int type = m_bFirstShow ? GetAnimationType() : 5;
    if (type >= 2 && type <= 4)
        reshowAnimated(rect);
    else
        placeWindow(rect);
    m_rcLast = rect;
    placeShadows();
    if (m_bFirstShow)
        playMenuSound();
    m_bFirstShow = win::FALSE;
    Redraw();
}

// Moves the popup to its new rectangle while unfolding the rarely used rows. The old picture of
// the screen is put into the window first, so that the rows grow out of what was visible before.
void CSTKPopupBar::reshowAnimated(const win::RECT& rect) {
    const int cx = rect.right - rect.left;
    const int cy = rect.bottom - rect.top;
    if (cx <= 0 || cy <= 0) {
        placeWindow(rect);
        return;
    }
    // The animation yields between its steps: the bar is held.
    InternalAddRef();
    // What the screen shows under the new place, before the popup moves.
    win::HDC screen = win::GetDC(nullptr);
    win::HDC saved = win::CreateCompatibleDC(screen);
    win::HBITMAP savedBitmap = win::CreateCompatibleBitmap(screen, cx, cy);
    win::HGDIOBJ oldSaved = win::SelectObject(saved, savedBitmap);
    win::BitBlt(saved, 0, 0, cx, cy, screen, rect.left, rect.top, win::SRCCOPY);
    win::ReleaseDC(nullptr, screen);
    win::ShowWindow(m_hWnd, win::SW_HIDE);
    // Has the site repaint at once what the hidden popup uncovered.
    if (win::CWnd* owner = GetSite(); owner && owner->GetSafeHwnd())
        win::UpdateWindow(owner->GetSafeHwnd());
    // SWP_NOREDRAW keeps the window from painting itself, as the saved picture is copied into it
    // next.
    win::SetWindowPos(m_hWnd, win::HWND_TOPMOST, rect.left, rect.top, cx, cy,
                      win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE | win::SWP_NOREDRAW);
    win::HDC windowDC = win::GetDC(m_hWnd);
    win::BitBlt(windowDC, 0, 0, cx, cy, saved, 0, 0, win::SRCCOPY);
    // The popup drawn once into a buffer; its rarely used rows unfold.
    win::HDC memory = win::CreateCompatibleDC(windowDC);
    win::HBITMAP bitmap = win::CreateCompatibleBitmap(windowDC, cx, cy);
    win::HGDIOBJ oldBitmap = win::SelectObject(memory, bitmap);
    win::CDC target, image;
    target.Attach(windowDC);
    image.Attach(memory);
    DrawCommandBar(&image, win::RECT{0, 0, cx, cy});
    // One entry per visible control, with its top, its bottom and whether it is one of the rarely
    // used rows.
    std::vector<CSTKPaintManager::ExpandRow> rows;
    for (int i = 0; i < m_pControls->GetCount(); ++i) {
        const CSTKControl* control = m_pControls->GetAt(i);
        if (control->IsVisible())
            rows.push_back(CSTKPaintManager::ExpandRow{control->GetRect().top, control->GetRect().bottom,
                                                       control->IsRarelyUsed() != 0});
    }
    GetPaintManager()->AnimateExpanding(&target, &image, rows, cx, cy, rect.bottom > m_rcLast.bottom);
    // The bar may have been closed between the animation steps; its window's device context is
    // then left alone here and below.
    if (m_hWnd)
        win::BitBlt(windowDC, 0, 0, cx, cy, memory, 0, 0, win::SRCCOPY);
    image.Detach();
    target.Detach();
    win::SelectObject(memory, oldBitmap);
    win::DeleteObject(bitmap);
    win::DeleteDC(memory);
    if (m_hWnd)
        win::ReleaseDC(m_hWnd, windowDC);
    win::SelectObject(saved, oldSaved);
    win::DeleteObject(savedBitmap);
    win::DeleteDC(saved);
    InternalRelease();
}

// Old shadows are removed first, so calling this after each move does not stack them. The opener's
// rectangle goes along with the popup.
void CSTKPopupBar::placeShadows() {
    CSTKShadowsManager& shadows = CSTKShadowsManager::Instance();
    shadows.RemoveShadows(this);
    if (!m_bShowShadow || !m_hWnd || !win::IsWindowVisible(m_hWnd))
        return;
    shadows.SetShadow(this, m_rcExclude);
    // A menu dropped from a tool bar or menu bar shades its opener too.
    if (m_pOpener && m_pOpener->GetParent() && !m_pOpener->GetParent()->IsPopupBar())
        shadows.SetControlShadow(m_pOpener);
}

// Closes the popup when the control that opened it goes away, so m_pOpener does not point to a
// deleted control. Another control than the opener is ignored.
void CSTKPopupBar::OnOpenerRemoved(CSTKControl* opener) {
    if (!opener || m_pOpener != opener)
        return;
    InternalAddRef();
    if (m_nTrackingMode != 0)
        SetTrackingMode(0, win::TRUE, win::FALSE);
    // SetTrackingMode clears this when it closes the popup; a popup that was not tracked needs it
    // done here.
    m_pOpener = nullptr;
    InternalRelease();
}

// Adapts the size while a gallery is being resized. The upper left corner stays put, even if
// CalculatePopupRect gives another one, so the popup does not move under the mouse.
void CSTKPopupBar::UpdateLocation() {
    if (m_bLayoutGuard || !m_hWnd || m_nTrackingMode == 0)
        return;
    const win::SIZE size = CalcDynamicLayout(0, 0);
    const win::RECT rect = CalculatePopupRect(size);
    if (rect.right - rect.left != m_rcLast.right - m_rcLast.left ||
        rect.bottom - rect.top != m_rcLast.bottom - m_rcLast.top) {
        win::SetWindowPos(m_hWnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                          win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
        // Follows the size just set: a popup at 100 that grows from 200 to 220 wide gets a right
        // edge of 320.
        m_rcLast.right = m_rcLast.left + (rect.right - rect.left);
        m_rcLast.bottom = m_rcLast.top + (rect.bottom - rect.top);
    }
    Redraw();
}

// Closing runs in a fixed order: accessibility event, window, parent bar, opener, message to the
// site, and only then the reset of the fields these steps read.
win::BOOL CSTKPopupBar::SetTrackingMode(int mode, win::BOOL selectFirst, win::BOOL keyboard) {
    // Closing sends messages and closes the parent's open control: the
    // bar is held to the end.
    InternalAddRef();
    const win::BOOL changed = CSTKCommandBar::SetTrackingMode(mode, selectFirst, keyboard);
    if (changed && mode != 0)
        AccessibleNotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, m_hWnd, OBJID_MENU, CHILDID_SELF);
    if (changed && mode == 0) {
        // Sent before the window is destroyed, as the event names its handle.
        AccessibleNotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, m_hWnd, OBJID_MENU, CHILDID_SELF);
        if (m_hWnd)
            destroyPopupWindow();
        CSTKCommandBar* parent = GetParentCommandBar();
        // The parent is reset only if it still has this opener open; it may have moved on to
        // another control already.
        if (parent && m_pOpener && parent->GetPopuped() == m_pOpener->GetIndex())
            parent->SetPopuped(-1);
        if (auto* opener = dynamic_cast<CSTKControlPopup*>(m_pOpener))
            opener->SetPopuped(win::FALSE);
        win::CWnd* site = GetSite();
        if (site && site->GetSafeHwnd())
            win::SendMessage(site->GetSafeHwnd(), STKWM_POPUPCLOSED, 0, reinterpret_cast<win::LPARAM>(this));
        // Cleared after the message, so a site handler can still ask the closing bar for its
        // opener.
        m_pOpener = nullptr;
        // The scroll state starts afresh at the next opening.
        m_bScrolling = win::FALSE;
        m_nFirstVisible = 0;
        m_nEndIndex = 0;
    }
    InternalRelease();
    return changed;
}

// Starts the delay after which a selected expand button unfolds the menu by itself. This happens
// only for how 0 and with the option set.
win::BOOL CSTKPopupBar::SetSelected(int index, int how) {
    const win::BOOL changed = CSTKCommandBar::SetSelected(index, how);
    if (!changed || !m_hWnd)
        return changed;
    CSTKControl* control = m_pControls->GetAt(index);
    CSTKCommandBars* bars = GetCommandBars();
    if (control && control->GetID() == kExpandButtonId && how == 0 && bars && bars->GetOptions().bShowFullAfterDelay)
        win::SetTimer(m_hWnd, kExpandTimer, kExpandDelay, nullptr);
    return changed;
}

// The stored indices may name other controls after a change, so they are dropped before the new
// layout.
void CSTKPopupBar::OnControlsChanged() {
    m_nSelected = -1;
    m_nPopuped = -1;
    OnRecalcLayout();
}

// Handles the keys that leave or unfold the popup and returns 1 for them; the rest goes to the
// base class. A locked or customised bar skips these cases.
int CSTKPopupBar::OnHookKeyDown(win::UINT key, win::LPARAM keyData) {
    if (key == static_cast<win::UINT>(win::VK_DOWN) && m_bHasHidden && m_nLockTracking <= 0 && !IsCustomizeMode()) {
        const int next = m_pControls->GetNext(m_nSelected, +1);
        // Down unfolds the menu with Ctrl held, or when the selection would wrap: from control 4,
        // a next index of 0 is not greater than 4, so the hidden commands appear instead.
        if (win::GetKeyState(win::VK_CONTROL) < 0 || (m_nSelected != -1 && next != -1 && next <= m_nSelected)) {
            ExpandBar();
            return 1;
        }
    }
    if (key == static_cast<win::UINT>(win::VK_LEFT) && m_nPopuped == -1 && m_nLockTracking <= 0 && !IsCustomizeMode() &&
        !IsLayoutRTL()) {
        // A submenu closes back to its parent; a menu of a bar moves to the
        // bar's previous menu.
        CSTKCommandBar* parent = GetParentCommandBar();
        if (parent && parent->GetType() == stkBarTypePopup) {
            // Closing the submenu or moving on can run handlers, so the parent is held through the
            // call.
            parent->InternalAddRef();
            parent->SetPopuped(-1);
            parent->InternalRelease();
            return 1;
        }
        if (parent) {
            parent->InternalAddRef();
            parent->ProcessSpecialKey(stkKeyPrev);
            parent->InternalRelease();
            return 1;
        }
    }
    if (key == static_cast<win::UINT>(win::VK_RIGHT) && m_nLockTracking <= 0 && !IsCustomizeMode()) {
        CSTKControl* selected = m_pControls->GetAt(m_nSelected);
        CSTKCommandBar* parent = GetParentCommandBar();
        // Right moves on to the bar's next menu only when the selected control has no popup of its
        // own to open.
        if ((!selected || !selected->GetCommandBar()) && parent && parent->GetType() != stkBarTypePopup) {
            parent->InternalAddRef();
            parent->ProcessSpecialKey(stkKeyNext);
            parent->InternalRelease();
            return 1;
        }
    }
    return CSTKCommandBar::OnHookKeyDown(key, keyData);
}

// Scroll buttons and the tear-off gripper are looked at first, and over them the base class does
// not get the move, so no control is selected there.
void CSTKPopupBar::OnMouseMove(win::POINT point) {
    if (m_nLockTracking > 0 || !m_hWnd)
        return;
    if (m_bScrolling) {
        if (contains(m_rcScrollDown, point)) {
            // Setting the timer again under the same id replaces the running one, so repeated
            // moves do not add timers.
            win::SetTimer(m_hWnd, kScrollDownTimer, kScrollInterval, nullptr);
            return;
        }
        if (contains(m_rcScrollUp, point)) {
            win::SetTimer(m_hWnd, kScrollUpTimer, kScrollInterval, nullptr);
            return;
        }
        win::KillTimer(m_hWnd, kScrollDownTimer);
        win::KillTimer(m_hWnd, kScrollUpTimer);
    }
    // Taken on entering the gripper only; while it is hot, the timer watches for the cursor to
    // leave.
    if (m_bTearOffPopup && !IsCustomizeMode() && !m_bGripperHot && contains(m_rcTearOffGripper, point)) {
        SetSelected(-1);
        SetPopuped(-1);
        m_bGripperHot = win::TRUE;
        win::SetTimer(m_hWnd, kGripperTimer, kScrollInterval, nullptr);
        Redraw();
        return;
    }
    win::RECT client;
    GetClientRect(&client);
    if (contains(client, point)) {
        // Keeps the opener selected in the parent bar.
        CSTKCommandBar* parent = GetParentCommandBar();
        if (parent && m_pOpener && parent->GetSelected() != m_pOpener->GetIndex())
            parent->SetSelected(m_pOpener->GetIndex(), 1);
    }
    CSTKCommandBar::OnMouseMove(point);
}

// The handlers read the cursor themselves, because a popup gets no mouse moves once the cursor has
// left it.
void CSTKPopupBar::OnTimer(win::UINT_PTR id) {
    switch (id) {
    case kScrollDownTimer:
    case kScrollUpTimer: {
        win::POINT cursor{0, 0};
        win::GetCursorPos(&cursor);
        win::ScreenToClient(m_hWnd, &cursor);
        const win::RECT& button = id == kScrollDownTimer ? m_rcScrollDown : m_rcScrollUp;
        // Leaving the button ends the scrolling, as does a layout that no longer needs the button,
        // whose cleared rectangle holds no point.
        if (!m_bScrolling || !contains(button, cursor)) {
            win::KillTimer(m_hWnd, id);
            return;
        }
        Scroll(id == kScrollDownTimer ? +1 : -1);
        return;
    }
    case kExpandTimer: {
        // The delay runs once. The selection is checked again, as the mouse may have gone to
        // another control in the meantime.
        win::KillTimer(m_hWnd, kExpandTimer);
        CSTKControl* selected = m_pControls->GetAt(m_nSelected);
        if (selected && selected->GetID() == kExpandButtonId)
            ExpandBar();
        return;
    }
    case kGripperTimer: {
        win::POINT cursor{0, 0};
        win::GetCursorPos(&cursor);
        win::ScreenToClient(m_hWnd, &cursor);
        // During a drag the gripper stays hot although the cursor is far away.
        if (!contains(m_rcTearOffGripper, cursor) && !m_bTearing) {
            win::KillTimer(m_hWnd, kGripperTimer);
            m_bGripperHot = win::FALSE;
            Redraw();
        }
        return;
    }
    default: CSTKCommandBar::OnTimer(id);
    }
}

// Arrows and grippers are drawn after the base class, on top of what it painted.
void CSTKPopupBar::DrawCommandBar(win::CDC* dc, const win::RECT& clip) {
    CSTKCommandBar::DrawCommandBar(dc, clip);
    CSTKPaintManager* pm = GetPaintManager();
    if (m_bScrolling) {
        const win::COLORREF text = win::GetSysColor(win::COLOR_BTNTEXT);
        for (int k = 0; k < 2; ++k) {
            const win::RECT& r = k == 0 ? m_rcScrollDown : m_rcScrollUp;
            if (isEmpty(r))
                continue;
            // A filled triangle around the button's centre, row by row:
            // pointing down in the bottom button, up in the top one.
            const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
            for (int row = 0; row <= 3; ++row) {
                const int y = k == 0 ? cy + row : cy - row;
                // Row 0 runs from cx - 3 to cx + 4, 7 pixels wide, and each row loses one at both
                // sides: 5, 3 and then the single pixel of the tip.
                const win::RECT line{cx - 3 + row, y, cx + 4 - row, y + 1};
                dc->FillSolidRect(&line, text);
            }
        }
    }
    if (m_bTearOffPopup && m_pControls->GetCount() > 0)
        pm->DrawTearOffGripper(dc, m_rcTearOffGripper, m_bGripperHot, win::TRUE);
    if (m_nResizeMode)
        pm->DrawPopupResizeGripper(dc, m_rcResize, m_nResizeMode);
}

// Runs its own message loop while the gripper is dragged. The floating bar appears once the cursor
// leaves the widened gripper area, and the popup comes back when the cursor returns.
void CSTKPopupBar::trackTearOff() {
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    win::SetCursor(win::LoadCursor(nullptr, win::IDC_SIZEALL));
    ++mouse.m_nLock;
    m_bTearing = win::TRUE;
    // A copy, as the window can be destroyed during the loop and m_hWnd would no longer name it.
    const win::HWND hwnd = m_hWnd;
    InternalAddRef();
    win::SetCapture(hwnd);
    win::RECT grown = m_rcTearOffGripper;
    grown.left -= kTearOffDistance;
    grown.top -= kTearOffDistance;
    grown.right += kTearOffDistance;
    grown.bottom += kTearOffDistance;
    // Converted to screen coordinates once, to be compared with GetCursorPos.
    win::POINT a{grown.left, grown.top}, b{grown.right, grown.bottom};
    win::ClientToScreen(hwnd, &a);
    win::ClientToScreen(hwnd, &b);
    grown = win::RECT{a.x, a.y, b.x, b.y};
    // Losing the capture to another window ends the drag as well.
    while (win::IsWindow(hwnd) && win::GetCapture() == hwnd) {
        win::MSG msg;
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            // GetMessage returns 0 for WM_QUIT, which it has taken from the queue; it is posted
            // again so that the outer loop ends too.
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == win::WM_PAINT) {
            win::DispatchMessage(&msg);
            continue;
        }
        if (msg.message == win::WM_LBUTTONUP)
            break;
        if (msg.message == win::WM_KEYDOWN && msg.wParam == static_cast<win::WPARAM>(win::VK_ESCAPE))
            break;
        if (msg.message == win::WM_MOUSEMOVE) {
            win::POINT cursor{0, 0};
            win::GetCursorPos(&cursor);
            const bool outside = !contains(grown, cursor);
            if (outside && !m_pTearOffBar)
                showTearOffBar(cursor);
            else if (!outside && m_pTearOffBar)
                hideTearOffBar();
            if (m_pTearOffBar && m_pTearOffBar->GetSafeHwnd()) {
                win::RECT r;
                m_pTearOffBar->GetWindowRect(&r);
                // The bar hangs centred under the cursor: for a width of 200 and the cursor at x
                // 500 its left edge is at 400.
                win::SetWindowPos(m_pTearOffBar->GetSafeHwnd(), nullptr, cursor.x - (r.right - r.left) / 2,
                                  cursor.y - kTearOffDistance, 0, 0,
                                  win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
            }
            continue;
        }
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
    if (win::IsWindow(hwnd) && win::GetCapture() == hwnd)
        win::ReleaseCapture();
    m_bTearing = win::FALSE;
    --mouse.m_nLock;
    if (m_pTearOffBar)
        mouse.SendTrackLostAll();
    mouse.RefreshTracking();
    InternalRelease();
}

// Finds or makes the floating bar for the popup's tear-off id and shows it in place of the popup.
void CSTKPopupBar::showTearOffBar(win::POINT cursor) {
    CSTKCommandBars* bars = GetCommandBars();
    if (!bars)
        return;
    CSTKToolBar* bar = nullptr;
    for (int i = 0; i < bars->GetCount(); ++i)
        if (bars->GetAt(i)->GetBarID() == m_nTearOffId)
            bar = dynamic_cast<CSTKToolBar*>(bars->GetAt(i));
    // A bar from an earlier drag is used again with the controls it has; the popup's controls are
    // copied only into a new one.
    if (!bar) {
        bar = dynamic_cast<CSTKToolBar*>(bars->AddToolBar());
        if (!bar)
            return;
        bar->SetTitle(m_strTearOffCaption);
        bar->SetBarID(m_nTearOffId);
        bar->SetMRUWidth(m_nTearOffWidth);
        for (int i = 0; i < m_pControls->GetCount(); ++i) {
            CSTKControl* c = m_pControls->GetAt(i);
            if (c->GetID() == kExpandButtonId)
                continue;
            if (CSTKControl* copy = bar->GetControls()->AddClone(c, -1, win::FALSE)) {
                // The copies must not take over the hiding that came from scrolling or folding in
                // this popup.
                copy->SetHideFlag(stkHideScroll, win::FALSE);
                copy->SetHideFlag(stkHideExpand, win::FALSE);
            }
        }
    }
    bar->SetPosition(stkBarFloating);
    win::CWnd* site = GetSite();
    if (!bar->GetSafeHwnd())
        bar->CreateBar(nullptr, win::RECT{cursor.x, cursor.y, cursor.x + 10, cursor.y + 10});
    if (site && site->GetSafeHwnd())
        win::SendMessage(site->GetSafeHwnd(), STKWM_TEAROFF, reinterpret_cast<win::WPARAM>(bar),
                         reinterpret_cast<win::LPARAM>(this));
    bar->CalcLayout(m_nTearOffWidth, stkLayoutCommit | stkLayoutMRUWidth | stkLayoutHorz);
    bar->ShowBar(win::TRUE);
    // Hidden and not destroyed, since hideTearOffBar shows the same window again when the cursor
    // comes back.
    if (m_hWnd)
        ShowWindow(win::SW_HIDE);
    m_pTearOffBar = bar;
    bar->OnIdleUpdateCmdUI();
}

// The floating bar is hidden but stays among the command bars, so a further drag finds it by its
// id. The popup returns without being activated.
void CSTKPopupBar::hideTearOffBar() {
    if (m_pTearOffBar)
        m_pTearOffBar->ShowBar(win::FALSE);
    m_pTearOffBar = nullptr;
    if (m_hWnd)
        ShowWindow(win::SW_SHOWNA);
}

// Resizes the first visible gallery in a message loop of its own until the button is released,
// Escape is pressed or the capture is lost.
void CSTKPopupBar::trackResize(win::POINT start) {
    CSTKControl* control = findResizable();
    if (!control)
        return;
    auto* gallery = dynamic_cast<CSTKControlGallery*>(control);
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    ++mouse.m_nLock;
    const int oldWidth = control->GetWidth();
    const int oldHeight = control->GetHeight();
    const win::RECT r = control->GetRect();
    // A stored size of 0 means none was set, so the drag starts from the rectangle the layout gave
    // the control.
    const int baseWidth = oldWidth > 0 ? oldWidth : r.right - r.left;
    const int baseHeight = oldHeight > 0 ? oldHeight : r.bottom - r.top;
    const win::HWND hwnd = m_hWnd;
    InternalAddRef();
    // Held separately from the bar, as messages dispatched in the loop could remove the control.
    control->InternalAddRef();
    win::SetCapture(hwnd);
    // Kept in screen coordinates, like the cursor it is compared with.
    win::POINT origin = start;
    win::ClientToScreen(hwnd, &origin);
    while (win::IsWindow(hwnd) && win::GetCapture() == hwnd) {
        win::MSG msg;
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == win::WM_LBUTTONUP)
            break;
        if (msg.message == win::WM_KEYDOWN && msg.wParam == static_cast<win::WPARAM>(win::VK_ESCAPE)) {
            // Escape puts back the stored values, including a 0 that leaves the size to the
            // layout.
            control->SetWidth(oldWidth);
            control->SetHeight(oldHeight);
            UpdateLocation();
            break;
        }
        if (msg.message == win::WM_MOUSEMOVE) {
            win::POINT cursor{0, 0};
            win::GetCursorPos(&cursor);
            // Bit 1 of the mode lets the width follow, bit 2 the height. From a height of 100 and
            // a start at y 300, the cursor at 340 gives 140, but not less than the gallery's
            // minimum.
            if (m_nResizeMode & 0x1)
                control->SetWidth(std::max(gallery ? gallery->GetMinWidth() : 0, baseWidth + cursor.x - origin.x));
            if (m_nResizeMode & 0x2)
                control->SetHeight(std::max(gallery ? gallery->GetMinHeight() : 0, baseHeight + cursor.y - origin.y));
            UpdateLocation();
            continue;
        }
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
    if (win::IsWindow(hwnd) && win::GetCapture() == hwnd)
        win::ReleaseCapture();
    --mouse.m_nLock;
    mouse.RefreshTracking();
    control->InternalRelease();
    InternalRelease();
}

// Copies settings and controls but no state of a shown popup: window, opener, scrolling and
// selection stay those of this bar. Null is ignored.
void CSTKPopupBar::Copy(const CSTKPopupBar* source, win::BOOL recursive) {
    if (!source)
        return;
    m_barType = source->m_barType;
    m_barPosition = source->m_barPosition;
    m_nBarID = source->m_nBarID;
    m_dwFlags = source->m_dwFlags;
    m_strTitle = source->m_strTitle;
    m_bCustomizable = source->m_bCustomizable;
    m_nMRUWidth = source->m_nMRUWidth;
    m_szIcons = source->m_szIcons;
    m_szButtons = source->m_szButtons;
    m_pCommandBars = source->m_pCommandBars;
    m_pControls->Copy(source->m_pControls, recursive);
    m_bTearOffPopup = source->m_bTearOffPopup;
    m_strTearOffCaption = source->m_strTearOffCaption;
    m_nTearOffId = source->m_nTearOffId;
    m_nTearOffWidth = source->m_nTearOffWidth;
    m_bShowShadow = source->m_bShowShadow;
    m_rcToolBarBorders = source->m_rcToolBarBorders;
    m_bContextMenu = source->m_bContextMenu;
}

win::LRESULT CSTKPopupBar::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    // A click in the popup must not activate it, or the frame would lose its activation while the
    // menu is open.
    case win::WM_MOUSEACTIVATE: return win::MA_NOACTIVATE;
    // Gripper and resize corner start their own loops here; by the time these return the drag is
    // over and the click is used up.
    case win::WM_LBUTTONDOWN: {
        const win::POINT point = pointOf(lParam);
        if (m_bTearOffPopup && !IsCustomizeMode() && contains(m_rcTearOffGripper, point)) {
            trackTearOff();
            return 0;
        }
        if (m_nResizeMode) {
            // Mode 2 takes the whole strip, other modes a square at its right end: a strip from 2
            // to 202 that is 11 high is hit from 191 on.
            const bool hit = m_nResizeMode == 2
                                 ? contains(m_rcResize, point)
                                 : contains(win::RECT{m_rcResize.right - (m_rcResize.bottom - m_rcResize.top),
                                                      m_rcResize.top, m_rcResize.right, m_rcResize.bottom},
                                            point);
            if (hit) {
                trackResize(point);
                return 0;
            }
        }
        // Clicks on the scroll buttons are swallowed, since resting the mouse there already
        // scrolls through the timer.
        if (m_bScrolling && (contains(m_rcScrollDown, point) || contains(m_rcScrollUp, point)))
            return 0;
        break;
    }
    default: break;
    }
    return CSTKCommandBar::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
