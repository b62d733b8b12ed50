/*
 * Lets a gallery control act as the list of a combo box. List queries go to the gallery in the
 * bar's first place, and answer with -1 or an empty text when there is none. Popup stores the box
 * before the base class opens the bar, SetTrackingMode copies the box's state into the gallery on
 * opening and lets go of the box on closing, and keys or mouse releases in between carry the
 * highlight back to it. Calls that may close the bar are made on a local, referenced copy of the
 * box pointer.
 */
#include "toolkit/commandbars/controls/ComboBoxGalleryPopupBar.h"

#include "platform/window/WinTypes.h"
#include "toolkit/commandbars/controls/ControlComboBox.h"
#include "toolkit/commandbars/controls/ControlGallery.h"
#include "toolkit/commandbars/controls/Controls.h"

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKControlComboBoxGalleryPopupBar, CSTKControlComboBoxPopupBar)

CSTKControlComboBoxGalleryPopupBar::CSTKControlComboBoxGalleryPopupBar() = default;

CSTKControlGallery* CSTKControlComboBoxGalleryPopupBar::GetGallery() const {
    // Gives null if the first control is missing or of another kind, so each caller tests the
    // result before using it.
    return dynamic_cast<CSTKControlGallery*>(GetControl(0));
}

int CSTKControlComboBoxGalleryPopupBar::GetCurSel() const {
    // The last highlight counts while hidden: it is the box's selection.
    CSTKControlGallery* gallery = GetGallery();
    return gallery ? gallery->GetSelectedItem() : -1;
}

int CSTKControlComboBoxGalleryPopupBar::FindString(int start, const win::CString& text) const {
    CSTKControlGallery* gallery = GetGallery();
    // FALSE accepts a caption that merely begins with the text; FindStringExact passes TRUE to
    // demand the whole caption.
    return gallery ? gallery->FindItem(start, text, win::FALSE) : -1;
}

int CSTKControlComboBoxGalleryPopupBar::FindStringExact(int start, const win::CString& text) const {
    CSTKControlGallery* gallery = GetGallery();
    return gallery ? gallery->FindItem(start, text, win::TRUE) : -1;
}

void CSTKControlComboBoxGalleryPopupBar::SetTopIndex(int index) {
    if (CSTKControlGallery* gallery = GetGallery())
        gallery->ScrollToItem(index);
}

void CSTKControlComboBoxGalleryPopupBar::SetCurSel(int index) {
    CSTKControlGallery* gallery = GetGallery();
    if (!gallery)
        return;
    // An index past the items (or a label) is no highlight at all.
    CSTKGalleryItem* item = gallery->GetItem(index);
    gallery->SetSelectedItem(item && !item->IsLabel() ? index : -1);
}

win::CString CSTKControlComboBoxGalleryPopupBar::GetText(int index) const {
    CSTKControlGallery* gallery = GetGallery();
    return gallery ? gallery->GetItemCaption(index) : win::CString();
}

// An opener that is null or not a combo box is refused before any state changes. The box is stored
// ahead of the base call because SetTrackingMode, which may run during it, reads m_pComboBox.
win::BOOL CSTKControlComboBoxGalleryPopupBar::Popup(CSTKControl* opener, win::BOOL selectFirst) {
    auto* combo = dynamic_cast<CSTKControlComboBox*>(opener);
    if (!combo)
        return win::FALSE;
    m_pComboBox = combo;
    const win::BOOL done = CSTKControlComboBoxPopupBar::Popup(opener, selectFirst);
    // After a failure the box is let go only if the bar is not tracking; a bar that is still open
    // goes on needing it.
    if (!done && m_nTrackingMode == 0)
        m_pComboBox = nullptr;
    return done;
}

