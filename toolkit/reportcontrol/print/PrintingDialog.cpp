/*
 * Builds the progress box from a dialog template made in memory and keeps it responsive without a
 * modal loop. The constructor clears the one shared flag, Cancel sets it, and the pump tests it
 * before taking each waiting message. A long job therefore creates the box first, calls the pump
 * between steps and stops once it answers FALSE.
 */
#include "toolkit/reportcontrol/print/PrintingDialog.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::TRUE;

BOOL& STKPrintUserAbort() {
    static BOOL abort = FALSE;
    return abort;
}

CSTKPrintingDialog::CSTKPrintingDialog(win::CWnd* parent) {
    // Cleared before the window exists, so a cancel left from an earlier run cannot stop this one
    // at its first pump.
    STKPrintUserAbort() = FALSE;
    win::DialogTemplateWriter t(win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU, 0, 0, 200, 96,
                                "Printing");
    t.control("STATIC", "", kSTKPrintingDocument, win::WS_VISIBLE | win::SS_CENTER | win::SS_NOPREFIX, 8, 8, 184, 10)
        .control("STATIC", "", kSTKPrintingPrinter, win::WS_VISIBLE | win::SS_CENTER | win::SS_NOPREFIX, 8, 22, 184, 10)
        .control("STATIC", "", kSTKPrintingPort, win::WS_VISIBLE | win::SS_CENTER | win::SS_NOPREFIX, 8, 36, 184, 10)
        .control("STATIC", "", kSTKPrintingPage, win::WS_VISIBLE | win::SS_CENTER, 8, 50, 184, 10)
        .control("BUTTON", "Cancel", win::IDCANCEL, win::WS_VISIBLE | win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 75, 72,
                 50, 14);
    CreateIndirect(t.bytes().data(), t.size(), parent);
}

CSTKPrintingDialog::~CSTKPrintingDialog() {
    if (m_hWnd)
        DestroyWindow();
}

BOOL CSTKPrintingDialog::OnInitDialog() {
    // Over the parent's middle.
    if (m_pParentWnd && m_pParentWnd->GetSafeHwnd()) {
        win::RECT parent{}, box{};
        win::GetWindowRect(m_pParentWnd->GetSafeHwnd(), &parent);
        win::GetWindowRect(m_hWnd, &box);
        const int w = box.right - box.left, h = box.bottom - box.top;
        // With a parent from 100 to 500 and a box 200 wide, the left edge is (100 + 500 - 200) / 2
        // = 200, leaving 100 on each side.
        win::SetWindowPos(m_hWnd, nullptr, (parent.left + parent.right - w) / 2, (parent.top + parent.bottom - h) / 2,
                          0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    }
    return CDialog::OnInitDialog();
}

void CSTKPrintingDialog::OnCancel() {
    STKPrintUserAbort() = TRUE;
    // The box is modeless, so it is destroyed here; the base handler's EndDialog would only hide
    // it.
    DestroyWindow();
}

BOOL STKPumpPrintMessages() {
    win::MSG msg{};
    while (!STKPrintUserAbort() && win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
        if (msg.message == win::WM_QUIT) {
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            return FALSE;
        }
        // A message that IsDialogMessage takes (Tab, Enter, Esc) is already processed, so
        // dispatching it again would handle it twice.
        if (!win::IsDialogMessage(win::GetActiveWindow(), &msg)) {
            win::TranslateMessage(&msg);
            win::DispatchMessage(&msg);
        }
    }
    return !STKPrintUserAbort();
}

}  // namespace VNT
