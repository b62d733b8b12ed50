/*
 * Runs the edit field of a command bar as a rich-edit window when the library loads and as a plain
 * edit otherwise, and links it to the control that owns it. Window messages and reflected parent
 * notifications are turned into calls on virtual hooks, which the derived class forwards to its
 * control. The hooks run only after GetOwnerControl has answered non-null, so a window without an
 * owner behaves mostly like an ordinary edit. Text changes carry a typed flag worked out from the
 * focus and a suppress flag. Grey hint or disabled text is coloured by two routes, one per kind of
 * window.
 */
#include "toolkit/commandbars/controls/Edit.h"

#include "toolkit/commandbars/controls/AutoCompleteWnd.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ControlMessages.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Ime.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/Modules.h"
#include "platform/window/Windows.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/CDC.h"

#include <string>

namespace VNT {

using win::CEdit;
IMPLEMENT_DYNAMIC(CSTKEdit, CEdit)
IMPLEMENT_DYNAMIC(CSTKControlEditCtrl, CSTKEdit)

const STKRichEditLibrary& STKRichEditLibrary::Get() {
    // The lambda runs on the first call only; later calls get the same record, so every edit in
    // the process agrees on the class.
    static const STKRichEditLibrary library = [] {
        STKRichEditLibrary found;
        // The controls' registration puts the rich-edit libraries in the
        // system table.
        win::RegisterControlClasses();
        // The module handle is not kept or freed: the library has to stay loaded, because its
        // window class exists only as long as it does.
        if (win::LoadLibrary("RICHED20.DLL")) {
            found.className = "RichEdit20A";
            found.version2 = win::TRUE;
        } else if (win::LoadLibrary("RICHED32.DLL")) {
            found.className = "RICHEDIT";
        }
        return found;
    }();
    return library;
}

win::BOOL CSTKEdit::CreateEdit(win::DWORD style, const win::RECT& rect, win::CWnd* parent, win::UINT id) {
    // A new window has been sent no colours yet, so the remembered pair is reset; otherwise
    // RefreshCharFormat could find it equal and skip a recreated window.
    m_crSentText = m_crSentBack = 0xFFFFFFFF;
    const STKRichEditLibrary& rich = STKRichEditLibrary::Get();
    if (!rich.className) {
        m_bRich = win::FALSE;
        return Create(style, rect, parent, id);
    }
    if (!win::CWnd::Create(rich.className, "", style, rect, parent, id))
        return win::FALSE;
    m_bRich = win::TRUE;
    // A rich edit sends EN_CHANGE only when its event mask asks for it, and OnChildNotify depends
    // on that notification to see text changes.
    SendMessage(win::EM_SETEVENTMASK, 0, static_cast<win::LPARAM>(win::ENM_CHANGE));
    // The text mode can be changed only while the control is empty, so this comes straight after
    // creation.
    SendMessage(win::EM_SETTEXTMODE, win::TM_PLAINTEXT | win::TM_SINGLELEVELUNDO, 0);
    return win::TRUE;
}

void CSTKEdit::PlaceCompositionWindow() {
    win::POINT caret{0, 0};
    // The caret is shared by the windows of a thread, so its position means something for this
    // edit only while the edit has the focus.
    if (!m_hWnd || win::GetFocus() != m_hWnd || !win::GetCaretPos(&caret))
        return;
    win::COMPOSITIONFORM form;
    form.dwStyle = win::CFS_POINT;
    form.ptCurrentPos = caret;
    win::HIMC context = win::ImmGetContext(m_hWnd);
    win::ImmSetCompositionWindow(context, &form);
    win::ImmReleaseContext(m_hWnd, context);
}

void CSTKEdit::RefreshCharFormat() {
    if (!m_bRich || !m_hWnd)
        return;
    CSTKControl* owner = GetOwnerControl();
    // Without an owner the text is never grey, and the hint and enabled state are not asked for.
    const bool grey = owner && (IsOwnerShowingHint() || !owner->GetEnabled());
    const win::COLORREF text = win::GetSysColor(grey ? win::COLOR_GRAYTEXT : win::COLOR_WINDOWTEXT);
    const win::COLORREF back = win::GetSysColor(win::COLOR_WINDOW);
    if (text == m_crSentText && back == m_crSentBack)
        return;
    // Stored before the messages go out, so a paint they cause finds the colours unchanged and
    // returns early instead of sending them again.
    m_crSentText = text;
    m_crSentBack = back;
    // The version-2 record carries the back colour too; the first version's
    // is the 60-byte head of the same layout.
    win::CHARFORMAT2 format;
    // The control tells the two record layouts apart by cbSize, so the size has to match the
    // library that was loaded.
    format.cbSize = STKRichEditLibrary::Get().version2 ? sizeof(win::CHARFORMAT2) : sizeof(win::CHARFORMAT);
    format.dwMask = win::CFM_COLOR | win::CFM_BACKCOLOR;
    format.crTextColor = text;
    format.crBackColor = back;
    // In plain-text mode the whole text shares one format, so setting the default format recolours
    // text already there as well.
    SendMessage(win::EM_SETCHARFORMAT, win::SCF_DEFAULT, reinterpret_cast<win::LPARAM>(&format));
    SendMessage(win::EM_SETBKGNDCOLOR, 0, static_cast<win::LPARAM>(back));
}

win::CString CSTKEdit::ReadText() const {
    if (!m_hWnd)
        return win::CString();
    const int length = win::GetWindowTextLength(m_hWnd);
    // One extra place holds the terminating null: for "abc" the length is 3, the buffer 4, and
    // GetWindowText answers 3, to which the string is then cut. A failed read answers 0 and gives
    // an empty string.
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const int got = win::GetWindowText(m_hWnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return win::CString(text.c_str());
}

void CSTKEdit::SetTextQuietly(const win::CString& text) {
    if (!GetSafeHwnd())
        return;
    // The old value is put back rather than FALSE, so a call nested inside another leaves the
    // outer one still suppressed. The change notification arrives during SetWindowText, while the
    // flag is set.
    const win::BOOL was = m_bSuppressNotify;
    m_bSuppressNotify = win::TRUE;
    SetWindowText(text);
    m_bSuppressNotify = was;
}

void CSTKEdit::ShowInPlace(bool show) {
    if (!m_hWnd)
        return;
    // The zero position and size are ignored because of the no-move and no-size flags.
    win::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                      (show ? win::SWP_SHOWWINDOW : win::SWP_HIDEWINDOW) | win::SWP_NOSIZE | win::SWP_NOMOVE |
                          win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

void CSTKEdit::ApplyBarFont(CSTKCommandBar* bar) {
    CSTKPaintManager* pm = bar ? bar->GetPaintManager() : nullptr;
    win::CFont* font = pm ? pm->GetControlFont(bar->GetPosition(), win::FALSE) : nullptr;
    if (font && font->GetSafeHandle())
        SendMessage(win::WM_SETFONT, reinterpret_cast<win::WPARAM>(font->GetSafeHandle()), 0);
    SetMargins(0, 0);
}

win::HWND CSTKEdit::FocusBackWindow(win::HWND remembered, const CSTKCommandBar* bar) {
    // The remembered handle may belong to a window destroyed since, so it is checked before use.
    // The result can still be null when there is no bar or site.
    if (remembered && win::IsWindow(remembered))
        return remembered;
    win::CWnd* site = bar ? bar->GetOwnerSite() : nullptr;
    return site ? site->GetSafeHwnd() : nullptr;
}

win::BOOL CSTKEdit::IsContextCommandEnabled(win::UINT id) const {
    if (!m_hWnd)
        return win::FALSE;
    int start = 0, end = 0;
    GetSel(start, end);
    // A bare caret gives equal ends, such as 4 and 4, and counts as no selection.
    const bool selection = end > start;
    const bool writable = (GetStyle() & win::ES_READONLY) == 0 && win::IsWindowEnabled(m_hWnd);
    switch (id) {
    case kIdEditCut: return selection && writable ? win::TRUE : win::FALSE;
    case kIdEditCopy: return selection ? win::TRUE : win::FALSE;
    case kIdEditPaste: return writable && win::IsClipboardFormatAvailable(win::CF_TEXT) ? win::TRUE : win::FALSE;
    default: return win::FALSE;
    }
}

void CSTKEdit::ShowContextMenu(win::POINT screen) {
    CSTKControl* owner = GetOwnerControl();
    CSTKCommandBars* bars = owner ? owner->GetCommandBars() : nullptr;
    if (!bars || bars->IsCustomizeMode() || !m_hWnd)
        return;
    CSTKCommandBars::ClosePopups();
    if (win::GetFocus() != m_hWnd)
        FocusOwner();
    // A select-all still queued from the focus change goes first.
    win::MSG pending;
    // This must come before the items are made: their enabled state is read from the selection,
    // which the queued message is about to change.
    while (win::PeekMessage(&pending, m_hWnd, win::EM_SETSEL, win::EM_SETSEL, win::PM_REMOVE))
        SendMessage(pending.message, pending.wParam, pending.lParam);
    CSTKPopupBar* menu = CSTKPopupBar::CreatePopupBar(bars);
    const struct {
        win::UINT id;
        const char* caption;
    } items[] = {{kIdEditCut, "Cu&t"}, {kIdEditCopy, "&Copy"}, {kIdEditPaste, "&Paste"}};
    for (const auto& item : items) {
        CSTKControl* control = menu->GetControls()->Add(stkControlButton, static_cast<int>(item.id));
        control->SetCaption(item.caption);
        control->SetFlags(control->GetFlags() | stkFlagManualUpdate);
        control->SetEnabled(IsContextCommandEnabled(item.id));
    }
    // The edit may be destroyed while the menu is up. The handle is copied so that the code after
    // tracking touches no member of this object.
    const win::HWND self = m_hWnd;
    const win::UINT flags = win::TPM_RETURNCMD | win::TPM_NONOTIFY |
                            (owner->GetParent() && owner->GetParent()->IsLayoutRTL() ? win::TPM_RIGHTALIGN : 0);
    const int chosen = CSTKCommandBars::TrackPopupMenu(menu, flags, screen.x, screen.y, GetParent());
    // Released ahead of the window check, so the early return does not leave the menu behind.
    menu->InternalRelease();
    if (!win::IsWindow(self))
        return;
    // Closing the menu without a choice matches none of the ids, and nothing is sent.
    if (chosen == static_cast<int>(kIdEditCut))
        win::SendMessage(self, win::WM_CUT, 0, 0);
    else if (chosen == static_cast<int>(kIdEditCopy))
        win::SendMessage(self, win::WM_COPY, 0, 0);
    else if (chosen == static_cast<int>(kIdEditPaste))
        win::SendMessage(self, win::WM_PASTE, 0, 0);
}

// Cases that break go on to the base class at the end; cases that return have either called it
// themselves, to fix the order around it, or swallow the message.
win::LRESULT CSTKEdit::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    CSTKControl* owner = GetOwnerControl();
    switch (message) {
    case win::WM_SETFOCUS: {
        // In customise mode the box is a thing to move, not to type into.
        const CSTKCommandBars* bars = owner ? owner->GetCommandBars() : nullptr;
        if (bars && bars->IsCustomizeMode())
            return 0;
        // The owner hears of the focus before the edit handles it; on WM_KILLFOCUS the order is
        // reversed.
        if (owner)
            OnOwnerSetFocus(win::CWnd::FromHandle(reinterpret_cast<win::HWND>(wParam)));
        const win::LRESULT answer = win::CEdit::WindowProc(message, wParam, lParam);
        // The whole text ends selected once the focus change has settled.
        SetSel(0, 0);
        // Posted, not sent, so it runs after the messages now being handled. The range 0 to -1
        // means all the text. ShowContextMenu pulls this message out of the queue early when it
        // needs the final selection.
        PostMessage(win::EM_SETSEL, 0, static_cast<win::LPARAM>(-1));
        return answer;
    }
    case win::WM_IME_STARTCOMPOSITION:
    case win::WM_IME_COMPOSITION: {
        // The composition window follows the caret while the composition
        // runs.
        m_bComposing = win::TRUE;
        const win::LRESULT answer = win::CEdit::WindowProc(message, wParam, lParam);
        // Placed after the base class has handled the message, when the caret is at its new
        // position.
        PlaceCompositionWindow();
        return answer;
    }
    case win::WM_IME_ENDCOMPOSITION: m_bComposing = win::FALSE; break;
    case win::WM_KILLFOCUS: {
        m_bComposing = win::FALSE;
        const win::LRESULT answer = win::CEdit::WindowProc(message, wParam, lParam);
        if (owner)
            OnOwnerKillFocus();
        return answer;
    }
    case win::WM_DESTROY:
        // The text is read here because the window still exists during WM_DESTROY; afterwards
        // ReadText would answer an empty string.
        if (owner)
            OnOwnerWindowDestroyed(ReadText());
        break;
    case kSTKAutoCompleteShown:
        if (owner)
            OnOwnerAutoCompleteShown();
        return 0;
    case win::WM_ENABLE:
    case win::WM_PAINT:
        // The hint or the enabled state may have changed without a text
        // change: the colours are checked before every paint.
        RefreshCharFormat();
        break;
    case win::WM_MOUSEWHEEL:
        // The cast to short keeps the sign: a high word of 0xFF88 is a turn of -120, not 65416.
        if (owner && OnOwnerMouseWheel(static_cast<short>(win::HIWORD(wParam))))
            return 0;
        break;
    case win::WM_LBUTTONDOWN:
        // The press is swallowed in customise mode whether or not the control can be moved, so it
        // never places the caret.
        if (owner && owner->GetCommandBars() && owner->GetCommandBars()->IsCustomizeMode()) {
            if (owner->IsCustomizeMovable())
                owner->OnClick(win::FALSE, win::POINT{0, 0});
            return 0;
        }
        break;
    case win::WM_CONTEXTMENU: {
        // Screen coordinates can be negative on a monitor left of or above the primary one, so
        // each half is sign-extended: 0xFFF6 becomes -10.
        win::POINT at{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
        // From the keyboard: below the box.
        if (lParam == -1) {
            win::RECT r{0, 0, 0, 0};
            GetWindowRect(&r);
            at = win::POINT{r.left, r.bottom};
        }
        ShowContextMenu(at);
        // The message ends here even if no menu was shown, so the window's built-in menu does not
        // appear.
        return 0;
    }
    default: break;
    }
    return win::CEdit::WindowProc(message, wParam, lParam);
}

win::BOOL CSTKEdit::OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    CSTKControl* owner = GetOwnerControl();
    if (message == win::WM_COMMAND && win::HIWORD(wParam) == win::EN_CHANGE) {
        if (owner) {
            // Counts as typed only with the focus here and no suppression: SetTextQuietly on a
            // focused edit reports FALSE, and so does a change made while the focus is elsewhere.
            OnOwnerTextChanged(!m_bSuppressNotify && win::GetFocus() == m_hWnd ? win::TRUE : win::FALSE);
            SetMargins(0, 0);
            // A text change can make the hint appear or go, and with it the grey.
            RefreshCharFormat();
        }
        if (result)
            *result = 0;
        return win::TRUE;
    }
    // This is the plain edit's route to grey text; a rich edit does not send this message and
    // relies on RefreshCharFormat. In the normal state the base class answers.
    if (message == win::WM_CTLCOLOREDIT && owner && (IsOwnerShowingHint() || !owner->GetEnabled())) {
        win::CDC* dc = win::CDC::FromHandle(reinterpret_cast<win::HDC>(wParam));
        dc->SetTextColor(win::GetSysColor(win::COLOR_GRAYTEXT));
        dc->SetBkColor(win::GetSysColor(win::COLOR_WINDOW));
        // A system colour brush belongs to the system and must not be deleted.
        if (result)
            *result = reinterpret_cast<win::LRESULT>(win::GetSysColorBrush(win::COLOR_WINDOW));
        return win::TRUE;
    }
    return win::CEdit::OnChildNotify(message, wParam, lParam, result);
}

CSTKControl* CSTKControlEditCtrl::GetOwnerControl() const { return m_pControl; }

void CSTKControlEditCtrl::FocusOwner() {
    if (m_pControl)
        m_pControl->SetFocused(win::TRUE);
}

// This and the forwarding hooks below use m_pControl unchecked, relying on the base class to call
// them only when GetOwnerControl is non-null. A new call site has to keep that check.
void CSTKControlEditCtrl::OnOwnerSetFocus(win::CWnd* oldWnd) { m_pControl->OnSetFocus(oldWnd); }

void CSTKControlEditCtrl::OnOwnerKillFocus() { m_pControl->OnKillFocus(); }

void CSTKControlEditCtrl::OnOwnerWindowDestroyed(const win::CString& text) { m_pControl->OnEditWindowDestroyed(text); }

void CSTKControlEditCtrl::OnOwnerTextChanged(win::BOOL typed) {
    // Any change makes the control's copy of the text stale, but only typing goes on to
    // OnEditChanged, so text set by the program does not come back as user input.
    m_pControl->MarkTextStale();
    if (typed)
        m_pControl->OnEditChanged();
}

win::BOOL CSTKControlEditCtrl::IsOwnerShowingHint() const { return m_pControl->IsShowingHint(); }

}  // namespace VNT
