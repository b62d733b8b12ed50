/*
 * Builds a property sheet from page objects, runs it modal or modeless, and turns the sheet's
 * notifications into virtual calls on the pages. The pages collect in pages_, which holds plain
 * pointers and does not own them; run() asks each for a handle through makePage and gives the
 * handles to PropertySheet. A page's address travels in its description's lParam, so
 * pageObjectProc can join the page's window to its object at WM_INITDIALOG, after which OnNotify
 * hears the sheet. Until the sheet has a window, changes go to pages_, caption_ and m_psh;
 * afterwards they are also sent to it as PSM_ messages.
 */
#include "platform/mfc/dialogs/CPropertySheet.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/mfc/dialogs/DialogPlacement.h"
#include "platform/res/Strings.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

#include <algorithm>

namespace win {

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// Every CPropertyPage's dialog procedure: joins the window to its object
// (the page description's lParam) and runs OnInitDialog; the rest reaches
// the object through its message map.
INT_PTR pageObjectProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    // FALSE leaves the message to the dialog manager's own handling.
    if (message != WM_INITDIALOG)
        return FALSE;
    const auto* desc = reinterpret_cast<const PROPSHEETPAGE*>(lParam);
    auto* page = desc ? reinterpret_cast<CPropertyPage*>(desc->lParam) : nullptr;
    // TRUE lets the dialog manager set the first focus. OnInitDialog is skipped for an object that
    // already has a window or could not be joined, since its m_hWnd would not be this page.
    if (!page || page->m_hWnd || !page->SubclassWindow(hwnd))
        return TRUE;
    return page->OnInitDialog();
}

}  // namespace

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId) {
    if (captionId) {
        char buf[256];
        // A string that cannot be loaded leaves m_title empty, and makePage then omits
        // PSP_USETITLE so the template's caption is used.
        if (LoadString(nullptr, captionId, buf, sizeof buf) > 0)
            m_title = buf;
    }
}

CPropertyPage::CPropertyPage(const char* templateName) : CDialog(templateName) {}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
// No data exchange happens here: the fields are saved by OnKillActive, so an override that skips
// the base there must save them itself.
BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// The sheet is the page's parent window; before the page has been made there is nothing to tell
// and the call does nothing.
void CPropertyPage::SetModified(BOOL changed) {
    if (HWND sheet = m_hWnd ? ::win::GetParent(m_hWnd) : nullptr)
        ::win::SendMessage(sheet, changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Only the sheet's own notifications are translated; those from controls on the page go the
    // usual way.
    if (!hdr || !m_hWnd || hdr->hwndFrom != ::win::GetParent(m_hWnd))
        return CDialog::OnNotify(wParam, lParam, result);
    // The virtual members answer TRUE to go on, but the sheet's codes differ: PSN_SETACTIVE wants
    // 0 to accept and -1 to refuse, while for PSN_KILLACTIVE and PSN_QUERYCANCEL a TRUE result
    // means stop. Hence the swapped values.
    switch (hdr->code) {
    case PSN_SETACTIVE: *result = OnSetActive() ? 0 : -1; return TRUE;
    case PSN_KILLACTIVE: *result = OnKillActive() ? FALSE : TRUE; return TRUE;
    case PSN_APPLY: *result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; return TRUE;
    case PSN_RESET:
        OnReset();
        *result = 0;
        return TRUE;
    case PSN_QUERYCANCEL: *result = OnQueryCancel() ? FALSE : TRUE; return TRUE;
    default: return CDialog::OnNotify(wParam, lParam, result);
    }
}

// Describes the page to the sheet, or answers null when its template cannot be found. The
// description points at the template bytes, m_title and this object, so the page must outlive the
// sheet's use of it.
HPROPSHEETPAGE CPropertyPage::makePage() {
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!templateBytes(&data, &size))
        return nullptr;
    // Rebuilt from nothing each time, so values put into m_psp beforehand do not survive.
    m_psp = PROPSHEETPAGE{};
    m_psp.dwFlags = PSP_DLGINDIRECT | (m_title.empty() ? 0 : PSP_USETITLE);
    m_psp.pResource = data;
    m_psp.dwTemplateSize = size;
    m_psp.pszTitle = m_title.c_str();
    m_psp.pfnDlgProc = &pageObjectProc;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    return CreatePropertySheetPage(&m_psp);
}

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : caption_(caption ? caption : ""), parent_(parent) {
    m_psh.nStartPage = selectPage;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    // Null and a page already in the list are ignored, so a page has one index at most.
    if (!page || std::find(pages_.begin(), pages_.end(), page) != pages_.end())
        return;
    pages_.push_back(page);
    // Without a window the list is enough, since run() makes the handles later. A live sheet takes
    // the handle over when it accepts it; a refused one is still ours to destroy.
    if (m_hWnd)
        if (HPROPSHEETPAGE h = page->makePage())
            if (!SendMessage(PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(h)))
                DestroyPropertySheetPage(h);
}

