/*
 * Implements the editing controls that appear inside a property grid row: the small buttons, the
 * text edit and the drop-down list. A press on a button, by mouse or key, ends in the item's
 * OnInplaceButtonDown, while text goes back through OnValidateEdit from the edit and through
 * OnAfterEdit and OnValueChanged from the list. Focus drives the life of an edit: handing it back
 * to the view makes the edit validate and makes the list cancel and destroy its window. Because
 * those callbacks can re-enter these classes, m_pItem is cleared before a window is hidden or
 * destroyed on purpose, and a null m_pItem means that no item is to be told anything.
 */
#include "toolkit/propertygrid/inplace/PropertyGridInplace.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Monitors.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/propertygrid/grid/PropertyGrid.h"
#include "toolkit/propertygrid/item/PropertyGridItem.h"
#include "toolkit/propertygrid/paint/PropertyGridPaintManager.h"
#include "toolkit/propertygrid/view/PropertyGridView.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::LRESULT;
using win::TRUE;

namespace {
// Answer to WM_GETDLGCODE. It makes dialog keyboard handling leave Tab, Enter and Escape to the
// edit, whose WindowProc gives them their meaning.
constexpr LRESULT kInplaceWantAllKeys = 0x0004;

// The high bit of the key state means held down; the low bit is only the toggle state, so it is
// masked off.
bool inplaceShiftDown() { return (win::GetKeyState(win::VK_SHIFT) & 0x8000) != 0; }

// The casts to short keep the sign. With the mouse captured a point can lie left of or above the
// window: a low word of 0xFFFE must become -2, not 65534.
win::POINT inplacePoint(win::LPARAM lParam) {
    return win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

// Right and bottom edges are outside, so two rectangles that share an edge never both claim a
// point. With left 10 and right 20, x = 10 hits and x = 20 misses.
bool inplaceInside(const win::RECT& r, win::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
}  // namespace

// Buttons.

CSTKPropertyGridInplaceButton::CSTKPropertyGridInplaceButton(int id)
    : m_nID(id), m_nWidth(win::GetSystemMetrics(win::SM_CXHTHUMB)) {}

// Drawing also records where the button is. The tracking loop in OnLButtonDown tests the mouse
// against this rectangle, so it must be stored even when there is no paint manager to draw with.
void CSTKPropertyGridInplaceButton::Draw(win::CDC* dc, win::RECT rect) {
    m_rcButton = rect;
    if (m_pGrid && m_pGrid->GetPaintManager())
        m_pGrid->GetPaintManager()->DrawInplaceButton(dc, this);
}

// A button taken out of its collection has no item and so gets no image, even if someone still
// holds a reference to it.
CSTKImageManagerIcon* CSTKPropertyGridInplaceButton::GetImage() const {
    if (!m_pItem || !m_pGrid || !m_pGrid->GetPaintManager())
        return nullptr;
    return m_pGrid->GetPaintManager()->GetImage(m_nImage);
}

// Focus and hot state are kept as one pointer each in the view, not as flags here, so two buttons
// of a view cannot both be focused or both be hot.
BOOL CSTKPropertyGridInplaceButton::IsFocused() const { return m_pGrid && m_pGrid->GetFocusedButton() == this; }

BOOL CSTKPropertyGridInplaceButton::IsHot() const { return m_pGrid && m_pGrid->GetHotButton() == this && m_bEnabled; }

// Tracks the press in its own message loop until the button comes up, capture is lost or the loop
// receives WM_QUIT. Returns TRUE if the press counted, and then the item is told through
// OnInplaceButtonDown, provided it is still attached and in a grid.
BOOL CSTKPropertyGridInplaceButton::OnLButtonDown(win::UINT, win::POINT) {
    if (!m_bEnabled || !m_pGrid || !m_pItem)
        return FALSE;
    CSTKPropertyGridView* view = m_pGrid;
    const win::HWND hwnd = view->GetSafeHwnd();
    // Messages dispatched below may remove this button from its collection, which drops the
    // collection's reference; this one keeps the object alive until the end of the method.
    InternalAddRef();
    m_bPressed = TRUE;
    win::SetFocus(hwnd);
    win::SetCapture(hwnd);
    // Marked hot before the loop starts, so a release without any mouse movement still counts as a
    // press.
    view->SetHotButton(this);
    win::InvalidateRect(hwnd, nullptr, FALSE);
    BOOL pressed = FALSE;
    win::MSG msg{};
    for (;;) {
        if (!win::IsWindow(hwnd) || win::GetCapture() != hwnd) {
            // A lost capture counts as a press.
            pressed = TRUE;
            break;
        }
        if (!win::GetMessage(&msg, nullptr, 0, 0))
            break;
        // The release is consumed here and not dispatched. It counts only while the button is hot,
        // so dragging off the button and letting go cancels the press.
        if (msg.message == win::WM_LBUTTONUP) {
            pressed = IsHot();
            break;
        }
        // Moves over the view are handled here instead of by the view: the button turns hot or
        // plain as the mouse crosses its edge.
        if (msg.message == win::WM_MOUSEMOVE && msg.hwnd == hwnd) {
            view->SetHotButton(inplaceInside(m_rcButton, inplacePoint(msg.lParam)) ? this : nullptr);
            continue;
        }
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
    m_bPressed = FALSE;
    if (win::IsWindow(hwnd)) {
        if (win::GetCapture() == hwnd)
            win::ReleaseCapture();
        win::InvalidateRect(hwnd, nullptr, FALSE);
    }
    // m_pItem is read again because removal during the loop sets it to null.
    if (pressed && m_pItem && m_pItem->GetGridView())
        m_pItem->OnInplaceButtonDown(this);
    InternalRelease();
    return pressed;
}

// Keys act at once, with no pressed state and no tracking loop. The item gets the same call as
// after a mouse press.
void CSTKPropertyGridInplaceButton::OnKeyDown(win::UINT key) {
    if ((key == win::VK_RETURN || key == win::VK_SPACE || key == win::VK_DOWN || key == win::VK_F4) && m_pItem &&
        m_bEnabled)
        m_pItem->OnInplaceButtonDown(this);
}

CSTKPropertyGridInplaceButtons::~CSTKPropertyGridInplaceButtons() { RemoveAll(); }

// The list is emptied before the first release, so code that runs during a release finds an empty
// collection rather than half-released pointers. Clearing m_pItem stops a button that outlives the
// collection from calling the item.
void CSTKPropertyGridInplaceButtons::RemoveAll() {
    std::vector<CSTKPropertyGridInplaceButton*> old;
    old.swap(m_buttons);
    for (CSTKPropertyGridInplaceButton* b : old) {
        b->m_pItem = nullptr;
        b->InternalRelease();
    }
}

// An index out of range gives null here, unlike the verbs collection of the grid, which raises an
// exception.
CSTKPropertyGridInplaceButton* CSTKPropertyGridInplaceButtons::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_buttons[static_cast<std::size_t>(index)] : nullptr;
}

CSTKPropertyGridInplaceButton* CSTKPropertyGridInplaceButtons::Find(int id) const {
    for (CSTKPropertyGridInplaceButton* b : m_buttons)
        if (b->GetID() == id)
            return b;
    return nullptr;
}

// Hidden buttons keep the rectangle of their last drawing, so visibility is checked before any
// rectangle is tested.
CSTKPropertyGridInplaceButton* CSTKPropertyGridInplaceButtons::HitTest(win::POINT point) const {
    if (!m_pItem || !m_pItem->IsInplaceButtonsVisible())
        return nullptr;
    for (CSTKPropertyGridInplaceButton* b : m_buttons)
        if (inplaceInside(b->GetRect(), point))
            return b;
    return nullptr;
}

// Takes over the caller's reference: nothing is added to the count here, and RemoveAt or RemoveAll
// releases it once. The view is copied from the item at this moment. Duplicate ids are not
// checked.
CSTKPropertyGridInplaceButton* CSTKPropertyGridInplaceButtons::Add(CSTKPropertyGridInplaceButton* button) {
    button->m_pItem = m_pItem;
    button->m_pGrid = m_pItem ? m_pItem->GetGridView() : nullptr;
    m_buttons.push_back(button);
    renumber();
    return button;
}

// Keeps m_nIndex equal to the position in the vector; it must run after every insertion or single
// removal.
void CSTKPropertyGridInplaceButtons::renumber() {
    for (int i = 0; i < GetCount(); ++i)
        m_buttons[static_cast<std::size_t>(i)]->m_nIndex = i;
}

// Does nothing for an index out of range. The view's hot and focused pointers are cleared before
// the release, since the release may delete the button and leave them dangling.
void CSTKPropertyGridInplaceButtons::RemoveAt(int index) {
    if (index < 0 || index >= GetCount())
        return;
    CSTKPropertyGridInplaceButton* b = m_buttons[static_cast<std::size_t>(index)];
    m_buttons.erase(m_buttons.begin() + index);
    if (b->m_pGrid) {
        if (b->m_pGrid->GetHotButton() == b)
            b->m_pGrid->SetHotButton(nullptr);
        if (b->m_pGrid->GetFocusedButton() == b)
            b->m_pGrid->SetFocusedButton(nullptr);
    }
    b->m_pItem = nullptr;
    b->InternalRelease();
    renumber();
}

// Returns right after the first match, because RemoveAt shifts the positions this loop is walking
// over.
void CSTKPropertyGridInplaceButtons::Remove(CSTKPropertyGridInplaceButton* button) {
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<std::size_t>(i)] == button)
            return RemoveAt(i);
}

