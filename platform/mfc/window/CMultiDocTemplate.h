// CMultiDocTemplate: documents that each open in child frames of the
// application's MDI frame, as many as are opened. New documents are titled
// with the document name and a number counting the untitled documents made
// so far ("Doc1", "Doc2", ...), or "Untitled" without a name.
#pragma once

#include "platform/mfc/window/CDocTemplate.h"

namespace win {

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT idResource, CRuntimeClass* documentClass, CRuntimeClass* frameClass,
                      CRuntimeClass* viewClass);

    CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;
    void SetDefaultTitle(CDocument* document) override;

    UINT m_nUntitledCount = 0;
};

}  // namespace win
