// CDocument: the data a view shows. Commands the active view leaves
// unhandled reach its document next (CView::OnCmdMsg).
//
// Lifetime: a document lives by its reference count (CCmdTarget). Its
// creator holds the first reference, which OnCloseDocument gives up when
// m_bAutoDelete is set; each view added holds one until it is removed, and
// a view holds one more while it handles a message. So a document closed
// from a handler of one of its views goes only once that handler is done.
//
// Closing: OnCloseDocument destroys the frames of all its views, then
// DeleteContents, and drops the creator's reference. Removing the last view
// of a document that deletes itself closes it. CanCloseFrame asks
// SaveModified only when the frame shows the document's last views.
// SaveModified asks "Save changes to NAME?" (Yes, No, Cancel) through
// AfxMessageBox when the document is modified.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/collections/SerializeElements.h"
#include "platform/mfc/strings/CString.h"

#include <vector>

namespace win {

class CDocTemplate;
class CException;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    // Sets the title and shows it in the frames of the views.
    virtual void SetTitle(const char* title);
    const CString& GetPathName() const { return m_strPathName; }
    // The path, with the file name as the title; adds it to the
    // application's recent files when asked.
    virtual void SetPathName(const char* path, BOOL addToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual BOOL IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& position) const;
    int GetViewCount() const { return static_cast<int>(m_viewList.size()); }
    // OnUpdate of every view but the sender.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    virtual BOOL OnNewDocument();
    // Reads the file through Serialize; a failure is reported in a message
    // box and answers FALSE with the contents emptied.
    virtual BOOL OnOpenDocument(const char* path);
    // Writes the file through Serialize (the old file is replaced whole
    // only when writing succeeded).
    virtual BOOL OnSaveDocument(const char* path);
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    virtual void PreCloseFrame(CFrameWnd*) {}
    virtual void OnChangedViewList();
    // Saves to the document's path; an untitled document cannot be saved
    // here (a document that can ask for a file overrides DoSave) and
    // answers FALSE after saying so.
    virtual BOOL DoFileSave();
    virtual BOOL DoSave(const char* path, BOOL replace = TRUE);
    virtual void ReportSaveLoadException(const char* path, CException* e, BOOL saving);

    BOOL m_bAutoDelete = TRUE;
    CDocTemplate* m_pDocTemplate = nullptr;

protected:
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_viewList;

private:
    BOOL m_bClosed = FALSE;
};

}  // namespace win
