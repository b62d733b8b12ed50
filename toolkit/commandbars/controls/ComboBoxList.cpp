/*
 * Runs a combo box's drop-down on a system LISTBOX window, which itself holds the items and the
 * selection, so the list methods are messages to it and give a fallback answer while there is no
 * window. Popup ties the list to its box, starts tracking and then places the window.
 * SetTrackingMode with mode 0 undoes this: it hides the window, tells the box and drops the link.
 * Keys arrive through OnHookKeyDown and ProcessHookKeyDown, the mouse through WindowProc, and both
 * pass a new selection to the box with UpdateFromList.
 */
#include "toolkit/commandbars/controls/ComboBoxList.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/ControlComboBox.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageManagerIcon.h"

#include <string>

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKControlComboBoxPopupBar, CSTKPopupBar)
IMPLEMENT_DYNCREATE(CSTKControlComboBoxList, CSTKControlComboBoxPopupBar)

namespace {

// The list box styles that make the box draw its items.
constexpr win::DWORD kComboListOwnerDrawBits = win::LBS_OWNERDRAWFIXED | win::LBS_OWNERDRAWVARIABLE;
// The paint manager's colour of the list's outer frame.
constexpr int kComboListBorderColor = 43;

// GetKeyState sets the high bit while the key is down, as of the message being handled; the low
// bit is only the toggle state.
bool comboListAltDown() { return (win::GetKeyState(win::VK_MENU) & 0x8000) != 0; }

// The keys an editable box still gives to the list. Others, such as Home, End and letters, stay
// with the edit control.
bool comboListScrollKey(win::UINT key) {
    return key == win::VK_PRIOR || key == win::VK_NEXT || key == win::VK_UP || key == win::VK_DOWN;
}

}  // namespace

// The list answers the mouse while the lock it raises holds other bars.
CSTKControlComboBoxPopupBar::CSTKControlComboBoxPopupBar() { m_bIgnoreLockTracking = win::TRUE; }

// Returns 0 to leave the key to the caller. An editable box gives up only the scroll keys without
// Alt; a box without an edit keeps back Alt+Up, Alt+Down and plain F4 and gives up the rest.
int CSTKControlComboBoxPopupBar::ProcessHookKeyDown(CSTKControlComboBox* combo, win::UINT key, win::LPARAM keyData) {
    if (!combo)
        return 0;
    const bool alt = comboListAltDown();
    if (combo->GetEditCtrl() && (alt || !comboListScrollKey(key)))
        return 0;
    if (!combo->GetEditCtrl() && (((key == win::VK_UP || key == win::VK_DOWN) && alt) || (key == win::VK_F4 && !alt)))
        return 0;
    // The base handler's answer is not used, so a change is found by comparing the selection
    // before and after. The call names its class because a virtual one would come back here
    // through OnHookKeyDown without end.
    const int before = m_nSelected;
    CSTKPopupBar::OnHookKeyDown(key, keyData);
    if (m_nSelected != before)
        combo->UpdateFromList();
    return 1;
}

int CSTKControlComboBoxPopupBar::OnHookKeyDown(win::UINT key, win::LPARAM keyData) {
    if (!m_pComboBox)
        return CSTKPopupBar::OnHookKeyDown(key, keyData);
    // Escape is left unhandled while the box has the focus; otherwise the popup bar deals with it.
    // Tab is left unhandled in both cases.
    if (key == win::VK_ESCAPE)
        return m_pComboBox->IsFocused() ? 0 : CSTKPopupBar::OnHookKeyDown(key, keyData);
    if (key == win::VK_TAB)
        return 0;
    return ProcessHookKeyDown(m_pComboBox, key, keyData);
}

CSTKControlComboBoxList::CSTKControlComboBoxList() {
    // With 0 here Popup takes the width of the box; a positive value would replace it.
    m_nMRUWidth = 0;
    m_barPosition = stkBarListBox;
}

