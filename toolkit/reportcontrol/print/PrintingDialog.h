// The small modeless box shown while a report counts its pages: the
// document, the printer and its port, the page reached, and Cancel. The
// cancel flag is one per process, so one count runs at a time; the count
// sees it through STKPumpPrintMessages between pages.
#pragma once

#include "platform/mfc/dialogs/CDialog.h"

namespace VNT {

// Items of the box.
constexpr win::UINT kSTKPrintingDocument = 201;
constexpr win::UINT kSTKPrintingPrinter = 202;
constexpr win::UINT kSTKPrintingPort = 203;
constexpr win::UINT kSTKPrintingPage = 204;

class CSTKPrintingDialog : public win::CDialog {
public:
    // Makes the window (hidden until shown) and clears the cancel flag.
    explicit CSTKPrintingDialog(win::CWnd* parent);
    ~CSTKPrintingDialog() override;
    win::BOOL OnInitDialog() override;
    // Sets the cancel flag and closes the box.
    void OnCancel() override;
};

// TRUE while the user has not cancelled: handles the messages waiting
// (FALSE on a quit message, which is put back for the main loop).
win::BOOL STKPumpPrintMessages();
// The process's cancel flag of the page count.
win::BOOL& STKPrintUserAbort();

}  // namespace VNT
