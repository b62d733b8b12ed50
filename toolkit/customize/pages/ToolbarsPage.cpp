/*
 * Lists the tool bars with a check box for their visibility and lets the user make, rename, delete
 * and reset them. Each row keeps its bar's index in the command bars as item data, and the other
 * methods go from row to bar through it. Adding or removing a bar can make these indexes stale, so
 * the handlers call RefreshList after a change, which rebuilds the rows and then sets the buttons
 * for the selected bar. The site window is told by message when a custom bar is added or about to
 * be deleted.
 */
#include "toolkit/customize/pages/ToolbarsPage.h"

#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/customize/pages/NewToolbarDlg.h"
#include "toolkit/customize/sheet/CustomizeSheet.h"

#include <string>

namespace VNT {

using win::CPropertyPage;
IMPLEMENT_DYNAMIC(CSTKCustomizeToolbarsPage, CPropertyPage)

namespace {

constexpr win::UINT kToolbarsPageTemplate = 9117;
constexpr int kToolbarsList = 100;
constexpr int kToolbarsNew = 101;
constexpr int kToolbarsRename = 102;
constexpr int kToolbarsDelete = 103;
constexpr int kToolbarsReset = 104;
constexpr win::UINT kToolbarsDeleteQuestion = 9168;
constexpr win::UINT kToolbarsResetQuestion = 9173;

std::string toolbarsQuestion(win::UINT id, const win::CString& title) {
    std::string text = CSTKResourceManager::Instance().LoadString(id).GetString();
    // Only the first %s is replaced, and by text search, so percent signs in a bar's title do no
    // formatting.
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, title.GetString());
    return text;
}

}  // namespace

CSTKCustomizeToolbarsPage::CSTKCustomizeToolbarsPage(CSTKCustomizeSheet* sheet) : m_pSheet(sheet) {
    win::DWORD size = 0;
    if (const void* data = CSTKResourceManager::Instance().LoadDialogTemplate(kToolbarsPageTemplate, &size))
        InitModalIndirect(static_cast<const win::BYTE*>(data), size, nullptr);
    m_psp.dwFlags &= ~win::PSP_HASHELP;
}

win::BOOL CSTKCustomizeToolbarsPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    if (win::HWND list = win::GetDlgItem(GetSafeHwnd(), kToolbarsList)) {
        // Must come before RefreshList, which does nothing while m_list has no window.
        m_list.SubclassWindow(list);
        if (m_pSheet->GetCommandBars() && m_pSheet->GetCommandBars()->IsLayoutRTL())
            STKAddExStyle(list, win::WS_EX_LAYOUTRTL);
    }
    RefreshList();
    // FALSE keeps the dialog manager from setting the focus to its default control.
    return win::FALSE;
}

CSTKCommandBar* CSTKCustomizeToolbarsPage::GetSelectedBar() const {
    if (!m_list.GetSafeHwnd() || !m_pSheet->GetCommandBars())
        return nullptr;
    // The list answers -1 when no row is selected.
    const int selected = m_list.GetCurSel();
    if (selected < 0)
        return nullptr;
    // The row number itself cannot be used: RefreshList leaves out some bars, so rows and bar
    // indexes can differ.
    return m_pSheet->GetCommandBars()->GetAt(static_cast<int>(m_list.GetItemData(selected)));
}

// Finds the row by comparing bar pointers. A bar that RefreshList left out has no row; the answer
// is then FALSE and the selection stays as it was.
win::BOOL CSTKCustomizeToolbarsPage::SelectBar(const CSTKCommandBar* bar) {
    CSTKCommandBars* bars = m_pSheet->GetCommandBars();
    if (!m_list.GetSafeHwnd() || !bars)
        return win::FALSE;
    for (int i = 0; i < m_list.GetCount(); ++i)
        if (bars->GetAt(static_cast<int>(m_list.GetItemData(i))) == bar) {
            m_list.SetCurSel(i);
            updateButtons();
            return win::TRUE;
        }
    return win::FALSE;
}