// Removes every button with the id. It walks backwards because erasing shifts the later ones down:
// with two matches at 0 and 1, a forward walk would remove 0 and then skip the other.
void CSTKPropertyGridInplaceButtons::RemoveById(int id) {
    for (int i = GetCount() - 1; i >= 0; --i)
        if (m_buttons[static_cast<std::size_t>(i)]->GetID() == id)
            RemoveAt(i);
}

// May be called repeatedly: a second call finds the existing button and adds nothing.
void CSTKPropertyGridInplaceButtons::AddComboButton() {
    if (!Find(STK_GRID_BUTTON_COMBO))
        Add(new CSTKPropertyGridInplaceButton(STK_GRID_BUTTON_COMBO));
}

void CSTKPropertyGridInplaceButtons::AddExpandButton() {
    if (!Find(STK_GRID_BUTTON_EXPAND))
        Add(new CSTKPropertyGridInplaceButton(STK_GRID_BUTTON_EXPAND));
}

// The edit.

win::CString CSTKPropertyGridInplaceEdit::GetEditText() const {
    if (!GetSafeHwnd())
        return win::CString();
    const int length = win::GetWindowTextLength(GetSafeHwnd());
    // One byte more than the length, for the terminating zero: a text of 5 characters needs a
    // buffer of 6. A negative length is treated as empty.
    std::string buffer(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    win::GetWindowText(GetSafeHwnd(), buffer.data(), static_cast<int>(buffer.size()));
    return win::CString(buffer.c_str());
}

// Sets the text without it being taken for typing: OnChildNotify ignores EN_CHANGE while
// m_bCompleting is set. The former value is restored rather than cleared, so a call made during
// another quiet change does not end that one early.
void CSTKPropertyGridInplaceEdit::SetTextQuietly(const char* text) {
    if (!GetSafeHwnd())
        return;
    const win::BOOL was = m_bCompleting;
    m_bCompleting = TRUE;
    SetWindowText(text);
    m_bCompleting = was;
}

void CSTKPropertyGridInplaceEdit::HideWindow() {
    if (GetSafeHwnd() && IsWindowVisible())
        ShowWindow(win::SW_HIDE);
}

// Detaches the edit from its item but keeps the window for the next Create. The item goes first,
// so a loss of focus caused by hiding does not run OnValidateEdit.
void CSTKPropertyGridInplaceEdit::Clear() {
    m_pItem = nullptr;
    m_pGrid = nullptr;
    m_strValue.Empty();
    if (m_hBrush) {
        win::DeleteObject(m_hBrush);
        m_hBrush = nullptr;
    }
    HideWindow();
}

// Opens the edit over a row, showing m_strValue, which must hold the text before the call. An
// existing window is reused when its style fits. Without an item in a grid nothing happens.
void CSTKPropertyGridInplaceEdit::Create(CSTKPropertyGridItem* item, win::RECT rect) {
    if (!item || !item->GetGridView())
        return;
    m_pGrid = item->GetGridView();
    m_pItem = item;
    // m_bCreated stays FALSE until the setup is finished, which keeps the change notifications
    // caused by the setup from reaching the owner.
    m_bCreated = m_bEditMode = m_bCancel = m_bCheckAutoComplete = FALSE;
    const win::DWORD style = item->GetEditStyle();
    if (GetSafeHwnd()) {
        // Bits left out of the comparison. A hidden edit lacks WS_VISIBLE, for example, and would
        // otherwise be rebuilt each time it is opened.
        const win::DWORD ignore = win::WS_CHILD | win::WS_VISIBLE | win::ES_READONLY;
        if (((GetStyle() ^ style) & ~ignore) != 0 || m_bRecreate)
            DestroyWindow();
    }
    if (!GetSafeHwnd()) {
        m_pItem = nullptr;  // no notifications while the window is made
        if (!CEdit::Create(style, rect, m_pGrid, 0))
            return;
        m_pItem = item;
    }
    m_bRecreate = FALSE;
    if (item->IsPassword())
        SendMessage(win::EM_SETPASSWORDCHAR,
                    static_cast<win::WPARAM>(static_cast<unsigned char>(item->GetPasswordChar())), 0);
    CSTKPropertyGridItemMetrics* metrics = item->GetMetrics(TRUE, FALSE);
    // Without metrics the limit is 0, which tells the control to use its own maximum length.
    SendMessage(win::EM_LIMITTEXT, metrics ? static_cast<win::WPARAM>(metrics->m_nMaxLength) : 0, 0);
    if (CSTKPropertyGridPaintManager* paint = m_pGrid->GetPaintManager())
        SendMessage(win::WM_SETFONT, reinterpret_cast<win::WPARAM>(paint->GetItemFont(item, TRUE)), TRUE);
    SetTextQuietly(m_strValue);
    win::SetWindowPos(GetSafeHwnd(), nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      win::SWP_NOZORDER | win::SWP_SHOWWINDOW);
    // Left margin in the low word, right margin in the high word: 3 pixels each.
    SendMessage(win::EM_SETMARGINS, win::EC_LEFTMARGIN | win::EC_RIGHTMARGIN, (3 << 16) | 3);
    if (item->UsesMask()) {
        SetUseMask(TRUE);
        SetPromptChar(item->GetPasswordChar(), FALSE);
        SetEditMask(item->GetMask(), item->GetLiteral(), m_strValue);
    } else {
        SetUseMask(FALSE);
    }
    m_bCreated = TRUE;
}

// Moves from the constraint matching the current text by step. With 3 constraints and the last one
// current, a step of 1 goes to index 0 when cyclic and stays at 2 otherwise. Returns FALSE when
// the text matches no constraint, so that callers can let the key or click have its normal effect.
BOOL CSTKPropertyGridInplaceEdit::SelectConstraint(int step, BOOL cyclic) {
    if (!m_pItem)
        return FALSE;
    CSTKPropertyGridItemConstraints* constraints = m_pItem->GetConstraints();
    const int count = constraints->GetCount();
    const int current = constraints->FindConstraint(GetEditText());
    if (count == 0 || current < 0)
        return FALSE;
    int next = current + step;
    if (next >= count)
        next = cyclic ? 0 : count - 1;
    if (next < 0)
        next = cyclic ? count - 1 : 0;
    // Held locally because onChange runs the owner's code, which may detach the edit and clear
    // m_pItem before SetCurrent is reached.
    CSTKPropertyGridItem* item = m_pItem;
    m_bCompleting = TRUE;
    SetWindowText(constraints->GetAt(next));
    m_bCompleting = FALSE;
    // The quiet flag suppressed the EN_CHANGE path, so the owner is notified by hand, once.
    onChange();
    item->GetConstraints()->SetCurrent(next);
    m_bCheckAutoComplete = FALSE;
    return TRUE;
}

void CSTKPropertyGridInplaceEdit::selectAll() {
    SendMessage(win::EM_SETSEL, 0, -1);
    SendMessage(win::EM_SCROLLCARET, 0, 0);
}

void CSTKPropertyGridInplaceEdit::onChange() {
    if (!m_bCreated || !m_pItem || !m_pGrid)
        return;
    m_pGrid->SendNotifyMessage(STK_GRID_EDIT_CHANGED, reinterpret_cast<win::LPARAM>(this));
}

// Returns a brush that the edit owns and reuses until the background colour changes; callers must
// not delete it.
win::HBRUSH CSTKPropertyGridInplaceEdit::colorBrush() {
    CSTKPropertyGridPaintManager* paint = m_pGrid ? m_pGrid->GetPaintManager() : nullptr;
    const win::COLORREF back = paint ? paint->GetItemBackColor(m_pItem, TRUE) : win::GetSysColor(win::COLOR_WINDOW);
    if (!m_hBrush || m_clrBrush != back) {
        if (m_hBrush)
            win::DeleteObject(m_hBrush);
        m_hBrush = win::CreateSolidBrush(back);
        m_clrBrush = back;
    }
    return m_hBrush;
}

// Receives the notifications the edit sends to its parent. TRUE means handled here; what is not
// handled goes on to the mask edit.
BOOL CSTKPropertyGridInplaceEdit::OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                                LRESULT* result) {
    if (message == win::WM_COMMAND) {
        const win::WORD code = win::HIWORD(wParam);
        if (code == win::EN_SETFOCUS && m_pItem) {
            CSTKPropertyGridItem* item = m_pItem;
            m_bEditMode = TRUE;
            if (m_pGrid)
                win::InvalidateRect(m_pGrid->GetSafeHwnd(), nullptr, FALSE);
            // An item may refuse editing, in which case the focus goes straight back to the view.
            if (!item->OnRequestEdit() && m_pGrid)
                win::SetFocus(m_pGrid->GetSafeHwnd());
            return TRUE;
        }
        if (code == win::EN_KILLFOCUS && m_pItem) {
            // The view is kept locally because validation may clear m_pGrid, and its window is
            // checked afterwards because it may be gone as well.
            CSTKPropertyGridView* view = m_pGrid;
            m_pItem->OnValidateEdit();
            if (view && win::IsWindow(view->GetSafeHwnd()))
                win::InvalidateRect(view->GetSafeHwnd(), nullptr, FALSE);
            return TRUE;
        }
        if (code == win::EN_CHANGE && m_bCreated && m_pItem && !m_bCompleting) {
            CSTKPropertyGridItem* item = m_pItem;
            // Completion runs only after a key that armed m_bCheckAutoComplete. Backspace and
            // Delete disarm it, otherwise the characters just removed would be filled in again.
            if (!item->GetReadOnly() && item->GetAutoComplete() && !item->GetConstraintEdit() && m_bCheckAutoComplete &&
                item->GetConstraints()->GetCount() > 0) {
                m_bCheckAutoComplete = FALSE;
                const win::CString text = GetEditText();
                const win::DWORD sel = static_cast<win::DWORD>(SendMessage(win::EM_GETSEL, 0, 0));
                const int start = win::LOWORD(sel), end = win::HIWORD(sel);
                // Only typing at the very end, with nothing selected, is completed; a change in
                // the middle of the text is left as it is.
                if (!text.IsEmpty() && start == end && end == text.GetLength()) {
                    CSTKPropertyGridItemConstraints* constraints = item->GetConstraints();
                    for (int i = 0; i < constraints->GetCount(); ++i) {
                        const win::CString c = constraints->GetAt(i);
                        // The first longer constraint that begins with the text wins, ignoring
                        // case.
                        if (c.GetLength() > text.GetLength() && c.Left(text.GetLength()).CompareNoCase(text) == 0) {
                            m_bCompleting = TRUE;
                            SetWindowText(c);
                            m_bCompleting = FALSE;
                            // The selection runs backwards, from the end to the typed part. Typing
                            // "re" with a constraint "Red" gives "Red" with the anchor at 3 and
                            // the caret at 2, so only "d" is selected and the next character
                            // replaces it.
                            SendMessage(win::EM_SETSEL, static_cast<win::WPARAM>(c.GetLength()), text.GetLength());
                            SendMessage(win::EM_SCROLLCARET, 0, 0);
                            break;
                        }
                    }
                }
            }
            onChange();
            return TRUE;
        }
    }
    // The colour messages have consecutive numbers. The range covers both WM_CTLCOLOREDIT and
    // WM_CTLCOLORSTATIC, which a read-only or disabled edit sends instead.
    if (message >= win::WM_CTLCOLORMSGBOX && message <= win::WM_CTLCOLORSTATIC && m_pItem && m_pGrid) {
        if (CSTKPropertyGridPaintManager* paint = m_pGrid->GetPaintManager()) {
            const win::HDC dc = reinterpret_cast<win::HDC>(wParam);
            win::SetTextColor(dc, paint->GetItemTextColor(m_pItem, TRUE));
            win::SetBkColor(dc, paint->GetItemBackColor(m_pItem, TRUE));
            *result = reinterpret_cast<LRESULT>(colorBrush());
            return TRUE;
        }
    }
    return CSTMaskEdit::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CSTKPropertyGridInplaceEdit::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_GETDLGCODE: return kInplaceWantAllKeys;
    case win::WM_KEYDOWN: {
        if (!m_pItem)
            break;
        CSTKPropertyGridItem* item = m_pItem;
        const int key = static_cast<int>(wParam);
        if (key == win::VK_TAB) {
            // Tab leaves the edit through the grid's navigation, backwards when Shift is held.
            if (m_pGrid && m_pGrid->GetPropertyGrid())
                m_pGrid->GetPropertyGrid()->OnNavigate(1, !inplaceShiftDown(), item);
            return 0;
        }
        // Swallowed here because Enter is acted on when its WM_CHAR arrives.
        if (key == win::VK_RETURN)
            return 0;
        // Escape works in two steps: here the original text is put back and m_bCancel set, then
        // the WM_CHAR that follows moves the focus, so validation already sees both.
        if (key == win::VK_ESCAPE) {
            m_bCancel = TRUE;
            m_bCheckAutoComplete = FALSE;
            m_bCompleting = TRUE;
            SetWindowText(m_strValue);
            m_bCompleting = FALSE;
            return 0;
        }
        // The arrows stop at either end of the constraints. When the text matches none of them,
        // the key falls through to the edit as ordinary caret movement.
        if ((key == win::VK_UP || key == win::VK_DOWN) && !item->GetReadOnly()) {
            if (SelectConstraint(key == win::VK_UP ? -1 : 1, FALSE)) {
                selectAll();
                return 0;
            }
        }
        if (key == win::VK_F4) {
            if (CSTKPropertyGridInplaceButton* combo = item->GetInplaceButtons()->Find(STK_GRID_BUTTON_COMBO)) {
                item->OnInplaceButtonDown(combo);
                return 0;
            }
        }
        m_bCheckAutoComplete = key != win::VK_DELETE && key != win::VK_BACK;
        break;
    }
    // Alt with Up or Down presses the combo button, if the item has one.
    case win::WM_SYSKEYDOWN:
        if (m_pItem &&
            (wParam == static_cast<win::WPARAM>(win::VK_DOWN) || wParam == static_cast<win::WPARAM>(win::VK_UP)))
            if (CSTKPropertyGridInplaceButton* combo = m_pItem->GetInplaceButtons()->Find(STK_GRID_BUTTON_COMBO))
                m_pItem->OnInplaceButtonDown(combo);
        break;
    case win::WM_CHAR: {
        if (!m_pItem)
            break;
        CSTKPropertyGridItem* item = m_pItem;
        if (wParam == static_cast<win::WPARAM>(win::VK_TAB))
            return 0;
        if (wParam == static_cast<win::WPARAM>(win::VK_RETURN)) {
            // An edit that wants returns keeps Enter as a line break. In others Enter hands the
            // focus to the view, and the resulting EN_KILLFOCUS validates the text.
            if (GetStyle() & win::ES_WANTRETURN)
                break;
            if (m_pGrid)
                win::SetFocus(m_pGrid->GetSafeHwnd());
            return 0;
        }
        if (wParam == static_cast<win::WPARAM>(win::VK_ESCAPE)) {
            if (m_pGrid)
                win::SetFocus(m_pGrid->GetSafeHwnd());
            return 0;
        }
        CSTKPropertyGridItemConstraints* constraints = item->GetConstraints();
        if (!item->GetReadOnly() && item->GetConstraintEdit() && constraints->GetCount() > 0) {
            // A typed letter picks the next constraint beginning with it.
            const int count = constraints->GetCount();
            const int current = constraints->FindConstraint(GetEditText());
            const char typed = static_cast<char>(std::tolower(static_cast<unsigned char>(wParam)));
            for (int step = 1; step <= count; ++step) {
                // The search starts after the current constraint and wraps round, trying the
                // current one last. With 4 constraints and 2 current the order is 3, 0, 1, 2; with
                // none current it is 0, 1, 2, 3.
                const int i = ((current < 0 ? -1 : current) + step) % count;
                const win::CString c = constraints->GetAt(i);
                if (!c.IsEmpty() && static_cast<char>(std::tolower(static_cast<unsigned char>(c[0]))) == typed) {
                    m_bCompleting = TRUE;
                    SetWindowText(c);
                    m_bCompleting = FALSE;
                    onChange();
                    constraints->SetCurrent(i);
                    selectAll();
                    break;
                }
            }
            // Characters that match nothing are swallowed too, so free text cannot be typed into
            // such an item.
            return 0;
        }
        m_bCheckAutoComplete = wParam != static_cast<win::WPARAM>(win::VK_BACK);
        break;
    }
    case win::WM_LBUTTONDBLCLK:
        // A double click steps to the next constraint, going from the last to the first, and then
        // returns the focus to the view, which validates the new text.
        if (m_pItem && !m_pItem->GetReadOnly() && SelectConstraint(1, TRUE)) {
            if (m_pGrid)
                win::SetFocus(m_pGrid->GetSafeHwnd());
            return 0;
        }
        break;
    default: break;
    }
    return CSTMaskEdit::WindowProc(message, wParam, lParam);
}

