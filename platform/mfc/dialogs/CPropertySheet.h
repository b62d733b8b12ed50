// CPropertySheet and CPropertyPage: the framework's property sheets over
// PropertySheet (platform/comctl/propsheet/PropertySheets.h).
//
// A page is a CDialog made by the sheet from its template when first shown
// and joined to its object at WM_INITDIALOG (OnInitDialog runs then). The
// page notifications reach virtual members: OnSetActive (as the page
// shows), OnKillActive (runs UpdateData(TRUE); FALSE keeps the
// page), OnApply (runs OnOK; FALSE leaves the sheet open on the page),
// OnReset (runs OnCancel), OnQueryCancel (FALSE keeps the sheet open). A
// page's OnOK and OnCancel never end a dialog. SetModified enables or
// disables the sheet's Apply button for the page.
//
// The sheet object is joined to the sheet's window while it exists (DoModal
// and Create); set PSH_ flags in m_psh.dwFlags before either. Pages added or
// removed while the window exists are added and removed there too.
#pragma once

#include "platform/comctl/propsheet/PropertySheets.h"
#include "platform/mfc/controls/CTabCtrl.h"
#include "platform/mfc/dialogs/CDialog.h"

#include <string>
#include <vector>

namespace win {

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage() = default;
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(const char* templateName);

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnReset();
    virtual BOOL OnQueryCancel();
    void OnOK() override;
    void OnCancel() override;
    void SetModified(BOOL changed = TRUE);

    // The title of the page's tab (else the template's caption).
    std::string m_title;
    PROPSHEETPAGE m_psp;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    friend class CPropertySheet;
    HPROPSHEETPAGE makePage();
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(const char* caption = "", CWnd* parent = nullptr, UINT selectPage = 0);

    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    CTabCtrl* GetTabControl() const;
    void SetTitle(const char* title, UINT style = 0);
    BOOL PressButton(int button);

    virtual INT_PTR DoModal();
    // Modeless; the window destroys itself at OK or Cancel.
    virtual BOOL Create(CWnd* parent = nullptr);

    PROPSHEETHEADER m_psh;

private:
    INT_PTR run(HWND parent);
    std::string caption_;
    CWnd* parent_ = nullptr;
    std::vector<CPropertyPage*> pages_;
    mutable CTabCtrl tab_;  // joined to the sheet's tab control when first asked for
};

}  // namespace win
