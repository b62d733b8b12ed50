/*
 * Ties a document to its views, its template and its file. Each view holds a reference to the
 * document, and when the last view leaves, an auto-deleting document closes itself. Loading and
 * saving share one helper that runs Serialize over an archive and turns exceptions into a message
 * and a false result. Closing destroys the frames, which removes views in turn, so RemoveView,
 * OnChangedViewList and OnCloseDocument can call each other and rely on references and flags to
 * stay in order.
 */
#include "platform/mfc/window/CDocument.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/files/CFile.h"
#include "platform/mfc/files/CFileException.h"
#include "platform/mfc/window/CDocTemplate.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/ListPositions.h"
#include "platform/window/Input.h"

#include <algorithm>
#include <string>

namespace win {

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

namespace {

std::string fileTitle(const char* path) {
    std::string p = path ? path : "";
    // Both kinds of slash count, and the extension stays: docs/a.txt gives a.txt. Without a slash,
    // the whole path is the title.
    const std::size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

CDocument::~CDocument() {
    // Views that are still there must not call back into a document that is gone.
    for (CView* view : m_viewList)
        view->m_pDocument = nullptr;
    m_viewList.clear();
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const char* title) {
    m_strTitle = title ? title : "";
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(const char* path, BOOL addToMRU) {
    // A null path clears both path and title, and nothing is added to the recent files.
    m_strPathName = path ? path : "";
    SetTitle(fileTitle(path).c_str());
    if (addToMRU && !m_strPathName.IsEmpty())
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* view) {
    if (!view || std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end())
        return;
    // A view belongs to one document at a time. Leaving the old one may close and delete that
    // document if this was its last view.
    if (view->m_pDocument && view->m_pDocument != this)
        view->m_pDocument->RemoveView(view);
    m_viewList.push_back(view);
    view->m_pDocument = this;
    InternalAddRef();
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
    auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
    if (it == m_viewList.end())
        return;
    // The view is out of the list before anyone is told, so OnChangedViewList sees the true count.
    // The document may be deleted by the time this function returns.
    m_viewList.erase(it);
    view->m_pDocument = nullptr;
    // The view's reference goes last, so that the closing below still
    // finds the document whole.
    OnChangedViewList();
    InternalRelease();
}

POSITION CDocument::GetFirstViewPosition() const { return firstPositionOf(m_viewList); }

CView* CDocument::GetNextView(POSITION& position) const { return nextAtPosition(m_viewList, position); }

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    const std::vector<CView*> views = m_viewList;  // an update may add or remove views
    // A view that an earlier update removed may no longer exist, so each is looked up in the live
    // list before use. A null sender leaves no view out.
    for (CView* view : views)
        if (view != sender && std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end())
            view->OnUpdate(sender, hint, hintObject);
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

namespace {

// Opens the document's file and runs Serialize over it in one direction;
// a failure is reported through the document and answers false (a file
// being written is then abandoned, leaving the old one as it was).
bool serializeFile(CDocument& document, const char* path, bool saving) {
    CFile file;
    // Made on the heap because it is reported and then freed with Delete, like a thrown exception.
    CFileException* openError = new CFileException;
    const UINT flags =
        saving ? CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive : CFile::modeRead | CFile::shareDenyWrite;
    if (!path || !file.Open(path, flags, openError)) {
        document.ReportSaveLoadException(path, openError, saving);
        openError->Delete();
        return false;
    }
    openError->Delete();
    try {
        // The flag keeps the archive's destructor from writing its buffer when an exception
        // unwinds it, which happens before the handler below runs.
        CArchive ar(&file, (saving ? CArchive::store : CArchive::load) | CArchive::bNoFlushOnDelete);
        document.Serialize(ar);
        // The archive is closed first, since that writes its buffered data to the file. Both
        // closes are inside the try, so a failure this late, such as a full disk, is still
        // reported.
        ar.Close();
        file.Close();
    } catch (CException* e) {
        // Abort closes the file without throwing, so the report below can still be made.
        file.Abort();
        document.ReportSaveLoadException(path, e, saving);
        e->Delete();
        return false;
    }
    return true;
}

}  // namespace

BOOL CDocument::OnOpenDocument(const char* path) {
    // The old contents go before the file is opened, so even a missing file leaves the document
    // empty.
    DeleteContents();
    SetModifiedFlag(TRUE);  // dirty while reading, in case it fails half way
    if (!serializeFile(*this, path, false)) {
        DeleteContents();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const char* path) {
    // After a failed save the modified flag keeps its value, so the changes still count as
    // unsaved.
    if (!serializeFile(*this, path, true))
        return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(const char* path, CException* e, BOOL saving) {
    char detail[256] = "";
    if (e)
        e->GetErrorMessage(detail, sizeof detail);
    std::string text = saving ? "Failed to save document" : "Failed to open document";
    if (path && *path)
        text += std::string(" ") + path;
    if (*detail)
        text += std::string(": ") + detail;
    text += ".";
    AfxMessageBox(text.c_str(), MB_OK);
}

void CDocument::OnCloseDocument() {
    if (m_bClosed)
        return;
    // When the last view's leaving leads here, the creator, that view and this call hold three
    // references. The two releases below leave one, and RemoveView gives up the last when it gets
    // control back.
    InternalAddRef();  // whole until this function returns
    // While the frames go, removing the last view must not close again.
    const BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    // Destroying a frame may remove several views at once, so each pass starts again from the
    // front rather than walking the list.
    while (!m_viewList.empty()) {
        CView* view = m_viewList.front();
        CFrameWnd* frame = view->GetParentFrame();
        if (frame) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        } else {
            view->DestroyWindow();
        }
        // Only the pointer is compared, as the view itself may be gone by now.
        if (!m_viewList.empty() && m_viewList.front() == view)
            RemoveView(view);  // a view whose window did not go
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // Without auto-delete the document is emptied but lives on, stays with its template and can be
    // used again.
    if (m_bAutoDelete) {
        m_bClosed = TRUE;
        if (m_pDocTemplate) {
            m_pDocTemplate->RemoveDocument(this);
            m_pDocTemplate = nullptr;
        }
        InternalRelease();  // the creator's reference
    }
    InternalRelease();
}

void CDocument::OnChangedViewList() {
    // Closing may release the creator's reference, so nothing of the document is touched after it
    // here.
    if (m_viewList.empty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->OnUpdateFrameTitle(TRUE);
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
    // With two frames, the first closes without a question; the prompt comes with the last one,
    // when the views are all in it.
    for (CView* view : m_viewList)
        if (view->GetParentFrame() != frame)
            return TRUE;  // another frame still shows the document
    return SaveModified();
}

BOOL CDocument::SaveModified() {
    if (!IsModified())
        return TRUE;
    // The full path is shown if there is one, then the title, then Untitled.
    const std::string name = m_strPathName.IsEmpty() ? std::string(m_strTitle) : std::string(m_strPathName);
    const std::string prompt = "Save changes to " + (name.empty() ? std::string("Untitled") : name) + "?";
    switch (AfxMessageBox(prompt.c_str(), MB_YESNOCANCEL)) {
    case IDCANCEL: return FALSE;
    // A save that fails answers FALSE just as Cancel does, so the caller doesn't go on to close
    // and lose the changes.
    case IDYES: return DoFileSave();
    case IDNO: return TRUE;
    default: return FALSE;
    }
}

BOOL CDocument::DoFileSave() {
    if (m_strPathName.IsEmpty())
        return DoSave(nullptr);
    return DoSave(m_strPathName);
}

BOOL CDocument::DoSave(const char* path, BOOL replace) {
    if (!path || !*path) {
        AfxMessageBox("The document has no file name to save to.", MB_OK);
        return FALSE;
    }
    const std::string target = path;  // the path may be the document's own, which SetPathName replaces
    if (!OnSaveDocument(target.c_str()))
        return FALSE;
    // Path and title change only after the save succeeded. Without replace, the document keeps its
    // old name.
    if (replace)
        SetPathName(target.c_str());
    return TRUE;
}

}  // namespace win