CSTKControlComboBoxList::~CSTKControlComboBoxList() {
    // The window has to go while this class's WindowProc is still in force: once the base
    // destructor runs, the override that ends tracking on WM_DESTROY is no longer reached.
    if (m_hWnd)
        DestroyWindow();
    // The lock count is shared through the mouse manager's single instance, so a count not given
    // back would outlast the list.
    if (m_bHoldsMouseLock)
        --CSTKMouseManager::Instance().m_nLock;
}

// May be called repeatedly: an existing window is kept. AddString and InsertString call it too, so
// a list can be filled before it is first shown.
win::BOOL CSTKControlComboBoxList::CreateListBox() {
    if (m_hWnd)
        return win::TRUE;
    win::RegisterControlClasses();
    win::CWnd* site = GetSite();
    // An owner-drawn list keeps its strings and sends its drawing to the
    // site, which hands it back here; without a site it draws plainly.
    win::DWORD style =
        win::WS_POPUP | win::WS_CLIPCHILDREN | win::WS_VSCROLL | win::LBS_NOTIFY | win::LBS_NOINTEGRALHEIGHT;
    // Without LBS_HASSTRINGS an owner-drawn list box stores the pointer passed to it rather than
    // the text, and GetText could not read the item back. The mask lets no other style bits
    // through, so a sort style, for one, has no effect.
    if (IsOwnerDrawn())
        style |= (m_dwListStyle & kComboListOwnerDrawBits) | win::LBS_HASSTRINGS;
    // Made hidden and with no size; Popup gives it its place and shows it.
    if (!CreateEx(win::WS_EX_CLIENTEDGE | win::WS_EX_TOOLWINDOW, "LISTBOX", "", style, 0, 0, 0, 0,
                  site ? site->GetSafeHwnd() : nullptr, nullptr))
        return win::FALSE;
    applyIconItemHeight();
    return win::TRUE;
}

// Drawing requests go to the site, so the owner-draw bits count only when there is one.
win::BOOL CSTKControlComboBoxList::IsOwnerDrawn() const {
    return (m_dwListStyle & kComboListOwnerDrawBits) && GetSite() ? win::TRUE : win::FALSE;
}

// Does nothing without a window, an icon id of 0 or more, command bars or a found icon. An icon 16
// pixels high gives rows of 20. Index 0 sets the height for the whole list, except in a
// variable-height list, where it means the first row.
void CSTKControlComboBoxList::applyIconItemHeight() {
    if (!m_hWnd || m_nListIconId < 0 || !GetCommandBars())
        return;
    const CSTKImageManager* images = GetImageManager();
    const CSTKImageManagerIcon* icon = images ? images->GetImage(static_cast<win::UINT>(m_nListIconId)) : nullptr;
    if (icon && icon->GetHeight() > 0)
        win::SendMessage(m_hWnd, win::LB_SETITEMHEIGHT, 0, static_cast<win::LPARAM>(icon->GetHeight() + 4));
}

// The box draws the item described by the structure in lParam. While the list is closed
// m_pComboBox is null, so the request goes to the base class.
win::BOOL CSTKControlComboBoxList::OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                                 win::LRESULT* result) {
    if (message == win::WM_DRAWITEM && lParam && m_pComboBox) {
        m_pComboBox->DrawItem(reinterpret_cast<win::DRAWITEMSTRUCT*>(lParam));
        if (result)
            *result = win::TRUE;
        return win::TRUE;
    }
    return CSTKControlComboBoxPopupBar::OnChildNotify(message, wParam, lParam, result);
}

int CSTKControlComboBoxList::GetCount() const {
    return m_hWnd ? static_cast<int>(win::SendMessage(m_hWnd, win::LB_GETCOUNT, 0, 0)) : 0;
}

// Returns the new item's index, or a negative value on failure. The list is not sorted, so the
// text goes to the end.
int CSTKControlComboBoxList::AddString(const win::CString& text) {
    if (!CreateListBox())
        return -1;
    return static_cast<int>(
        win::SendMessage(m_hWnd, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(text.GetString())));
}