win::BOOL CSTKControlComboBoxGalleryPopupBar::SetTrackingMode(int mode, win::BOOL selectFirst, win::BOOL keyboard) {
    // The notifications below may close the bar or remove the box: both
    // are held to the end.
    InternalAddRef();
    // A local copy is needed because the base call or the closing branch may clear m_pComboBox
    // while the box is still in use below.
    CSTKControlComboBox* combo = m_pComboBox;
    if (combo)
        combo->InternalAddRef();
    // The steps below run only on a real change of mode, so repeating the current mode does not
    // notify the site twice.
    const win::BOOL changed = CSTKControlComboBoxPopupBar::SetTrackingMode(mode, selectFirst, keyboard);
    if (changed && combo && mode != 0) {
        // The gallery takes the keys as the selected control of the bar.
        if (GetGallery())
            SetSelected(0, 1);
        // A box with an edit may hold text that matches no item; the search then gives -1 and
        // nothing is highlighted. Without an edit the box's own index is used.
        if (combo->GetEditCtrl())
            SetCurSel(FindStringExact(-1, combo->GetEditTextRaw()));
        else
            SetCurSel(combo->GetCurSel());
        combo->NotifySite(STK_CBN_DROPDOWN);
    }
    if (changed && combo && mode == 0) {
        // Cleared before the box and the site are told, so that their handlers already find
        // GetComboBox returning null.
        m_pComboBox = nullptr;
        combo->OnListClosed(combo->HasExecuted());
        combo->NotifySite(STK_CBN_CLOSEUP);
        combo->RedrawParent(win::FALSE);
    }
    if (combo)
        combo->InternalRelease();
    // The bar's own reference is dropped last, and only a local is returned after it, because this
    // release may destroy the bar.
    InternalRelease();
    return changed;
}

int CSTKControlComboBoxGalleryPopupBar::ProcessHookKeyDown(CSTKControlComboBox* combo, win::UINT key,
                                                           win::LPARAM keyData) {
    CSTKControlGallery* gallery = GetGallery();
    // Taken before the base class handles the key, so that a moved highlight can be told from a
    // key that was merely handled: going from item 2 to 3 updates the box, while staying on the
    // last item does not.
    const int before = GetCurSel();
    const int handled = CSTKControlComboBoxPopupBar::ProcessHookKeyDown(combo, key, keyData);
    // The box follows the gallery's highlight, not the bar's selection.
    if (handled && gallery && combo && GetCurSel() != before)
        combo->UpdateFromList();
    return handled;
}

int CSTKControlComboBoxGalleryPopupBar::OnHookKeyDown(win::UINT key, win::LPARAM keyData) {
    CSTKControlComboBox* combo = m_pComboBox;
    if (!combo)
        return CSTKControlComboBoxPopupBar::OnHookKeyDown(key, keyData);
    if (key == win::VK_RETURN) {
        CSTKControlGallery* gallery = GetGallery();
        // Enter executes the box only while the gallery is the bar's selected control; otherwise
        // the key takes the same path as in ProcessHookKeyDown.
        if (gallery && GetSelected() == gallery->GetIndex()) {
            // Executing may close the bar and remove the box, so the box is held until the call
            // returns.
            combo->InternalAddRef();
            combo->OnExecute();
            combo->InternalRelease();
            return 1;
        }
        return ProcessHookKeyDown(combo, key, keyData);
    }
    return CSTKControlComboBoxPopupBar::OnHookKeyDown(key, keyData);
}

win::LRESULT CSTKControlComboBoxGalleryPopupBar::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    CSTKControlGallery* gallery = GetGallery();
    if (message == win::WM_LBUTTONUP && m_pComboBox && gallery) {
        const win::POINT point{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
        const win::RECT& r = gallery->GetRect();
        // The right and bottom edges are outside: with r.right = 100, x = 99 is in and x = 100 is
        // not. A release inside is used up even when it chooses nothing; one outside goes to the
        // base class.
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
            // Only a release over the highlighted item chooses it: one over
            // a label, a gap or the scroll bar leaves the box as it is.
            if (gallery->IsItemSelected() && gallery->HitTestItem(point) == gallery->GetSelectedItem()) {
                CSTKControlComboBox* combo = m_pComboBox;
                combo->InternalAddRef();
                // The box takes over the highlighted item first, so that OnExecute runs with the
                // new choice and not the previous one.
                combo->UpdateFromList();
                combo->OnExecute();
                combo->InternalRelease();
            }
            return 0;
        }
    }
    return CSTKControlComboBoxPopupBar::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
