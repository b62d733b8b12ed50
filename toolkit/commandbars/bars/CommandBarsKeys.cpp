// The frame's keyboard through the command bars: the messages the site
// pre-translates (Alt and the keyboard cues, Alt with a key as a mnemonic,
// context keys and the wheel while popups track, accelerators), the
// messages it receives (idle updates of floating bars, colour and setting
// changes, closing while customising, help, closing popups), the mnemonic
// search and the start of keyboard use of a bar.
#include "toolkit/commandbars/bars/CommandBars.h"

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/controls/Edit.h"
#include "toolkit/commandbars/hooks/KeyboardManager.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/images/ImageManager.h"

namespace VNT {

namespace {

constexpr win::UINT kWmCommandHelp = 0x0365;
constexpr win::UINT kIdHelp = 0xE146;
constexpr win::UINT kVkNumpad0 = 0x60;
constexpr win::UINT kVkNumpad9 = 0x69;
// The Alt bit of a key message's data.
constexpr win::LPARAM kAltBit = 1 << 29;

// Both ends count as digits. OnFrameAccel tests these keys apart from the rest, because an option
// and not the character map decides whether they may act as mnemonics.
bool isNumpadDigit(win::UINT key) { return key >= kVkNumpad0 && key <= kVkNumpad9; }

// GetKeyState sets the high bit of its short result while a key is down, so a held key reads as
// negative. The toggle bit alone, as with Caps Lock on, leaves the value positive.
bool keyDown(int key) { return win::GetKeyState(key) < 0; }

bool popupsTracked() { return CSTKMouseManager::Instance().GetTrackedCount() > 0; }

// The site's top-level window, or a window it owns, has the foreground.
bool siteInForeground(const win::CWnd* site) {
    if (!site || !site->GetSafeHwnd())
        return false;
    // The site may itself be a child, so the comparison is made with its root. The owner test goes
    // one level up: a dialog owned by the root passes, a window owned by that dialog does not.
    const win::HWND root = win::GetAncestor(site->GetSafeHwnd(), win::GA_ROOT);
    const win::HWND foreground = win::GetForegroundWindow();
    return foreground && (foreground == root || win::GetWindow(foreground, win::GW_OWNER) == root);
}

// The mnemonic of a caption: the character after the first "&" unless
// that "&" ends the caption (explicit), else the first character.
char mnemonicOf(const win::CString& caption, bool& isExplicit) {
    // "Save &As" gives 'A' and is explicit. "Zoom&" has its "&" at 4 and a length of 5, so it
    // falls back to 'Z'. The caption must not be empty, since its first character is read
    // unchecked; FindAccelControl skips empty captions before calling.
    const int amp = caption.Find('&');
    isExplicit = amp >= 0 && amp + 1 < caption.GetLength();
    return isExplicit ? caption[amp + 1] : caption[0];
}

}  // namespace

// Mode 1 keeps the cues hidden, mode 2 follows the system setting and other values keep them
// shown. Only mode 2 can set the toggle flag, and without that flag the frame's own
// ShowKeyboardCues changes nothing. With no owner the mode is merely stored.
void CSTKCommandBars::Options::ShowKeyboardCues(int mode) {
    keyboardCuesShow = mode;
    if (!pOwner)
        return;
    pOwner->m_bKeyboardCuesToggle = win::FALSE;
    pOwner->m_bKeyboardCuesVisible = mode != 1;
    if (mode == 2) {
        // Starting from TRUE, together with the check of the call's result, means that a failed
        // query leaves the cues permanently visible and not hidden until Alt is pressed.
        win::BOOL cues = win::TRUE;
        if (win::SystemParametersInfo(win::SPI_GETKEYBOARDCUES, 0, &cues, 0) && !cues) {
            pOwner->m_bKeyboardCuesToggle = win::TRUE;
            pOwner->m_bKeyboardCuesVisible = win::FALSE;
        }
    }
    for (CSTKCommandBar* bar : pOwner->m_arrBars)
        bar->SetKeyboardCuesVisible(pOwner->m_bKeyboardCuesVisible);
}

// A request to hide turns into one to show while customising, so the cues cannot disappear in that
// state.
void CSTKCommandBars::ShowKeyboardCues(win::BOOL show) {
    if (m_bCustomize)
        show = win::TRUE;
    // Both flags are reduced to true or false before the comparison, so two different nonzero
    // values count as equal and cause no needless redraw.
    if (!m_bKeyboardCuesToggle || (m_bKeyboardCuesVisible != 0) == (show != 0))
        return;
    m_bKeyboardCuesVisible = show ? win::TRUE : win::FALSE;
    for (CSTKCommandBar* bar : m_arrBars)
        bar->SetKeyboardCuesVisible(m_bKeyboardCuesVisible);
    RedrawVisibleBars();
}

void CSTKCommandBars::ClosePopups() { CSTKMouseManager::Instance().SendTrackLostAll(); }

// TRUE means the message is used up and must not be dispatched. The order of the tests matters: a
// mnemonic is tried before the accelerators, and a key that no earlier branch takes still reaches
// the shortcut manager at the end.
win::BOOL CSTKCommandBars::PreTranslateFrameMessage(win::MSG* msg) {
    if (!msg)
        return win::FALSE;
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    CSTKKeyboardManager& keyboard = CSTKKeyboardManager::Instance();
    // The Alt bit is checked because F10 also arrives as a system key, but without Alt held.
    if (msg->message == win::WM_SYSKEYDOWN && (msg->lParam & kAltBit) && mouse.m_nLock <= 0 && !popupsTracked() &&
        siteInForeground(m_pSite)) {
        const auto key = static_cast<win::UINT>(msg->wParam);
        // Alt on its own just reveals the cues. Returning FALSE leaves the message to its normal
        // dispatch, so the system still sees the key go down.
        if (key == static_cast<win::UINT>(win::VK_MENU)) {
            ShowKeyboardCues(win::TRUE);
            return win::FALSE;
        }
        // When no control answers to the key, control falls through to the accelerator translation
        // below, so a shortcut such as Alt with a letter still works if no mnemonic claims it.
        if (key != 0 && !(m_bIgnoreShiftMenuKey && keyDown(win::VK_SHIFT)) && OnFrameAccel(key))
            return win::TRUE;
    }
    // The release of any key hides the cues, not just that of Alt. While popups track they stay,
    // and OnTrackingModeChanged hides them once tracking ends.
    if ((msg->message == win::WM_SYSKEYUP || msg->message == win::WM_KEYUP) && m_bKeyboardCuesToggle &&
        m_bKeyboardCuesVisible && !popupsTracked())
        ShowKeyboardCues(win::FALSE);
    // Both messages reach the hooks as WM_CONTEXTMENU and are used up whatever the hooks answer.
    // Were the release of Alt let through, the window's default handling could enter the system's
    // own menu mode under the open popups.
    if ((msg->message == win::WM_CONTEXTMENU || msg->message == win::WM_SYSKEYUP) && popupsTracked()) {
        keyboard.ProcessKeyboardHooks(win::WM_CONTEXTMENU, msg->wParam, msg->lParam);
        return win::TRUE;
    }
    if (msg->message == win::WM_MOUSEWHEEL && keyboard.IsKeyboardHookInstalled())
        return keyboard.ProcessKeyboardHooks(msg->message, msg->wParam, msg->lParam);
    if (msg->message >= win::WM_KEYFIRST && msg->message <= win::WM_KEYLAST && m_pSite && m_pSite->GetSafeHwnd())
        return m_pShortcutManager->TranslateAccelerator(m_pSite->GetSafeHwnd(), msg);
    return win::FALSE;
}

// TRUE stops the frame's own handling. The result pointer may be null and is written only by the
// command branches.
win::BOOL CSTKCommandBars::OnFrameWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                         win::LRESULT* result) {
    static_cast<void>(lParam);
    switch (message) {
    case win::WM_IDLEUPDATECMDUI: {
        // Docked bars are the site's descendants and hear the message with
        // them; floating ones are owned pop-ups and are updated here.
        const std::vector<CSTKCommandBar*> bars = m_arrBars;
        // The loop runs over a copy of the list, because command updates may run handlers that add
        // or remove bars, which would invalidate an iterator into the member itself.
        for (CSTKCommandBar* bar : bars) {
            if (bar->GetPosition() != stkBarFloating || !bar->GetSafeHwnd())
                continue;
            // A floating bar that is nevertheless a child of the site already gets the message
            // with the other descendants, so updating it here would do the work twice.
            if (m_pSite && m_pSite->GetSafeHwnd() && win::IsChild(m_pSite->GetSafeHwnd(), bar->GetSafeHwnd()))
                continue;
            bar->OnIdleUpdateCmdUI();
        }
        return win::FALSE;
    }
    case win::WM_SYSCOLORCHANGE:
    case win::WM_SETTINGCHANGE:
        // Colours are refreshed before the metrics and images, so whatever those read from the
        // colour manager is already current. A setting change refreshes the metrics alone. The
        // redraw comes last, once the new values are in place.
        if (message == win::WM_SYSCOLORCHANGE)
            CSTKColorManager::Instance().RefreshColors();
        GetPaintManager()->RefreshMetrics();
        if (message == win::WM_SYSCOLORCHANGE)
            CSTKImageManager::Instance().RefreshAll();
        if (m_pSite && m_pSite->GetSafeHwnd())
            win::RedrawWindow(m_pSite->GetSafeHwnd(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
        RedrawCommandBars();
        return win::FALSE;
    // Closing the frame is swallowed for as long as the customise dialog has a window.
    case win::WM_CLOSE: return m_pCustomizeDialog && m_pCustomizeDialog->GetSafeHwnd() ? win::TRUE : win::FALSE;
    case win::WM_COMMAND:
        // A toolkit edit with the focus runs the commands it handles itself
        // (copy, cut, paste into its text) before the frame sees them.
        if (auto* edit = dynamic_cast<CSTKEdit*>(win::CWnd::FromHandlePermanent(win::GetFocus()))) {
            // The low word of wParam is the command's identifier. With no handler info passed,
            // OnCmdMsg runs the handler instead of just looking it up.
            if (edit->OnCmdMsg(static_cast<win::UINT>(wParam & 0xFFFF), win::CN_COMMAND, nullptr, nullptr)) {
                if (result)
                    *result = 1;
                return win::TRUE;
            }
        }
        if ((wParam & 0xFFFF) == kIdHelp && m_nHelpId > 0 && m_pSite && m_pSite->GetSafeHwnd()) {
            // Passing a handler info makes OnCmdMsg report whether a handler for help exists
            // without running it. Only then is the help message sent, with the stored identifier
            // raised by 0x10000: 5 goes out as 0x10005.
            win::AFX_CMDHANDLERINFO info{nullptr, nullptr};
            if (m_pSite->OnCmdMsg(kIdHelp, win::CN_COMMAND, nullptr, &info)) {
                m_pSite->SendMessage(kWmCommandHelp, 0, static_cast<win::LPARAM>(m_nHelpId) + 0x10000);
                if (result)
                    *result = 1;
                return win::TRUE;
            }
        }
        return win::FALSE;
    case win::WM_ACTIVATEAPP:
        // A zero wParam means that the application is losing activation, and popups must not stay
        // open over another program.
        if (!wParam)
            ClosePopups();
        return win::FALSE;
    case win::WM_SYSCOMMAND:
        // The Alt key's own system command keeps the popups: it is what
        // opens them from the keyboard.
        if (!m_bCustomize && (wParam == 0 || ((wParam & 0xFFFF) != 0 && wParam != win::SC_KEYMENU)))
            ClosePopups();
        return win::FALSE;
    default: return win::FALSE;
    }
}

// Turns Alt with a key into the use of a control: a bar is chosen, FindAccelControl searches from
// it, and the control's bar starts keyboard tracking. TRUE is returned once a control is found,
// even if it is merely selected.
win::BOOL CSTKCommandBars::OnFrameAccel(win::UINT virtualKey) {
    if (m_options.keyboardCuesUse == kCuesNeverOpen)
        return win::FALSE;
    if (isNumpadDigit(virtualKey) && !m_options.bUseNumPadMnemonics)
        return win::FALSE;
    // Keys that produce no character, such as F4 or the arrows, cannot be mnemonics. Leaving here
    // lets Alt+F4 go on to the system.
    if (!isNumpadDigit(virtualKey) && win::MapVirtualKey(virtualKey, win::MAPVK_VK_TO_CHAR) == 0)
        return win::FALSE;
    CSTKCommandBar* bar = nullptr;
    // A bar already in tracking comes first, so that a repeated key continues from its selection.
    // Next comes the visible menu bar, and last, with the option to search the other bars, the
    // first visible bar in the list.
    for (CSTKCommandBar* candidate : m_arrBars)
        if (candidate->GetTrackingMode() != 0) {
            bar = candidate;
            break;
        }
    if (!bar) {
        if (m_pMenuBar && m_pMenuBar->IsVisible()) {
            bar = m_pMenuBar;
        } else if (m_options.keyboardCuesUse & kCuesSearchAllBars) {
            for (CSTKCommandBar* candidate : m_arrBars)
                if (candidate->IsVisible()) {
                    bar = candidate;
                    break;
                }
        }
    }
    if (!bar || !bar->IsVisible())
        return win::FALSE;
    win::BOOL ambiguous = win::FALSE;
    CSTKControl* control = FindAccelControl(bar, virtualKey, ambiguous);
    if (!control || !control->GetParent())
        return win::FALSE;
    CSTKCommandBar* owner = control->GetParent();
    // Closing popups and activating the control can run code that drops the control or its bar, so
    // both are held until the last use below.
    control->InternalAddRef();
    owner->InternalAddRef();
    // Popups are closed only when this bar is not tracking yet; otherwise the call would end the
    // very tracking that the key is meant to continue.
    if (owner->GetTrackingMode() == 0)
        ClosePopups();
    ShowKeyboardCues(win::TRUE);
    // The level is raised before tracking starts, because OnTrackingModeChanged ignores keyboard
    // tips while it is zero or less.
    m_nKeyboardTipsLevel = 1;
    owner->SetTrackingMode(1, win::FALSE, win::TRUE);
    owner->SetSelected(control->GetIndex(), 1);
    // An ambiguous key stops at the selection. Pressing it again searches from there and so moves
    // on to the next match.
    if (!ambiguous)
        control->OnUnderlineActivate();
    owner->InternalRelease();
    control->InternalRelease();
    return win::TRUE;
}

// Walks once round the controls, starting after the selected one, and returns the first explicit
// match or else the first match by initial letter. The flag tells the caller that more than one
// control of the winning kind matched.
CSTKControl* CSTKCommandBars::FindAccelControl(CSTKCommandBar* bar, win::UINT virtualKey, win::BOOL& ambiguous) const {
    ambiguous = win::FALSE;
    if (!bar)
        return nullptr;
    const bool acrossBars = (m_options.keyboardCuesUse & kCuesSearchAllBars) != 0;
    // The next keyboard-selectable control after index, moving on to the
    // next visible bars (with the option) when the list wraps or is empty.
    const auto next = [&](CSTKCommandBar*& where, int index) {
        const int found = where->GetControls()->GetNext(index, +1);
        // GetNext wraps by itself, which shows as an index that does not grow: from 4 to 1, or
        // from 2 back to 2 for a lone control. Starting from -1 is not a wrap.
        const bool wrapped = found == -1 || (index != -1 && found <= index);
        if (!acrossBars || !wrapped)
            return found;
        const int start = FindIndex(where);
        int barIndex = start;
        // Bars without a selectable control are passed over. The walk ends on returning to the
        // starting bar, and the count of bars bounds it in any case.
        for (int step = 0; step < GetCount(); ++step) {
            barIndex = GetNextVisibleBar(barIndex, +1);
            if (barIndex == -1 || barIndex == start)
                break;
            CSTKCommandBar* other = GetAt(barIndex);
            const int first = other->GetControls()->GetNext(-1, +1);
            if (first != -1) {
                where = other;
                return first;
            }
        }
        return found;
    };
    // This is an upper bound on the steps, with the starting bar counted twice when searching
    // across bars. For one bar of 3 controls the loop allows 4 steps, the fourth being the return
    // to the first control, which ends it.
    int total = bar->GetControlCount();
    if (acrossBars)
        for (CSTKCommandBar* other : m_arrBars)
            total += other->GetControlCount();
    CSTKControl* explicitHit = nullptr;
    CSTKControl* fallback = nullptr;
    bool explicitTwice = false;
    bool implicitTwice = false;
    CSTKCommandBar* where = bar;
    int index = bar->GetSelected();
    CSTKCommandBar* firstBar = nullptr;
    int firstIndex = -1;
    for (int step = 0; step <= total; ++step) {
        index = next(where, index);
        if (index == -1)
            break;
        if (!firstBar) {
            firstBar = where;
            firstIndex = index;
        } else if (where == firstBar && index == firstIndex) {
            break;
        }
        CSTKControl* control = where->GetControl(index);
        if (!control || !control->IsCaptionVisible() || !control->GetEnabled() ||
            (control->GetFlags() & stkFlagSkipFocus))
            continue;
        const win::CString caption = control->GetCaption();
        if (caption.IsEmpty())
            continue;
        bool isExplicit = false;
        const char mnemonic = mnemonicOf(caption, isExplicit);
        if (!CSTKShortcutManager::CompareAccelKey(mnemonic, virtualKey))
            continue;
        if (isExplicit) {
            // A second explicit match settles the matter. With "&File" and "&Find" and nothing
            // selected, F returns the first as ambiguous; with that one selected, the next F
            // starts at "&Find".
            if (explicitHit) {
                explicitTwice = true;
                break;
            }
            explicitHit = control;
        } else if (!(m_options.keyboardCuesUse & kCuesExplicitOnly) &&
                   (where->GetType() == stkBarTypeMenuBar || where->GetTrackingMode() != 0)) {
            // The walk goes on after a second match by first letter, since an explicit mnemonic
            // further along still takes precedence.
            if (fallback)
                implicitTwice = true;
            else
                fallback = control;
        }
    }
    // A lone explicit mnemonic runs even when first letters match too.
    ambiguous = (explicitHit ? explicitTwice : implicitTwice) ? win::TRUE : win::FALSE;
    return explicitHit ? explicitHit : fallback;
}

// Direction 0 starts the given bar itself, and other values start a visible neighbour. A failed
// move returns before popups are closed, so the current tracking is left untouched.
win::BOOL CSTKCommandBars::ActivateBar(CSTKCommandBar* bar, int direction) {
    if (!bar)
        return win::FALSE;
    if (direction != 0) {
        if (GetCount() < 2)
            return win::FALSE;
        const int index = GetNextVisibleBar(FindIndex(bar), direction);
        CSTKCommandBar* other = GetAt(index);
        if (!other || other == bar)
            return win::FALSE;
        bar = other;
    }
    bar->InternalAddRef();
    // Popups are closed before tracking starts, as closing them afterwards would end the new
    // tracking too.
    ClosePopups();
    ShowKeyboardCues(win::TRUE);
    m_nKeyboardTipsLevel = 1;
    bar->SetTrackingMode(1, win::FALSE, win::TRUE);
    bar->SetSelected(bar->GetControls()->GetNext(-1, +1), 1);
    bar->InternalRelease();
    return win::TRUE;
}

void CSTKCommandBars::OnTrackingModeChanged(CSTKCommandBar* bar, int mode) {
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    if (mode == 0 && m_bKeyboardCuesToggle && !popupsTracked())
        ShowKeyboardCues(win::FALSE);
    if (m_nKeyboardTipsLevel <= 0 || !m_options.bShowKeyboardTips)
        return;
    // A popup opened while tips show gets tips of its own; a bar that stops
    // tracking takes its tips along, and the popup left open shows its own.
    const bool popupOpened = mode != 0 && bar && bar->IsPopupBar() && bar != m_pKeyboardTipsBar;
    // A bar that is not a popup, or the one already showing tips, leaves the present tips alone
    // when it starts tracking.
    if (mode != 0 && !popupOpened)
        return;
    HideKeyboardTips();
    if (mouse.GetTrackedCount() == 0)
        return;
    CSTKCommandBar* last = mouse.GetTrackedAt(mouse.GetTrackedCount() - 1);
    // The last tracked bar is the one opened most recently. The timer message is posted and not
    // sent, so the tips appear after the current change of tracking has finished.
    if (last && last->IsPopupBar() && last->GetSafeHwnd())
        win::PostMessage(last->GetSafeHwnd(), win::WM_TIMER, kKeyboardTipsTimer, 0);
}

}  // namespace VNT