// The drop-down list.

CSTKPropertyGridInplaceList::~CSTKPropertyGridInplaceList() {
    m_pItem = nullptr;
    if (GetSafeHwnd())
        DestroyWindow();
}

// Opens the list for an item as a popup under its row, or above it when there is no room. The
// window is made with no size, filled and measured, and only then placed and shown. It is
// destroyed on closing and built anew each time.
void CSTKPropertyGridInplaceList::Create(CSTKPropertyGridItem* item, win::RECT rect) {
    if (!item || !item->GetGridView())
        return;
    CSTKPropertyGridView* view = item->GetGridView();
    // Cleared before an earlier list is destroyed, so that its WM_KILLFOCUS does not report a
    // cancelled edit.
    m_pItem = nullptr;
    if (GetSafeHwnd())
        DestroyWindow();
    m_pItem = item;
    m_pView = view;
    m_bPressed = FALSE;
    win::RegisterControlClasses();
    if (!CreateEx(win::WS_EX_TOOLWINDOW | win::WS_EX_TOPMOST, "LISTBOX", nullptr,
                  win::WS_POPUP | win::WS_BORDER | win::WS_VSCROLL | win::LBS_HASSTRINGS | win::LBS_OWNERDRAWFIXED |
                      win::LBS_NOTIFY,
                  0, 0, 0, 0, view->GetSafeHwnd(), nullptr)) {
        m_pItem = nullptr;
        return;
    }
    SetOwner(view);
    const win::HFONT font = reinterpret_cast<win::HFONT>(view->SendMessage(win::WM_GETFONT, 0, 0));
    SendMessage(win::WM_SETFONT, reinterpret_cast<win::WPARAM>(font), FALSE);
    CListBox::ResetContent();
    win::CDC dc;
    dc.Attach(win::GetDC(GetSafeHwnd()));
    const win::HGDIOBJ old = font ? win::SelectObject(dc.GetSafeHdc(), font) : nullptr;
    win::SIZE space{};
    win::GetTextExtentPoint32(dc.GetSafeHdc(), " ", 1, &space);
    int height = space.cy + 3;
    // The list is at least as wide as the value column: with the right edge at 200 and the divider
    // at 80 it starts at 119. Wider constraints enlarge it below.
    int width = rect.right - (view->GetDividerPos() + 1);
    CSTKPropertyGridItemConstraints* constraints = item->GetConstraints();
    int selected = -1;
    for (int i = 0; i < constraints->GetCount(); ++i) {
        CSTKPropertyGridItemConstraint* constraint = constraints->GetConstraintAt(i);
        const int row = AddString(constraint->m_strConstraint);
        // The row refers to the item's own constraint object, which DrawItem and Apply cast back.
        // The constraint must therefore stay alive while the list is open.
        SetItemData(row, reinterpret_cast<win::ULONG_PTR>(constraint));
        const win::SIZE size = item->OnMeasureConstraint(&dc, constraint);
        width = std::max(width, static_cast<int>(size.cx));
        height = std::max(height, static_cast<int>(size.cy));
        // The first constraint equal to the item's value is preselected; with none, -1 leaves the
        // list without a selection.
        if (selected < 0 && constraint->m_strConstraint.Compare(item->GetValue()) == 0)
            selected = row;
    }
    if (old)
        win::SelectObject(dc.GetSafeHdc(), old);
    // Detached first, because the DC came from GetDC and must be released, not deleted by the
    // destructor of the CDC.
    win::ReleaseDC(GetSafeHwnd(), dc.Detach());
    SetCurSel(selected);
    for (int i = 0; i < GetCount(); ++i)
        SetItemHeight(i, static_cast<win::UINT>(height));
    // A fixed-height list has one height for its rows, so the tallest measurement serves all of
    // them. This call also sets it when the list is empty and the loop did not run.
    SetItemHeight(0, static_cast<win::UINT>(height));
    // Longer lists scroll. With 20 constraints, a drop-down count of 10 and rows 16 high, the list
    // is 10 * 16 + 2 = 162 high.
    const int rows = std::min(item->GetDropDownItemCount(), constraints->GetCount());
    width = std::min(width, static_cast<int>(rect.right - rect.left) - STK_GRID_INDENT);
    win::RECT list{rect.right - width, rect.bottom, rect.right, rect.bottom + rows * height + 2};
    win::RECT row = rect;
    // A popup is placed in screen coordinates, while the row's rectangle is relative to the view.
    win::MapWindowPoints(view->GetSafeHwnd(), nullptr, reinterpret_cast<win::POINT*>(&list), 2);
    win::MapWindowPoints(view->GetSafeHwnd(), nullptr, reinterpret_cast<win::POINT*>(&row), 2);
    win::RECT work{0, 0, win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN)};
    win::MONITORINFO info{};
    if (win::GetMonitorInfo(win::MonitorFromRect(&list, win::MONITOR_DEFAULTTONEAREST), &info))
        work = info.rcWork;
    const int listHeight = list.bottom - list.top;
    // Flips above the row only if the list overflows below and the row lies in the lower half. In
    // a work area from 0 to 1000, a row from 900 to 920 with a list 162 high would end at 1082, so
    // the list goes from 737 to 899.
    if (list.bottom > work.bottom && row.top > (work.top + work.bottom) / 2) {
        list.bottom = row.top - 1;
        list.top = list.bottom - listHeight;
    }
    const int listWidth = list.right - list.left;
    if (list.left < work.left) {
        list.left = work.left;
        list.right = list.left + listWidth;
    } else if (list.right > work.right) {
        list.right = work.right;
        list.left = list.right - listWidth;
    }
    win::SetWindowPos(GetSafeHwnd(), win::HWND_TOPMOST, list.left, list.top, list.right - list.left,
                      list.bottom - list.top, win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER);
    // The list needs the focus both to receive keys and because losing it is what closes the list.
    win::SetFocus(GetSafeHwnd());
    // The list holds the mouse: a press outside closes it.
    win::SetCapture(GetSafeHwnd());
}