// An index of -1 appends; any other puts the text before the item now at that index.
int CSTKControlComboBoxList::InsertString(int index, const win::CString& text) {
    if (!CreateListBox())
        return -1;
    return static_cast<int>(win::SendMessage(m_hWnd, win::LB_INSERTSTRING, static_cast<win::WPARAM>(index),
                                             reinterpret_cast<win::LPARAM>(text.GetString())));
}

void CSTKControlComboBoxList::DeleteString(int index) {
    if (m_hWnd)
        win::SendMessage(m_hWnd, win::LB_DELETESTRING, static_cast<win::WPARAM>(index), 0);
}

void CSTKControlComboBoxList::ResetContent() {
    if (m_hWnd)
        win::SendMessage(m_hWnd, win::LB_RESETCONTENT, 0, 0);
}

// The list box reports an error as -1; turning it into 0 keeps the height that Popup works out
// from going negative.
int CSTKControlComboBoxList::GetItemHeight() const {
    if (!m_hWnd)
        return 0;
    const int height = static_cast<int>(win::SendMessage(m_hWnd, win::LB_GETITEMHEIGHT, 0, 0));
    return height > 0 ? height : 0;
}

// -1 stands both for no window and for no selection, as the list box's own error value is -1 too.
int CSTKControlComboBoxList::GetCurSel() const {
    return m_hWnd ? static_cast<int>(win::SendMessage(m_hWnd, win::LB_GETCURSEL, 0, 0)) : -1;
}

// Matches the start of an item, ignoring case. The search begins after start and wraps round to
// the top; -1 searches the whole list from the first item.
int CSTKControlComboBoxList::FindString(int start, const win::CString& text) const {
    if (!m_hWnd)
        return -1;
    return static_cast<int>(win::SendMessage(m_hWnd, win::LB_FINDSTRING, static_cast<win::WPARAM>(start),
                                             reinterpret_cast<win::LPARAM>(text.GetString())));
}

// As FindString, but the whole item has to match, still ignoring case.
int CSTKControlComboBoxList::FindStringExact(int start, const win::CString& text) const {
    if (!m_hWnd)
        return -1;
    return static_cast<int>(win::SendMessage(m_hWnd, win::LB_FINDSTRINGEXACT, static_cast<win::WPARAM>(start),
                                             reinterpret_cast<win::LPARAM>(text.GetString())));
}

void CSTKControlComboBoxList::SetTopIndex(int index) {
    if (m_hWnd)
        win::SendMessage(m_hWnd, win::LB_SETTOPINDEX, static_cast<win::WPARAM>(index), 0);
}

// An index of -1 clears the selection. The list box sends no selection notification for this
// message, so callers that want the box to follow call UpdateFromList themselves.
void CSTKControlComboBoxList::SetCurSel(int index) {
    if (m_hWnd)
        win::SendMessage(m_hWnd, win::LB_SETCURSEL, static_cast<win::WPARAM>(index), 0);
}

win::CString CSTKControlComboBoxList::GetText(int index) const {
    if (!m_hWnd || index < 0)
        return win::CString();
    const int length =
        static_cast<int>(win::SendMessage(m_hWnd, win::LB_GETTEXTLEN, static_cast<win::WPARAM>(index), 0));
    if (length <= 0)
        return win::CString();
    // LB_GETTEXT also writes a terminating null, so an item of 3 characters needs a buffer of 4.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int got = static_cast<int>(win::SendMessage(m_hWnd, win::LB_GETTEXT, static_cast<win::WPARAM>(index),
                                                      reinterpret_cast<win::LPARAM>(text.data())));
    // Cuts the terminator off again. An error or a length beyond the one announced gives an empty
    // string.
    text.resize(static_cast<std::size_t>(got > 0 && got <= length ? got : 0));
    return win::CString(text.c_str());
}