void CSTKCustomizeToolbarsPage::RefreshList() {
    CSTKCommandBars* bars = m_pSheet->GetCommandBars();
    if (!m_list.GetSafeHwnd() || !bars)
        return;
    // Selection and scroll position are read first, because ResetContent discards the rows
    // together with their item data.
    const CSTKCommandBar* selected = GetSelectedBar();
    const int top = m_list.GetTopIndex();
    m_list.ResetContent();
    for (int i = 0; i < bars->GetCount(); ++i) {
        auto* bar = dynamic_cast<CSTKToolBar*>(bars->GetAt(i));
        // A hidden bar that the user may not close is left out, as its check box could not bring
        // it back: OnCheckChanged acts on closeable bars only. One that is not closeable but
        // visible is listed, with a check mark that cannot be removed.
        if (!bar || !bar->IsCustomizeDialogPresent() || !(bar->IsCloseable() || bar->IsVisible()))
            continue;
        // The position returned by AddString is used from here on, not i. If bar 1 of bars 0, 1
        // and 2 is left out, bar 2 is added as the second row but its item data is still 2.
        const int index = m_list.AddString(bar->GetTitle().GetString());
        m_list.SetItemData(index, static_cast<win::ULONG_PTR>(i));
        m_list.SetCheck(index, bar->IsVisible() ? 1 : 0);
        if (bar == selected)
            m_list.SetCurSel(index);
    }
    // Puts the scroll position back, so the list does not jump to the top each time a box is
    // ticked.
    m_list.SetTopIndex(top);
    updateButtons();
}

void CSTKCustomizeToolbarsPage::updateButtons() {
    const auto* bar = dynamic_cast<const CSTKToolBar*>(GetSelectedBar());
    const win::HWND self = GetSafeHwnd();
    const auto enable = [&](int id, bool on) {
        if (win::HWND h = win::GetDlgItem(self, id))
            win::EnableWindow(h, on);
    };
    // Rename and delete are for the user's own bars, reset for built-in ones. With no bar selected
    // all three buttons are disabled.
    enable(kToolbarsRename, bar && !bar->IsBuiltIn());
    enable(kToolbarsDelete, bar && !bar->IsBuiltIn());
    enable(kToolbarsReset, bar && bar->IsBuiltIn());
}

void CSTKCustomizeToolbarsPage::OnCheckChanged(int index) {
    CSTKCommandBars* bars = m_pSheet->GetCommandBars();
    // Also catches the -1 that the list gives as caret index when it has no row.
    if (!bars || index < 0 || index >= m_list.GetCount())
        return;
    auto* bar = dynamic_cast<CSTKToolBar*>(bars->GetAt(static_cast<int>(m_list.GetItemData(index))));
    // The list has already toggled the box by now, so the new check state is what the bar should
    // follow.
    if (bar && bar->IsCloseable()) {
        bar->SetVisible(m_list.GetCheck(index) == 1);
        bars->RecalcFrameLayout();
    } else {
        // Undoes the toggle. A bar that is not closeable is listed only while visible, so a set
        // check mark is its true state.
        m_list.SetCheck(index, 1);
    }
    RefreshList();
}

CSTKToolBar* CSTKCustomizeToolbarsPage::AddCustomBar(const win::CString& title, int id) {
    CSTKCommandBars* bars = m_pSheet->GetCommandBars();
    if (!bars)
        return nullptr;
    CSTKToolBar* bar = bars->AddToolBar(title, id, win::FALSE);
    if (!bar)
        return nullptr;
    // Has to precede RefreshList and SelectBar, because updateButtons reads this flag; for a bar
    // still marked as built-in it would offer Reset in place of Rename and Delete.
    bar->SetBuiltIn(win::FALSE);
    RefreshList();
    SelectBar(bar);
    // Sent last, so the site window receives a bar that is complete, listed and selected.
    if (win::CWnd* site = m_pSheet->GetSite(); site && site->GetSafeHwnd())
        site->SendMessage(kSiteCustomBarAdded, reinterpret_cast<win::WPARAM>(bar), 0);
    return bar;
}

