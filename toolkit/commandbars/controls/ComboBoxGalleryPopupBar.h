// The drop-down of a command-bar combo box whose list is a gallery: the
// bar's first control is the gallery, and the box's list operations
// (selection, searching by caption, item texts) are answered through it.
#pragma once

#include "toolkit/commandbars/controls/ComboBoxList.h"

namespace VNT {

class CSTKControlGallery;

class CSTKControlComboBoxGalleryPopupBar : public CSTKControlComboBoxPopupBar {
    DECLARE_DYNCREATE(CSTKControlComboBoxGalleryPopupBar)
public:
    CSTKControlComboBoxGalleryPopupBar();

    // The bar's first control when it is a gallery, else null.
    CSTKControlGallery* GetGallery() const;

    win::BOOL HasListItems() const override { return win::TRUE; }
    // The highlighted item (-1 for none or without a gallery).
    int GetCurSel() const override;
    // Caption prefix, ignoring case, from after start and wrapping once.
    int FindString(int start, const win::CString& text) const override;
    // The whole caption, ignoring case.
    int FindStringExact(int start, const win::CString& text) const override;
    void SetTopIndex(int index) override;
    void SetCurSel(int index) override;
    win::CString GetText(int index) const override;

    // Remembers the box before the bar opens over it.
    win::BOOL Popup(CSTKControl* opener, win::BOOL selectFirst) override;
    // Opening selects the gallery, takes the box's text as the highlight
    // and tells the site (7); closing ends the box's list and tells the
    // site (8).
    win::BOOL SetTrackingMode(int mode, win::BOOL selectFirst = win::TRUE, win::BOOL keyboard = win::FALSE) override;
    // Escape is left to a focused box, Tab to the bar that holds the box;
    // Enter on the gallery executes the box; other keys move in the gallery
    // and the box follows its highlight.
    int OnHookKeyDown(win::UINT key, win::LPARAM keyData) override;
    int ProcessHookKeyDown(CSTKControlComboBox* combo, win::UINT key, win::LPARAM keyData) override;
    // The box this bar is open for (null while closed).
    CSTKControlComboBox* GetComboBox() const { return m_pComboBox; }

protected:
    // A release over a highlighted item gives the box the item's text and
    // executes the box.
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
};

}  // namespace VNT
