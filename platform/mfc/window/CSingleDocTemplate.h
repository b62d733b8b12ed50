// CSingleDocTemplate: one document at a time in the application's main
// frame. Opening another asks the open one to save its changes and then
// reuses it and its frame; new documents are titled with the document
// name, or "Untitled" without one. The first frame it makes becomes the
// application's main window when there is none.
#pragma once

#include "platform/mfc/window/CDocTemplate.h"

namespace win {

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT idResource, CRuntimeClass* documentClass, CRuntimeClass* frameClass,
                       CRuntimeClass* viewClass);

    void AddDocument(CDocument* document) override;
    CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;
    void SetDefaultTitle(CDocument* document) override;
};

}  // namespace win
