/*
 * Creates dialogs from a resource or an in-memory template and runs them modeless or modal. Both
 * ways meet in createFrom, which ties the new window to this object. DoModal then disables the
 * owner and sends the window a private message, whose handler in WindowProc runs the loop until
 * EndDialog stores a result. UpdateData moves values between controls and members through
 * DoDataExchange, at start-up and again on OK.
 */
#include "platform/mfc/dialogs/CDialog.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ControlMessages.h"
#include "platform/mfc/dialogs/DialogPlacement.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/Resources.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

namespace win {

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {

// The message DoModal runs its loop in: inside the dialog's own procedure,
// so a headless script that ends there is reported as a modal loop.
UINT runModalMessage() {
    // Registered once per process and then reused; a registered id cannot collide with an ordinary
    // window message.
    static const UINT message = RegisterWindowMessage("VantorCDialogModalLoop");
    return message;
}

// The dialog procedure of every CDialog: WM_INITDIALOG goes to the object's
// OnInitDialog; everything else reaches it through its message map first.
INT_PTR dialogObjectProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG)
        return FALSE;
    // The answer of OnInitDialog decides the focus: TRUE lets the dialog manager set it, FALSE
    // keeps the focus the handler chose.
    if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd)))
        return dialog->OnInitDialog();
    return TRUE;
}

}  // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_pParentWnd(parent), m_lpszTemplateName(MAKEINTRESOURCE(templateId)) {}

CDialog::CDialog(const char* templateName, CWnd* parent) : m_pParentWnd(parent), m_lpszTemplateName(templateName) {}

// A template in memory wins over the resource name. In that case `*data` points into
// m_memoryTemplate and holds only until that vector changes.
bool CDialog::templateBytes(const BYTE** data, DWORD* size) const {
    if (!m_memoryTemplate.empty()) {
        *data = m_memoryTemplate.data();
        *size = static_cast<DWORD>(m_memoryTemplate.size());
        return true;
    }
    return m_lpszTemplateName && findResourceBytes(nullptr, m_lpszTemplateName, RT_DIALOG, data, size);
}

HWND CDialog::ownerWindow() const {
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!owner) {
        if (CWinApp* app = AfxGetApp())
            if (CWnd* main = app->GetMainWnd())
                owner = main->m_hWnd;
    }
    // Climbs to the top-level window, because DoModal disables the result and disabling a mere
    // child would leave the rest of its frame usable.
    return owner ? GetAncestor(owner, GA_ROOT) : nullptr;
}

BOOL CDialog::createFrom(const BYTE* data, DWORD size, HWND parent) {
    RegisterControlClasses();
    // Reset before creation, not after: OnInitDialog runs inside the create call and may already
    // end the dialog.
    m_ended = false;
    m_result = -1;
    AfxDialogPlacement placement;
    AfxWindowCreateHook hook(this);
    HWND hwnd = createDialogFromBytes(nullptr, data, size, parent, &dialogObjectProc, 0);
    // Success also requires that the new window is the one bound to this object.
    return hwnd != nullptr && m_hWnd == hwnd;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCE(templateId), parent); }

BOOL CDialog::Create(const char* templateName, CWnd* parent) {
    m_lpszTemplateName = templateName;
    m_pParentWnd = parent;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (m_hWnd || !templateBytes(&data, &size))
        return FALSE;
    // A modeless dialog gets the parent exactly as given; the climb to the root and the fallback
    // to the main window belong to DoModal.
    return createFrom(data, size, parent ? parent->m_hWnd : nullptr);
}

BOOL CDialog::CreateIndirect(const BYTE* tmpl, DWORD size, CWnd* parent) {
    if (m_hWnd || !InitModalIndirect(tmpl, size, parent))
        return FALSE;
    return createFrom(m_memoryTemplate.data(), static_cast<DWORD>(m_memoryTemplate.size()),
                      parent ? parent->m_hWnd : nullptr);
}

