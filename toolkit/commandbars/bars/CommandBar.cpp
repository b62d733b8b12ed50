/*
 * Implements the window behind a command bar: it owns a list of controls, lays them out, paints
 * them and turns input into calls on them. WindowProc hands mouse, timer and paint messages to
 * small handlers, while keys come through the keyboard hook once the bar is tracking. Both routes
 * meet in SetSelected, SetPopuped and SetTrackingMode, which share the selected index, the opened
 * index and the tracking mode. Layout changes and locked redraws are noted as pending bits that
 * the idle update settles. Many calls into controls are bracketed by a reference, because a
 * command may destroy its own bar.
 */
#include "toolkit/commandbars/bars/CommandBar.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBarAnimation.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/CustomizeDrag.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/KeyboardManager.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/tips/ToolInfo.h"
#include "toolkit/common/tips/ToolTipContext.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace VNT {

using win::CWnd;
IMPLEMENT_DYNCREATE(CSTKCommandBar, CWnd)

namespace {

constexpr win::DWORD kExLayoutRtl = 0x00400000;
constexpr win::DWORD kExRtlReading = 0x00002000;
// Control flag: the program keeps the control's state; the command UI
// never touches it.
constexpr win::DWORD kFlagManualUpdate = 0x08;
// In pixels, on either axis: in OnCustomizeDrop a control let go 4 pixels from its start has not
// moved, at 5 pixels it has.
constexpr int kDragThreshold = 4;
// To the site: the right button was released over a control (1: handled).
constexpr win::UINT kRButtonUpMessage = 10329;
// Context help: the question, and the bases of command and control ids.
constexpr win::UINT kHelpHitTestMessage = 0x0366;
constexpr int kHelpBaseCommand = 0x10000;
constexpr int kHelpBaseControl = 0x50000;
// Thickness of the drop marker. DrawDropIndicator puts its 2-pixel stem at offsets 2 to 4, the
// middle of these 6.
constexpr int kIndicatorWidth = 6;

// Null until STKSetBeepHandler is called, and STKMessageBeep stays silent as long as it is.
STKBeepHandler g_beep = nullptr;

// Each half is a signed 16-bit number: left of or above the origin, 0xFFFF has to become -1 and
// not 65535.
win::POINT pointOf(win::LPARAM lParam) {
    return win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

// GetKeyState reports a pressed key in the top bit of a short, which makes the value negative.
bool keyDown(int vk) { return win::GetKeyState(vk) < 0; }

// The parent's next tab stop after the window (visible, enabled, with
// WS_TABSTOP), in child order and wrapping; null when there is none.
win::HWND nextTabItem(win::HWND parent, win::HWND from) {
    std::vector<win::HWND> children;
    for (win::HWND child = win::GetWindow(parent, win::GW_CHILD); child;
         child = win::GetWindow(child, win::GW_HWNDNEXT))
        children.push_back(child);
    const auto self = std::find(children.begin(), children.end(), from);
    const std::size_t at = self == children.end() ? children.size() : static_cast<std::size_t>(self - children.begin());
    // With four children and the window at index 2, the order tried is 3, 0, 1, 2; the last is the
    // window itself and is refused by the test below.
    for (std::size_t step = 1; step <= children.size(); ++step) {
        const win::HWND child = children[(at + step) % children.size()];
        const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(child, win::GWL_STYLE));
        if (child != from && (style & win::WS_TABSTOP) && win::IsWindowVisible(child) && win::IsWindowEnabled(child))
            return child;
    }
    return nullptr;
}

// The command-UI record of one control: Enable and SetCheck land on the
// control; whether they were given decides the uncheck of a control
// disabled without a check.
class CommandBarCmdUI : public win::CCmdUI {
public:
    // Setting m_bEnableChanged tells CCmdUI::DoUpdate that a handler has decided, so that it does
    // not apply its own default for commands without a handler. A control with an action gets -1
    // instead of 1 when enabled.
    void Enable(win::BOOL on) override {
        m_bEnableChanged = win::TRUE;
        enableGiven = true;
        if (control->GetAction())
            control->SetEnabled(on ? -1 : 0);
        else
            control->SetEnabled(on ? 1 : 0);
    }
    // checkGiven is set even when the state stays the same, since the caller asks whether the
    // handler spoke at all. The redraw happens only on a change; the idle update runs often and
    // would otherwise repaint every time.
    void SetCheck(int check) override {
        checkGiven = true;
        if (control->GetChecked() != check) {
            control->SetChecked(check);
            control->RedrawParent(win::FALSE);
        }
    }
    void SetText(const char* text) override { control->SetCaption(text ? win::CString(text) : win::CString()); }

    CSTKControl* control = nullptr;
    bool enableGiven = false;
    bool checkGiven = false;
};

}  // namespace

void STKSetBeepHandler(STKBeepHandler handler) { g_beep = handler; }

void STKMessageBeep(win::UINT type) {
    if (g_beep)
        g_beep(type);
}

// The bar keeps the list by raw pointer and gives it up with InternalRelease in the destructor.
// The list can therefore outlive the bar, which is why its parent is cleared there.
CSTKCommandBar::CSTKCommandBar()
    : m_pControls(new CSTKControls), m_pAnimation(std::make_unique<CSTKCommandBarAnimation>(this)) {
    m_pControls->SetParent(this);
}

// The keyboard and mouse managers are shared by the whole process and know the bar by address, so
// it leaves both before anything of it is torn down.
CSTKCommandBar::~CSTKCommandBar() {
    CSTKKeyboardManager::Instance().RemoveHook(this);
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    mouse.RemoveTrackedBar(this);
    if (mouse.GetHotBar() == this)
        mouse.SetHotBar(nullptr);
    if (m_hWnd)
        DestroyWindow();
    // Controls still running a command hold their own reference; they see
    // their parent gone.
    m_pControls->RemoveAll();
    m_pControls->SetParent(nullptr);
    m_pControls->InternalRelease();
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
}

