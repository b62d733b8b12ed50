// Which document template the active MDI child shows: controls limited to
// some templates are hidden while another one is active.
#include "platform/mfc/window/CDocManager.h"
#include "platform/mfc/window/CDocTemplate.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CMultiDocTemplate.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/commandbars/bars/CommandBars.h"

namespace VNT {

// Returns a template resource id, or 0 when none can be settled;
// CSTKCommandBar::UpdateDocTemplateControls takes 0 as a reason to leave the controls as they are.
win::UINT CSTKCommandBars::GetActiveDocTemplate() const {
    auto* frame = dynamic_cast<win::CMDIFrameWnd*>(m_pSite);
    if (!frame || !frame->GetSafeHwnd())
        return 0;
    win::CMDIChildWnd* child = frame->MDIGetActive();
    if (!child)
        return frame->m_nIDHelp;
    win::CDocument* document = child->GetActiveDocument();
    if (!document)
        return child->m_nIDHelp;
    const win::UINT own = child->m_nIDHelp;
    auto* multi = dynamic_cast<win::CMultiDocTemplate*>(document->GetDocTemplate());
    // A child without an id takes its template's: own 0 with template 130 gives 130. An own id of
    // 131 there goes on to the search below.
    if (multi && (own == 0 || own == multi->m_nIDResource))
        return multi->m_nIDResource;
    win::CWinApp* app = win::AfxGetApp();
    if (!app || !app->m_pDocManager || own == 0)
        return 0;
    // The child's id was not confirmed by its document's template, so it counts only if some
    // registered template uses it.
    win::POSITION position = app->m_pDocManager->GetFirstDocTemplatePosition();
    while (position) {
        win::CDocTemplate* docTemplate = app->m_pDocManager->GetNextDocTemplate(position);
        if (docTemplate && docTemplate->m_nIDResource == own)
            return own;
    }
    return 0;
}

}  // namespace VNT