BOOL CDialog::InitModalIndirect(const BYTE* tmpl, DWORD size, CWnd* parent) {
    if (!tmpl || !size)
        return FALSE;
    // The bytes are copied, so the caller may release its buffer after this call.
    m_memoryTemplate.assign(tmpl, tmpl + size);
    m_pParentWnd = parent;
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (m_hWnd || !templateBytes(&data, &size))
        return -1;
    HWND owner = ownerWindow();
    // Remembered so that an owner already disabled, for instance by an outer modal dialog, is not
    // enabled when this one closes.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        ::win::EnableWindow(owner, FALSE);
    // Set before creation because EndDialog, which OnInitDialog may call, picks its way of ending
    // by this flag.
    m_modal = true;
    HWND hwnd = nullptr;
    if (createFrom(data, size, owner)) {
        hwnd = m_hWnd;
        if (!m_ended && !::win::IsWindowVisible(hwnd))
            ::win::ShowWindow(hwnd, SW_SHOWNORMAL);
        // Tested again because showing the window runs handlers that may end or destroy the
        // dialog. The send returns when the modal loop is over.
        if (!m_ended && IsWindow(hwnd) && FromHandlePermanent(hwnd) == this)
            ::win::SendMessage(hwnd, runModalMessage(), 0, 0);
    }
    // Stays -1 when the window went away without EndDialog; an owner destroyed meanwhile also
    // gives -1.
    INT_PTR result = m_ended ? m_result : -1;
    if (owner && !IsWindow(owner))
        result = -1;
    // The owner is enabled before the dialog is destroyed. In the other order Windows could not
    // activate the disabled owner and might bring another program's window forward.
    if (ownerWasEnabled && IsWindow(owner))
        ::win::EnableWindow(owner, TRUE);
    if (hwnd && IsWindow(hwnd))
        ::win::DestroyWindow(hwnd);
    m_modal = false;
    return result;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The m_modal test keeps this message from starting a loop on a modeless dialog.
    if (message == runModalMessage() && m_modal)
        return RunModalLoop(0);
    // A modal loop waiting for its next message wakes to see the dialog gone
    // (destroyed by a handler or with its owner).
    if (message == WM_NCDESTROY && m_modal)
        ::win::PostMessage(nullptr, WM_NULL, 0, 0);
    return CWnd::WindowProc(message, wParam, lParam);
}

void CDialog::EndDialog(int result) {
    // The result is stored before the loop is told to stop, since DoModal reads these members once
    // it regains control.
    m_ended = true;
    m_result = result;
    if (m_modal)
        EndModalLoop(result);
    else if (m_hWnd)
        ::win::EndDialog(m_hWnd, result);
}

// Loads the controls from the members; an override that skips this base call starts with unfilled
// controls.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// A failed validation leaves the dialog open for the user to correct the entry.
void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// TRUE reads controls into members, FALSE does the reverse. A failing field throws to leave
// DoDataExchange at once; members already exchanged keep their new values.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::GotoDlgCtrl(CWnd* control) {
    // TRUE says that the first argument is a window handle. Unlike a plain focus change, this
    // message also updates the default button border.
    if (control && m_hWnd)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

// With FALSE as the last argument the first is a direction: 0 goes forward, 1 back.
void CDialog::NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, 0); }
void CDialog::SetDefID(UINT id) { SendMessage(DM_SETDEFID, id, 0); }
// The id is in the low word and DC_HASDEFID in the high word, so IDOK (1) comes back as
// 0x534B0001; 0 means no default button.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID, 0, 0)); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (!m_hWnd || !msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return FALSE;
    if (msg->hwnd != m_hWnd && !IsChild(m_hWnd, msg->hwnd))
        return FALSE;
    // TRUE means the message has already been processed, so the caller must not translate or
    // dispatch it again.
    return IsDialogMessage(m_hWnd, msg);
}

}  // namespace win