// With a parent the bar becomes a child window and rect is in the parent's client coordinates;
// without one it is a popup placed on the screen. The class needs CS_DBLCLKS, or WM_LBUTTONDBLCLK
// would never reach WindowProc.
win::BOOL CSTKCommandBar::CreateBar(win::CWnd* parent, const win::RECT& rect) {
    const char* cls = win::AfxRegisterWndClass(win::CS_DBLCLKS, win::LoadCursor(nullptr, win::IDC_ARROW));
    const win::DWORD style = parent ? (win::WS_CHILD | win::WS_VISIBLE) : (win::WS_POPUP | win::WS_VISIBLE);
    return CreateEx(0, cls, m_strTitle, style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}

// A popup counts as vertical here whatever its type. IsHorizontalKeys differs: it treats a popup
// of the normal type as horizontal.
win::BOOL CSTKCommandBar::IsVerticalPosition() const {
    return m_barPosition == stkBarLeft || m_barPosition == stkBarRight || m_barPosition == stkBarPopup;
}

CSTKControl* CSTKCommandBar::GetControl(int index) const { return m_pControls->GetAt(index); }

int CSTKCommandBar::GetControlCount() const { return m_pControls->GetCount(); }

// The nearest bar in the chain of openers that has a manager wins, starting with this one, so a
// popup without its own pointer works with its opener's manager.
CSTKCommandBars* CSTKCommandBar::GetCommandBars() const {
    for (const CSTKCommandBar* bar = this; bar; bar = bar->GetParentCommandBar())
        if (bar->m_pCommandBars)
            return bar->m_pCommandBars;
    return nullptr;
}

// A bar marked m_bServesCustomization answers false even while its manager is customising, so its
// own controls go on working as usual.
win::BOOL CSTKCommandBar::IsCustomizeMode() const {
    CSTKCommandBars* bars = GetCommandBars();
    return !m_bServesCustomization && bars && bars->IsCustomizeMode();
}

// Never null: a bar without an opener is its own root, and callers dereference the result
// unchecked.
CSTKCommandBar* CSTKCommandBar::GetRootParent() const {
    const CSTKCommandBar* bar = this;
    // A chain of opener bars is short; the bound keeps a cycle from hanging.
    for (int depth = 0; depth < 64 && bar->GetParentCommandBar(); ++depth)
        bar = bar->GetParentCommandBar();
    return const_cast<CSTKCommandBar*>(bar);
}

// Tries the manager's site, then the root bar's own site, then the owner of the root's window and
// last its parent. All of them may be missing, so callers have to test for null.
win::CWnd* CSTKCommandBar::GetSite() const {
    if (CSTKCommandBars* bars = GetCommandBars())
        if (bars->GetSite())
            return bars->GetSite();
    const CSTKCommandBar* root = GetRootParent();
    if (root->m_pSite)
        return root->m_pSite;
    if (root->m_hWnd) {
        if (win::CWnd* owner = root->GetOwner())
            return owner;
        return root->GetParent();
    }
    return nullptr;
}

// Looks from the nearest bar outwards, where GetSite prefers the manager's site. A popup opened
// from a bar with its own site thus sends its command updates to that site. Window owners of popup
// bars are passed over.
win::CWnd* CSTKCommandBar::GetOwnerSite() const {
    int depth = 0;
    for (const CSTKCommandBar* bar = this; bar && depth < 64; bar = bar->GetParentCommandBar(), ++depth) {
        if (bar->m_pSite)
            return bar->m_pSite;
        if (bar->m_hWnd && !bar->IsPopupBar())
            if (win::CWnd* owner = bar->GetOwner())
                return owner;
    }
    return GetSite();
}

win::CFrameWnd* CSTKCommandBar::GetSiteFrame() const { return dynamic_cast<win::CFrameWnd*>(GetSite()); }

win::BOOL CSTKCommandBar::IsHelpMode() const {
    const win::CFrameWnd* frame = GetSiteFrame();
    return frame && frame->m_bHelpMode;
}

CSTKPaintManager* CSTKCommandBar::GetPaintManager() const {
    CSTKCommandBars* bars = GetCommandBars();
    return bars ? bars->GetPaintManager() : CSTKPaintManager::Instance();
}

// The new manager is referenced before the old one is released; setting the one already held would
// otherwise risk dropping its last reference in between. Null sends GetImageManager back to the
// shared instance.
void CSTKCommandBar::SetImageManager(CSTKImageManager* images) {
    if (images)
        images->InternalAddRef();
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    m_pImageManager = images;
}

CSTKImageManager* CSTKCommandBar::GetImageManager() const {
    return m_pImageManager ? m_pImageManager : &CSTKImageManager::Instance();
}

// The title is kept even without a window, because CreateBar passes it on when the window is made.
void CSTKCommandBar::ChangeTitle(const win::CString& title) {
    m_strTitle = title;
    if (m_hWnd)
        SetWindowText(title);
}

win::BOOL CSTKCommandBar::IsLayoutRTL() const {
    if (!m_hWnd)
        return win::FALSE;
    const auto ex = static_cast<win::DWORD>(win::GetWindowLongPtr(m_hWnd, win::GWL_EXSTYLE));
    return (ex & (kExLayoutRtl | kExRtlReading)) != 0;
}

// The flag alone is not enough: IsWindowVisible also fails when a parent window is hidden.
win::BOOL CSTKCommandBar::IsVisible() const { return m_bVisible && m_hWnd && win::IsWindowVisible(m_hWnd); }

// SW_SHOWNA shows the window without activating it, so the frame stays the active window.
void CSTKCommandBar::ShowBar(win::BOOL show) {
    SetVisible(show);
    if (m_hWnd)
        ShowWindow(show ? win::SW_SHOWNA : win::SW_HIDE);
}

win::BOOL CSTKCommandBar::Popup(CSTKControl*, win::BOOL) { return win::FALSE; }

// The bar holds itself, since destroying the window may drop the last outside reference. Tracking
// ends first, while the controls and the window still exist, because that step closes the open
// popup and clears the selection.
void CSTKCommandBar::DestroyBar() {
    InternalAddRef();
    SetTrackingMode(0, win::TRUE, win::FALSE);
    CSTKKeyboardManager::Instance().RemoveHook(this);
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    if (mouse.GetHotBar() == this)
        mouse.SetHotBar(nullptr);
    m_pControls->RemoveAll();
    if (m_hWnd)
        DestroyWindow();
    InternalRelease();
}

// The id is the first one found among the control's help id, its action's help id and its action's
// id, and else the control's own id. Control 120 with neither help id nor action gives 0x10078.
// Away from the controls the window's id is used with the other base, and 0 means no help.
int CSTKCommandBar::HelpHitTest(win::POINT point) const {
    if (CSTKControl* control = m_pControls->HitTest(point)) {
        int id = control->GetID();
        if (control->GetHelpId() > 0)
            id = control->GetHelpId();
        else if (CSTKControlAction* action = control->GetAction())
            id = action->GetHelpId() > 0 ? action->GetHelpId() : action->GetID();
        return kHelpBaseCommand + id;
    }
    const int own = m_hWnd ? static_cast<int>(win::GetDlgCtrlID(m_hWnd) & 0xFFFF) : 0;
    return own != 0 ? kHelpBaseControl + own : 0;
}

// The large-icons option comes first, then the bar's own size, then the paint manager's automatic
// one. A size counts as unset unless both sides are positive.
win::SIZE CSTKCommandBar::GetIconSize() const {
    // The large-icons option enlarges the icons of every bar but menus.
    if (const CSTKCommandBars* bars = GetCommandBars();
        bars && bars->GetOptions().bLargeIcons && m_barType != stkBarTypePopup) {
        const win::SIZE large = bars->GetOptions().szLargeIcons;
        return large.cx > 0 && large.cy > 0 ? large : GetLargeIconSize();
    }
    if (m_szIcons.cx > 0 && m_szIcons.cy > 0)
        return m_szIcons;
    return GetPaintManager()->GetAutoIconSize(win::FALSE);
}

win::SIZE CSTKCommandBar::GetLargeIconSize() const { return GetPaintManager()->GetAutoIconSize(win::TRUE); }

win::SIZE CSTKCommandBar::GetButtonSize() const {
    if (m_szButtons.cx > 0 && m_szButtons.cy > 0)
        return m_szButtons;
    const win::SIZE icon = GetIconSize();
    // For a 16 by 16 icon and a control height of 25 the button is 23 by 25: 16 + 7 wide, and the
    // larger of 16 + 6 and 25 high.
    return win::SIZE{icon.cx + 7, std::max<int>(icon.cy + 6, GetPaintManager()->GetControlHeight())};
}

void CSTKCommandBar::SetTrackFlags(win::BOOL rightButton, win::BOOL noNotify, win::BOOL recurse) {
    m_bRightButtonTracking = rightButton;
    m_bNoNotify = noNotify;
    m_bRecurse = recurse;
}

// HideCaret calls add up for a window, so it is called once and the window remembered; showCaret
// then makes the one matching call. Without a focus window the site is tried.
void CSTKCommandBar::hideCaret() {
    if (!m_bHideCaret || m_hwndCaret)
        return;
    win::HWND focus = win::GetFocus();
    if (!focus) {
        win::CWnd* site = GetSite();
        focus = site ? site->GetSafeHwnd() : nullptr;
    }
    // Remembered only when hiding worked, so showCaret never shows a caret that was not hidden
    // here.
    if (focus && win::HideCaret(focus))
        m_hwndCaret = focus;
}

void CSTKCommandBar::showCaret() {
    // The window may have been destroyed while the bar was tracking.
    if (m_hwndCaret && win::IsWindow(m_hwndCaret))
        win::ShowCaret(m_hwndCaret);
    m_hwndCaret = nullptr;
}

// Returns true only when tracking starts or ends. When it starts, selectFirst picks the first
// control; when it ends, selectFirst clears the selection.
win::BOOL CSTKCommandBar::SetTrackingMode(int mode, win::BOOL selectFirst, win::BOOL keyboard) {
    // Going from one non-zero mode to another, such as 1 to 2, only stores the number: the hooks
    // are in place and the caret is hidden already.
    if (mode == m_nTrackingMode || (m_nTrackingMode != 0 && mode != 0)) {
        m_nTrackingMode = mode;
        return win::FALSE;
    }
    // Stored before the work below, so that a nested call with the same mode, made while the site
    // or a control reacts, returns at the top instead of running the change twice.
    m_nTrackingMode = mode;
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    if (mode != 0) {
        if (m_barType == stkBarTypeMenuBar)
            if (win::CWnd* site = GetSite())
                win::SendMessage(site->GetSafeHwnd(), STKWM_TRACKINGSTARTED, reinterpret_cast<win::WPARAM>(this), 0);
        // Neither a start that selects the first control nor one from the keyboard animates.
        m_bAnimateNext = !selectFirst && !keyboard;
        m_bKeyboardSelect = keyboard;
        hideCaret();
        mouse.AddTrackedBar(this);
        CSTKKeyboardManager::Instance().AddHook(this);
        win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW));
        if (selectFirst)
            SetSelected(m_pControls->GetNext(-1, +1), 2);
    } else {
        m_bAnimateNext = win::FALSE;
        m_bKeyboardSelect = win::FALSE;
        mouse.RemoveTrackedBar(this);
        CSTKKeyboardManager::Instance().RemoveHook(this);
        // The hooks are gone by now, so closing the popup can no longer bring keys back to this
        // bar.
        SetPopuped(-1);
        if (selectFirst)
            SetSelected(-1);
        showCaret();
        Redraw(nullptr, win::TRUE);
        // While another bar, such as the opener, is still tracked, the hot bar is left alone.
        if (mouse.GetTrackedCount() == 0)
            mouse.SetHotBar(nullptr);
        // A bar that had the focus hands it on like a dialog control.
        if (m_hWnd && win::GetFocus() == m_hWnd && (win::GetWindowLongPtr(m_hWnd, win::GWL_STYLE) & win::WS_CHILD))
            if (win::HWND parent = win::GetParent(m_hWnd))
                if (win::HWND next = nextTabItem(parent, m_hWnd))
                    win::SetFocus(next);
        // A lock left over from this round would make the bar ignore keys and mouse the next time
        // it tracks.
        m_nLockTracking = 0;
    }
    if (CSTKCommandBars* bars = GetCommandBars())
        bars->OnTrackingModeChanged(this, mode);
    return win::TRUE;
}