void CSTKCustomizeToolbarsPage::OnNewToolbar() {
    CSTKNewToolbarDlg dialog(m_pSheet, m_pSheet->GetCommandBars());
    // By IDOK, CheckName has made sure that no other bar has the title and has picked an unused
    // id, so AddCustomBar does not check either again.
    if (dialog.DoModal() == win::IDOK)
        AddCustomBar(dialog.m_strToolbar, dialog.m_nNewID);
}

void CSTKCustomizeToolbarsPage::OnRenameToolbar() {
    auto* bar = dynamic_cast<CSTKToolBar*>(GetSelectedBar());
    if (!bar || bar->IsBuiltIn())
        return;
    // Passing the bar puts the dialog in rename mode: it starts from the present title, and the id
    // it returns is the bar's own, which is not needed here.
    CSTKNewToolbarDlg dialog(m_pSheet, m_pSheet->GetCommandBars(), bar);
    if (dialog.DoModal() != win::IDOK)
        return;
    bar->ChangeTitle(dialog.m_strToolbar);
    RefreshList();
    SelectBar(bar);
}

void CSTKCustomizeToolbarsPage::OnDeleteToolbar() {
    auto* bar = dynamic_cast<CSTKToolBar*>(GetSelectedBar());
    if (!bar || bar->IsBuiltIn())
        return;
    const std::string question = toolbarsQuestion(kToolbarsDeleteQuestion, bar->GetTitle());
    if (m_pSheet->AskUser(question.c_str(), win::MB_OKCANCEL | win::MB_ICONEXCLAMATION) != win::IDOK)
        return;
    CSTKCommandBars* bars = m_pSheet->GetCommandBars();
    // The site window is told while the bar still exists. SendMessage returns only when the
    // handler has finished, so the pointer is valid throughout it; after RemoveToolBar it must not
    // be used.
    if (win::CWnd* site = m_pSheet->GetSite(); site && site->GetSafeHwnd())
        site->SendMessage(kSiteCustomBarDeleting, reinterpret_cast<win::WPARAM>(bar), 0);
    // A control of the bar selected for customisation goes with it.
    if (CSTKControl* selected = bars->GetDragControl(); selected && selected->GetParent() == bar)
        bars->SetDragControl(nullptr);
    bars->RemoveToolBar(bar);
    bars->RecalcFrameLayout();
    RefreshList();
}

void CSTKCustomizeToolbarsPage::OnResetToolbar() {
    auto* bar = dynamic_cast<CSTKToolBar*>(GetSelectedBar());
    if (!bar || !bar->IsBuiltIn())
        return;
    const std::string question = toolbarsQuestion(kToolbarsResetQuestion, bar->GetTitle());
    if (m_pSheet->AskUser(question.c_str(), win::MB_OKCANCEL | win::MB_ICONEXCLAMATION) != win::IDOK)
        return;
    // The customisation selection is dropped first, whichever bar it is on, so that it cannot
    // refer to a control the reset takes away.
    if (CSTKCommandBars* bars = m_pSheet->GetCommandBars())
        bars->SetDragControl(nullptr);
    bar->ResetControls();
    bar->OnRecalcLayout();
    RefreshList();
}

win::BOOL CSTKCustomizeToolbarsPage::OnCommand(win::WPARAM wParam, win::LPARAM lParam) {
    const int id = static_cast<int>(wParam & 0xFFFF);
    const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
    switch (id) {
    case kToolbarsList:
        // The caret row is the one whose box was toggled, so it is passed on in place of the
        // selected row. A mere change of selection alters no bar and only needs the buttons set
        // again.
        if (code == win::CLBN_CHKCHANGE)
            OnCheckChanged(m_list.GetCaretIndex());
        else if (code == win::LBN_SELCHANGE)
            updateButtons();
        return win::TRUE;
    case kToolbarsNew: OnNewToolbar(); return win::TRUE;
    case kToolbarsRename: OnRenameToolbar(); return win::TRUE;
    case kToolbarsDelete: OnDeleteToolbar(); return win::TRUE;
    case kToolbarsReset: OnResetToolbar(); return win::TRUE;
    default: return CPropertyPage::OnCommand(wParam, lParam);
    }
}

}  // namespace VNT
