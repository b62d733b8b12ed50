/*
 * Gives command-bar controls their shared behaviour: texts, icon and state, running a command, and
 * being moved or resized in customise mode. Most lookups try the control's own value first and
 * then that of its action. A mouse click on a bar goes through TrackPress, which waits for the
 * release, while keyboard and menu clicks go straight to OnExecute; both notify the site before
 * WM_COMMAND is sent. Several methods run message loops or call the site, during which the control
 * can leave its bar, so they hold references and test m_pParent again.
 */
#include "toolkit/commandbars/controls/Control.h"

#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Painting.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/CustomizeDrag.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MenuSoundPlayer.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <algorithm>
#include <vector>

namespace VNT {

using win::CCmdTarget;
IMPLEMENT_DYNCREATE(CSTKControl, CCmdTarget)

namespace {

// The right and bottom edges lie outside: in a rectangle from 0 to 10, 9 is inside and 10 is not.
bool inside(const win::RECT& r, win::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool isEmptyRect(const win::RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

CSTKControl::CSTKControl() = default;

CSTKControl::~CSTKControl() {
    // The action has to forget this control, or it would keep a pointer to a destroyed object.
    if (m_pAction)
        SetAction(nullptr);
}

void CSTKControl::SetCaption(const win::CString& caption) {
    // The text after a tab is the automatic shortcut text.
    const int tab = caption.Find('\t');
    // "Save\tCtrl+S" gives the caption "Save" and the shortcut text "Ctrl+S". A caption without a
    // tab leaves the earlier automatic shortcut text as it is.
    if (tab >= 0) {
        m_strShortcutTextAuto = caption.Mid(tab + 1);
        m_strCaption = caption.Left(tab);
    } else {
        m_strCaption = caption;
    }
}

// The custom caption wins, then the control's own, and the action is asked only when both are
// empty.
win::CString CSTKControl::GetCaption() const {
    if (!m_strCustomCaption.IsEmpty())
        return m_strCustomCaption;
    if (!m_strCaption.IsEmpty() || !m_pAction)
        return m_strCaption;
    return m_pAction->GetCaption();
}

// Text after a tab is dropped here and does not become shortcut text.
void CSTKControl::SetCustomCaption(const win::CString& caption) {
    const int tab = caption.Find('\t');
    m_strCustomCaption = tab >= 0 ? caption.Left(tab) : caption;
}

// A text set on the control comes first, then the action's, and last the one cut from the caption.
win::CString CSTKControl::GetShortcutText() const {
    if (!m_strShortcutText.IsEmpty())
        return m_strShortcutText;
    if (m_pAction && !m_pAction->GetShortcutText().IsEmpty())
        return m_pAction->GetShortcutText();
    return m_strShortcutTextAuto;
}

// The control's own text hides the action's; an empty one lets it through. The three getters below
// work the same way.
win::CString CSTKControl::GetTooltip() const {
    return m_strTooltipText.IsEmpty() && m_pAction ? m_pAction->GetTooltip() : m_strTooltipText;
}

win::CString CSTKControl::GetDescription() const {
    return m_strDescriptionText.IsEmpty() && m_pAction ? m_pAction->GetDescription() : m_strDescriptionText;
}

win::CString CSTKControl::GetKeyboardTip() const {
    return m_strKeyboardTip.IsEmpty() && m_pAction ? m_pAction->GetKeyboardTip() : m_strKeyboardTip;
}

win::CString CSTKControl::GetCategory() const {
    return m_strCategory.IsEmpty() && m_pAction ? m_pAction->GetCategory() : m_strCategory;
}

// The parts are, in order, description, tooltip, caption and keyboard tip. A prompt of one part
// serves as both tooltip and description, and an empty prompt changes nothing.
void CSTKControl::SetPrompt(const win::CString& prompt) {
    if (prompt.IsEmpty())
        return;
    const std::vector<win::CString> parts = STKSplitPrompt(prompt);
    if (parts.size() > 1) {
        m_strTooltipText = parts[1];
        m_strDescriptionText = parts[0];
    } else {
        m_strTooltipText = prompt;
        m_strDescriptionText = prompt;
    }
    // Caption and keyboard tip are filled only if still empty, so text set earlier stays. With two
    // parts the caption is taken from the tooltip.
    if (m_strCaption.IsEmpty())
        SetCaption(parts.size() > 2 ? parts[2] : m_strTooltipText);
    if (m_strKeyboardTip.IsEmpty() && parts.size() > 3)
        m_strKeyboardTip = parts[3];
}

void CSTKControl::SetID(int id) {
    if (id == m_nId)
        return;
    // The string resource with the same number as the id supplies the texts. If it is missing or
    // empty the present texts stay, but the id changes all the same.
    win::BOOL failed = win::FALSE;
    const win::CString prompt = CSTKResourceManager::Instance().LoadString(static_cast<win::UINT>(id), &failed);
    if (!failed && !prompt.IsEmpty())
        SetPrompt(prompt);
    m_nId = id;
}

// Values of 0 or less mean not set. The order is custom icon, own icon, the action's icon and
// finally the command id itself.
int CSTKControl::GetIconId() const {
    if (m_nCustomIconId > 0)
        return m_nCustomIconId;
    if (m_nIconId > 0)
        return m_nIconId;
    if (m_pAction && m_pAction->GetIconId() > 0)
        return m_pAction->GetIconId();
    return m_nId;
}

int CSTKControl::GetHelpId() const {
    if (m_nHelpId > 0)
        return m_nHelpId;
    if (m_pAction && m_pAction->GetHelpId() > 0)
        return m_pAction->GetHelpId();
    return m_nId;
}

CSTKImageManagerIcon* CSTKControl::GetImage(int width) const {
    const int id = GetIconId();
    if (id <= 0)
        return nullptr;
    // A width of 0 asks for the icon width of the control or, failing that, of its bar. A control
    // without a bar uses the shared image manager.
    if (width == 0)
        width = GetIconSizeOrBar().cx;
    const CSTKImageManager* images = m_pParent ? m_pParent->GetImageManager() : &CSTKImageManager::Instance();
    return images->GetImage(static_cast<win::UINT>(id), width);
}

// -1 means no custom style and 0 no style of its own, which leaves the fallback style.
int CSTKControl::GetStyle() const {
    if (m_buttonCustomStyle != -1)
        return m_buttonCustomStyle;
    return m_buttonStyle != 0 ? m_buttonStyle : m_buttonFallbackStyle;
}

// Changes only the given bits and returns whether any of them was set before, so a caller can
// restore the state.
win::BOOL CSTKControl::SetHideFlag(win::DWORD flag, win::BOOL hide) {
    const win::BOOL was = (m_dwHideFlags & flag) != 0;
    if (hide)
        m_dwHideFlags |= flag;
    else
        m_dwHideFlags &= ~flag;
    return was;
}

// Each hide bit is a separate reason to hide. With bits 0x3 set and 0x1 ignored, 0x2 remains and
// the control is hidden. Even with no bit left, an invisible action still hides it.
win::BOOL CSTKControl::IsVisible(win::DWORD ignore) const {
    if ((m_dwHideFlags & ~ignore) != 0)
        return win::FALSE;
    return !m_pAction || m_pAction->IsVisible();
}

// Takes -1 besides true and false: GetEnabled then asks the action.
void CSTKControl::SetEnabled(int enabled) {
    if (enabled == m_bEnabled)
        return;
    m_bEnabled = enabled;
    RedrawParent(win::FALSE);
    NotifyStateChanged();
}

int CSTKControl::GetEnabled() const {
    if (m_bEnabled == -1)
        return m_pAction ? m_pAction->GetEnabled() : win::TRUE;
    // In customise mode a disabled control that has an action counts as enabled, as OnClick would
    // otherwise return before it reached the customise handling.
    if (m_pAction) {
        const CSTKCommandBars* bars = m_pAction->GetCommandBars();
        if (bars && bars->IsCustomizeMode())
            return win::TRUE;
    }
    return m_bEnabled;
}

void CSTKControl::SetChecked(int checked) {
    if (checked == m_bChecked)
        return;
    m_bChecked = checked;
    RedrawParent(win::FALSE);
    NotifyStateChanged();
}

// -1 follows the action, and without an action means not checked.
int CSTKControl::GetChecked() const {
    if (m_bChecked == -1)
        return m_pAction ? m_pAction->GetChecked() : win::FALSE;
    return m_bChecked;
}

void CSTKControl::SetRarelyUsed(win::BOOL rare) {
    m_bExpanded = rare;
    // A control no longer rarely used must not stay hidden by the expand flag. Marking it as rare
    // does not hide it here.
    if (!rare)
        SetHideFlag(stkHideExpand, win::FALSE);
}

win::SIZE CSTKControl::GetIconSizeOrBar() const {
    // Both sides have to be positive; otherwise the bar's icon size is used, or 16 by 16 without a
    // bar.
    if (m_szIcon.cx > 0 && m_szIcon.cy > 0)
        return m_szIcon;
    return m_pParent ? m_pParent->GetIconSize() : win::SIZE{16, 16};
}

win::SIZE CSTKControl::GetButtonSize() const { return m_pParent ? m_pParent->GetButtonSize() : win::SIZE{23, 22}; }

CSTKCommandBars* CSTKControl::GetCommandBars() const {
    if (m_pControls)
        return m_pControls->GetCommandBars();
    return m_pParent ? m_pParent->GetCommandBars() : nullptr;
}

// Leaves the old action before joining the new one; null only leaves. The return value is 0 when
// no action is given.
int CSTKControl::SetAction(CSTKControlAction* action) {
    if (m_pAction) {
        CSTKControlAction* old = m_pAction;
        old->RemoveControl(this);
    }
    if (!action)
        return 0;
    // The index is read before the control is added, so one that the new action did not hold yet
    // gives -1, which is returned as 0.
    const int at = action->IndexOf(this);
    action->AddControl(this);
    return at >= 0 ? at : 0;
}

void CSTKControl::OnActionChanging(int) {}

void CSTKControl::OnActionChanged(int property) {
    // Visibility changes the room needed on the bar and so calls for a new layout; for other
    // properties a redraw is enough.
    if (property == stkActionVisible)
        DelayLayoutParent();
    else
        RedrawParent(win::FALSE);
}

// In a popup the caption shows whatever the style. Elsewhere an empty caption never shows, an
// explicit style decides next, and only then the control type.
win::BOOL CSTKControl::IsCaptionVisible() const {
    if (m_pParent && m_pParent->GetType() == stkBarTypePopup)
        return win::TRUE;
    if (GetCaption().IsEmpty())
        return win::FALSE;
    switch (GetStyle()) {
    case stkButtonCaption:
    case stkButtonIconAndCaption:
    case stkButtonIconAndCaptionBelow: return win::TRUE;
    case stkButtonIcon: return win::FALSE;
    default: break;
    }
    switch (m_controlType) {
    case stkControlButton:
    case stkControlButtonPopup:
    // Under the default style a button shows its text only when it has no image.
    case stkControlSplitButtonPopup: return GetImage(0) == nullptr;
    case stkControlPopup:
    case stkControlLabel:
    case stkControlCheckBox:
    case stkControlRadioButton: return win::TRUE;
    default: return win::FALSE;
    }
}

// Compares what customising can change, not the momentary state: enabled and checked are left out,
// and of the hide flags only the customise bit counts. The other control must not be null.
win::BOOL CSTKControl::Compare(const CSTKControl* other) const {
    return GetStyle() == other->GetStyle() && m_controlType == other->m_controlType && m_nId == other->m_nId &&
           m_dwFlags == other->m_dwFlags && m_bBeginGroup == other->m_bBeginGroup &&
           GetIconId() == other->GetIconId() && m_strCaption == other->m_strCaption &&
           m_strTooltipText == other->m_strTooltipText && m_strDescriptionText == other->m_strDescriptionText &&
           m_strCustomCaption == other->m_strCustomCaption && m_buttonCustomStyle == other->m_buttonCustomStyle &&
           m_strParameter == other->m_strParameter &&
           (m_dwHideFlags & stkHideCustomize) == (other->m_dwHideFlags & stkHideCustomize) &&
           m_nWidth == other->m_nWidth;
}

// The action is shared with the source, not duplicated. The fields are written directly instead of
// through their setters, so no prompt is loaded for the id and no state change is announced.
void CSTKControl::Copy(const CSTKControl* source, win::BOOL) {
    m_nId = source->m_nId;
    SetAction(source->m_pAction);
    m_nTag = source->m_nTag;
    m_dwFlags = source->m_dwFlags;
    m_controlType = source->m_controlType;
    m_strCaption = source->m_strCaption;
    m_strCustomCaption = source->m_strCustomCaption;
    m_strShortcutText = source->m_strShortcutText;
    m_strShortcutTextAuto = source->m_strShortcutTextAuto;
    m_strTooltipText = source->m_strTooltipText;
    m_strDescriptionText = source->m_strDescriptionText;
    m_strParameter = source->m_strParameter;
    m_strKeyboardTip = source->m_strKeyboardTip;
    m_nCustomIconId = source->m_nCustomIconId;
    m_nIconId = source->m_nIconId;
    m_nHelpId = source->m_nHelpId;
    m_bTemporary = source->m_bTemporary;
    m_strCategory = source->m_strCategory;
    m_dwHideFlags = source->m_dwHideFlags;
    m_bDefaultItem = source->m_bDefaultItem;
    m_bEnabled = source->m_bEnabled;
    m_bChecked = source->m_bChecked;
    m_buttonCustomStyle = source->m_buttonCustomStyle;
    m_buttonStyle = source->m_buttonStyle;
    // A set width is raised to the minimum: 20 with a minimum of 50 becomes 50. A width of 0 or
    // less is copied unchanged.
    m_nWidth = source->m_nWidth > 0 ? std::max(source->m_nWidth, GetCustomizeMinWidth()) : source->m_nWidth;
    m_nHeight = source->m_nHeight;
    m_szIcon = source->m_szIcon;
    m_bBeginGroup = source->m_bBeginGroup;
    m_bCloseSubMenuOnClick = source->m_bCloseSubMenuOnClick;
    m_nExecuteOnPressInterval = source->m_nExecuteOnPressInterval;
    m_mapDocTemplatesAssigned = source->m_mapDocTemplatesAssigned;
    m_mapDocTemplatesExcluded = source->m_mapDocTemplatesExcluded;
}

void CSTKControl::OnRemoved() {
    if (m_pAction)
        SetAction(nullptr);
}

win::SIZE CSTKControl::GetSize(win::CDC* dc) {
    CSTKPaintManager* pm = m_pParent ? m_pParent->GetPaintManager() : CSTKPaintManager::Instance();
    // The same paint routine measures and draws; FALSE asks for the size only, so both follow one
    // set of rules.
    return pm->DrawControl(dc, this, win::FALSE);
}

void CSTKControl::Draw(win::CDC* dc) {
    CSTKPaintManager* pm = m_pParent ? m_pParent->GetPaintManager() : CSTKPaintManager::Instance();
    pm->DrawControl(dc, this, win::TRUE);
}

// Returns the site's answer, or 0 if there is no site with a window. Without a given site the
// bar's owner is used.
win::LRESULT CSTKControl::NotifySite(win::CWnd* site, win::UINT code) {
    if (!site)
        site = m_pParent ? m_pParent->GetOwnerSite() : nullptr;
    if (!site || !site->GetSafeHwnd())
        return 0;
    STKNMHDR_CONTROL record;
    record.code = code;
    return NotifySiteRecord(site, record);
}

win::LRESULT CSTKControl::NotifySiteRecord(win::CWnd* site, STKNMHDR_CONTROL& record) {
    if (!site)
        site = m_pParent ? m_pParent->GetOwnerSite() : nullptr;
    if (!site || !site->GetSafeHwnd())
        return 0;
    // The id and the control are filled in here, so callers set only the code and any extra fields
    // of their record.
    record.idFrom = static_cast<win::UINT_PTR>(m_nId);
    record.pControl = this;
    const win::UINT code = record.code;
    const win::HWND hwnd = site->GetSafeHwnd();
    const win::LRESULT answer = win::SendMessage(hwnd, STKWM_CONTROLNOTIFY, static_cast<win::WPARAM>(m_nId),
                                                 reinterpret_cast<win::LPARAM>(&record));
    // A nonzero answer ends the routing; 0 counts as not handled and lets the command map try.
    if (answer != 0)
        return answer;
    // The owner's command map may take the notification as a notify.
    win::CWnd* owner = m_pParent ? win::CWnd::FromHandle(hwnd) : nullptr;
    if (!owner)
        return 0;
    win::LRESULT result = 0;
    // This has the layout MFC's message maps expect for a notify: the result pointer first, then
    // the record.
    struct {
        win::LRESULT* pResult;
        void* pNMHDR;
    } notify{&result, &record};
    // The low word is the code and the high word WM_NOTIFY (0x4E), so a code of 5 becomes
    // 0x004E0005.
    const int routed = static_cast<int>((code & 0xFFFF) | (static_cast<win::UINT>(win::WM_NOTIFY) << 16));
    if (owner->OnCmdMsg(static_cast<win::UINT>(m_nId), routed, &notify, nullptr))
        return result;
    return 0;
}

void CSTKControl::SendCommand(win::BOOL byNotify) {
    SendCommandTo(m_pParent ? m_pParent->GetOwnerSite() : nullptr, byNotify);
}

void CSTKControl::SendCommandTo(win::CWnd* site, win::BOOL byNotify) {
    if (!site)
        return;
    // A nonzero answer to the notification means the site dealt with it, and no WM_COMMAND
    // follows.
    if (byNotify && NotifySite(site, STKN_EXECUTE) != 0)
        return;
    // The handle is read again because the notification may have destroyed the window.
    if (site->GetSafeHwnd())
        win::SendMessage(site->GetSafeHwnd(), win::WM_COMMAND, static_cast<win::WPARAM>(m_nId), 0);
}

void CSTKControl::OnExecute() {
    CSTKMenuSoundPlayer::Instance().PlaySystemSound(CSTKMenuSoundPlayer::kMenuCommand);
    // 2 marks a control on a bar as pressed while its command runs; controls in a popup do not
    // show this.
    m_bPressed = m_pParent && m_pParent->GetPosition() != stkBarPopup ? 2 : 0;
    CSTKCommandBars* bars = GetCommandBars();
    if (bars) {
        bars->SetCommandUsed(m_nId);
        // A command of a menu marks the menu's opener as used too.
        if (m_pParent && m_pParent->GetType() == stkBarTypePopup && m_pParent->GetControlPopup())
            bars->SetCommandUsed(m_pParent->GetControlPopup()->GetID());
    }
    // The command may destroy the bar (a command that closes the frame):
    // the control lives on through this reference and the bar is looked
    // at again afterwards.
    InternalAddRef();
    // A command chosen in a menu closes every open menu first; a menu
    // tracked for its choice takes the id instead of the command.
    // The route is taken before the menus close: a closed menu no longer
    // knows its opener.
    int* slot = nullptr;
    win::CWnd* site = m_pParent ? m_pParent->GetOwnerSite() : nullptr;
    if (m_pParent && m_pParent->GetPosition() == stkBarPopup && m_pParent->GetType() == stkBarTypePopup &&
        m_bCloseSubMenuOnClick) {
        // The slot is fetched from the root menu before the menus are closed, for the same reason
        // as the site.
        slot = m_pParent->GetRootParent()->GetReturnCommandSlot();
        CSTKMouseManager::Instance().SendTrackLostAll();
    }
    // With a slot the id is only stored and nothing is sent. A control with id 0 sends nothing
    // either.
    if (slot)
        *slot = m_nId;
    else if (m_nId != 0)
        SendCommandTo(site, win::TRUE);
    // Brings the state up to date after the command, for a control on a bar or in a menu that
    // stays open. m_pParent is tested again as the command may have taken the control off its bar.
    if ((!m_bCloseSubMenuOnClick || m_bPressed) && m_pParent) {
        m_bPressed = 0;
        m_pParent->OnIdleUpdateCmdUI();
        RedrawParent(win::FALSE);
    }
    InternalRelease();
}

void CSTKControl::OnClick(win::BOOL keyboard, win::POINT point) {
    if (!GetEnabled() || !m_pParent)
        return;
    if (CSTKCommandBars* bars = GetCommandBars(); bars && bars->IsCustomizeMode()) {
        // In customise mode a mouse press selects or drags the control, a key does nothing, and in
        // neither case does the command run.
        if (!keyboard) {
            m_pParent->SetPopuped(-1);
            m_pParent->SetSelected(-1);
            OnCustomizeMouseDown(point);
        }
        return;
    }
    // On a bar the command waits until the button is released over the control. In a popup, or
    // from the keyboard, it runs at once.
    if (!keyboard && m_pParent->GetPosition() != stkBarPopup && m_pParent->GetType() != stkBarTypePopup) {
        TrackPress();
        return;
    }
    OnExecute();
}

// Runs its own message loop from the press to the release and executes only if the button came up
// over the control. An empty rectangle stands for the whole control.
void CSTKControl::TrackPress(win::RECT rect) {
    if (!m_pParent || !m_pParent->GetSafeHwnd())
        return;
    if (isEmptyRect(rect))
        rect = m_rcControl;
    CSTKCommandBar* bar = m_pParent;
    const win::HWND hwnd = bar->GetSafeHwnd();
    bar->SetSelected(m_nIndex, 0);
    m_bPressed = 1;
    RedrawParent(win::FALSE);
    // Commands and messages handled in the loop may remove the control; this keeps it alive up to
    // the last line.
    InternalAddRef();

    win::SetCapture(hwnd);
    const bool repeat = m_nExecuteOnPressInterval > 0;
    // A repeating control sends its first command at once and the next ones on each timer tick.
    if (repeat) {
        win::SetTimer(hwnd, kExecuteOnPressTimer, static_cast<win::UINT>(m_nExecuteOnPressInterval), nullptr);
        SendCommand();
    }
    bool click = false;
    bool sawMouse = false;
    win::POINT last{0, 0};
    // Losing the capture or leaving the bar ends the press without a click.
    while (m_pParent && win::GetCapture() == hwnd) {
        win::MSG msg;
        // GetMessage returns 0 for WM_QUIT, which is posted again so that the outer message loop
        // ends as well.
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == win::WM_LBUTTONUP) {
            if (msg.hwnd == hwnd) {
                sawMouse = true;
                // While captured the mouse can be left of or above the window, so the words are
                // read as signed: 0xFFFB is -5, not 65531.
                last = win::POINT{static_cast<short>(msg.lParam & 0xFFFF),
                                  static_cast<short>((msg.lParam >> 16) & 0xFFFF)};
            }
            // If no position was seen for this window the mouse is taken not to have moved, and
            // the selection alone decides.
            click = m_bSelected != 0 && (!sawMouse || inside(rect, last));
            break;
        }
        if (msg.message == win::WM_TIMER && msg.hwnd == hwnd && msg.wParam == kExecuteOnPressTimer) {
            // With the mouse off the control the timer runs on but sends nothing, so moving back
            // resumes the commands.
            if (m_bSelected)
                SendCommand();
            continue;
        }
        if (msg.message == win::WM_MOUSEMOVE && msg.hwnd == hwnd) {
            sawMouse = true;
            last = win::POINT{static_cast<short>(msg.lParam & 0xFFFF), static_cast<short>((msg.lParam >> 16) & 0xFFFF)};
            // Moving off the control lifts the selection and moving back restores it; a redraw
            // follows only on a change.
            if (OnSetSelected(inside(rect, last) ? 1 : 0))
                RedrawParent(win::FALSE);
            continue;
        }
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
    // A command may have destroyed the window together with its timer.
    if (repeat && win::IsWindow(hwnd))
        win::KillTimer(hwnd, kExecuteOnPressTimer);
    m_bPressed = click && !repeat && m_pParent && m_pParent->GetPosition() != stkBarPopup ? 2 : 0;
    if (win::GetCapture() == hwnd)
        win::ReleaseCapture();
    // The selection made for the press is taken back before the command runs, while the bar may
    // still exist.
    if (m_bSelected && m_pParent) {
        m_pParent->SetSelected(-1, 0);
        m_bSelected = 0;
        m_pParent->SetPressedIndex(m_nIndex);
    }
    // A repeating control has already sent its commands, so the release adds none.
    if (click && !repeat) {
        OnExecute();
        m_bPressed = 0;
    }
    RedrawParent(win::FALSE);
    InternalRelease();
}

// Returns whether the selection changed. The bar is told of each change, but a disabled control
// being selected is not redrawn here.
win::BOOL CSTKControl::OnSetSelected(int selected) {
    if (selected == m_bSelected)
        return win::FALSE;
    m_bSelected = selected;
    if (m_pParent)
        m_pParent->OnControlSelected(this, selected);
    if (!GetEnabled() && selected == 1)
        return win::TRUE;
    RedrawParent(selected == 0);
    return win::TRUE;
}

void CSTKControl::OnMouseHover() {
    // Resting on this control closes whatever popup is open on the bar.
    if (m_pParent && m_pParent->GetPopuped() != -1)
        m_pParent->SetPopuped(-1);
}

// Acts as a keyboard click, so there is no wait for a mouse release.
void CSTKControl::OnUnderlineActivate() { OnClick(win::TRUE); }

void CSTKControl::RedrawParent(win::BOOL) {
    if (m_pParent)
        m_pParent->RedrawControl(this);
}

void CSTKControl::DelayLayoutParent() {
    if (m_pParent)
        m_pParent->DelayLayout();
}

win::BOOL CSTKControl::IsCustomizeResizeEdge(win::POINT point) const {
    const win::RECT& r = m_rcControl;
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom)
        return win::FALSE;
    // The left edge is 3 pixels wide and the right one 2: for a control from 10 to 60 that is x 10
    // to 12 and 58 to 59.
    return point.x < r.left + 3 || point.x >= r.right - 2 ? win::TRUE : win::FALSE;
}

namespace {

// The 2-pixel inverted frame of a customise resize on the desktop.
void customizeResizeFrame(win::HDC dc, const win::RECT& r) {
    // Inverting the same frame again restores the screen. The sides leave out the corners, which
    // would otherwise be inverted twice and vanish.
    const int w = r.right - r.left, h = r.bottom - r.top;
    win::PatBlt(dc, r.left, r.top, w, 2, win::DSTINVERT);
    win::PatBlt(dc, r.left, r.bottom - 2, w, 2, win::DSTINVERT);
    win::PatBlt(dc, r.left, r.top + 2, 2, h - 4, win::DSTINVERT);
    win::PatBlt(dc, r.right - 2, r.top + 2, 2, h - 4, win::DSTINVERT);
}

}  // namespace

// Drags one vertical edge in a message loop with only a frame on the screen; the width is set
// after the release. Returns TRUE only if the width changed.
win::BOOL CSTKControl::OnCustomizeResize(win::POINT point) {
    CSTKCommandBars* bars = GetCommandBars();
    CSTKCommandBar* bar = m_pParent;
    if (!bar || !bars || !bar->GetSafeHwnd() || !IsCustomizeResizeEdge(point))
        return win::FALSE;
    const win::HWND hwnd = bar->GetSafeHwnd();
    // The bar, the control and the selection are held across the loop.
    InternalAddRef();
    bar->InternalAddRef();
    // The selection is taken off during the drag and put back afterwards. The bar is painted at
    // once, as it cannot paint while the desktop is locked.
    CSTKControl* selection = bars->GetDragControl();
    bars->SetDragControl(nullptr);
    bar->Redraw();
    win::UpdateWindow(hwnd);
    win::SetCapture(hwnd);
    if (win::HCURSOR cursor = CSTKResourceManager::Instance().LoadCursor(kCustomizeResizeCursor))
        win::SetCursor(cursor);
    const win::HWND desktop = win::GetDesktopWindow();
    // The lock stops other windows from painting over the inverted frame, which would leave traces
    // when it is inverted back. The DC has to be asked for with the matching flag to draw despite
    // the lock.
    win::LockWindowUpdate(desktop);
    win::HDC dc = win::GetDCEx(desktop, nullptr, win::DCX_WINDOW | win::DCX_CACHE | win::DCX_LOCKWINDOWUPDATE);
    win::RECT frame = m_rcControl;
    // The frame is drawn on the desktop, so the two corners are changed from the bar's coordinates
    // to the screen's.
    win::MapWindowPoints(hwnd, nullptr, reinterpret_cast<win::POINT*>(&frame), 2);
    const win::RECT original = frame;
    // The right edge moves unless the press was on the left one.
    const bool rightEdge = point.x >= m_rcControl.left + 3;
    win::POINT start = point;
    win::ClientToScreen(hwnd, &start);
    const int minWidth = std::max(1, GetCustomizeMinWidth());
    customizeResizeFrame(dc, frame);
    bool accepted = false;
    while (win::IsWindow(hwnd) && win::GetCapture() == hwnd) {
        win::MSG msg;
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == win::WM_LBUTTONUP) {
            accepted = true;
            break;
        }
        // Escape leaves accepted false, so the old width stays.
        if (msg.message == win::WM_KEYDOWN && msg.wParam == static_cast<win::WPARAM>(win::VK_ESCAPE))
            break;
        if (msg.message == win::WM_MOUSEMOVE) {
            win::POINT cursor{0, 0};
            win::GetCursorPos(&cursor);
            // Each move is worked out from the original rectangle, so limits reached on the way
            // leave no error. With 100 to 160, a minimum of 20 and a right edge pulled 58 to the
            // left, 102 is raised to 120.
            win::RECT next = original;
            if (rightEdge)
                next.right = std::max(original.left + minWidth, original.right + cursor.x - start.x);
            else
                next.left = std::min(original.right - minWidth, original.left + cursor.x - start.x);
            if (next.left != frame.left || next.right != frame.right) {
                // The first call wipes the old frame by inverting it again, the second draws the
                // new one.
                customizeResizeFrame(dc, frame);
                frame = next;
                customizeResizeFrame(dc, frame);
            }
            continue;
        }
        win::DispatchMessage(&msg);
    }
    // The last frame is wiped before the DC is released and the desktop unlocked.
    customizeResizeFrame(dc, frame);
    win::ReleaseDC(desktop, dc);
    win::LockWindowUpdate(nullptr);
    if (win::GetCapture() == hwnd)
        win::ReleaseCapture();
    const int width = frame.right - frame.left;
    const bool changed = accepted && width != original.right - original.left;
    // Messages handled in the loop may have moved the control to another bar; then neither
    // selection nor width is touched.
    if (m_pParent == bar)
        bars->SetDragControl(selection);
    if (changed && m_pParent == bar) {
        SetWidth(width);
        bar->OnRecalcLayout();
    }
    if (win::IsWindow(hwnd))
        bar->Redraw();
    bar->InternalRelease();
    InternalRelease();
    return changed ? win::TRUE : win::FALSE;
}

// Selects the control and starts dragging it, or resizes it if it was already selected and was
// pressed on an edge.
void CSTKControl::OnCustomizeMouseDown(win::POINT point) {
    CSTKCommandBars* bars = GetCommandBars();
    CSTKCommandBar* bar = m_pParent;
    if (!bar || !bars || !bar->GetSafeHwnd())
        return;
    // The selection's edge resizes it instead of moving it.
    if (bars->GetDragControl() == this && IsCustomizeResizeAllow() && IsCustomizeResizeEdge(point)) {
        OnCustomizeResize(point);
        return;
    }
    // The drag runs a message loop: the control and its bar are held.
    InternalAddRef();
    bar->InternalAddRef();
    bars->SetDragControl(this);
    // The drag works in screen coordinates, as the mouse can leave this bar.
    win::ClientToScreen(bar->GetSafeHwnd(), &point);
    const int effect = STKCustomizeDragDrop(this, point);
    // A move, or a drop that nothing accepted, takes the control off this bar; any other effect
    // leaves it. The step is skipped if the control is no longer on this bar.
    if ((effect == kDropNone || effect == kDropMove) && m_pParent == bar && m_pControls) {
        bar->SetPopuped(-1);
        bar->SetSelected(-1);
        if (bars->GetDragControl() == this)
            bars->SetDragControl(nullptr);
        CSTKControls* controls = m_pControls;
        // The control's group start passes to its right neighbour, so the separator is not lost
        // with it.
        if (m_bBeginGroup)
            if (CSTKControl* next = controls->GetAt(m_nIndex + 1))
                next->SetBeginGroup(win::TRUE);
        // The second control is about to be first, where no group starts. This comes after the
        // step above and overrides it for index 0.
        if (m_nIndex == 0)
            if (CSTKControl* second = controls->GetAt(1))
                second->SetBeginGroup(win::FALSE);
        // Removal comes last because the neighbours are found through m_nIndex, which is valid
        // only while the control is in the collection.
        controls->Remove(this);
        bar->OnRecalcLayout();
        bar->Redraw();
    }
    bar->InternalRelease();
    InternalRelease();
}

}  // namespace VNT