// how is 0 for the mouse and larger for the keyboard. The control receives state 1 for the mouse,
// 2 for how 1 or 2, and a higher how unchanged, such as the 3 used for moving backwards. Only a
// keyboard selection scrolls the control into view.
win::BOOL CSTKCommandBar::SetSelected(int index, int how) {
    if (index == m_nSelected)
        return win::FALSE;
    m_bKeyboardSelect = how != 0;
    if (!m_hWnd)
        return win::FALSE;
    if (CSTKControl* old = m_pControls->GetAt(m_nSelected)) {
        // A position of -1, -1 lies outside the control, so it sees the pointer gone before it is
        // told that it lost the selection.
        old->OnMouseMove(win::POINT{-1, -1});
        old->OnSetSelected(0);
    }
    m_nSelected = index;
    if (index == -1) {
        win::KillTimer(m_hWnd, kHoverTimer);
        return win::TRUE;
    }
    CSTKControl* control = m_pControls->GetAt(index);
    if (!control)
        return win::FALSE;
    int state = 1;
    if (how != 0) {
        EnsureVisible(control);
        state = how > 1 ? how : 2;
    }
    control->InternalAddRef();
    control->OnSetSelected(state);
    control->InternalRelease();
    // Accessible child ids start at 1, as 0 means the object itself; the control at index 0 is
    // announced as child 1.
    if (m_nTrackingMode != 0)
        AccessibleNotifyWinEvent(EVENT_OBJECT_FOCUS, m_hWnd, OBJID_MENU, index + 1);
    CSTKMouseManager::Instance().SetHotBar(this);
    // Setting a timer that already runs starts it afresh, so the hover delay counts from the
    // latest selection.
    if (how == 0 && m_bHoverSelection && m_hWnd)
        win::SetTimer(m_hWnd, kHoverTimer, kHoverDelay, nullptr);
    return win::TRUE;
}

// Closes the open popup and opens the one at index; -1 only closes. The bar is put into tracking
// mode 2 and the control selected before the popup opens. False means that nothing changed or that
// the control could not open.
win::BOOL CSTKCommandBar::SetPopuped(int index, win::BOOL keyboard) {
    if (index == m_nPopuped)
        return win::FALSE;
    if (CSTKControl* open = m_pControls->GetAt(m_nPopuped)) {
        // Cleared before the control closes, so that a nested call already finds no popup open.
        m_nPopuped = -1;
        open->InternalAddRef();
        open->OnSetPopup(win::FALSE);
        open->InternalRelease();
    }
    m_nPopuped = -1;
    if (index == -1)
        return win::TRUE;
    CSTKControl* control = m_pControls->GetAt(index);
    if (!control || !control->GetEnabled())
        return win::FALSE;
    m_nPopuped = index;
    SetTrackingMode(2, win::FALSE, keyboard);
    SetSelected(index, keyboard ? 1 : 0);
    // Opening runs a modal placement and may close this bar: the control
    // is held and the bar's state looked at again afterwards.
    control->InternalAddRef();
    const win::BOOL opened = control->OnSetPopup(win::TRUE);
    control->InternalRelease();
    if (!opened) {
        // Only this attempt is undone: if another popup was opened in the meantime, its index
        // stays.
        if (m_nPopuped == index)
            m_nPopuped = -1;
        return win::FALSE;
    }
    CSTKCommandBars* bars = GetCommandBars();
    // The timer leads to OnTimer, which expands the popup if the pointer still rests on its
    // control.
    if (bars && bars->GetOptions().bShowFullAfterDelay && m_hWnd)
        win::SetTimer(m_hWnd, kFullMenuTimer, kFullMenuDelay, nullptr);
    return win::TRUE;
}

// Passes a change of selection on to the site, the manager's help id and the status line. On
// deselection the site gets 0 in place of the control and the help id becomes 0.
void CSTKCommandBar::OnControlSelected(CSTKControl* control, int selected) {
    if (!control)
        return;
    if (win::CWnd* site = GetSite())
        win::SendMessage(site->GetSafeHwnd(), STKWM_SELECTIONCHANGED,
                         selected ? reinterpret_cast<win::WPARAM>(control) : 0, 0);
    if (CSTKCommandBars* bars = GetCommandBars()) {
        int help = 0;
        if (selected) {
            help = control->GetHelpId() > 0 ? control->GetHelpId() : control->GetID();
            // The order is that of HelpHitTest: the control's help id, the action's help id, the
            // action's id, and the control's id if there is no action.
            if (control->GetHelpId() <= 0 && control->GetAction())
                help = control->GetAction()->GetHelpId() > 0 ? control->GetAction()->GetHelpId()
                                                             : control->GetAction()->GetID();
        }
        bars->SetHelpId(help);
    }
    // While the control is the pressed one the status text is not rewritten; deselecting it only
    // forgets the press. Any other control ends the press and brings its own description, or an
    // empty text when it is deselected.
    if (control->GetIndex() != m_nPressedIndex) {
        m_nPressedIndex = -1;
        SetStatusText(selected ? control->GetDescription() : win::CString());
    } else if (selected == 0) {
        m_nPressedIndex = -1;
    }
}

// After a change of the list the stored indices may name other controls, so they are dropped
// without calling any control. The new layout waits for the idle update.
void CSTKCommandBar::OnControlsChanged() {
    m_dwState |= kBarLayoutPending;
    m_nSelected = -1;
    m_nPopuped = -1;
}

void CSTKCommandBar::OnTrackLost() { SetTrackingMode(0, win::TRUE, win::FALSE); }

void CSTKCommandBar::OnHotLost() { SetSelected(-1); }

// Only a tracking bar answers; everything but a key press or a wheel step taken by the focused
// control gives 0.
int CSTKCommandBar::OnHookMessage(win::HWND, win::UINT message, win::WPARAM& wParam, win::LPARAM& lParam,
                                  win::LRESULT&) {
    if (m_nTrackingMode == 0)
        return 0;
    if (message == win::WM_KEYDOWN)
        return OnHookKeyDown(static_cast<win::UINT>(wParam), lParam);
    if (message == win::WM_MOUSEWHEEL) {
        // The focused control (a combo box) may step with the wheel.
        CSTKControl* selected = m_pControls->GetAt(m_nSelected);
        // The wheel step is the signed upper half of wParam, so turning towards the user gives a
        // negative number.
        if (selected && selected->IsFocused() &&
            selected->OnHookMouseWheel(static_cast<short>((wParam >> 16) & 0xFFFF)))
            return 1;
    }
    return 0;
}

// Tells whether left and right walk along the bar; if not, up and down do.
win::BOOL CSTKCommandBar::IsHorizontalKeys() const {
    return m_barPosition == stkBarTop || m_barPosition == stkBarBottom || m_barPosition == stkBarFloating ||
           (m_barPosition == stkBarPopup && m_barType == stkBarTypeNormal);
}

// Right is next in a horizontal bar and expand in a vertical menu; in a right-to-left layout it
// becomes previous and collapse. Up and down do not depend on the reading direction. -1 means no
// navigation key, and OnHookKeyDown then treats it as a letter.
int CSTKCommandBar::NavigationKindOf(win::UINT key) const {
    const bool rtl = IsLayoutRTL() != 0;
    const bool horizontal = IsHorizontalKeys() != 0;
    switch (key) {
    case win::VK_TAB: return keyDown(win::VK_SHIFT) ? stkKeyPrev : stkKeyNext;
    case win::VK_RETURN: return stkKeyReturn;
    case win::VK_ESCAPE: return stkKeyEscape;
    case win::VK_LEFT: return horizontal ? (rtl ? stkKeyNext : stkKeyPrev) : (rtl ? stkKeyExpand : stkKeyCollapse);
    case win::VK_RIGHT: return horizontal ? (rtl ? stkKeyPrev : stkKeyNext) : (rtl ? stkKeyCollapse : stkKeyExpand);
    case win::VK_UP: return horizontal ? stkKeyCollapse : stkKeyPrev;
    case win::VK_DOWN: return horizontal ? stkKeyExpand : stkKeyNext;
    case win::VK_HOME: return stkKeyHome;
    case win::VK_END: return stkKeyEnd;
    default: return -1;
    }
}

void CSTKCommandBar::OnLetterKey(win::UINT key) {
    // Space in a menu bar opens the window's system menu. Tracking is ended on all bars first, and
    // the command is posted so that it runs after this key has been dealt with.
    if (key == static_cast<win::UINT>(win::VK_SPACE) && m_barType == stkBarTypeMenuBar) {
        CSTKMouseManager::Instance().SendTrackLostAll();
        if (win::CWnd* site = GetSite())
            win::PostMessage(site->GetSafeHwnd(), win::WM_SYSCOMMAND, win::SC_KEYMENU, ' ');
        return;
    }
    // Keys without a character, such as F1, are dropped here without a beep, unless they are
    // Shift, Control or lie in the range of digits and letters.
    if (win::MapVirtualKey(key, win::MAPVK_VK_TO_CHAR) == 0) {
        if (key != static_cast<win::UINT>(win::VK_SHIFT) && key != static_cast<win::UINT>(win::VK_CONTROL) &&
            !(key >= 0x30 && key <= 0x5A))
            return;
    }
    CSTKCommandBars* bars = GetCommandBars();
    // While keyboard tips are showing, the letter belongs to them and not to the captions'
    // mnemonics.
    if (bars && bars->GetKeyboardTipsLevel(this) > 0 && !keyDown(win::VK_CONTROL)) {
        bars->OnKeyboardTipChar(key);
        return;
    }
    if (!keyDown(win::VK_CONTROL)) {
        win::BOOL ambiguous = win::FALSE;
        const int hit = FindAccel(key, &ambiguous);
        if (hit != -1) {
            SetSelected(hit, 2);
            CSTKControl* control = m_pControls->GetAt(hit);
            // An ambiguous letter only moves the selection. As FindAccel starts after the
            // selection, pressing it again goes on to the next match. A disabled control is
            // likewise selected but not activated.
            if (control && !ambiguous && control->GetEnabled()) {
                control->InternalAddRef();
                control->OnUnderlineActivate();
                control->InternalRelease();
            }
            return;
        }
    }
    // Reached when no control answers the letter, or when Control is held; Shift and Control by
    // themselves make no sound.
    if (key != static_cast<win::UINT>(win::VK_SHIFT) && key != static_cast<win::UINT>(win::VK_CONTROL))
        STKMessageBeep(0);
}

