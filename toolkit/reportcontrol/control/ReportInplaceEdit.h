// The windows a report cell is edited in: the edit box and the drop-down
// list of an item's constraints, one each per control, reused for whichever
// item is edited. Each holds the row and the record of the edited item
// while it is open, so that an owner deleting them meanwhile leaves nothing
// dangling.
#pragma once

#include "platform/mfc/controls/CEdit.h"
#include "platform/mfc/controls/CListBox.h"
#include "platform/mfc/strings/CString.h"

#include <string>
#include "toolkit/reportcontrol/records/ReportRecordItem.h"

namespace VNT {

class CSTKReportControl;
class CSTKReportRecord;

// The edited item's arguments, with references on its row and record.
class CSTKReportInplaceControl {
public:
    virtual ~CSTKReportInplaceControl();
    // Takes (or, with null, drops) the references on the row and record.
    virtual void SetItemArgs(const STK_REPORTRECORDITEM_ARGS* args);
    CSTKReportRecordItem* GetItem() const { return m_args.pItem; }
    const STK_REPORTRECORDITEM_ARGS& GetArgs() const { return m_args; }
    CSTKReportRecord* GetRecord() const { return m_pRecord; }
    // The record is still in a collection (not removed while edited).
    win::BOOL IsRecordLive() const;

protected:
    STK_REPORTRECORDITEM_ARGS m_args;
    CSTKReportRecord* m_pRecord = nullptr;
};

class CSTKReportInplaceEdit : public win::CEdit, public CSTKReportInplaceControl {
public:
    explicit CSTKReportInplaceEdit(CSTKReportControl* control) : m_pControl(control) {}
    CSTKReportInplaceEdit(const CSTKReportInplaceEdit&) = delete;
    CSTKReportInplaceEdit& operator=(const CSTKReportInplaceEdit&) = delete;

    // Opens the box over the item's caption with the item's text; FALSE
    // when the window cannot be made.
    win::BOOL Open(const STK_REPORTRECORDITEM_ARGS& args);
    void HideWindow();
    void SetEditText(const char* text);
    const win::CString& GetStartText() const { return m_strStart; }
    win::CString GetText() const;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    CSTKReportControl* m_pControl;
    win::CString m_strStart;
    win::BOOL m_bSetting = win::FALSE;
};

// Rows the drop-down list shows at most, and the pause after which typing
// starts a new search.
constexpr int kSTKInplaceListRows = 10;
constexpr win::DWORD kSTKInplaceListTypeResetMs = 1300;

class CSTKReportInplaceList : public win::CListBox, public CSTKReportInplaceControl {
public:
    explicit CSTKReportInplaceList(CSTKReportControl* control) : m_pControl(control) {}
    CSTKReportInplaceList(const CSTKReportInplaceList&) = delete;
    CSTKReportInplaceList& operator=(const CSTKReportInplaceList&) = delete;

    void SetItemArgs(const STK_REPORTRECORDITEM_ARGS* args) override;
    // Opens below the item (above it near the bottom of the work area)
    // with the constraints, the current one selected; it holds the mouse,
    // so that a press outside closes it without reaching anything else.
    win::BOOL Open(const STK_REPORTRECORDITEM_ARGS& args, CSTKReportRecordItemConstraints* constraints);
    // The selected constraint goes to the item (-57); the list closes.
    void Apply();
    // Closes without a change.
    void Cancel();
    win::BOOL IsOpen() const;
    virtual void OnEntrySelected(int index);

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    void close();
    void typeAhead(char ch);

    CSTKReportControl* m_pControl;
    CSTKReportRecordItemConstraints* m_pConstraints = nullptr;
    std::string m_strTyped;
    win::DWORD m_dwLastTyped = 0;
    win::BOOL m_bApplying = win::FALSE;
};

}  // namespace VNT