// Closes the list without telling the item: with m_pItem cleared first, the Cancel set off by the
// loss of focus has nobody to call.
void CSTKPropertyGridInplaceList::DestroyItem() {
    m_pItem = nullptr;
    if (GetSafeHwnd()) {
        if (win::GetCapture() == GetSafeHwnd())
            win::ReleaseCapture();
        DestroyWindow();
    }
}

// Tells the item once, since m_pItem is cleared before the call and a nested Cancel finds it null.
// Giving the focus to the view then raises WM_KILLFOCUS, which destroys the window.
void CSTKPropertyGridInplaceList::Cancel() {
    CSTKPropertyGridItem* item = m_pItem;
    m_pItem = nullptr;
    if (item && item->GetGridView())
        item->OnCancelEdit();
    if (GetSafeHwnd() && win::GetFocus() == GetSafeHwnd() && m_pView && win::IsWindow(m_pView->GetSafeHwnd()))
        win::SetFocus(m_pView->GetSafeHwnd());
}

// Commits the selected row and closes the list by returning the focus. With no row selected
// m_pItem stays set, so the loss of focus ends in Cancel and the item hears of a cancelled edit.
void CSTKPropertyGridInplaceList::Apply() {
    const int row = GetCurSel();
    CSTKPropertyGridItem* item = m_pItem;
    if (row >= 0 && item) {
        m_pItem = nullptr;
        // The callbacks below may remove the item from the grid, so a reference keeps it alive
        // until they are done.
        item->InternalAddRef();
        auto* constraint = reinterpret_cast<CSTKPropertyGridItemConstraint*>(GetItemData(row));
        item->GetConstraints()->SetCurrent(row);
        // Copied, since the callbacks may change the constraints and free this one.
        win::CString text = constraint ? constraint->m_strConstraint : win::CString();
        // OnAfterEdit can refuse the text or alter nothing; a text equal to the present value is
        // not reported as a change.
        if (item->GetGridView() && item->OnAfterEdit(text) && text.Compare(item->GetValue()) != 0)
            item->OnValueChanged(text);
        item->InternalRelease();
    }
    if (GetSafeHwnd() && win::GetFocus() == GetSafeHwnd() && m_pView && win::IsWindow(m_pView->GetSafeHwnd()))
        win::SetFocus(m_pView->GetSafeHwnd());
}