// A key is offered in a fixed order: the site, the focused control, the bar's navigation and last
// the mnemonics. In customise or help mode, or under a tracking lock, none of them sees it.
int CSTKCommandBar::OnHookKeyDown(win::UINT key, win::LPARAM keyData) {
    if (IsCustomizeMode() || IsHelpMode())
        return 2;
    if (m_nLockTracking > 0)
        return 1;
    // A modal loop of the bar (a resize or tear-off drag) holds the mouse:
    // its keys (Escape) go to that loop.
    if (m_hWnd && win::GetCapture() == m_hWnd)
        return 2;
    // The site may destroy the bar while it looks at the key: the bar is
    // held and its window checked afterwards.
    InternalAddRef();
    struct KeyRecord {
        std::uint32_t key;
        std::uint32_t data;
    } record{key, static_cast<std::uint32_t>(keyData)};
    // The record goes by address, so the site can put another key in it. If it sets the key to 0,
    // the bar has nothing left to do and answers 1.
    if (win::CWnd* site = GetSite())
        win::SendMessage(site->GetSafeHwnd(), STKWM_HOOKKEYDOWN, reinterpret_cast<win::WPARAM>(&record),
                         reinterpret_cast<win::LPARAM>(this));
    key = record.key;
    if (!m_hWnd || m_nTrackingMode == 0) {
        InternalRelease();
        return 1;
    }
    CSTKControl* selected = m_pControls->GetAt(m_nSelected);
    if (selected && selected->IsFocused()) {
        const int handled = selected->OnHookKeyDown(key, keyData);
        // Any answer but 1 or 2 from the control lets the bar use the key itself.
        if (handled == 1 || handled == 2) {
            InternalRelease();
            return handled;
        }
    }
    const int kind = NavigationKindOf(key);
    int answer = 1;
    // A navigation key the bar has no use for gives 0; a letter counts as taken even when no
    // control answers it.
    if (kind != -1)
        answer = ProcessSpecialKey(kind) ? 1 : 0;
    else if (key != 0)
        OnLetterKey(key);
    InternalRelease();
    return answer;
}

// Needs a selected control, which it dereferences unchecked; ProcessSpecialKey handles the empty
// case before calling. It walks to the nearest row in the given direction and picks a control
// there by comparing left edges.
void CSTKCommandBar::SelectInNeighbourRow(int direction) {
    CSTKControl* selected = m_pControls->GetAt(m_nSelected);
    const int rowTop = selected->GetRowRect().top;
    const bool rowEmpty = selected->GetRowRect().bottom <= selected->GetRowRect().top;
    const int left = selected->GetRect().left;
    int i = m_nSelected;
    int target = -1;
    int targetRow = 0;
    bool inNext = false;
    for (int step = 0; step < m_pControls->GetCount(); ++step) {
        i = m_pControls->GetNext(i, direction);
        if (i == -1 || i == m_nSelected)
            break;
        CSTKControl* c = m_pControls->GetAt(i);
        const bool emptyRow = c->GetRowRect().bottom <= c->GetRowRect().top;
        // Passes over the rest of the current row and over controls without a row rectangle. If
        // the selected control itself has none, no row is ever found and the selection stays.
        if (!inNext && (emptyRow || rowEmpty || c->GetRowRect().top == rowTop))
            continue;
        if (!inNext) {
            inNext = true;
            // The first control met in the new row is the fallback if none fits better.
            targetRow = c->GetRowRect().top;
            target = i;
            continue;
        }
        if (c->GetRowRect().top != targetRow)
            break;
        const int x = c->GetRect().left;
        const int best = m_pControls->GetAt(target)->GetRect().left;
        // Downwards the rightmost control starting at or before the old left edge wins, upwards
        // the leftmost one starting at or after it. With the edge at 50 and a row starting at 0,
        // 40 and 80, down picks 40 and up picks 80.
        if (direction > 0) {
            if (x <= left && (best > left || x > best))
                target = i;
        } else if (x >= left && (best < left || x < best)) {
            target = i;
        }
    }
    if (target != -1 && target != m_nSelected)
        SetSelected(target, direction > 0 ? 2 : 3);
}

// Escape steps the keyboard tips back a level, else ends the tracking of
// this bar and hands it to the parent bar.
win::BOOL CSTKCommandBar::OnEscapeKey() {
    CSTKCommandBars* bars = GetCommandBars();
    if (bars && bars->GetKeyboardTipsLevel(this) > 1) {
        bars->ShowKeyboardTips(this, bars->GetKeyboardTipsLevel(this) - 1);
        return win::TRUE;
    }
    if (CSTKCommandBar* parent = GetParentCommandBar()) {
        // The parent is held because ending this bar's tracking may set off its destruction. It
        // goes on tracking in mode 1, so that a further Escape acts on the parent.
        parent->InternalAddRef();
        SetTrackingMode(0, win::TRUE, win::FALSE);
        parent->SetTrackingMode(1, win::FALSE, win::TRUE);
        parent->InternalRelease();
    } else {
        SetTrackingMode(0, win::TRUE, win::FALSE);
    }
    return win::TRUE;
}

void CSTKCommandBar::OnReturnKey() {
    if (CSTKControl* selected = m_pControls->GetAt(m_nSelected)) {
        selected->InternalAddRef();
        // The control may have been chosen with the mouse; this puts it into the keyboard state
        // before the click, which is marked as coming from the keyboard.
        selected->OnSetSelected(2);
        selected->OnClick(win::TRUE);
        selected->InternalRelease();
    }
}

// Returns false when the bar has no use for the key, which OnHookKeyDown turns into the answer 0.
// kind may be changed on the way, so the order of the tests before the switch matters.
win::BOOL CSTKCommandBar::ProcessSpecialKey(int kind) {
    CSTKCommandBars* bars = GetCommandBars();
    if ((kind == stkKeyNext || kind == stkKeyPrev) && bars && bars->GetKeyboardTipsLevel() > 0)
        bars->HideKeyboardTips();
    const bool popupToolBar = m_barPosition == stkBarPopup && m_barType == stkBarTypeNormal;
    CSTKControl* selected = m_pControls->GetAt(m_nSelected);
    const bool enabledPopup = selected && selected->GetCommandBar() && selected->GetEnabled();
    // In a popup tool bar whose selected control is open, next is left unused, and previous closes
    // the popup instead of moving on.
    if (popupToolBar && m_nPopuped != -1 && m_nPopuped == m_nSelected) {
        if (kind == stkKeyNext)
            return win::FALSE;
        if (kind == stkKeyPrev)
            kind = stkKeyCollapse;
    } else if (kind == stkKeyCollapse && m_nPopuped == -1 && (popupToolBar || !GetParentCommandBar()) && enabledPopup) {
        // With nothing open, collapse opens the selected popup too, so in a horizontal menu bar Up
        // drops the menu just as Down does.
        kind = stkKeyExpand;
    }
    // In a bar that may have several rows these keys change rows, unless the selected control has
    // a popup to open. With no selection, expand starts at the first control and collapse at the
    // last.
    if ((kind == stkKeyCollapse || kind == stkKeyExpand) && m_nPopuped == -1 &&
        (popupToolBar || m_barPosition == stkBarFloating) && !enabledPopup) {
        if (!selected) {
            SetSelected(m_pControls->GetNext(-1, kind == stkKeyExpand ? +1 : -1), 2);
            return win::TRUE;
        }
        SelectInNeighbourRow(kind == stkKeyExpand ? +1 : -1);
        return win::TRUE;
    }
    switch (kind) {
    case stkKeyNext: SetSelected(m_pControls->GetNext(m_nSelected, +1), 2); return win::TRUE;
    case stkKeyPrev: SetSelected(m_pControls->GetNext(m_nSelected, -1), 3); return win::TRUE;
    case stkKeyCollapse:
        if (m_nPopuped == -1)
            return win::FALSE;
        // Only the popup closes; the bar keeps tracking in mode 1, so the arrow keys go on
        // working.
        SetPopuped(-1);
        SetTrackingMode(1, win::FALSE, win::TRUE);
        return win::TRUE;
    case stkKeyExpand:
        if (!selected || m_nPopuped == m_nSelected)
            return win::FALSE;
        selected->OnSetSelected(2);
        return SetPopuped(m_nSelected, win::TRUE);
    case stkKeyEscape: return OnEscapeKey();
    case stkKeyReturn: OnReturnKey(); return win::TRUE;
    case stkKeyHome: SetSelected(m_pControls->GetNext(-1, +1), 2); return win::TRUE;
    // Going backwards from -1 wraps to the last control.
    case stkKeyEnd: SetSelected(m_pControls->GetNext(-1, -1), 3); return win::TRUE;
    default: return win::FALSE;
    }
}

