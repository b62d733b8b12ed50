// CDocManager: the application's document templates (owned) and what the
// application does with all documents at once.
//
// OpenDocumentFile(path) brings forward the frame of a document already
// open with that exact path; otherwise the template whose filter extension
// the path ends in opens it (else the first template). OnFileNew opens a
// new document of the first template.
#pragma once

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/collections/SerializeElements.h"

#include <vector>

namespace win {

class CDocTemplate;
class CDocument;

class CDocManager : public CObject {
public:
    CDocManager() = default;
    ~CDocManager() override;

    void AddDocTemplate(CDocTemplate* docTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& position) const;
    int GetDocumentCount() const;

    virtual CDocument* OpenDocumentFile(const char* path);
    virtual void OnFileNew();
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL endSession);

private:
    std::vector<CDocTemplate*> m_templateList;
};

}  // namespace win
