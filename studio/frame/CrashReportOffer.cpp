/*
 * Chooses the step for leftover crash dumps and runs a report dialog that gives up when its page
 * stays away. A timer starts with the dialog; the server's page stops it, otherwise its firing
 * marks the dialog as timed out and cancels it.
 */
#include "studio/frame/CrashReportOffer.h"

#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"

namespace VNT {

namespace {

constexpr win::UINT_PTR kPageTimer = 0x5244;

}  // namespace

const char* const kCrashReportNoServerText =
    "VANTOR quit unexpectedly when it last ran; its error report is kept until a server address is set";
const char* const kCrashReportTimedOutText =
    "The error report page did not answer; the error report is kept for the next start";

CrashReportStep crashReportStep(bool hasDumps, DebugSettings::ErrorReporting reporting, const std::string& baseUrl) {
    // Tested before the address, so a user who never reports gets no message about a missing
    // server.
    if (!hasDumps || reporting == DebugSettings::DontReport)
        return CrashReportStep::Nothing;
    if (baseUrl.empty())
        return CrashReportStep::NoServer;
    return reporting == DebugSettings::Report ? CrashReportStep::Send : CrashReportStep::Ask;
}

CCrashReportDialog::CCrashReportDialog(win::CWnd* parent) : CErrorReportDialog(parent) {}

win::BOOL CCrashReportDialog::OnInitDialog() {
    const win::BOOL focus = CErrorReportDialog::OnInitDialog();
    // The page may already have completed during the base initialization; then no timer is needed.
    if (!pageShown_)
        win::SetTimer(m_hWnd, kPageTimer, kCrashReportPageTimeout, nullptr);
    return focus;
}

void CCrashReportDialog::OnDocumentComplete(const std::string& url) {
    CErrorReportDialog::OnDocumentComplete(url);
    // The server's own page (not the first, "contacting" page) is up: the
    // question now waits for the user alone.
    if (url.compare(0, CErrorReportDialog::url().size(), CErrorReportDialog::url()) == 0 && !pageShown_) {
        // The address is matched by its beginning, so one with a query appended counts too.
        pageShown_ = true;
        win::KillTimer(m_hWnd, kPageTimer);
    }
}

win::LRESULT CCrashReportDialog::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message == win::WM_TIMER && wParam == kPageTimer) {
        win::KillTimer(m_hWnd, kPageTimer);
        // KillTimer does not remove a timer message already queued, so a late one must not cancel
        // a page that is shown.
        if (!pageShown_) {
            timedOut_ = true;
            EndDialog(win::IDCANCEL);
        }
        return 0;
    }
    return CErrorReportDialog::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