// The control a typed letter goes to. A letter marked with "&" goes only
// to the controls marking it, disabled ones included (they are highlighted
// and do nothing); two marking it make the press ambiguous and the next one
// after the selection is answered. A caption's first letter counts, for
// enabled controls, only when no control marks the letter.
int CSTKCommandBar::FindAccel(win::UINT key, win::BOOL* ambiguous) const {
    if (ambiguous)
        *ambiguous = win::FALSE;
    const int count = m_pControls->GetCount();
    int explicitHit = -1;
    int implicitHit = -1;
    bool implicitTwice = false;
    for (int step = 1; step <= count; ++step) {
        // Starts behind the selection and ends on it: with 5 controls and index 3 selected the
        // order is 4, 0, 1, 2, 3, and with no selection it begins at 0.
        const int i = ((m_nSelected < 0 ? -1 : m_nSelected) + step + count) % count;
        CSTKControl* control = m_pControls->GetAt(i);
        if (!control->IsVisible())
            continue;
        const win::CString caption = control->GetCaption();
        if (caption.IsEmpty())
            continue;
        const int amp = caption.Find('&');
        // An ampersand at the very end marks nothing, so such a caption is judged by its first
        // letter.
        if (amp >= 0 && amp + 1 < caption.GetLength()) {
            if (!CSTKCommandBars::CompareMnemonic(caption[amp + 1], key))
                continue;
            // A second marked control settles that the letter is ambiguous; the first one found,
            // the nearest after the selection, is the answer.
            if (explicitHit != -1) {
                if (ambiguous)
                    *ambiguous = win::TRUE;
                return explicitHit;
            }
            explicitHit = i;
        } else if (control->GetEnabled() && CSTKCommandBars::CompareMnemonic(caption[0], key)) {
            implicitTwice = implicitHit != -1;
            if (implicitHit == -1)
                implicitHit = i;
        }
    }
    if (explicitHit != -1)
        return explicitHit;
    if (ambiguous && implicitTwice)
        *ambiguous = win::TRUE;
    return implicitHit;
}

// Takes screen coordinates. The right and bottom edges do not belong to the bar, so two adjoining
// bars never both claim a point.
int CSTKCommandBar::IsPointInBar(win::POINT screen) const {
    if (!m_hWnd)
        return 0;
    win::RECT r;
    GetWindowRect(&r);
    return screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom ? 1 : 0;
}

void CSTKCommandBar::RedrawControl(CSTKControl* control) {
    if (control)
        Redraw(&control->GetRect(), win::FALSE);
}

// Under a lock the request is only noted and its rectangle forgotten, so the later redraw covers
// the whole bar.
void CSTKCommandBar::Redraw(const win::RECT* rect, win::BOOL animate) {
    if (m_nLockRedraw > 0) {
        m_dwState |= kBarRedrawPending;
        return;
    }
    // Only a full redraw settles the pending one; a partial redraw may leave other stale areas.
    if (!rect)
        m_dwState &= ~kBarRedrawPending;
    if (m_hWnd && win::IsWindowVisible(m_hWnd))
        m_pAnimation->RedrawRect(rect, animate);
}

void CSTKCommandBar::EnableAnimation(win::BOOL enable) {
    m_pAnimation->SetAnimate(enable);
    Redraw();
}

void CSTKCommandBar::EnableCachedPaint(win::BOOL enable) {
    m_pAnimation->SetCachedPaint(enable);
    Redraw();
}

void CSTKCommandBar::RedrawAll() {
    int depth = 0;
    for (CSTKCommandBar* bar = this; bar && depth < 64; bar = bar->GetParentCommandBar(), ++depth)
        bar->Redraw();
}

// Locks nest: after two locks the first unlock brings the count to 1 and draws nothing, the second
// reaches 0 and redraws if a request came in between. The count does not go below 0.
void CSTKCommandBar::UnlockRedraw(win::BOOL redrawPending) {
    if (m_nLockRedraw > 0)
        --m_nLockRedraw;
    if (m_nLockRedraw == 0 && redrawPending && (m_dwState & kBarRedrawPending))
        Redraw();
}

void CSTKCommandBar::OnIdleUpdateCmdUI() {
    // Tests the window's own style and not IsWindowVisible, so a bar inside a hidden parent is
    // still brought up to date.
    if (!m_hWnd || !(static_cast<win::DWORD>(win::GetWindowLongPtr(m_hWnd, win::GWL_STYLE)) & win::WS_VISIBLE))
        return;
    // The update may run commands' handlers that destroy the bar.
    InternalAddRef();
    // Templates and commands come first, since they may ask for the redraw and the layout settled
    // below. The reference keeps the object alive but not its window, hence the repeated tests of
    // m_hWnd.
    UpdateDocTemplateControls();
    UpdateCommandUI();
    if (m_hWnd && (m_dwState & kBarRedrawPending))
        Redraw(nullptr, win::TRUE);
    if (m_hWnd && (m_dwState & kBarLayoutPending)) {
        OnRecalcLayout();
        m_dwState &= ~kBarLayoutPending;
    }
    InternalRelease();
}

void CSTKCommandBar::UpdateDocTemplateControls() {
    CSTKCommandBars* bars = GetCommandBars();
    const win::UINT active = bars ? bars->GetActiveDocTemplate() : 0;
    // With no template known, the controls keep whatever hide flags they have.
    if (active == 0)
        return;
    bool changed = false;
    for (int i = 0; i < m_pControls->GetCount(); ++i) {
        CSTKControl* control = m_pControls->GetAt(i);
        if (control->GetParent() != this)
            continue;
        const auto& assigned = control->GetDocTemplatesAssigned();
        const auto& excluded = control->GetDocTemplatesExcluded();
        // With template 130 active, a control assigned to 130 and 131 is shown and one that
        // excludes 130 is hidden. The call is on the right of |=, so it is made for each such
        // control even when a change was found before.
        if (!assigned.empty())
            changed |= control->SetHideFlag(stkHideDocTemplate, assigned.count(active) == 0) != 0;
        if (!excluded.empty())
            changed |= control->SetHideFlag(stkHideDocTemplate, excluded.count(active) != 0) != 0;
    }
    if (changed)
        m_dwState |= kBarLayoutPending;
}

void CSTKCommandBar::UpdateShortcuts() {
    CSTKCommandBars* bars = GetCommandBars();
    // Without the option or a shortcut manager the texts stay as they are.
    if (!bars || !bars->GetOptions().bAutoUpdateShortcuts || !bars->GetShortcutManager())
        return;
    for (int i = 0; i < m_pControls->GetCount(); ++i) {
        CSTKControl* control = m_pControls->GetAt(i);
        if (control->GetParent() != this || !control->IsVisible() || control->GetID() == 0)
            continue;
        // The text shown now stays when it still names one of the command's
        // accelerators.
        win::CString text = control->GetShortcutTextAuto();
        // If the command no longer has an accelerator, the old text is emptied instead of being
        // left on display.
        if (!bars->GetShortcutManager()->FindDefaultAccelerator(control->GetID(), text))
            text.Empty();
        control->SetShortcutTextAuto(text);
    }
}

void CSTKCommandBar::UpdateCommandUI() {
    if (!m_hWnd)
        return;
    // The count is read anew on each pass because a command handler may change the list; the
    // callee copes with an index that no longer exists.
    for (int i = 0; i < m_pControls->GetCount(); ++i)
        UpdateControlCommandUI(i);
}

void CSTKCommandBar::UpdateControlCommandUI(int index) {
    CSTKControl* control = m_pControls->GetAt(index);
    if (!control || !control->IsVisible(0x29))
        return;
    // The silent flag is read from the root, so a popup opened from a silent bar sends no updates
    // either. Controls with id 0 have no command to ask about.
    if (GetRootParent()->m_bNoNotify || (control->GetFlags() & kFlagManualUpdate) || control->GetID() == 0)
        return;
    CSTKCommandBars* bars = GetCommandBars();
    const win::BOOL disableIfNoHandler = bars ? bars->GetOptions().bDisableIfNoHandler : win::FALSE;
    win::CWnd* target = GetOwnerSite();
    CommandBarCmdUI ui;
    ui.control = control;
    ui.m_nID = static_cast<win::UINT>(control->GetID());
    ui.m_nIndex = static_cast<win::UINT>(index);
    ui.m_nIndexMax = static_cast<win::UINT>(m_pControls->GetCount());
    // While customising, no handler is asked and disabled controls are enabled; the value -1 is
    // left as it stands.
    if (IsCustomizeMode()) {
        if (control->GetEnabled() != -1)
            control->SetEnabled(1);
        return;
    }
    // The target's handlers call back into CommandBarCmdUI, which changes the control at once and
    // notes what was given.
    if (target)
        ui.DoUpdate(target, disableIfNoHandler);
    // A control disabled by a handler that said nothing of a check loses its old check mark. If
    // the handler did set a check, or the control has an action, the mark stays.
    if (ui.enableGiven && !ui.checkGiven && control->GetEnabled() == 0 && !control->GetAction() &&
        control->GetChecked()) {
        control->SetChecked(0);
        RedrawControl(control);
    }
}

void CSTKCommandBar::SetStatusText(const win::CString& text) {
    CSTKCommandBars* bars = GetCommandBars();
    if (bars && !bars->GetOptions().bShowStatusText)
        return;
    win::CWnd* receiver = bars && bars->GetSite() ? bars->GetSite() : GetSite();
    if (!receiver || !receiver->GetSafeHwnd())
        return;
    // An empty text brings back the frame's idle message. The text goes by pointer, which holds
    // good because SendMessage returns only after the receiver is done.
    if (text.IsEmpty())
        win::SendMessage(receiver->GetSafeHwnd(), win::WM_POPMESSAGESTRING, win::AFX_IDS_IDLEMESSAGE, 0);
    else
        win::SendMessage(receiver->GetSafeHwnd(), win::WM_SETMESSAGESTRING, 0,
                         reinterpret_cast<win::LPARAM>(static_cast<const char*>(text)));
}

