// The Toolbars page of the customise sheet: the listed tool bars with a
// check each (checked: shown), and New, Rename, Delete (custom bars) and
// Reset (bars the application made).
#pragma once

#include "platform/mfc/controls/CCheckListBox.h"
#include "platform/mfc/dialogs/CPropertySheet.h"

namespace VNT {

class CSTKCommandBar;
class CSTKCustomizeSheet;
class CSTKToolBar;

class CSTKCustomizeToolbarsPageCheckListBox : public win::CCheckListBox {
public:
    CSTKCustomizeToolbarsPageCheckListBox() = default;
};

class CSTKCustomizeToolbarsPage : public win::CPropertyPage {
    DECLARE_DYNAMIC(CSTKCustomizeToolbarsPage)
public:
    explicit CSTKCustomizeToolbarsPage(CSTKCustomizeSheet* sheet);

    win::BOOL OnInitDialog() override;
    win::BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override;

    // Fills the list again, keeping the selected bar and the scroll place.
    void RefreshList();
    CSTKCustomizeToolbarsPageCheckListBox& GetList() { return m_list; }
    // The bar of the selected entry (null when none).
    CSTKCommandBar* GetSelectedBar() const;
    // Selects the entry of the bar; FALSE when it is not listed.
    win::BOOL SelectBar(const CSTKCommandBar* bar);

    // The buttons' actions (New asks for a name in its dialog; the others
    // act on the selected bar and ask first where they must).
    void OnNewToolbar();
    void OnRenameToolbar();
    void OnDeleteToolbar();
    void OnResetToolbar();
    // Adds a custom tool bar with the title and id as New does; the new bar
    // (null when it could not be made).
    CSTKToolBar* AddCustomBar(const win::CString& title, int id);
    // The check of the entry changed: a bar that can close follows it,
    // another gets its check back.
    void OnCheckChanged(int index);

private:
    void updateButtons();

    CSTKCustomizeSheet* m_pSheet;
    CSTKCustomizeToolbarsPageCheckListBox m_list;
};

}  // namespace VNT