// A page not in the list gives index -1, which the other overload ignores.
void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index) {
    if (index < 0 || index >= static_cast<int>(pages_.size()))
        return;
    // Only the pointer is dropped; the page object stays with its caller.
    pages_.erase(pages_.begin() + index);
    if (m_hWnd)
        SendMessage(PSM_REMOVEPAGE, static_cast<WPARAM>(index), 0);
}

int CPropertySheet::GetPageCount() const { return static_cast<int>(pages_.size()); }

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    if (!m_hWnd)
        return GetPage(static_cast<int>(m_psh.nStartPage));
    HWND shown = reinterpret_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND, 0, 0));
    // Pages get their windows when first shown, so several may still have none; the first test
    // keeps a null answer from matching one of those.
    for (CPropertyPage* p : pages_)
        if (p->m_hWnd && p->m_hWnd == shown)
            return p;
    return nullptr;
}

int CPropertySheet::GetActiveIndex() const { return GetPageIndex(GetActivePage()); }

BOOL CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= static_cast<int>(pages_.size()))
        return FALSE;
    // Without a window the choice is stored as the start page, which GetActivePage reads back and
    // run() passes on.
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    return static_cast<BOOL>(SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(index), 0));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

CTabCtrl* CPropertySheet::GetTabControl() const {
    if (!m_hWnd)
        return nullptr;
    HWND tab = reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL, 0, 0));
    if (!tab)
        return nullptr;
    // The control's handle changes when the sheet is made again, so a join to an old one is undone
    // first.
    if (tab_.m_hWnd != tab) {
        if (tab_.m_hWnd)
            tab_.UnsubclassWindow();
        if (!tab_.SubclassWindow(tab))
            return nullptr;
    }
    return &tab_;
}

void CPropertySheet::SetTitle(const char* title, UINT style) {
    caption_ = title ? title : "";
    // Only the PSH_PROPTITLE bit is taken from style; the other header flags stay as they were.
    m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPTITLE) | (style & PSH_PROPTITLE);
    if (m_hWnd)
        SendMessage(PSM_SETTITLE, style, reinterpret_cast<LPARAM>(caption_.c_str()));
}

// TRUE means that the sheet had a window to send to, not that the button acted.
BOOL CPropertySheet::PressButton(int button) {
    if (!m_hWnd)
        return FALSE;
    SendMessage(PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
    return TRUE;
}

INT_PTR CPropertySheet::run(HWND parent) {
    RegisterControlClasses();
    // Must live until PropertySheet returns, because m_psh.phpage points into it.
    std::vector<HPROPSHEETPAGE> handles;
    for (CPropertyPage* p : pages_)
        if (HPROPSHEETPAGE h = p->makePage())
            handles.push_back(h);
    // phpage holds handles; with this flag set it would be read as an array of PROPSHEETPAGE.
    m_psh.dwFlags &= ~PSH_PROPSHEETPAGE;
    m_psh.hwndParent = parent;
    m_psh.pszCaption = caption_.c_str();
    // Counts the handles and not pages_, since a page without a template yields none.
    m_psh.nPages = static_cast<UINT>(handles.size());
    m_psh.phpage = handles.data();
    AfxDialogPlacement placement;
    // Built last, right before the call, so that no other window is made in between and joined to
    // this object.
    AfxWindowCreateHook hook(this);  // the sheet's window is the first made
    return PropertySheet(&m_psh);
}

INT_PTR CPropertySheet::DoModal() {
    if (m_hWnd)
        return -1;
    m_psh.dwFlags &= ~PSH_MODELESS;
    // A modal sheet is owned by the parent's top-level window, whereas Create uses the parent's
    // own window.
    HWND parent = parent_ ? GetAncestor(parent_->m_hWnd, GA_ROOT) : nullptr;
    return run(parent);
}

BOOL CPropertySheet::Create(CWnd* parent) {
    if (m_hWnd)
        return FALSE;
    m_psh.dwFlags |= PSH_MODELESS;
    if (parent)
        parent_ = parent;
    // PropertySheet answers -1 on failure; m_hWnd also shows that the window was joined to this
    // object.
    return run(parent_ ? parent_->m_hWnd : nullptr) != -1 && m_hWnd != nullptr;
}

}  // namespace win