// Returns false only for something that is not a menu; then the existing controls stay, as the
// test comes before the removal.
win::BOOL CSTKCommandBar::LoadMenu(win::HMENU menu, win::BOOL removeAll) {
    if (!menu || !win::IsMenu(menu))
        return win::FALSE;
    if (removeAll)
        m_pControls->RemoveAll();
    bool group = false;
    const int count = win::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        win::MENUITEMINFO info{};
        info.fMask = win::MIIM_TYPE | win::MIIM_STATE | win::MIIM_ID | win::MIIM_SUBMENU;
        if (!win::GetMenuItemInfo(menu, static_cast<win::UINT>(i), win::TRUE, &info))
            continue;
        // A separator gets no control of its own but makes the next control begin a group. Several
        // in a row count once, and one at the end has no effect.
        if ((info.fType & win::MFT_SEPARATOR) || (info.wID == 0 && !info.hSubMenu)) {
            group = true;
            continue;
        }
        CSTKControl* control = m_pControls->AddMenuItem(menu, i);
        if (!control)
            continue;
        win::BOOL begin = group;
        // Either kind of menu break starts a new row at this control; the bar kind also begins a
        // group.
        if (info.fType & (win::MFT_MENUBARBREAK | win::MFT_MENUBREAK)) {
            control->SetFlags(control->GetFlags() | stkFlagWrapRow);
            begin = begin || (info.fType & win::MFT_MENUBARBREAK) != 0;
        }
        control->SetBeginGroup(begin);
        group = false;
        // The menu item's check and disabled state are copied only to controls without an action.
        if (!control->GetAction()) {
            if (info.fState & win::MFS_CHECKED) {
                control->SetChecked(1);
                RedrawControl(control);
            }
            if (info.fState & (win::MFS_DISABLED | win::MFS_GRAYED))
                control->SetEnabled(0);
        }
    }
    return win::TRUE;
}

// Measures the controls, then resizes the window to fit while its top left corner stays put.
// length and mode are used only for bars that are not of the popup type.
win::SIZE CSTKCommandBar::CalcLayout(int length, win::DWORD mode) {
    CSTKPaintManager* pm = GetPaintManager();
    win::HDC screen = win::GetDC(m_hWnd);
    win::CDC dc;
    dc.Attach(screen);
    // The same font is selected in DrawCommandBar; measuring with another would give sizes that do
    // not suit the drawn text.
    win::CFont* old = dc.SelectObject(pm->GetControlFont(m_barPosition, win::FALSE));
    const win::RECT borders = pm->GetCommandBarBorders(this);
    win::SIZE size{0, 0};
    if (m_barType == stkBarTypePopup)
        size = m_pControls->CalcPopupLayout(&dc, 0, borders);
    else
        size = m_pControls->CalcLayout(&dc, length, &mode, borders);
    if (old)
        dc.SelectObject(old);
    // The device context came from GetDC and has to go back through ReleaseDC; if it stayed
    // attached, the CDC destructor would delete it.
    dc.Detach();
    win::ReleaseDC(m_hWnd, screen);
    m_dwState &= ~kBarLayoutPending;
    if (m_hWnd) {
        win::RECT r;
        GetWindowRect(&r);
        // GetWindowRect gives screen coordinates, while MoveWindow wants a child's position
        // relative to its parent.
        win::POINT at{r.left, r.top};
        if (win::CWnd* parent = GetParent())
            if (GetStyle() & win::WS_CHILD)
                win::ScreenToClient(parent->GetSafeHwnd(), &at);
        MoveWindow(at.x, at.y, size.cx, size.cy);
        win::InvalidateRect(m_hWnd, nullptr, win::TRUE);
    }
    return size;
}

void CSTKCommandBar::DrawCommandBar(win::CDC* dc, const win::RECT&) {
    CSTKPaintManager* pm = GetPaintManager();
    pm->FillCommandBar(dc, this);
    // Docked grippers need room the tool bar's layout keeps; a floating
    // bar's caption is drawn over its top, a popup's icon column (in the
    // looks that have one) down its side.
    if (m_barPosition == stkBarFloating || m_barPosition == stkBarPopup)
        pm->DrawCommandBarGripper(dc, this, win::TRUE);
    win::CFont* old = dc->SelectObject(pm->GetControlFont(m_barPosition, win::FALSE));
    const int oldMode = dc->SetBkMode(win::TRANSPARENT);
    bool first = true;
    for (int i = 0; i < m_pControls->GetCount(); ++i) {
        CSTKControl* control = m_pControls->GetAt(i);
        if (!control->IsVisible())
            continue;
        // The first visible control gets no separator even if it begins a group, as nothing stands
        // before it.
        if (control->GetBeginGroup() && !first)
            pm->DrawCommandBarSeparator(dc, this, control, win::TRUE);
        first = false;
        control->Draw(dc);
    }
    CSTKCommandBars* bars = GetCommandBars();
    if (bars && bars->IsCustomizeMode()) {
        if (CSTKControl* drag = bars->GetDragControl(); drag && drag->GetParent() == this) {
            win::RECT r = drag->GetRect();
            // Two frames, the second a pixel further in, make a 2-pixel outline around the dragged
            // control.
            for (int ring = 0; ring < 2; ++ring) {
                win::FrameRect(dc->GetSafeHdc(), &r, static_cast<win::HBRUSH>(win::GetStockObject(win::BLACK_BRUSH)));
                r.left += 1;
                r.top += 1;
                r.right -= 1;
                r.bottom -= 1;
            }
        }
    }
    if (bars && bars->IsCustomizeMode() && m_rcMarker.right > m_rcMarker.left)
        DrawDropIndicator(dc);
    // The device context belongs to the caller, so its background mode and font are put back.
    dc->SetBkMode(oldMode);
    if (old)
        dc->SelectObject(old);
}

void CSTKCommandBar::DrawDropIndicator(win::CDC* dc) const {
    const win::RECT& r = m_rcMarker;
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // Upright between controls of a horizontal bar: a pair of lines at the
    // top and at the bottom (the inner one a pixel shorter at both ends)
    // and a 2-pixel stem; across a vertical bar the same lies on its side.
    std::vector<win::RECT> parts;
    if (!m_bVerticalMarker) {
        parts = {{r.left, r.top, r.right, r.top + 1},
                 {r.left + 1, r.top + 1, r.right - 1, r.top + 2},
                 {r.left, r.bottom - 1, r.right, r.bottom},
                 {r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1},
                 {r.left + 2, r.top + 2, r.left + 4, r.bottom - 2}};
    } else {
        parts = {{r.left, r.top, r.left + 1, r.bottom},
                 {r.left + 1, r.top + 1, r.left + 2, r.bottom - 1},
                 {r.right - 1, r.top, r.right, r.bottom},
                 {r.right - 2, r.top + 1, r.right - 1, r.bottom - 1},
                 {r.left + 2, r.top + 2, r.right - 2, r.top + 4}};
    }
    const win::HBRUSH brush = win::CreateSolidBrush(CSTKColorManager::Instance().GetColor(15));
    const win::HGDIOBJ old = win::SelectObject(dc->GetSafeHdc(), brush);
    // PATINVERT combines the brush with the pixels by exclusive or: a pixel covered twice would
    // return to its old colour, so the parts must not overlap.
    for (const win::RECT& part : parts)
        if (part.right > part.left && part.bottom > part.top)
            win::PatBlt(dc->GetSafeHdc(), part.left, part.top, part.right - part.left, part.bottom - part.top,
                        win::PATINVERT);
    win::SelectObject(dc->GetSafeHdc(), old);
    // Deleted only after the old brush is selected again, since a GDI object must not be deleted
    // while a device context uses it.
    win::DeleteObject(brush);
}

// Returns -1 when there is no tip. The control may answer by itself; otherwise its tooltip is
// used, then its caption, with the mnemonic marks removed so that no "&" appears.
win::INT_PTR CSTKCommandBar::OnToolHitTest(win::CPoint point, void* toolInfo) const {
    CSTKControl* control = m_pControls->HitTest(win::POINT{point.x, point.y});
    auto* info = static_cast<STKToolInfo*>(toolInfo);
    if (!control || !info)
        return -1;
    if (const win::INT_PTR own = control->OnToolHitTest(win::POINT{point.x, point.y}, info); own != -1)
        return own;
    win::CString text = control->GetTooltip();
    if (text.IsEmpty())
        text = control->GetCaption();
    CSTKDrawHelpers::StripMnemonics(text);
    if (text.IsEmpty())
        return -1;
    const win::CString description = control->GetDescription();
    CSTKToolTipContext::FillInToolInfoEx(info, m_hWnd, control->GetRect(), static_cast<win::UINT_PTR>(control->GetID()),
                                         text, text, description, const_cast<CSTKControl*>(control));
    // The record has the extra part only in its extended form, which its size tells apart.
    if (info->cbSize == STK_TOOLINFO_EX_SIZE && info->extra)
        info->extra->rcControl = control->GetRect();
    return control->GetID();
}

