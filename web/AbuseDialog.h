// The Report Abuse dialog: a web dialog (template 123) on the server's
// in-game chat report page, whose page gets the document's workspace
// object as window.external.
#pragma once

#include "web/DHtmlDialog.h"

namespace VNT {

constexpr const char* kReportAbusePath = "/AbuseReport/InGameChat.aspx";

class CReportAbuseDialog : public CVantorDHtmlDialog {
public:
    CReportAbuseDialog(win::IDispatch* workspace, win::CWnd* parent);
};

}  // namespace VNT
