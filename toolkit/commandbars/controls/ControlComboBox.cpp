// The command-bar combo box: its edit field, the hint, completion from the
// list, focus on the box's behalf and the keys and wheel while focused.

#include "platform/comctl/edit/EditMessages.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/ComboBoxList.h"
#include "toolkit/commandbars/controls/ControlComboBox.h"
#include "toolkit/commandbars/controls/AutoCompleteWnd.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageManagerIcon.h"

#include <cstdio>

namespace VNT {

// Keeps a command bar's edit field, its drop-down list and the box's focus state in step. Events
// of the edit window come in through the small edit-control overrides near the end and are passed
// to the box, while the list drives the box through UpdateFromList. The edit window is made late,
// in SetRect, once the bar has a window; it can be destroyed and made again while the edit object
// lives on. Between windows the text survives in m_strEditText; m_bTextStale says that it must be
// read again, and m_bShowingHint that it is not the user's.
IMPLEMENT_DYNCREATE(CSTKControlComboBox, CSTKControlPopup)
IMPLEMENT_DYNAMIC(CSTKControlComboBoxEditCtrl, CSTKEdit)

namespace {

bool comboRectSame(const win::RECT& a, const win::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The high bit of GetKeyState means the key is down. The low bit is only the toggle state, so it
// is masked away.
bool comboKeyDown(int key) { return (win::GetKeyState(key) & 0x8000) != 0; }

}  // namespace

// A text of exactly 32767 characters passes whole; one of 32768 loses its last character and
// leaves a line on stderr.
win::CString STKCutComboText(const win::CString& text) {
    if (text.GetLength() <= kComboMaxTextLength)
        return text;
    std::fprintf(stderr, "combo box: a text of %d characters is cut at %d\n", text.GetLength(), kComboMaxTextLength);
    return text.Left(kComboMaxTextLength);
}

CSTKControlComboBox::CSTKControlComboBox() {
    m_controlType = stkControlComboBox;
    m_nWidth = 100;
    SetCommandBar(new CSTKControlComboBoxList);
}

CSTKControlComboBox::~CSTKControlComboBox() {
    // A list still open for this box closes without calling back into it:
    // the box is half gone.
    m_bFocused = win::FALSE;
    if (CSTKControlComboBoxList* list = GetList(); list && list->GetComboBox() == this) {
        list->ForgetComboBox();
        list->SetTrackingMode(0, win::FALSE, win::FALSE);
    }
    // m_bFocused was cleared directly, not through SetFocused, so a lock count still held has to
    // be given back here or the mouse manager would stay locked after the box is gone.
    holdMouseLock(false);
    delete m_pAutoComplete;
    m_pAutoComplete = nullptr;
    if (m_pEdit) {
        // The back pointer goes before the window does, so GetOwnerControl answers null while the
        // window is torn down and the edit no longer names a half-destroyed box as its owner.
        m_pEdit->SetComboBox(nullptr);
        if (m_pEdit->GetSafeHwnd())
            m_pEdit->DestroyWindow();
        delete m_pEdit;
    }
}

// The popup's bar need not be a combo list, so the cast can give null. Callers here test the
// result before they use it.
CSTKControlComboBoxPopupBar* CSTKControlComboBox::GetComboBoxPopupBar() const {
    return dynamic_cast<CSTKControlComboBoxPopupBar*>(GetCommandBar());
}

CSTKControlComboBoxList* CSTKControlComboBox::GetList() const {
    return dynamic_cast<CSTKControlComboBoxList*>(GetCommandBar());
}

int CSTKControlComboBox::AddString(const win::CString& text) {
    CSTKControlComboBoxList* list = GetList();
    return list ? list->AddString(STKCutComboText(text)) : -1;
}

int CSTKControlComboBox::InsertString(int index, const win::CString& text) {
    CSTKControlComboBoxList* list = GetList();
    return list ? list->InsertString(index, STKCutComboText(text)) : -1;
}

void CSTKControlComboBox::DeleteItem(int index) {
    CSTKControlComboBoxList* list = GetList();
    if (list && index >= 0 && index < list->GetCount())
        list->DeleteString(index);
}

void CSTKControlComboBox::ResetContent() {
    if (CSTKControlComboBoxList* list = GetList())
        list->ResetContent();
    m_nCurSel = -1;
}

int CSTKControlComboBox::GetCount() const {
    CSTKControlComboBoxList* list = GetList();
    return list ? list->GetCount() : 0;
}

win::CString CSTKControlComboBox::GetItemText(int index) const {
    CSTKControlComboBoxPopupBar* list = GetComboBoxPopupBar();
    return list ? list->GetText(index) : win::CString();
}

// With the default limit of 12, a list of 30 items shows 12 rows and one of 5 shows 5. An empty
// list still gets one row.
int CSTKControlComboBox::GetListRowCount() const {
    const int count = GetCount();
    if (count <= 0)
        return 1;
    return m_nDropDownItemCount < count ? m_nDropDownItemCount : count;
}

void CSTKControlComboBox::SetDropDown(win::BOOL dropDown) {
    dropDown = dropDown ? win::TRUE : win::FALSE;
    // An unchanged style is not always a reason to stop: a box on a bar that should have an edit
    // object but has none yet goes on, so that the layout reaches SetRect, which makes it.
    if (dropDown == m_bDropDown && (dropDown == (m_pEdit != nullptr) || !m_pParent))
        return;
    m_bDropDown = dropDown;
    if (!dropDown && m_pEdit)
        destroyEditWindow();
    // The new style may leave the rectangle as it was, and SetRect would then return early. The
    // flag makes it place the edit anyway.
    m_bForcePlacement = win::TRUE;
    DelayLayoutParent();
}

// The window always goes, but the object goes only when m_bDropDown is already FALSE, so the
// caller must set the style first. The back pointer stays set while the window is destroyed, which
// lets the last text reach OnEditWindowDestroyed.
void CSTKControlComboBox::destroyEditWindow() {
    if (!m_pEdit)
        return;
    if (m_pEdit->GetSafeHwnd())
        m_pEdit->DestroyWindow();
    if (!m_bDropDown) {
        m_pEdit->SetComboBox(nullptr);
        delete m_pEdit;
        m_pEdit = nullptr;
    }
}

void CSTKControlComboBox::SetLabelWidth(int width) {
    if (width == m_nLabelWidth)
        return;
    m_nLabelWidth = width;
    DelayLayoutParent();
}

void CSTKControlComboBox::SetThumbWidth(int width) {
    if (width == m_nThumbWidth)
        return;
    m_nThumbWidth = width;
    DelayLayoutParent();
}

win::BOOL CSTKControlComboBox::IsInCustomizeMode() const {
    const CSTKCommandBars* bars = GetCommandBars();
    return bars && bars->IsCustomizeMode();
}

// The window is read only when a change has marked the cache stale. Without a window the cached
// text is the answer whatever the flag says. The result refers to the cache itself, so a caller
// that needs the old text across a change must copy it.
const win::CString& CSTKControlComboBox::GetEditTextRaw() const {
    if (hasEditWindow() && m_bTextStale) {
        m_strEditText = m_pEdit->ReadText();
        m_bTextStale = win::FALSE;
    }
    return m_strEditText;
}

win::CString CSTKControlComboBox::textWithoutHint() const { return m_bShowingHint ? win::CString() : GetEditTextRaw(); }

// A box without an edit field has no text of its own; its text is that of the selected item.
win::CString CSTKControlComboBox::GetEditText() const {
    if (!m_bDropDown)
        return GetItemText(GetCurSel());
    return textWithoutHint();
}

void CSTKControlComboBox::SetEditText(const win::CString& text) {
    const win::CString cut = STKCutComboText(text);
    win::CString shown = cut;
    const bool editFocused = hasEditWindow() && win::GetFocus() == m_pEdit->GetSafeHwnd();
    // The hint appears only for an empty text in a field without focus, so it never stands in the
    // way of typing. With the hint "Find" and no focus, setting an empty text shows "Find", while
    // GetEditText still answers an empty string.
    m_bShowingHint = cut.IsEmpty() && !m_strEditHint.IsEmpty() && !editFocused && !m_bFocused;
    if (m_bShowingHint)
        shown = m_strEditHint;
    // The window is written only when its text differs, since rewriting the same text would
    // needlessly disturb the caret and selection.
    if (hasEditWindow() && GetEditTextRaw() != shown)
        m_pEdit->SetTextQuietly(shown);
    m_strEditText = shown;
    m_bTextStale = win::FALSE;
    RedrawParent(win::FALSE);
}

// Sending the user's text through SetEditText again decides afresh what shows. A field showing the
// old hint counts as empty, so it takes the new hint, or goes blank if that one is empty.
void CSTKControlComboBox::SetEditHint(const win::CString& hint) {
    const win::CString text = textWithoutHint();
    m_strEditHint = hint;
    SetEditText(text);
}

void CSTKControlComboBox::OnEditWindowDestroyed(const win::CString& text) {
    m_strEditText = text;
    m_bTextStale = win::FALSE;
}

// A list with items is the authority. m_nCurSel answers only while there are none: after
// SetCurSel(3) on an empty list the answer is 3.
int CSTKControlComboBox::GetCurSel() const {
    CSTKControlComboBoxPopupBar* list = GetComboBoxPopupBar();
    if (list && list->HasListItems())
        return list->GetCurSel();
    return m_nCurSel;
}

void CSTKControlComboBox::SetCurSel(int index) {
    // Both values must match before the call is dropped, because the list can move its own
    // selection without m_nCurSel being told.
    if (index == m_nCurSel && index == GetCurSel())
        return;
    m_nCurSel = index;
    if (CSTKControlComboBoxPopupBar* list = GetComboBoxPopupBar())
        list->SetCurSel(index);
    // The flag makes OnSelChanged copy the item into the edit and keeps OnEditChanged from
    // completing or moving the list in return. The former value is put back, not FALSE, so a
    // nested call does not end the outer update early.
    const win::BOOL was = m_bUpdatingFromList;
    m_bUpdatingFromList = win::TRUE;
    OnSelChanged();
    m_bUpdatingFromList = was;
}

void CSTKControlComboBox::UpdateFromList() {
    const win::BOOL was = m_bUpdatingFromList;
    m_bUpdatingFromList = win::TRUE;
    OnSelChanged();
    m_bUpdatingFromList = was;
}

// The edit text changes before the owner is told, so an owner that reads the text on
// STK_CBN_SELCHANGE gets the new item. A selection of -1 empties the field, which can bring the
// hint back.
void CSTKControlComboBox::OnSelChanged() {
    if (m_bUpdatingFromList) {
        const int selected = GetCurSel();
        SetEditText(selected >= 0 ? GetItemText(selected) : win::CString());
    }
    RedrawParent(win::FALSE);
    NotifySite(STK_CBN_SELCHANGE);
}

void CSTKControlComboBox::OnEditChanged() {
    // Whatever the user typed is the user's, even the hint's own words.
    m_bShowingHint = win::FALSE;
    CSTKControlComboBoxPopupBar* list = GetComboBoxPopupBar();
    const win::CString text = GetEditTextRaw();
    if (!m_bUpdatingFromList && m_bAutoComplete && !m_bLastKeyDeleted && hasEditWindow() && list) {
        int start = 0, end = 0;
        m_pEdit->GetSel(start, end);
        // Completion needs the caret at the very end with nothing selected; text typed in the
        // middle of a word is left alone.
        if (!text.IsEmpty() && start == end && end == text.GetLength()) {
            // From the top of the list: the first item that begins so.
            const int found = list->FindString(-1, text);
            if (found >= 0) {
                const win::CString item = list->GetText(found);
                if (item.GetLength() > text.GetLength()) {
                    m_pEdit->SetTextQuietly(item);
                    m_strEditText = item;
                    m_bTextStale = win::FALSE;
                    // The caret ends where the typing stopped and the added part is selected, so
                    // the next character replaces it. If "Ar" finds "Arial", this is SetSel(5, 2):
                    // "ial" is selected and the caret stands after "Ar".
                    m_pEdit->SetSel(item.GetLength(), text.GetLength());
                    m_pEdit->SendMessage(win::EM_SCROLLCARET, 0, 0);
                }
            }
        }
        // One completion until the next key.
        m_bLastKeyDeleted = win::TRUE;
    }
    if (list && !m_bUpdatingFromList) {
        // The text is read again because completion may have lengthened it: "Ar" completed to
        // "Arial" now matches that item exactly and selects it. A mere prefix only scrolls the
        // list to the first such item and leaves nothing selected.
        const win::CString now = GetEditTextRaw();
        const int exact = list->FindStringExact(-1, now);
        if (exact >= 0) {
            list->SetCurSel(exact);
        } else {
            const int prefix = now.IsEmpty() ? -1 : list->FindString(-1, now);
            if (prefix >= 0)
                list->SetTopIndex(prefix);
            list->SetCurSel(-1);
        }
    }
    NotifySite(STK_CBN_EDITCHANGE);
}

// A popup bar shows the caption in any case. Elsewhere it needs a text, and either a button style
// with a caption or combo style 1.
win::BOOL CSTKControlComboBox::IsCaptionVisible() const {
    if (m_pParent && m_pParent->GetType() == stkBarTypePopup)
        return win::TRUE;
    if (GetCaption().IsEmpty())
        return win::FALSE;
    const int style = GetStyle();
    return style == stkButtonCaption || style == stkButtonIconAndCaption || style == stkButtonIconAndCaptionBelow ||
           m_nComboStyle == 1;
}

// The field is a window of its own and does not vanish with the drawn control, so each change of
// the hide flags or the placement has to be carried over to it.
void CSTKControlComboBox::updateEditVisibility() {
    if (!hasEditWindow())
        return;
    m_pEdit->ShowInPlace(m_pParent && m_pParent->GetSafeHwnd() && IsVisible());
}

// Creates, moves and recreates the edit window. The parent bar's layout must reach this method
// before the field can appear, which is why the setters above ask for a layout instead of touching
// the window.
void CSTKControlComboBox::SetRect(const win::RECT& rect) {
    const win::HWND barWnd = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
    // A new edit style or a move to another bar needs a new window. Only the window is destroyed
    // here; the edit object is kept and gets its next window further down.
    if (hasEditWindow() && (m_bRecreateEdit || win::GetParent(m_pEdit->GetSafeHwnd()) != barWnd))
        m_pEdit->DestroyWindow();
    m_bRecreateEdit = win::FALSE;
    if (m_bDropDown && !m_pEdit) {
        m_pEdit = CreateEditControl();
        m_pEdit->SetComboBox(this);
    }
    // The same rectangle ends the work only if nothing is owed: an edit object still without a
    // window, because the bar had none last time, must go on.
    if (comboRectSame(rect, m_rcControl) && (hasEditWindow() || !m_pEdit) && !m_bForcePlacement)
        return;
    m_rcControl = rect;
    m_bForcePlacement = win::FALSE;
    if (!m_pEdit || !barWnd)
        return;
    if (!hasEditWindow()) {
        // The text is taken while there is no window, so it comes from the cache. The hint is left
        // out, or it would return as the user's own text.
        const win::CString text = textWithoutHint();
        if (!m_pEdit->CreateEdit(m_dwEditStyle | win::WS_CHILD | win::ES_AUTOHSCROLL, win::RECT{0, 0, 0, 0}, m_pParent,
                                 0))
            return;
        if (!GetEnabled())
            win::EnableWindow(m_pEdit->GetSafeHwnd(), win::FALSE);
        CSTKControlComboBoxAutoCompleteWnd::Reattach(m_pAutoComplete, m_pEdit->GetSafeHwnd(),
                                                     m_dwShellAutoCompleteFlags);
        m_strEditText = text;
        m_bShowingHint = win::FALSE;
        m_bTextStale = win::FALSE;
        SetEditText(text);
    }
    m_pEdit->ApplyBarFont(m_pParent);
    // A field with the focus keeps its text untouched, so a layout in the middle of typing does no
    // harm. Otherwise the call settles again whether the hint shows.
    if (win::GetFocus() != m_pEdit->GetSafeHwnd())
        SetEditText(textWithoutHint());
    const int left = rect.left + m_nLabelWidth + 4;
    const int right = rect.right - m_nThumbWidth - 3;
    // For a box from (0,0) to (200,22) with a label of 50 and a button of 15, the field starts at
    // 54 and ends at 182: 128 wide and, with 3 off the top and bottom, 16 high.
    m_pEdit->MoveWindow(left, rect.top + 3, right - left, rect.bottom - 3 - (rect.top + 3), win::TRUE);
    updateEditVisibility();
}

// The list joins the command bars of the new parent. Losing the parent destroys only the edit
// window; the object stays, and a later SetRect on another bar gives it a new window.
void CSTKControlComboBox::SetParent(CSTKCommandBar* parent) {
    CSTKControl::SetParent(parent);
    CSTKCommandBar* list = GetCommandBar();
    if (parent && list && parent->GetCommandBars() && list->GetCommandBars() != parent->GetCommandBars())
        list->SetCommandBars(parent->GetCommandBars());
    if (!parent && hasEditWindow())
        m_pEdit->DestroyWindow();
}

void CSTKControlComboBox::SetHideFlags(win::DWORD flags) {
    if (flags == m_dwHideFlags)
        return;
    m_dwHideFlags = flags;
    updateEditVisibility();
    DelayLayoutParent();
}

void CSTKControlComboBox::OnCalcDynamicSize(win::DWORD mode) {
    // Only the docking bit is changed, so other reasons for hiding survive. SetHideFlags ignores
    // an equal value, which keeps a size calculation from asking for a new layout each time.
    SetHideFlags((mode & stkLayoutVertDock) ? (m_dwHideFlags | stkHideDockingPosition)
                                            : (m_dwHideFlags & ~stkHideDockingPosition));
}

void CSTKControlComboBox::SetEnabled(int enabled) {
    if (enabled == m_bEnabled)
        return;
    CSTKControl::SetEnabled(enabled);
    if (hasEditWindow())
        win::EnableWindow(m_pEdit->GetSafeHwnd(), GetEnabled() ? win::TRUE : win::FALSE);
    RedrawParent(win::TRUE);
}

void CSTKControlComboBox::OnRemoved() {
    updateEditVisibility();
    CSTKControl::OnRemoved();
}

win::BOOL CSTKControlComboBox::Compare(const CSTKControl* other) const {
    return dynamic_cast<const CSTKControlComboBox*>(other) && CSTKControlPopup::Compare(other);
}

void CSTKControlComboBox::Copy(const CSTKControl* source, win::BOOL recursive) {
    // The list is the box's own: only its items are copied.
    CSTKControl::Copy(source, recursive);
    const auto* combo = dynamic_cast<const CSTKControlComboBox*>(source);
    if (!combo)
        return;
    m_dwEditStyle = combo->m_dwEditStyle;
    m_nComboStyle = combo->m_nComboStyle;
    m_strEditHint = combo->m_strEditHint;
    SetDropDown(combo->m_bDropDown);
    m_bAutoComplete = combo->m_bAutoComplete;
    m_dwShellAutoCompleteFlags = combo->m_dwShellAutoCompleteFlags;
    m_nEditIconId = combo->m_nEditIconId;
    m_nDropDownItemCount = combo->m_nDropDownItemCount;
    // Two boxes that share one list are skipped, so a list is never copied onto itself.
    if (CSTKControlComboBoxList* list = GetList(); list && combo->GetList() && combo->GetList() != list)
        list->CopyItems(combo->GetList());
    // The source's hint must not become the copy's text. The hint and the style were copied first,
    // so an empty text shows the right hint at once.
    SetEditText(combo->textWithoutHint());
}

win::BOOL CSTKControlComboBox::OnSetPopup(win::BOOL popup) {
    if (popup) {
        m_bExecuted = win::FALSE;
        // The selection at opening is kept so that OnListClosed can go back to it when the list
        // closes without a choice.
        m_nSelAtFocus = GetCurSel();
        // The box's list and the shell's drop-down never show together.
        if (m_pAutoComplete && m_pAutoComplete->GetDropdown())
            win::SetWindowPos(m_pAutoComplete->GetDropdown(), nullptr, 0, 0, 0, 0,
                              win::SWP_HIDEWINDOW | win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER |
                                  win::SWP_NOACTIVATE);
    }
    const win::BOOL done = CSTKControlPopup::OnSetPopup(popup);
    // The focus enters the field only after the list has really opened, and not in customize mode,
    // where the box is being arranged and not used.
    if (popup && done && hasEditWindow() && win::GetFocus() != m_pEdit->GetSafeHwnd() && !IsInCustomizeMode())
        win::SetFocus(m_pEdit->GetSafeHwnd());
    return done;
}

void CSTKControlComboBox::DrawItem(win::DRAWITEMSTRUCT* item) {
    CSTKControlComboBoxList* list = GetList();
    CSTKCommandBar* parent = GetParent();
    CSTKPaintManager* pm = parent ? parent->GetPaintManager() : nullptr;
    // Windows sends an itemID of -1 for an empty list box. The field is unsigned, so the cast is
    // what makes that value show up as negative.
    if (!item || !item->hDC || !list || !pm || static_cast<int>(item->itemID) < 0)
        return;
    win::CDC* dc = win::CDC::FromHandle(item->hDC);
    const win::BOOL selected = (item->itemState & win::ODS_SELECTED) ? win::TRUE : win::FALSE;
    win::RECT r = item->rcItem;
    // A selected item looks like a selected menu entry.
    if (selected)
        pm->DrawRectangle(dc, r, win::TRUE, win::FALSE, win::TRUE, win::FALSE, win::FALSE, stkBarTypePopup,
                          stkBarPopup);
    else
        dc->FillSolidRect(&r, win::GetSysColor(win::COLOR_WINDOW));
    const int index = static_cast<int>(item->itemID);
    // Each row takes the image whose id is the list's icon id plus the index: with 100, the row at
    // index 3 draws image 103. A negative list id means no icons, and a sum of 0 is skipped.
    if (const int iconId = list->GetListIconId(); iconId >= 0 && iconId + index > 0) {
        const CSTKImageManager* images = parent->GetImageManager();
        CSTKImageManagerIcon* icon = images ? images->GetImage(static_cast<win::UINT>(iconId + index)) : nullptr;
        if (icon) {
            // Centres the icon in the row: for a row from 20 to 38 and an icon 16 high, the top is
            // (58 - 16) / 2 = 21.
            const win::POINT at{r.left + 2, (r.top + r.bottom - icon->GetHeight()) / 2};
            icon->DrawImage(item->hDC, at, selected ? icon->GetHotIcon() : icon->GetIcon(), win::SIZE{});
            r.left += icon->GetWidth() + 2;
        }
    }
    const win::COLORREF ink = pm->GetRectangleTextColor(selected, win::FALSE, win::TRUE, win::FALSE, win::FALSE,
                                                        stkBarTypePopup, stkBarPopup);
    win::CFont* font = pm->GetControlFont(parent->GetPosition(), win::FALSE);
    const win::HGDIOBJ oldFont =
        font && font->GetSafeHandle() ? win::SelectObject(item->hDC, font->GetSafeHandle()) : nullptr;
    const win::COLORREF oldInk = win::SetTextColor(item->hDC, ink);
    const int oldMode = win::SetBkMode(item->hDC, win::TRANSPARENT);
    const win::CString text = list->GetText(index);
    r.left += 3;
    win::DrawText(item->hDC, text.GetString(), text.GetLength(), &r,
                  win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX);
    // The device context belongs to the caller, so its mode, colour and font are put back as they
    // were.
    win::SetBkMode(item->hDC, oldMode);
    win::SetTextColor(item->hDC, oldInk);
    if (oldFont)
        win::SelectObject(item->hDC, oldFont);
}

void CSTKControlComboBox::OnListClosed(win::BOOL executed) {
    if (executed)
        return;
    // Undoes the selection only for an unfocused box without an edit. While such a box has the
    // focus, SetFocused(FALSE) decides about the undo later.
    if (!m_pEdit && !m_bFocused)
        SetCurSel(m_nSelAtFocus);
    NotifySite(STK_CBN_SELENDCANCEL);
}

void CSTKControlComboBox::OnClick(win::BOOL keyboard, win::POINT point) {
    if (m_pEdit && m_pEdit->IsComposing())
        return;
    if (IsInCustomizeMode() || !m_pParent) {
        CSTKControl::OnClick(keyboard, point);
        return;
    }
    // The first keyboard activation only gives the box the focus; the next one, with the box
    // focused, runs its command.
    if (keyboard && GetEnabled()) {
        if (m_bFocused)
            OnExecute();
        else
            SetFocused(win::TRUE);
        return;
    }
    // A click on a focused box whose list is open closes the list, where the base class would be
    // asked to handle it as a fresh click.
    if (GetPopuped() && m_bFocused) {
        m_pParent->SetPopuped(-1);
        return;
    }
    CSTKControlPopup::OnClick(keyboard, point);
}

void CSTKControlComboBox::OnExecute() {
    if ((GetCurSel() >= 0 && GetPopuped()) || (!m_pEdit && m_bFocused))
        NotifySite(STK_CBN_SELENDOK);
    // Set before the list closes, because closing may take the focus away and SetFocused would
    // then treat the choice as cancelled. The selection kept for undo moves to the chosen item for
    // the same reason.
    m_bExecuted = win::TRUE;
    m_nSelAtFocus = GetCurSel();
    // The chosen item ends the list: it closes before the command runs.
    if (GetPopuped() && m_pParent)
        m_pParent->SetPopuped(-1);
    CSTKControl::OnExecute();
}

win::BOOL CSTKControlComboBox::OnSetSelected(int selected) {
    // The plain control's selection: selecting never opens the list.
    const win::BOOL changed = CSTKControl::OnSetSelected(selected);
    if (!selected)
        SetFocused(win::FALSE);
    if (hasEditWindow())
        win::InvalidateRect(m_pEdit->GetSafeHwnd(), nullptr, win::TRUE);
    return changed;
}

void CSTKControlComboBox::OnUnderlineActivate() {
    CSTKCommandBars::ClosePopups();
    SetFocused(win::TRUE);
}

void CSTKControlComboBox::SetFocused(win::BOOL focused) {
    focused = focused ? win::TRUE : win::FALSE;
    if (focused == m_bFocused)
        return;
    // The state changes before any call to win::SetFocus, which sends its focus messages at once.
    // They come back here through OnEditSetFocus or OnEditKillFocus, and the test above then stops
    // the second pass.
    m_bFocused = focused;
    const win::HWND hwnd = hasEditWindow() ? m_pEdit->GetSafeHwnd() : nullptr;
    if (focused) {
        m_nSelAtFocus = GetCurSel();
        m_bExecuted = win::FALSE;
        if (hwnd && win::GetFocus() != hwnd)
            win::SetFocus(hwnd);
        if (m_pParent) {
            m_pParent->SetTrackingMode(win::TRUE, win::FALSE, win::FALSE);
            m_pParent->SetSelected(GetIndex());
        }
        holdMouseLock(true);
        NotifySite(STK_CBN_SETFOCUS);
    } else {
        // Without an edit, leaving the box without running it is a cancel, so the selection of
        // focus time returns. An open list is left to OnListClosed.
        if (!m_bExecuted && !m_pEdit && !GetPopuped()) {
            SetCurSel(m_nSelAtFocus);
            NotifySite(STK_CBN_SELENDCANCEL);
        }
        // The focus is handed back only if the field still has it. If the user has already moved
        // to another window, it stays there.
        if (hwnd && win::GetFocus() == hwnd) {
            win::SetFocus(CSTKEdit::FocusBackWindow(m_hwndFocusBack, m_pParent));
        }
        m_hwndFocusBack = nullptr;
        holdMouseLock(false);
        NotifySite(STK_CBN_KILLFOCUS);
    }
    RedrawParent(win::TRUE);
}

void CSTKControlComboBox::holdMouseLock(bool hold) {
    // The lock is a counter and not a switch, so a second raise or lower for the same box would
    // upset the count for other holders.
    if (hold == (m_bHoldsMouseLock != win::FALSE))
        return;
    m_bHoldsMouseLock = hold ? win::TRUE : win::FALSE;
    CSTKMouseManager::Instance().m_nLock += hold ? 1 : -1;
}

void CSTKControlComboBox::OnEditSetFocus(win::CWnd* oldWnd) {
    if (m_bShowingHint) {
        m_bShowingHint = win::FALSE;
        if (hasEditWindow())
            m_pEdit->SetTextQuietly(win::CString());
        m_strEditText = win::CString();
        m_bTextStale = win::FALSE;
    }
    // This is the text that Escape brings back through RestoreFocusState.
    m_strSavedText = GetEditText();
    m_bLastKeyDeleted = win::TRUE;
    // Only the first window is remembered. If the focus returns to the field while the box still
    // counts as focused, the original place to go back to is kept until SetFocused clears it.
    if (!m_hwndFocusBack)
        m_hwndFocusBack = CSTKEdit::FocusBackWindow(oldWnd ? oldWnd->GetSafeHwnd() : nullptr, m_pParent);
    if (m_pParent && m_pParent->GetPopuped() != -1 && m_pParent->GetPopuped() != m_nIndex)
        m_pParent->SetPopuped(-1);
    SetFocused(win::TRUE);
    if (m_pAutoComplete)
        m_pAutoComplete->SetupHooks(true);
    // The list follows the text of focus time.
    if (CSTKControlComboBoxPopupBar* list = GetComboBoxPopupBar()) {
        const win::CString text = GetEditTextRaw();
        if (!text.IsEmpty())
            list->SetCurSel(list->FindStringExact(-1, text));
    }
}

void CSTKControlComboBox::OnEditKillFocus() {
    if (m_pAutoComplete)
        m_pAutoComplete->SetupHooks(false);
    // The box gives up its focus before the hint is considered, since SetEditText shows no hint
    // while m_bFocused is set.
    SetFocused(win::FALSE);
    if (!m_strEditHint.IsEmpty() && GetEditTextRaw().IsEmpty())
        SetEditText(win::CString());
    if (GetPopuped() && m_pParent)
        m_pParent->SetPopuped(-1);
}

void CSTKControlComboBox::RestoreFocusState() {
    if (GetPopuped() && m_pParent)
        m_pParent->SetPopuped(-1);
    // The list and the field are restored separately and without OnSelChanged: the saved text may
    // match no item, and going through the selection would then replace it with an empty one.
    if (CSTKControlComboBoxPopupBar* list = GetComboBoxPopupBar())
        list->SetCurSel(m_nSelAtFocus);
    m_nCurSel = m_nSelAtFocus;
    if (m_pEdit)
        SetEditText(m_strSavedText);
}

// Answers 2 for keys left to the field, 1 for keys the box claims, and 0 when unfocused, for Tab
// and Return, and for Escape outside a popup bar. The order of the tests counts: an unfinished
// composition comes before Escape and the list keys.
int CSTKControlComboBox::OnHookKeyDown(win::UINT key, win::LPARAM keyData) {
    if (!m_bFocused)
        return 0;
    // The flag also serves as "no completion now": OnEditChanged and OnEditSetFocus set it as
    // well, and only a key other than Delete or Backspace clears it here. Without this, Backspace
    // over a completed tail would bring the tail straight back.
    m_bLastKeyDeleted = key == win::VK_DELETE || key == win::VK_BACK;
    if (m_pEdit && m_pEdit->IsComposing())
        return 2;
    if (key == win::VK_TAB || key == win::VK_RETURN)
        return 0;
    if (key == win::VK_ESCAPE) {
        RestoreFocusState();
        SetFocused(win::FALSE);
        return m_pParent && m_pParent->GetPosition() == stkBarPopup ? 1 : 0;
    }
    const bool alt = comboKeyDown(win::VK_MENU);
    const bool ctrl = comboKeyDown(win::VK_CONTROL);
    // AltGr arrives as Ctrl and Alt together, so the test for Ctrl keeps characters typed with it
    // from being tried as menu keys.
    if (alt && !ctrl && hasEditWindow()) {
        CSTKCommandBars* bars = GetCommandBars();
        if (bars && bars->OnFrameAccel(key))
            return 1;
    }
    // Alt with Up or Down, or F4 alone, goes through the mouse path of OnClick, which opens a
    // closed list and closes an open one.
    if (((key == win::VK_UP || key == win::VK_DOWN) && alt) || (key == win::VK_F4 && !alt)) {
        OnClick(win::FALSE, win::POINT{0, 0});
        return 1;
    }
    // While the shell's drop-down shows, the moving keys are its.
    if (m_pAutoComplete && m_pAutoComplete->ForwardKey(key, keyData, alt))
        return 1;
    CSTKControlComboBoxPopupBar* list = GetComboBoxPopupBar();
    const bool listKey = key == win::VK_PRIOR || key == win::VK_NEXT || key == win::VK_UP || key == win::VK_DOWN;
    // A box without an edit gives the list each key that gets this far and claims it. With an
    // edit, only Page Up, Page Down, Up and Down without Alt go to the list.
    if (!m_pEdit || (listKey && !alt)) {
        if (list)
            list->ProcessHookKeyDown(this, key, keyData);
        return 1;
    }
    // Editing keys are the field's.
    return 2;
}

win::BOOL CSTKControlComboBox::OnHookMouseWheel(int delta) {
    if (!m_bFocused || GetPopuped() || m_dwShellAutoCompleteFlags != 0)
        return win::FALSE;
    CSTKControlComboBoxPopupBar* list = GetComboBoxPopupBar();
    if (!list)
        return win::FALSE;
    // Only the sign of the delta counts, so 240 moves the selection as far as 120 does. The turn
    // is handed on as an arrow key and thus follows the same path as the keyboard.
    list->ProcessHookKeyDown(this, delta <= 0 ? win::VK_DOWN : win::VK_UP, 0);
    return win::TRUE;
}

CSTKControl* CSTKControlComboBoxEditCtrl::GetOwnerControl() const { return m_pComboBox; }

void CSTKControlComboBoxEditCtrl::FocusOwner() {
    if (m_pComboBox)
        m_pComboBox->SetFocused(win::TRUE);
}

void CSTKControlComboBoxEditCtrl::OnOwnerSetFocus(win::CWnd* oldWnd) { m_pComboBox->OnEditSetFocus(oldWnd); }

void CSTKControlComboBoxEditCtrl::OnOwnerKillFocus() { m_pComboBox->OnEditKillFocus(); }

void CSTKControlComboBoxEditCtrl::OnOwnerWindowDestroyed(const win::CString& text) {
    m_pComboBox->OnEditWindowDestroyed(text);
}

void CSTKControlComboBoxEditCtrl::OnOwnerTextChanged(win::BOOL typed) {
    // The cache is marked stale before OnEditChanged runs, or completion would work on the text
    // from before the key. Changes not made by typing stop here, so they start no completion.
    m_pComboBox->MarkTextStale();
    if (typed)
        m_pComboBox->OnEditChanged();
}

win::BOOL CSTKControlComboBoxEditCtrl::IsOwnerShowingHint() const { return m_pComboBox->IsShowingHint(); }

win::BOOL CSTKControlComboBoxEditCtrl::OnOwnerMouseWheel(int delta) { return m_pComboBox->OnHookMouseWheel(delta); }

void CSTKControlComboBoxEditCtrl::OnOwnerAutoCompleteShown() { m_pComboBox->OnShellDropdownShown(); }

// The flags are kept even when there is no edit window yet; SetRect uses them when it makes one.
void CSTKControlComboBox::SetAutoComplete(win::DWORD flags) {
    m_dwShellAutoCompleteFlags = flags;
    CSTKControlComboBoxAutoCompleteWnd::Reattach(m_pAutoComplete, hasEditWindow() ? m_pEdit->GetSafeHwnd() : nullptr,
                                                 flags, m_bFocused != win::FALSE);
}

void CSTKControlComboBox::OnShellDropdownShown() {
    if (GetPopuped() && m_pParent)
        m_pParent->SetPopuped(-1);
}

}  // namespace VNT
