// The edit box a report cell is edited in: one per control, reused for
// whichever item is edited. It holds the row and the record of the edited
// item while it is open, so that an owner deleting them meanwhile leaves
// nothing dangling.
#pragma once

#include "platform/mfc/controls/CEdit.h"
#include "platform/mfc/strings/CString.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"

namespace VNT {

class CSTKReportControl;
class CSTKReportRecord;

class CSTKReportInplaceEdit : public win::CEdit {
public:
    explicit CSTKReportInplaceEdit(CSTKReportControl* control) : m_pControl(control) {}
    ~CSTKReportInplaceEdit() override;
    CSTKReportInplaceEdit(const CSTKReportInplaceEdit&) = delete;
    CSTKReportInplaceEdit& operator=(const CSTKReportInplaceEdit&) = delete;

    // Opens the box over the item's caption with the item's text; FALSE
    // when the window cannot be made.
    win::BOOL Open(const STK_REPORTRECORDITEM_ARGS& args);
    // Takes (or, with null, drops) the references on the row and record.
    void SetItemArgs(const STK_REPORTRECORDITEM_ARGS* args);
    void HideWindow();
    void SetEditText(const char* text);
    CSTKReportRecordItem* GetItem() const { return m_args.pItem; }
    const STK_REPORTRECORDITEM_ARGS& GetArgs() const { return m_args; }
    CSTKReportRecord* GetRecord() const { return m_pRecord; }
    const win::CString& GetStartText() const { return m_strStart; }
    win::CString GetText() const;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    CSTKReportControl* m_pControl;
    STK_REPORTRECORDITEM_ARGS m_args;
    CSTKReportRecord* m_pRecord = nullptr;
    win::CString m_strStart;
    win::BOOL m_bSetting = win::FALSE;
};

}  // namespace VNT