void CSTKPropertyGridInplaceList::DrawItem(win::DRAWITEMSTRUCT* draw) {
    auto* constraint = reinterpret_cast<CSTKPropertyGridItemConstraint*>(draw->itemData);
    // An empty list can ask for its focus to be drawn with item -1, and a closing list has no item
    // left to draw for.
    if (!constraint || static_cast<int>(draw->itemID) < 0 || !m_pItem)
        return;
    win::CDC dc;
    dc.Attach(draw->hDC);
    m_pItem->OnDrawItemConstraint(&dc, constraint, draw->rcItem, (draw->itemState & win::ODS_SELECTED) != 0);
    // The DC belongs to the caller, so it is detached before the CDC goes out of scope and would
    // delete it.
    dc.Detach();
}

// Left empty because Create sets the row height itself once the constraints have been measured.
void CSTKPropertyGridInplaceList::MeasureItem(win::MEASUREITEMSTRUCT*) {}

LRESULT CSTKPropertyGridInplaceList::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    // A click in the list must not activate the popup and so take activation from the window that
    // holds the grid.
    case win::WM_MOUSEACTIVATE: return win::MA_NOACTIVATE;
    // The common way out for every close by focus. After Apply the item is already cleared and
    // Cancel reports nothing; otherwise the edit counts as cancelled.
    case win::WM_KILLFOCUS: {
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        if (win::GetCapture() == GetSafeHwnd())
            win::ReleaseCapture();
        Cancel();
        if (GetSafeHwnd())
            DestroyWindow();
        return result;
    }
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN: {
        win::RECT client{};
        GetClientRect(&client);
        // Thanks to the capture, presses elsewhere arrive here with coordinates outside the client
        // area.
        if (!inplaceInside(client, inplacePoint(lParam))) {
            Cancel();
            if (GetSafeHwnd())
                DestroyWindow();
            return 0;
        }
        m_bPressed = TRUE;
        break;
    }
    case win::WM_LBUTTONUP: {
        // The release of the click that opened the list is not the user's
        // choice: outside the list only a press made in it cancels.
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        win::RECT client{};
        GetClientRect(&client);
        // Tested after the list box has handled the release, so that Apply reads the row it
        // selected.
        if (inplaceInside(client, inplacePoint(lParam)))
            Apply();
        else if (m_bPressed)
            Cancel();
        m_bPressed = FALSE;
        return result;
    }
    case win::WM_KEYDOWN:
        if (wParam == static_cast<win::WPARAM>(win::VK_RETURN) || wParam == static_cast<win::WPARAM>(win::VK_F4)) {
            Apply();
            return 0;
        }
        if (wParam == static_cast<win::WPARAM>(win::VK_ESCAPE)) {
            Cancel();
            return 0;
        }
        break;
    // Alt with an arrow key closes the list with the current choice, the counterpart of the same
    // keys opening it from the edit.
    case win::WM_SYSKEYDOWN:
        if (wParam == static_cast<win::WPARAM>(win::VK_DOWN) || wParam == static_cast<win::WPARAM>(win::VK_UP)) {
            Apply();
            return 0;
        }
        break;
    default: break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
