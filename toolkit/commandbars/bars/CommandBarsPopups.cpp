// Popups of the command bars: tracking a popup at a point with a modal
// loop, the record of hidden and used commands with the controls it hides,
// and the fillers of a tool bar's expand popup.
#include "toolkit/commandbars/bars/CommandBars.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CWinThread.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlLists.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"

#include <string>

namespace VNT {

namespace {

constexpr win::DWORD kExLayoutRtl = 0x00400000;
constexpr win::DWORD kExRight = 0x00001000;
constexpr win::UINT kTrackRecurse = 0x0001;
// Nested popups opened from sub-bars: deeper chains are refused rather
// than followed without end.
constexpr int kMaxPopupDepth = 32;

bool isPopupType(int type) {
    return type == stkControlPopup || type == stkControlButtonPopup || type == stkControlSplitButtonPopup;
}

// A popup's two-column gripper, set through a derived class as the bar
// keeps it for its kinds alone.
struct GripperField : CSTKCommandBar {
    // Naming the member through the derived class satisfies the access check, while the pointer
    // keeps the base class's type and so can be applied to an ordinary popup bar.
    static win::BOOL CSTKCommandBar::*doubleGripper() { return &GripperField::m_bDoubleGripper; }
};

}  // namespace

// Runs its own message loop and returns when the popup stops tracking. With TPM_RETURNCMD the
// answer is the chosen command, or 0 if none was chosen; otherwise it tells whether the popup
// opened.
int CSTKCommandBars::TrackPopupMenu(CSTKPopupBar* popup, win::UINT flags, int x, int y, win::CWnd* owner,
                                    const win::RECT* exclude) {
    if (!popup)
        return 0;
    // A context menu asked for from the keyboard shows its cues.
    const win::MSG& sent = win::AfxGetThreadState()->m_lastSentMsg;
    if (sent.message == win::WM_CONTEXTMENU && sent.lParam == -1)
        if (CSTKCommandBars* bars = popup->GetCommandBars())
            bars->ShowKeyboardCues(win::TRUE);
    // The caller may release the popup from a command run in the loop: it
    // is held until the loop ends.
    popup->InternalAddRef();
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    win::CWnd* site = owner ? owner : popup->GetSite();
    win::DWORD ownerEx = 0;
    if (site && site->GetSafeHwnd())
        ownerEx = static_cast<win::DWORD>(win::GetWindowLongPtr(site->GetSafeHwnd(), win::GWL_EXSTYLE));
    // Either the flag or a right-to-left or right-aligned owner window makes the popup open to the
    // left of the point.
    const bool rightAlign = (flags & win::TPM_RIGHTALIGN) || (ownerEx & (kExLayoutRtl | kExRight));
    const bool recurse = (flags & kTrackRecurse) != 0;
    int chosen = 0;
    const bool returnCmd = (flags & win::TPM_RETURNCMD) != 0;
    popup->SetTrackFlags((flags & win::TPM_RIGHTBUTTON) != 0, (flags & win::TPM_NONOTIFY) != 0, recurse);
    // The slot points at a local variable, so it has to be cleared before this method returns.
    popup->SetReturnCommandSlot(returnCmd ? &chosen : nullptr);
    if (owner)
        popup->SetOwnerSite(owner);
    popup->SetPopupFlags((rightAlign ? (kPopupLeft | kPopupDown) : kPopupDown) |
                         ((flags & win::TPM_CENTERALIGN) ? kPopupCentre : 0u) |
                         ((flags & win::TPM_VCENTERALIGN) ? kPopupVCentre : 0u));
    // A recursive popup opens on top of those already tracked, which stay locked until the loop
    // ends; the unlock below must match this lock. Otherwise the other popups are dismissed and
    // the mouse capture is given up first.
    if (recurse) {
        mouse.SendTrackLostUnlocked();
        mouse.LockTrackedBars(win::TRUE);
    } else {
        mouse.SendTrackLostAll();
        win::ReleaseCapture();
    }
    // A popup opened by a press: the press's release must not choose.
    const bool pressed = win::GetKeyState(win::VK_LBUTTON) < 0 || win::GetKeyState(win::VK_RBUTTON) < 0;
    const win::BOOL opened = popup->PopupAt(x, y, exclude);
    // The flag is set only if the popup opened, or else it would swallow a later release that has
    // nothing to do with it.
    if (opened && pressed)
        mouse.m_bIgnoreNextRelease = win::TRUE;
    while (opened && popup->GetTrackingMode() != 0) {
        win::MSG msg;
        // GetMessage returns zero for WM_QUIT. The quit is posted again with its exit code,
        // because this loop has taken it from the queue and the outer loop still needs it to end
        // the program.
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            popup->SetTrackingMode(0);
            break;
        }
        if (popup->GetTrackingMode() == 0) {
            // Tracking ended while the message waited: it belongs to the
            // loop outside.
            win::PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            break;
        }
        if (msg.message == win::WM_KICKIDLE)
            continue;
        win::CWinThread* thread = win::AfxGetThread();
        // The thread's own pre-translation runs here as in the main loop, so keys reach the
        // frame's handling while the popup is open. A message it uses up is not dispatched.
        if (thread && thread->PreTranslateMessage(&msg))
            continue;
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
    if (recurse)
        mouse.LockTrackedBars(win::FALSE);
    popup->SetReturnCommandSlot(nullptr);
    popup->SetTrackFlags(win::FALSE, win::FALSE, win::FALSE);
    popup->InternalRelease();
    return returnCmd ? chosen : (opened ? win::TRUE : win::FALSE);
}

int CSTKCommandBars::TrackMenuAsPopup(win::HMENU menu, win::UINT flags, int x, int y, win::CWnd* owner,
                                      const win::RECT* exclude, CSTKCommandBars* commandBars) {
    if (!menu || !win::IsMenu(menu))
        return win::FALSE;
    CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(commandBars);
    // A menu that cannot be loaded gives up the reference from creation at once. On success that
    // reference is released after tracking, which holds one of its own meanwhile.
    if (!popup->LoadMenu(menu)) {
        popup->InternalRelease();
        return win::FALSE;
    }
    const int answer = TrackPopupMenu(popup, flags, x, y, owner, exclude);
    popup->InternalRelease();
    return answer;
}

void CSTKCommandBars::HideCommand(int id) { m_options.hiddenCommands.insert(id); }

void CSTKCommandBars::HideCommands(const int* ids, int count) {
    for (int i = 0; ids && i < count; ++i)
        HideCommand(ids[i]);
}

// Only commands on the hidden list are recorded. Using one brings it back into view: with 100
// hidden, IsCommandHidden(100) turns false after this call and true again after ResetUsageData.
void CSTKCommandBars::SetCommandUsed(int id) {
    if (!m_options.hiddenCommands.count(id))
        return;
    m_options.usedCommands.insert(id);
    m_options.bDirtyState = win::TRUE;
}

win::BOOL CSTKCommandBars::IsCommandUsed(int id) const { return m_options.usedCommands.count(id) != 0; }

win::BOOL CSTKCommandBars::IsCommandHidden(int id) const {
    return m_options.hiddenCommands.count(id) != 0 && m_options.usedCommands.count(id) == 0;
}

// The hidden list itself stays, so each command on it counts as hidden again until its next use.
void CSTKCommandBars::ResetUsageData() {
    m_options.usedCommands.clear();
    m_options.bDirtyState = win::TRUE;
}

win::BOOL CSTKCommandBars::IsControlHidden(const CSTKControl* control) const {
    // Sub-bars may open the bar that holds them: the walk is bounded.
    const auto hidden = [this](const CSTKControl* c, int depth, const auto& self) -> bool {
        if (!c)
            return false;
        // Identifier 0 is not looked up, so such a control can be hidden only through the contents
        // of its popup.
        if (c->GetID() != 0 && IsCommandHidden(c->GetID()))
            return true;
        // At the depth limit the answer is "not hidden", so bars that contain each other end up
        // shown and the recursion ends.
        if (!m_options.bAutoHideUnusedPopups || !isPopupType(c->GetType()) || depth >= kMaxPopupDepth)
            return false;
        // A popup without contents stays visible. Without this test the loop below would find
        // nothing visible in it and report it as hidden.
        const CSTKCommandBar* sub = c->GetCommandBar();
        if (!sub || sub->GetControlCount() == 0)
            return false;
        for (int i = 0; i < sub->GetControlCount(); ++i)
            if (!self(sub->GetControl(i), depth + 1, self))
                return false;
        return true;
    };
    // A lambda cannot name itself inside its own body, so it is passed along as an argument to
    // make the recursion possible.
    return hidden(control, 0, hidden) ? win::TRUE : win::FALSE;
}

// The result holds at least the given bar: a floating bar, or one its dock bar does not find,
// stands as a row of its own.
std::vector<CSTKToolBar*> CSTKCommandBars::rowBars(CSTKToolBar* toolBar) const {
    std::vector<CSTKToolBar*> bars;
    CSTKDockBar* dock = toolBar->GetDockBar();
    const int index = dock && toolBar->GetPosition() != stkBarFloating ? dock->FindBar(toolBar) : -1;
    if (index != -1)
        dock->GetRowBars(index, bars);
    if (bars.empty())
        bars.push_back(toolBar);
    return bars;
}

void CSTKCommandBars::AddExpandHiddenControls(CSTKToolBar* toolBar, CSTKPopupBar* popup) {
    if (!toolBar || !popup || toolBar->GetPosition() == stkBarFloating || !toolBar->GetDockBar())
        return;
    for (CSTKToolBar* bar : rowBars(toolBar)) {
        for (int i = 0; i < bar->GetControlCount(); ++i) {
            CSTKControl* control = bar->GetControl(i);
            // The flags are compared as a whole. A control that is hidden for a further reason
            // besides wrapping is left out, as more room on the bar would not show it either.
            if (control->GetHideFlags() != stkHideWrap)
                continue;
            CSTKControl* copy = popup->GetControls()->AddClone(control, -1, win::TRUE);
            if (!copy)
                continue;
            // The copy must not keep the wrap flag, which would hide it in the popup as well.
            // Group starts are dropped too, since the neighbours they separated may be absent
            // here.
            copy->SetHideFlags(0);
            copy->SetBeginGroup(win::FALSE);
        }
    }
}

void CSTKCommandBars::AddExpandCustomizeButtons(CSTKToolBar* toolBar, CSTKPopupBar* popup) {
    if (!toolBar || !popup)
        return;
    for (CSTKToolBar* bar : rowBars(toolBar)) {
        auto* entry = static_cast<CSTKControlPopup*>(popup->GetControls()->Add(stkControlPopup, 0));
        if (!entry)
            continue;
        // Doubling the ampersands keeps a title such as "Cut & Paste" from being read as a
        // mnemonic; it is passed on as "Cut && Paste".
        entry->SetCaption(STKDoubleAmpersands(bar->GetTitle()));
        entry->SetFlags(entry->GetFlags() | stkFlagManualUpdate);
        const bool enabled = m_bCustomizable && bar->IsBuiltIn() && bar->IsCustomizable();
        entry->SetEnabled(enabled ? win::TRUE : win::FALSE);
        // Under an enabled entry: the bar's check list of its buttons.
        if (enabled) {
            CSTKPopupBar* buttons = CSTKPopupBar::CreatePopupBar(this);
            bar->BuildCustomizePopup(buttons);
            buttons->*GripperField::doubleGripper() = win::TRUE;
            entry->SetCommandBar(buttons);
        }
    }
    if (m_bCustomizable) {
        CSTKControl* customize = popup->GetControls()->Add(stkControlButton, kIdCustomize);
        if (customize) {
            customize->SetBeginGroup(win::TRUE);
            // The fixed caption is a fallback for when adding the button by its identifier brought
            // none.
            if (customize->GetCaption().IsEmpty())
                customize->SetCaption("&Customize...");
        }
    }
}

// The caller receives the reference from creation and has to release it, as
// ShowToolBarsContextMenu does.
CSTKPopupBar* CSTKCommandBars::GetToolBarsPopup() {
    CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(this);
    popup->GetControls()->Add(stkControlButton, kIdToolBarsList);
    return popup;
}

void CSTKCommandBars::ShowToolBarsContextMenu(win::WPARAM wParam, int x, int y) {
    if (m_bCustomize)
        return;
    CSTKPopupBar* popup = GetToolBarsPopup();
    if (!popup)
        return;
    // SendMessage returns after the site has handled the message, so the site can add or remove
    // entries before the popup is shown. If it empties the popup, nothing opens.
    if (m_pSite && m_pSite->GetSafeHwnd())
        m_pSite->SendMessage(kSiteToolBarsContextMenu, wParam, reinterpret_cast<win::LPARAM>(popup));
    if (popup->GetControlCount() > 0)
        TrackPopupMenu(popup, IsLayoutRTL() ? win::TPM_RIGHTALIGN : 0, x, y);
    popup->InternalRelease();
}

}  // namespace VNT
