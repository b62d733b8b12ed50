// What a start does with the crash dumps an earlier run left: nothing
// without dumps or when the user chose never to report; without a server
// (no base URL) it says so and leaves them for a start that has one;
// otherwise it sends them, or asks first, as the user chose. Asking is
// bounded: the server's report page that does not come within
// kCrashReportPageTimeout ends the question as unanswered (the dumps
// stay), so a start never waits on it for good.
#pragma once

#include "core/settings/DebugSettings.h"
#include "web/ErrorReportDialog.h"

#include <string>

namespace VNT {

enum class CrashReportStep { Nothing, NoServer, Send, Ask };

CrashReportStep crashReportStep(bool hasDumps, DebugSettings::ErrorReporting reporting, const std::string& baseUrl);

// The text the output shows when dumps wait for a server.
extern const char* const kCrashReportNoServerText;
// The text the output shows when the report page never came.
extern const char* const kCrashReportTimedOutText;

// How long the report question waits for the server's page.
constexpr unsigned kCrashReportPageTimeout = 30000;

// The server's report page in a dialog that ends itself (as Cancel) when
// the page has not loaded within the timeout.
class CCrashReportDialog : public CErrorReportDialog {
public:
    explicit CCrashReportDialog(win::CWnd* parent);
    win::BOOL OnInitDialog() override;
    // Whether the dialog ended because the page never came.
    bool timedOut() const { return timedOut_; }

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void OnDocumentComplete(const std::string& url) override;

private:
    bool pageShown_ = false;
    bool timedOut_ = false;
};

}  // namespace VNT
