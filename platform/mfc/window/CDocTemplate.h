// CDocTemplate: what a kind of document is made of: the document, frame and
// view classes and a resource id whose string holds the document strings
// (window title, document name, new-file name, filter name, filter
// extension, file type id, file type name, separated by '\n') and whose
// menu and accelerators the frames share.
//
// OpenDocumentFile(NULL) makes a new document (OnNewDocument) with a
// default title, a path opens one (OnOpenDocument) and names it after the
// file; either way a frame with its view is made and initially updated.
// What fails on the way is taken down again and answers null.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/collections/SerializeElements.h"
#include "platform/mfc/strings/CString.h"

#include <vector>

namespace win {

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen,
    };

    CDocTemplate(UINT idResource, CRuntimeClass* documentClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
    ~CDocTemplate() override;

    // Reads the document strings (unless set already), the shared menu and
    // the accelerators from the application's resources.
    virtual void LoadTemplate();
    // FALSE when that string is empty or missing.
    virtual BOOL GetDocString(CString& out, DocStringIndex index) const;

    virtual void AddDocument(CDocument* document);
    virtual void RemoveDocument(CDocument* document);
    POSITION GetFirstDocPosition() const;
    CDocument* GetNextDoc(POSITION& position) const;
    int GetDocumentCount() const { return static_cast<int>(m_docList.size()); }

    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL endSession);
    virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* document) = 0;
    // yesAlreadyOpen (with the document) for a path one of its documents
    // has; yesAttemptNative when the path ends in the filter extension.
    virtual Confidence MatchDocType(const char* path, CDocument*& match);

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelTable = nullptr;

protected:
    std::vector<CDocument*> m_docList;
};

}  // namespace win