// Finds the control whose centre along the bar is nearest to the point. With controls at 0 to 20
// and 20 to 60 and the point at 30, the centres 10 and 40 are 20 and 10 away: the second is
// chosen, the point is in its near half, and the marker covers 20 to 26.
void CSTKCommandBar::FindDropIndex(win::POINT point, int* index, win::BOOL* farHalf, win::RECT* indicator) const {
    const bool vertical = m_barPosition == stkBarLeft || m_barPosition == stkBarRight || m_barType == stkBarTypePopup;
    int candidate = -1;
    int bestDistance = 0;
    const int count = m_pControls->GetCount();
    for (int i = 0; i < count; ++i) {
        CSTKControl* c = m_pControls->GetAt(i);
        if (!c->IsVisible() || !c->IsCustomizeMovable())
            continue;
        const win::RECT& r = c->GetRect();
        const int centre = vertical ? (r.top + r.bottom) / 2 : (r.left + r.right) / 2;
        const int distance = std::abs((vertical ? point.y : point.x) - centre);
        if (m_bMultiColumn) {
            const bool across =
                vertical ? (point.x >= r.left && point.x < r.right) : (point.y >= r.top && point.y < r.bottom);
            // In a bar with several columns, only controls level with the point across the bar
            // compete.
            if (!across)
                continue;
        } else if (c->GetWrap() && candidate != -1) {
            // In a horizontal bar a wrapped control opens a new row. If the point lies above that
            // row, the candidate found so far stands; otherwise the search starts over with this
            // control.
            if (vertical ? point.x > r.right : point.y < r.top)
                break;
            candidate = i;
            bestDistance = distance;
            continue;
        }
        if (candidate == -1 || distance < bestDistance) {
            candidate = i;
            bestDistance = distance;
        }
    }
    *index = candidate;
    if (candidate == -1) {
        *farHalf = win::TRUE;
        // With index -1 and the far half set, OnCustomizeDrop inserts at -1 + 1 = 0, the start of
        // the bar. The marker stands at its left edge.
        win::RECT client{0, 0, 0, 0};
        if (m_hWnd)
            GetClientRect(&client);
        *indicator = win::RECT{2, 2, 2 + kIndicatorWidth, client.bottom - 2};
        return;
    }
    const win::RECT& r = m_pControls->GetAt(candidate)->GetRect();
    const int centre = vertical ? (r.top + r.bottom) / 2 : (r.left + r.right) / 2;
    *farHalf = centre < (vertical ? point.y : point.x);
    if (!*farHalf) {
        *indicator = vertical ? win::RECT{r.left, r.top, r.right, r.top + kIndicatorWidth}
                              : win::RECT{r.left, r.top, r.left + kIndicatorWidth, r.bottom};
        return;
    }
    const int next = candidate + 1;
    // The marker normally sits just past the control, but within its edge when it is the last one
    // or a new group or row follows. For a control from 20 to 60 that is 60 to 66 or 54 to 60.
    const bool inside = next >= count || m_pControls->GetAt(next)->GetBeginGroup() ||
                        (!vertical && m_pControls->GetAt(next)->GetWrap());
    if (vertical)
        *indicator = inside ? win::RECT{r.left, r.bottom - kIndicatorWidth, r.right, r.bottom}
                            : win::RECT{r.left, r.bottom, r.right, r.bottom + kIndicatorWidth};
    else
        *indicator = inside ? win::RECT{r.right - kIndicatorWidth, r.top, r.right, r.bottom}
                            : win::RECT{r.right, r.top, r.right + kIndicatorWidth, r.bottom};
}

int CSTKCommandBar::OnCustomizeDragEnter(CSTKControl* dragged, win::POINT point, int effect) {
    m_rcMarker = win::RECT{0, 0, 0, 0};
    return OnCustomizeDragOver(dragged, point, effect);
}

void CSTKCommandBar::OnCustomizeDragLeave() {
    if (m_rcMarker.right > m_rcMarker.left) {
        m_rcMarker = win::RECT{0, 0, 0, 0};
        Redraw();
    }
}

// Returns 0 when the bar takes no drops, else the effect it was given. The marker is only stored
// here; the redraw paints it.
int CSTKCommandBar::OnCustomizeDragOver(CSTKControl* dragged, win::POINT point, int effect) {
    if (!m_bCustomizable || !m_hWnd || !win::IsWindowVisible(m_hWnd))
        return 0;
    int index = -1;
    win::BOOL farHalf = win::FALSE;
    win::RECT indicator{0, 0, 0, 0};
    FindDropIndex(point, &index, &farHalf, &indicator);
    // The control under the point reacts (a menu opens under the drag);
    // over a top-level bar other popups close first.
    if (CSTKControl* under = m_pControls->HitTest(point)) {
        if (!GetParentCommandBar() && m_nPopuped != under->GetIndex())
            CSTKMouseManager::Instance().SendTrackLostAll();
        under->InternalAddRef();
        under->OnCustomizeDragOver(dragged, point);
        under->InternalRelease();
    }
    // Over the dragged control itself no marker is shown, because a drop there inserts nothing.
    if (index != -1 && m_pControls->GetAt(index) == dragged)
        indicator = win::RECT{0, 0, 0, 0};
    m_rcMarker = indicator;
    // For a bar without a candidate the marker from FindDropIndex is upright, so it must not be
    // drawn as a lying one.
    m_bVerticalMarker =
        index != -1 && (m_barPosition == stkBarLeft || m_barPosition == stkBarRight || m_barType == stkBarTypePopup);
    Redraw();
    return effect;
}

int CSTKCommandBar::OnCustomizeDrop(CSTKControl* dragged, int effect, win::POINT point, win::POINT start) {
    if (!GetCommandBars() || !dragged)
        return effect;
    int index = -1;
    win::BOOL farHalf = win::FALSE;
    win::RECT indicator{0, 0, 0, 0};
    FindDropIndex(point, &index, &farHalf, &indicator);
    CSTKControl* target = m_pControls->GetAt(index);
    if (target != dragged) {
        SetPopuped(-1);
        SetSelected(-1);
        // The near half inserts before the target and the far half after it: on index 2 that is 2
        // or 3.
        const int at = index + (farHalf ? 1 : 0);
        win::BOOL begin = win::FALSE;
        if (!farHalf) {
            // When the drop lands in front of a control that begins a group, the new control takes
            // over the group start; the separator stays ahead of both.
            if (CSTKControl* there = m_pControls->GetAt(at); there && there->GetBeginGroup()) {
                there->SetBeginGroup(win::FALSE);
                begin = win::TRUE;
            }
        }
        // What goes into the bar is a clone, which becomes the manager's drag control; the dragged
        // one is not removed here.
        if (CSTKControl* copy = m_pControls->AddClone(dragged, at, win::FALSE)) {
            copy->SetBeginGroup(begin);
            GetCommandBars()->SetDragControl(copy);
        }
    } else if (std::abs(point.x - start.x) > kDragThreshold || std::abs(point.y - start.y) > kDragThreshold) {
        // Moving a control within its own bounds sets or clears its group start: the far half sets
        // it, the near half clears it. The first control can never begin a group.
        dragged->SetBeginGroup(farHalf && dragged->GetIndex() > 0);
        effect = 5;
    }
    OnRecalcLayout();
    m_rcMarker = win::RECT{0, 0, 0, 0};
    Redraw();
    return effect;
}

void CSTKCommandBar::OnMouseMove(win::POINT point) {
    if (!m_hWnd)
        return;
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    // While some bar is tracked, the others ignore the mouse, so passing over them does not take
    // the selection away from an open menu.
    if ((mouse.GetTrackedCount() > 0 && !mouse.IsTracked(this)) || m_nLockTracking > 0)
        return;
    // A bar at rest does not light up in a window that is not active; popups and tracking bars are
    // exempt.
    if (m_nTrackingMode == 0 && m_barPosition != stkBarPopup && !CSTKDrawHelpers::IsTopParentActive(m_hWnd))
        return;
    if (mouse.m_nLock > 0 && !m_bIgnoreLockTracking)
        return;
    if (IsCustomizeMode()) {
        // Only the resizable selection's edges answer, with the resize cursor.
        CSTKControl* selection = GetCommandBars()->GetDragControl();
        if (selection && selection->GetParent() == this && selection->IsCustomizeResizeAllow() &&
            selection->IsCustomizeResizeEdge(point))
            if (win::HCURSOR cursor = CSTKResourceManager::Instance().LoadCursor(kCustomizeResizeCursor))
                win::SetCursor(cursor);
        return;
    }
    // With a popup open, only a bar with hover selection lets the mouse move on to another
    // control.
    if (m_nPopuped != -1 && !m_bHoverSelection)
        return;
    CSTKControl* hit = m_pControls->HitTest(point);
    int index = hit ? hit->GetIndex() : -1;
    // Off the controls a tracking bar keeps its selection. The exception is a popup with nothing
    // open whose selection came from the mouse: it loses the highlight.
    if (!hit && m_nTrackingMode != 0 && !(m_barPosition == stkBarPopup && m_nPopuped == -1 && !m_bKeyboardSelect))
        index = m_nSelected;
    if (hit) {
        // Windows sends WM_MOUSELEAVE only on request, and each request serves once, so it is
        // renewed while the pointer is over a control.
        mouse.TrackMouseLeave(m_hWnd);
        hit->OnMouseMove(point);
    }
    SetSelected(index, 0);
}

void CSTKCommandBar::OnMouseLeave() {
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    if ((mouse.GetTrackedCount() > 0 && !mouse.IsTracked(this)) || m_nLockTracking > 0)
        return;
    // A tracking bar keeps its selection when the pointer leaves, except a popup with nothing open
    // below it; so the title of an open menu stays highlighted.
    if (m_nTrackingMode == 0 || (m_barPosition == stkBarPopup && m_nPopuped == -1))
        SetSelected(-1);
}

