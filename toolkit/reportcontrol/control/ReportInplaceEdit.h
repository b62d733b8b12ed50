// The windows a report cell is edited in: the edit box and the drop-down
// list of an item's constraints, one each per control, reused for whichever
// item is edited. Each holds the row and the record of the edited item
// while it is open, so that an owner deleting them meanwhile leaves nothing
// dangling.
#pragma once

#include "platform/mfc/controls/CEdit.h"
#include "platform/mfc/controls/CListBox.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CWnd.h"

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

// A button beside or inside the edited cell: 100 shows three dots (expand),
// 101 an arrow (combo, which opens the constraint list). Pressing it tells
// the owner (-58); unless the owner answers 1 the combo button opens the
// list.
constexpr int kSTKInplaceButtonExpand = 100;
constexpr int kSTKInplaceButtonCombo = 101;
constexpr int kSTKReportNotifyInplaceButtonDown = -58;

class CSTKReportInplaceButton : public win::CWnd, public CSTKReportInplaceControl {
public:
    explicit CSTKReportInplaceButton(CSTKReportControl* control) : m_pControl(control) {}
    CSTKReportInplaceButton(const CSTKReportInplaceButton&) = delete;
    CSTKReportInplaceButton& operator=(const CSTKReportInplaceButton&) = delete;

    // Takes the arguments and places the button on the running rectangle:
    // an inside button left of its left edge (which moves left), any other
    // right of its right edge (which moves right).
    win::BOOL Create(const STK_REPORTRECORDITEM_ARGS& args, win::RECT& running, int id, win::BOOL inside, int width);
    // Hidden and without arguments until the next edit uses it again.
    void Release();
    int GetID() const { return m_nID; }
    win::BOOL IsInside() const { return m_bInside; }
    int GetWidth() const { return m_nWidth; }
    win::BOOL IsPressed() const { return m_bPressed; }
    win::BOOL IsHot() const { return m_bHot; }

protected:
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

private:
    CSTKReportControl* m_pControl;
    int m_nID = 0;
    win::BOOL m_bInside = win::TRUE;
    int m_nWidth = 0;
    win::BOOL m_bPressed = win::FALSE;
    win::BOOL m_bHot = win::FALSE;
};

// What -58 carries: the button and the item it belongs to.
struct STK_NM_INPLACEBUTTON {
    win::NMHDR hdr;
    CSTKReportInplaceButton* pButton = nullptr;
    CSTKReportRecordItem* pItem = nullptr;
};

}  // namespace VNT
