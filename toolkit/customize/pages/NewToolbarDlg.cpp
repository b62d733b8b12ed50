/*
 * Asks for a tool bar's name in a modal dialog, either for a bar about to be made or for one being
 * renamed. OnInitDialog puts a starting name in the edit box, and OnOK passes the typed text to
 * CheckName, which also finds the new bar's id. The dialog ends with IDOK only for an accepted
 * name. It creates and renames nothing itself: the caller takes m_strToolbar and m_nNewID after
 * IDOK and acts on them.
 */
#include "toolkit/customize/pages/NewToolbarDlg.h"

#include "platform/comctl/edit/EditMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/customize/sheet/CustomizeSheet.h"

#include <string>
#include <vector>

namespace VNT {

using win::CDialog;
IMPLEMENT_DYNAMIC(CSTKNewToolbarDlg, CDialog)

namespace {

constexpr win::UINT kNewToolbarTemplate = 9120;
constexpr win::UINT kNewToolbarRenameCaption = 9167;
constexpr win::UINT kNewToolbarProposal = 9163;
constexpr win::UINT kNewToolbarBlank = 9164;
constexpr win::UINT kNewToolbarLimit = 9165;
constexpr win::UINT kNewToolbarTaken = 9166;
constexpr int kNewToolbarEdit = 100;

// The string with %d or %s put in.
std::string newToolbarFormat(win::UINT id, const std::string& value) {
    // Plain text search replaces a single marker, %d being looked for before %s. The text is never
    // used as a printf format, so a percent sign in a typed name stays as it is. A string with no
    // marker comes back unchanged.
    std::string text = CSTKResourceManager::Instance().LoadString(id).GetString();
    for (const char* mark : {"%d", "%s"})
        if (const auto at = text.find(mark); at != std::string::npos)
            return text.replace(at, 2, value);
    return text;
}

}  // namespace

CSTKNewToolbarDlg::CSTKNewToolbarDlg(win::CWnd* parent, CSTKCommandBars* commandBars, CSTKCommandBar* renamed)
    : m_pCommandBars(commandBars), m_pRenamed(renamed) {
    m_pParentWnd = parent;
    win::DWORD size = 0;
    if (const void* data = CSTKResourceManager::Instance().LoadDialogTemplate(kNewToolbarTemplate, &size))
        InitModalIndirect(static_cast<const win::BYTE*>(data), size, parent);
    if (renamed)
        m_strToolbar = renamed->GetTitle();
}

win::CString CSTKNewToolbarDlg::ProposeName(const CSTKCommandBars* commandBars) {
    // The scan starts again from the first bar after each clash, so the
    // order of the bars does not matter.
    for (int n = 1;; ++n) {
        // With titles made from 1, 2 and 4 in use, n stops at 3. The string needs a marker, since
        // the loop ends only because each n gives a different name. Without command bars the name
        // for 1 is returned.
        const std::string name = newToolbarFormat(kNewToolbarProposal, std::to_string(n));
        bool taken = false;
        for (int i = 0; commandBars && i < commandBars->GetCount() && !taken; ++i)
            taken = commandBars->GetAt(i)->GetTitle() == name.c_str();
        if (!taken)
            return win::CString(name.c_str());
    }
}

win::UINT CSTKNewToolbarDlg::CheckName(const CSTKCommandBars* commandBars, const win::CString& name,
                                       const CSTKCommandBar* renamed, int* id) {
    if (name.IsEmpty() || name.GetLength() > kToolbarNameMax)
        return kNewToolbarBlank;
    int candidate = kCustomBarFirstId;
    const int count = commandBars ? commandBars->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        const CSTKCommandBar* bar = commandBars->GetAt(i);
        // The bar being renamed is skipped, so confirming its present title is not refused as a
        // clash.
        if (bar != renamed && bar->GetTitle() == name)
            return kNewToolbarTaken;
    }
    if (!renamed) {
        // Finds the lowest free id. A match raises the candidate and sets i to -1, so the scan
        // restarts at bar 0, because an earlier bar may hold the new candidate. With ids 59393 and
        // 59392 in that order, 59392 matches at i = 1, 59393 then matches at i = 0, and 59394 is
        // the answer.
        for (int i = 0; i < count; ++i) {
            if (commandBars->GetAt(i)->GetBarID() != candidate)
                continue;
            // Tested before the increment, so the last id can itself be given out; the refusal
            // comes only when that one is taken too.
            if (candidate >= kCustomBarLastId)
                return kNewToolbarLimit;
            ++candidate;
            i = -1;
        }
    }
    // Written only on acceptance; after a refusal the caller's variable keeps its old value.
    if (id)
        *id = renamed ? renamed->GetBarID() : candidate;
    return 0;
}

win::BOOL CSTKNewToolbarDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_pRenamed)
        SetWindowText(CSTKResourceManager::Instance().LoadString(kNewToolbarRenameCaption).GetString());
    else
        m_strToolbar = ProposeName(m_pCommandBars);
    if (win::HWND edit = win::GetDlgItem(GetSafeHwnd(), kNewToolbarEdit)) {
        // The limit holds for typing but not for text set by the program, so CheckName measures
        // the length again.
        win::SendMessage(edit, win::EM_LIMITTEXT, kToolbarNameMax, 0);
        win::SetWindowText(edit, m_strToolbar.GetString());
        // Selects the whole text, so the first key typed replaces it.
        win::SendMessage(edit, win::EM_SETSEL, 0, -1);
    }
    return win::TRUE;
}

void CSTKNewToolbarDlg::OnOK() {
    // Holds 256 characters and the terminator, one more than a name may have. A name that is too
    // long therefore arrives as 256 characters and is refused, instead of being cut to a valid
    // 255.
    char text[kToolbarNameMax + 2] = {};
    if (win::HWND edit = win::GetDlgItem(GetSafeHwnd(), kNewToolbarEdit))
        win::GetWindowText(edit, text, static_cast<int>(sizeof text));
    m_strToolbar = text;
    int id = 0;
    const win::UINT refusal = CheckName(m_pCommandBars, m_strToolbar, m_pRenamed, &id);
    if (refusal != 0) {
        const std::string message = newToolbarFormat(refusal, m_strToolbar.GetString());
        win::MessageBox(GetSafeHwnd(), message.c_str(), nullptr, win::MB_OK | win::MB_ICONERROR);
        // Out of ids the dialog gives up; otherwise the user types again.
        if (refusal == kNewToolbarLimit)
            EndDialog(win::IDCANCEL);
        return;
    }
    m_nNewID = id;
    EndDialog(win::IDOK);
}

}  // namespace VNT