void CSTKCommandBar::OnTimer(win::UINT_PTR id) {
    if (id == kAnimationTimer) {
        m_pAnimation->OnAnimate();
        return;
    }
    if (id == kHoverTimer) {
        // Under a lock the timer is left running, so it fires again and the hover is only put off.
        if (m_nLockTracking != 0)
            return;
        // A window timer repeats until it is killed; here one hover is reported for each
        // selection.
        win::KillTimer(m_hWnd, kHoverTimer);
        if (CSTKControl* control = m_pControls->GetAt(m_nSelected)) {
            control->InternalAddRef();
            control->OnMouseHover();
            control->InternalRelease();
        }
    } else if (id == kKeyboardTipsTimer) {
        if (CSTKCommandBars* bars = GetCommandBars())
            bars->OnKeyboardTipsTimer(this);
    } else if (id == kFullMenuTimer) {
        if (m_nLockTracking != 0)
            return;
        win::KillTimer(m_hWnd, kFullMenuTimer);
        CSTKControl* control = m_pControls->GetAt(m_nSelected);
        // Expands only if the selected control is still the one with the open popup.
        if (!control || m_nPopuped != m_nSelected || !control->GetCommandBar())
            return;
        // The pointer may have moved into the popup since the timer was set; the full menu is
        // shown only if it still rests on the opening control.
        win::POINT cursor{0, 0};
        win::GetCursorPos(&cursor);
        win::ScreenToClient(m_hWnd, &cursor);
        const win::RECT& r = control->GetRect();
        if (cursor.x >= r.left && cursor.x < r.right && cursor.y >= r.top && cursor.y < r.bottom)
            if (auto* popup = dynamic_cast<CSTKControlPopup*>(control))
                popup->ExpandCommandBar();
    }
}

void CSTKCommandBar::OnLButtonDown(win::POINT point) {
    CSTKControl* hit = m_pControls->HitTest(point);
    // In a popup tool bar a press away from the open control closes that control's popup first,
    // and the press then goes on to the control under it.
    if (m_nPopuped != -1 && m_barPosition == stkBarPopup && m_barType == stkBarTypeNormal &&
        (!hit || hit->GetIndex() != m_nPopuped)) {
        const bool wasSelected = m_nPopuped == m_nSelected;
        SetPopuped(-1);
        if (wasSelected)
            SetSelected(-1);
    }
    if (!hit)
        return;
    // While customising, a control that cannot be moved ignores the press.
    if (IsCustomizeMode() && !hit->IsCustomizeMovable())
        return;
    if (!IsCustomizeMode() && quickCustomize(hit, point))
        return;
    // The press may destroy this bar: the control holds itself.
    hit->InternalAddRef();
    hit->OnClick(win::FALSE, point);
    hit->InternalRelease();
}

// Returns true when a press with Alt held has been used up by moving the control; false lets
// OnLButtonDown treat it as a normal click. Needs a tool bar whose manager allows both customising
// and this kind of drag.
win::BOOL CSTKCommandBar::quickCustomize(CSTKControl* control, win::POINT point) {
    CSTKCommandBars* bars = GetCommandBars();
    if (!dynamic_cast<CSTKToolBar*>(this) || !keyDown(win::VK_MENU) || !bars || !bars->IsCustomizable() ||
        !bars->GetOptions().bAltDragCustomization)
        return win::FALSE;
    // The move runs a drag loop: this bar and the control are held.
    InternalAddRef();
    control->InternalAddRef();
    // The mode spans exactly the move, which returns only when the drag is over.
    bars->SetQuickCustomizeMode(win::TRUE);
    SetPopuped(-1);
    SetSelected(-1);
    control->OnCustomizeMouseDown(point);
    bars->SetQuickCustomizeMode(win::FALSE);
    // Cleared while the control is still held, so the manager does not keep a pointer to one that
    // the release below may end.
    bars->SetDragControl(nullptr);
    CSTKMouseManager::Instance().SendTrackLostAll();
    Redraw();
    control->InternalRelease();
    InternalRelease();
    return win::TRUE;
}

// Makes the control under the point the manager's drag control, but only in customise mode. False
// leaves the message to the default handling.
win::BOOL CSTKCommandBar::OnRButtonDown(win::POINT point) {
    CSTKCommandBars* bars = GetCommandBars();
    CSTKControl* hit = m_pControls->HitTest(point);
    if (!hit || !bars || !m_bCustomizable || !bars->IsCustomizeMode() || !hit->IsVisible() ||
        !hit->IsCustomizeMovable())
        return win::FALSE;
    SetPopuped(-1);
    SetSelected(-1);
    bars->SetDragControl(hit);
    Redraw();
    return win::TRUE;
}

void CSTKCommandBar::OnPaintBar() {
    win::CPaintDC dc(this);
    m_pAnimation->OnPaint(&dc);
}

// A release or a double click on a control goes to the control; a double
// click the control does not take is a press. Nothing happens in
// customise mode.
win::BOOL CSTKCommandBar::OnControlButtonUp(win::POINT point, bool doubleClick) {
    if (IsCustomizeMode())
        return win::TRUE;
    CSTKControl* hit = m_pControls->HitTest(point);
    if (!hit)
        return win::FALSE;
    hit->InternalAddRef();
    if (!doubleClick)
        hit->OnLButtonUp(point);
    else if (!hit->OnLButtonDblClk(point))
        OnLButtonDown(point);
    hit->InternalRelease();
    return win::TRUE;
}

// The site may take a right release on a control; else, while the right
// button tracks, the release clicks the control.
win::BOOL CSTKCommandBar::OnRButtonUp(win::POINT point) {
    if (IsCustomizeMode())
        return win::TRUE;
    CSTKControl* hit = m_pControls->HitTest(point);
    if (!hit)
        return win::FALSE;
    // The point is passed by address and is in client coordinates; it is valid only during the
    // call. An answer of 1 ends the handling.
    if (win::CWnd* site = GetSite())
        if (win::SendMessage(site->GetSafeHwnd(), kRButtonUpMessage, reinterpret_cast<win::WPARAM>(&point),
                             reinterpret_cast<win::LPARAM>(hit)) == 1)
            return win::TRUE;
    if (GetRootParent()->m_bRightButtonTracking) {
        hit->InternalAddRef();
        // A control that does not take the release gets a full click instead. The tracking flag is
        // read from the root, so it covers the whole chain of popups.
        if (!hit->OnLButtonUp(point))
            hit->OnClick(win::FALSE, point);
        hit->InternalRelease();
    }
    return win::TRUE;
}

// In help mode a menu title (a popup without an id) answers as a menu, so
// that the help picks the menu rather than a command.
win::LRESULT CSTKCommandBar::OnHelpNcHitTest(win::POINT screen) {
    win::ScreenToClient(m_hWnd, &screen);
    const CSTKControl* hit = m_pControls->HitTest(screen);
    const bool menu =
        hit && hit->GetType() >= stkControlPopup && hit->GetType() <= stkControlSplitButtonPopup && hit->GetID() == 0;
    return menu ? win::HTMENU : win::HTCLIENT;
}

// A menu title answers HTMENU in help mode, so Windows reports the press on it as a non-client
// one; after conversion to client coordinates it is an ordinary press.
void CSTKCommandBar::OnHelpNcLButtonDown(win::POINT screen) {
    win::ScreenToClient(m_hWnd, &screen);
    OnLButtonDown(screen);
}

// The object id travels in the low 32 bits, signed.
win::BOOL CSTKCommandBar::OnGetObject(win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    CSTKAccessible* object = GetAccessibleObject(static_cast<long>(static_cast<std::int32_t>(lParam)));
    if (!object)
        return win::FALSE;
    *result = LresultFromObject(IID_IAccessible, wParam, object->GetAccessibleFace());
    return win::TRUE;
}

// One line a message. A case that breaks out of the switch leaves the
// message to the window's default handling.
win::LRESULT CSTKCommandBar::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    win::LRESULT result = 0;
    switch (message) {
    case win::WM_PAINT: OnPaintBar(); return 0;
    // Claims the background as erased: DrawCommandBar fills it anyway, and erasing it before would
    // flicker.
    case win::WM_ERASEBKGND: return 1;
    case win::WM_MOUSEMOVE: OnMouseMove(pointOf(lParam)); return 0;
    case win::WM_MOUSELEAVE: OnMouseLeave(); return 0;
    // Over the non-client area the pointer has left the controls, though the window may not have
    // had a leave message; the default handling still follows.
    case win::WM_NCMOUSEMOVE: OnMouseLeave(); break;
    case win::WM_LBUTTONDOWN: OnLButtonDown(pointOf(lParam)); return 0;
    case win::WM_LBUTTONUP:
        if (OnControlButtonUp(pointOf(lParam), false))
            return 0;
        break;
    case win::WM_LBUTTONDBLCLK:
        if (OnControlButtonUp(pointOf(lParam), true))
            return 0;
        break;
    case win::WM_RBUTTONUP:
        if (OnRButtonUp(pointOf(lParam)))
            return 0;
        break;
    case win::WM_RBUTTONDOWN:
        if (OnRButtonDown(pointOf(lParam)))
            return 0;
        break;
    // Outside help mode the default handling decides, so frame and caption areas behave as usual.
    case win::WM_NCHITTEST:
        if (IsHelpMode())
            return OnHelpNcHitTest(pointOf(lParam));
        break;
    case win::WM_NCLBUTTONDOWN:
        if (!IsHelpMode())
            break;
        OnHelpNcLButtonDown(pointOf(lParam));
        return 0;
    case win::WM_TIMER: OnTimer(static_cast<win::UINT_PTR>(wParam)); return 0;
    case win::WM_GETOBJECT:
        if (OnGetObject(wParam, lParam, &result))
            return result;
        break;
    case kHelpHitTestMessage: return HelpHitTest(pointOf(lParam));
    case win::WM_IDLEUPDATECMDUI: OnIdleUpdateCmdUI(); return 0;
    case win::WM_INITIALUPDATE: OnIdleUpdateCmdUI(); return 0;
    case win::WM_DESTROY:
        // The window still exists during WM_DESTROY, so the popup, the hooks and the hidden caret
        // can be dealt with in the normal way before it goes.
        if (m_nTrackingMode != 0)
            SetTrackingMode(0, win::TRUE, win::FALSE);
        m_pAnimation->OnDestroy();
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
