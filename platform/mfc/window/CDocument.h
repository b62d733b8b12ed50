// CDocument: the data a view shows. Commands the active view leaves
// unhandled reach its document next (CView::OnCmdMsg).
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"

namespace win {

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;

    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(const char* title) { m_strTitle = title; }
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

protected:
    CString m_strTitle;
    BOOL m_bModified = FALSE;
};

}  // namespace win
