/*
 * Keeps the list of document templates and passes application-wide requests on to them. Opening a
 * path asks the templates how well they match it, and the best one does the work. The order of
 * adding matters, since the first template serves new documents and wins ties.
 */
#include "platform/mfc/window/CDocManager.h"

#include "platform/mfc/window/CDocTemplate.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/ListPositions.h"

#include <algorithm>

namespace win {

CDocManager::~CDocManager() {
    // The list holds a reference to each template, handed over in AddDocTemplate, and gives it up
    // here.
    for (CDocTemplate* docTemplate : m_templateList)
        docTemplate->InternalRelease();
}

void CDocManager::AddDocTemplate(CDocTemplate* docTemplate) {
    // A second entry for the same template would release it twice in the destructor.
    if (!docTemplate || std::find(m_templateList.begin(), m_templateList.end(), docTemplate) != m_templateList.end())
        return;
    docTemplate->LoadTemplate();
    m_templateList.push_back(docTemplate);
}

POSITION CDocManager::GetFirstDocTemplatePosition() const { return firstPositionOf(m_templateList); }

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& position) const {
    return nextAtPosition(m_templateList, position);
}

int CDocManager::GetDocumentCount() const {
    int count = 0;
    for (CDocTemplate* docTemplate : m_templateList)
        count += docTemplate->GetDocumentCount();
    return count;
}

CDocument* CDocManager::OpenDocumentFile(const char* path) {
    if (!path || !*path || m_templateList.empty())
        return nullptr;
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestConfidence = CDocTemplate::noAttempt;
    for (CDocTemplate* docTemplate : m_templateList) {
        CDocument* open = nullptr;
        const CDocTemplate::Confidence c = docTemplate->MatchDocType(path, open);
        // An open document ends the search at once, whatever the earlier templates answered. Its
        // first view's frame is activated, if it has one.
        if (c == CDocTemplate::yesAlreadyOpen && open) {
            POSITION p = open->GetFirstViewPosition();
            if (CView* view = open->GetNextView(p))
                if (CFrameWnd* frame = view->GetParentFrame())
                    frame->ActivateFrame();
            return open;
        }
        // The comparison is strict, so of two equal answers the earlier template stays. With
        // yesAttemptForeign, yesAttemptNative, yesAttemptNative, the second template is chosen.
        if (c > bestConfidence) {
            bestConfidence = c;
            best = docTemplate;
        }
    }
    return (best ? best : m_templateList.front())->OpenDocumentFile(path);
}

void CDocManager::OnFileNew() {
    if (!m_templateList.empty())
        m_templateList.front()->OpenDocumentFile(nullptr);
}

BOOL CDocManager::SaveAllModified() {
    // Stops at the first refusal; documents saved before it stay saved.
    for (CDocTemplate* docTemplate : m_templateList)
        if (!docTemplate->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL endSession) {
    for (CDocTemplate* docTemplate : m_templateList)
        docTemplate->CloseAllDocuments(endSession);
}

}  // namespace win
