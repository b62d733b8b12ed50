#include "toolkit/reportcontrol/control/ReportInplaceEdit.h"

#include "platform/comctl/edit/EditMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"

#include <algorithm>
#include <string>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::LRESULT;
using win::RECT;
using win::TRUE;

namespace {
constexpr win::LRESULT kInplaceWantAllKeys = 0x0004;
constexpr win::UINT kInplaceSetMargins = 0x00D3;
constexpr win::WPARAM kInplaceBothMargins = 0x0003;
}  // namespace

CSTKReportInplaceEdit::~CSTKReportInplaceEdit() { SetItemArgs(nullptr); }

void CSTKReportInplaceEdit::SetItemArgs(const STK_REPORTRECORDITEM_ARGS* args) {
    CSTKReportRow* row = args ? args->pRow : nullptr;
    CSTKReportRecord* record = row ? row->GetRecord() : nullptr;
    if (row)
        row->InternalAddRef();
    if (record)
        record->InternalAddRef();
    if (m_pRecord)
        m_pRecord->InternalRelease();
    if (m_args.pRow)
        m_args.pRow->InternalRelease();
    m_pRecord = record;
    if (args) {
        m_args.pControl = args->pControl;
        m_args.pRow = args->pRow;
        m_args.pColumn = args->pColumn;
        m_args.pItem = args->pItem;
        m_args.rcItem = args->rcItem;
    } else {
        m_args = STK_REPORTRECORDITEM_ARGS();
    }
}

win::CString CSTKReportInplaceEdit::GetText() const {
    if (!GetSafeHwnd())
        return win::CString();
    const int length = win::GetWindowTextLength(GetSafeHwnd());
    std::string buffer(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    win::GetWindowText(GetSafeHwnd(), buffer.data(), static_cast<int>(buffer.size()));
    return win::CString(buffer.c_str());
}

void CSTKReportInplaceEdit::SetEditText(const char* text) {
    m_bSetting = TRUE;
    if (GetSafeHwnd())
        SetWindowText(text);
    m_bSetting = FALSE;
}

BOOL CSTKReportInplaceEdit::Open(const STK_REPORTRECORDITEM_ARGS& args) {
    SetItemArgs(&args);
    CSTKReportRecordItem* item = args.pItem;
    auto* textItem = dynamic_cast<CSTKReportRecordItemText*>(item);
    m_strStart = textItem ? win::CString(textItem->GetValue()) : item->GetCaption(args.pColumn);
    RECT rect = args.rcItem;
    STK_REPORTRECORDITEM_ARGS captionArgs = args;
    item->GetCaptionRect(&captionArgs, rect);
    rect.top += 1;
    rect.left += 2;
    rect.right -= 2;
    rect.bottom -= 2;
    if (!GetSafeHwnd() &&
        !Create(win::WS_CHILD | win::ES_AUTOHSCROLL, RECT{0, 0, 1, 1}, m_pControl, 0))
        return FALSE;
    SendMessage(win::WM_SETFONT,
                reinterpret_cast<win::WPARAM>(m_pControl->GetPaintManager()->GetTextFont()->GetSafeHandle()), FALSE);
    SetEditText(m_strStart);
    SendMessage(kInplaceSetMargins, kInplaceBothMargins, 0);
    if (rect.right > rect.left && rect.bottom > rect.top) {
        win::SetWindowPos(GetSafeHwnd(), nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     win::SWP_NOZORDER | win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE);
    } else {
        HideWindow();
    }
    win::SetFocus(GetSafeHwnd());
    return TRUE;
}

void CSTKReportInplaceEdit::HideWindow() {
    if (GetSafeHwnd() && IsWindowVisible())
        ShowWindow(win::SW_HIDE);
}

LRESULT CSTKReportInplaceEdit::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_GETDLGCODE: return kInplaceWantAllKeys;
    case win::WM_MOUSEACTIVATE: return win::MA_NOACTIVATE;
    case win::WM_KEYDOWN:
        if (!m_args.pItem)
            break;
        if (wParam == static_cast<win::WPARAM>(win::VK_TAB)) {
            win::SetFocus(m_pControl->GetSafeHwnd());
            m_pControl->SendMessage(win::WM_CHAR, win::VK_TAB, lParam);
            return 0;
        }
        if (wParam == static_cast<win::WPARAM>(win::VK_ESCAPE)) {
            SetEditText(m_strStart);
            return 0;
        }
        if (wParam == static_cast<win::WPARAM>(win::VK_RETURN))
            return 0;
        break;
    case win::WM_CHAR:
        if (!m_args.pItem)
            break;
        if (wParam == static_cast<win::WPARAM>(win::VK_TAB))
            return 0;
        if (wParam == static_cast<win::WPARAM>(win::VK_RETURN) || wParam == static_cast<win::WPARAM>(win::VK_ESCAPE)) {
            m_pControl->EditItem(nullptr);
            return 0;
        }
        break;
    case win::WM_KILLFOCUS: {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        // Focus leaving for anything but the control commits the edit.
        if (m_args.pItem && !m_bSetting && reinterpret_cast<win::HWND>(wParam) != m_pControl->GetSafeHwnd())
            m_pControl->EditItem(nullptr);
        return result;
    }
    default: break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