// Same choice of keys as the base class, but the selection compared is the list box's and not
// m_nSelected. A key that was taken answers 1 even if the selection stayed where it was.
int CSTKControlComboBoxList::ProcessHookKeyDown(CSTKControlComboBox* combo, win::UINT key, win::LPARAM keyData) {
    if (!combo || !m_hWnd)
        return 0;
    const bool alt = comboListAltDown();
    const int before = GetCurSel();
    if (combo->GetEditCtrl()) {
        if (alt || !comboListScrollKey(key))
            return 0;
        // The list box's own key handling moves the selection.
        win::CWnd::WindowProc(win::WM_KEYDOWN, key, keyData);
    } else {
        if (((key == win::VK_UP || key == win::VK_DOWN) && alt) || (key == win::VK_F4 && !alt))
            return 0;
        // As a dialog message: the key, and the character it types, so
        // that a letter or digit jumps to the next item starting with it.
        win::CWnd::WindowProc(win::WM_KEYDOWN, key, keyData);
        // Key codes for letters are the capitals, so 'B' (66) is sent as 'b' (98); digits have the
        // same code as key and as character.
        if (!alt && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')))
            win::CWnd::WindowProc(win::WM_CHAR, key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key, keyData);
    }
    if (GetCurSel() != before) {
        combo->UpdateFromList();
        // Selects the whole text, so that the next character typed replaces it.
        if (CSTKControlComboBoxEditCtrl* edit = combo->GetEditCtrl(); edit && edit->GetSafeHwnd())
            edit->SetSel(0, -1);
    }
    return 1;
}

int CSTKControlComboBoxList::OnHookKeyDown(win::UINT key, win::LPARAM keyData) {
    if (m_pComboBox && key == win::VK_RETURN) {
        // Executing can close the list, which clears m_pComboBox, so the box is kept in a local
        // and held by a reference until the call is over.
        CSTKControlComboBox* combo = m_pComboBox;
        combo->InternalAddRef();
        combo->OnExecute();
        combo->InternalRelease();
        return 1;
    }
    return CSTKControlComboBoxPopupBar::OnHookKeyDown(key, keyData);
}

win::BOOL CSTKControlComboBoxList::IsVisible() const { return m_hWnd && win::IsWindowVisible(m_hWnd); }

// Fails without changing the link to a box unless the opener is a combo box on a bar that has a
// window and the list box can be made. After that the order matters: font, message to the site,
// tracking, then measuring and showing.
win::BOOL CSTKControlComboBoxList::Popup(CSTKControl* opener, win::BOOL selectFirst) {
    static_cast<void>(selectFirst);
    auto* combo = dynamic_cast<CSTKControlComboBox*>(opener);
    CSTKCommandBar* parent = opener ? opener->GetParent() : nullptr;
    if (!combo || !parent || !parent->GetSafeHwnd() || !CreateListBox())
        return win::FALSE;
    // The messages below run other code, which may drop the list; this reference keeps it until
    // the end, and each return after this point has to release it.
    InternalAddRef();
    m_pOpener = opener;
    m_pComboBox = combo;
    CSTKPaintManager* pm = parent->GetPaintManager();
    win::CFont* font = pm ? pm->GetControlFont(parent->GetPosition(), win::FALSE) : nullptr;
    if (font && font->GetSafeHandle())
        win::SendMessage(m_hWnd, win::WM_SETFONT, reinterpret_cast<win::WPARAM>(font->GetSafeHandle()), 0);
    // Sent before the size is worked out, with the list as lParam, so that what the site changes
    // in it still counts.
    if (win::CWnd* site = GetSite(); site && site->GetSafeHwnd())
        win::SendMessage(site->GetSafeHwnd(), STKWM_COMBOLISTSHOWING, 0, reinterpret_cast<win::LPARAM>(this));
    // Right to left: the items right-aligned and read from the right, the
    // scroll bar at the left, the list itself not mirrored.
    const win::DWORD readingBits = win::WS_EX_RIGHT | win::WS_EX_RTLREADING | win::WS_EX_LEFTSCROLLBAR;
    const CSTKCommandBars* bars = parent->GetCommandBars();
    auto ex = static_cast<win::DWORD>(win::GetWindowLongPtr(m_hWnd, win::GWL_EXSTYLE));
    // The bits are cleared as well as set, because the same window is used again and the layout
    // direction may have changed since it was last open.
    ex = bars && bars->IsLayoutRTL() ? (ex | readingBits) & ~win::WS_EX_LAYOUTRTL : ex & ~readingBits;
    win::SetWindowLongPtr(m_hWnd, win::GWL_EXSTYLE, static_cast<win::LONG_PTR>(ex));
    SetTrackingMode(win::TRUE, win::FALSE, win::FALSE);
    // Starting to track sends STK_CBN_DROPDOWN. If the site's answer closed the list, m_pComboBox
    // is null by now and nothing may be shown.
    if (m_pComboBox != combo) {
        InternalRelease();
        return win::FALSE;
    }
    UpdateFlags();
    // Comes after the font, which can change the row height, and before GetItemHeight is read for
    // the window's height.
    applyIconItemHeight();
    const win::RECT& box = combo->GetRect();
    const int width = m_nMRUWidth > 0 ? m_nMRUWidth : static_cast<int>(box.right - box.left);
    // Eight rows of 16 pixels give 8 * 16 + 4 = 132; the 4 leaves room for the two one-pixel
    // frames at the top and at the bottom.
    const int height = GetItemHeight() * combo->GetListRowCount() + 4;
    const win::RECT rect = CalculatePopupRect(win::SIZE{width, height});
    // The frame is recalculated so that the new extended style takes effect, and the list shows
    // without taking activation.
    win::SetWindowPos(m_hWnd, win::HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE | win::SWP_FRAMECHANGED);
    win::EnableWindow(m_hWnd, win::TRUE);
    InternalRelease();
    return win::TRUE;
}

// Opens the list for a mode other than 0 and closes it for 0. The steps that follow run only if
// the base class reports a change, so closing twice notifies the box once.
win::BOOL CSTKControlComboBoxList::SetTrackingMode(int mode, win::BOOL selectFirst, win::BOOL keyboard) {
    static_cast<void>(selectFirst);
    InternalAddRef();
    const win::BOOL changed = CSTKCommandBar::SetTrackingMode(mode, win::FALSE, keyboard);
    CSTKControlComboBox* combo = m_pComboBox;
    // The flag limits the list to one count even if it goes from one open mode to another.
    if (changed && mode != 0 && !m_bHoldsMouseLock) {
        // While the list is open a release outside it (the end of the
        // click that opened it) and Alt leave it open.
        ++CSTKMouseManager::Instance().m_nLock;
        m_bHoldsMouseLock = win::TRUE;
    }
    if (changed && mode != 0 && combo) {
        // Selects the item equal to the edit's text; with no match the index is -1, which clears
        // the selection.
        if (combo->GetEditCtrl())
            SetCurSel(FindStringExact(-1, combo->GetEditTextRaw()));
        combo->NotifySite(STK_CBN_DROPDOWN);
    }
    if (changed && mode == 0) {
        if (m_hWnd)
            win::ShowWindow(m_hWnd, win::SW_HIDE);
        if (combo) {
            // The box is held because its site may drop it while being told that the list closed.
            combo->InternalAddRef();
            CSTKCommandBar* parent = combo->GetParent();
            // The bar's open index is reset only if it still names this box; another control may
            // have opened meanwhile.
            if (parent && parent->GetPopuped() == combo->GetIndex())
                parent->SetPopuped(-1);
            combo->SetPopuped(win::FALSE);
            combo->OnListClosed(combo->HasExecuted());
            combo->NotifySite(STK_CBN_CLOSEUP);
            combo->RedrawParent(win::FALSE);
            combo->InternalRelease();
        }
        if (m_bHoldsMouseLock) {
            --CSTKMouseManager::Instance().m_nLock;
            m_bHoldsMouseLock = win::FALSE;
        }
        // Cleared last, so that the list still knows its box while the calls above run.
        m_pComboBox = nullptr;
        m_pOpener = nullptr;
    }
    InternalRelease();
    return changed;
}

void CSTKControlComboBoxList::CopyItems(const CSTKControlComboBoxList* source) {
    // Copying a list to itself would empty it before the first item was read.
    if (!source || source == this)
        return;
    m_nListIconId = source->m_nListIconId;
    ResetContent();
    for (int i = 0; i < source->GetCount(); ++i)
        AddString(source->GetText(i));
}

win::LRESULT CSTKControlComboBoxList::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    // A click in the list must not take activation away from the window that has it.
    case win::WM_MOUSEACTIVATE: return win::MA_NOACTIVATE;
    case win::WM_NCPAINT: {
        // Two frames: the theme's list border outside, the window colour
        // inside.
        const win::LRESULT result = win::CWnd::WindowProc(message, wParam, lParam);
        win::RECT r{};
        win::GetWindowRect(m_hWnd, &r);
        // A window DC starts at the window's own corner, so a window from x 100 to 220 is framed
        // from 0 to 120.
        win::RECT frame{0, 0, r.right - r.left, r.bottom - r.top};
        CSTKPaintManager* pm = GetPaintManager();
        const win::HDC dc = win::GetWindowDC(m_hWnd);
        if (dc) {
            const win::COLORREF colors[2] = {pm ? pm->GetColor(kComboListBorderColor)
                                                : win::GetSysColor(win::COLOR_WINDOWFRAME),
                                             win::GetSysColor(win::COLOR_WINDOW)};
            for (const win::COLORREF color : colors) {
                const win::HBRUSH brush = win::CreateSolidBrush(color);
                win::FrameRect(dc, &frame, brush);
                win::DeleteObject(brush);
                frame = win::RECT{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
            }
            win::ReleaseDC(m_hWnd, dc);
        }
        return result;
    }
    case win::WM_ERASEBKGND: {
        win::RECT client{};
        win::GetClientRect(m_hWnd, &client);
        win::FillRect(reinterpret_cast<win::HDC>(wParam), &client, win::GetSysColorBrush(win::COLOR_WINDOW));
        return win::TRUE;
    }
    // Swallowed so that the list box does not capture the mouse or select by itself; the choice is
    // made when the button is released.
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK: return 0;
    case win::WM_MOUSEMOVE: {
        // The item under the mouse is the selected one.
        const win::LRESULT hit = win::CWnd::WindowProc(win::LB_ITEMFROMPOINT, 0, lParam);
        const int index = static_cast<int>(hit & 0xFFFF);
        if (win::HIWORD(static_cast<win::DWORD>(hit)) == 0 && index != GetCurSel())
            SetCurSel(index);
        return 0;
    }
    case win::WM_LBUTTONUP: {
        const win::LRESULT hit = win::CWnd::WindowProc(win::LB_ITEMFROMPOINT, 0, lParam);
        CSTKControlComboBox* combo = m_pComboBox;
        if (combo && win::HIWORD(static_cast<win::DWORD>(hit)) == 0) {
            // The box takes the new selection before it executes, so the command sees the chosen
            // item. The reference is needed because executing may close the list and clear
            // m_pComboBox.
            SetCurSel(static_cast<int>(hit & 0xFFFF));
            combo->InternalAddRef();
            combo->UpdateFromList();
            combo->OnExecute();
            combo->InternalRelease();
        }
        return 0;
    }
    // A window destroyed while open still ends tracking, so the box is told and the mouse lock
    // given back while the handle exists.
    case win::WM_DESTROY:
        if (m_nTrackingMode != 0)
            SetTrackingMode(0, win::FALSE, win::FALSE);
        break;
    default: break;
    }
    // The list box draws and keeps the items; the bar's own drawing and
    // mouse handling are not wanted here.
    return win::CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
