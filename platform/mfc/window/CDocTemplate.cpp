/*
 * Makes documents and their frames from runtime classes and keeps the list of the documents that
 * are open. List and back pointer change together: AddDocument and RemoveDocument set both, and
 * the destructors on either side clear the link, so neither is left pointing at a dead object. The
 * list doesn't own the documents; they end through their own closing.
 */
#include "platform/mfc/window/CDocTemplate.h"

#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/ListPositions.h"
#include "platform/res/MenuResources.h"
#include "platform/res/Resources.h"
#include "platform/res/Strings.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"

#include <algorithm>
#include <string>

namespace win {

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT idResource, CRuntimeClass* documentClass, CRuntimeClass* frameClass,
                           CRuntimeClass* viewClass)
    : m_nIDResource(idResource), m_pDocClass(documentClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {}

CDocTemplate::~CDocTemplate() {
    // Documents may outlive the template, and their destructor would otherwise call back into it.
    for (CDocument* document : m_docList)
        document->m_pDocTemplate = nullptr;
    if (m_hMenuShared)
        DestroyMenu(m_hMenuShared);
    if (m_hAccelTable)
        DestroyAcceleratorTable(m_hAccelTable);
}

void CDocTemplate::LoadTemplate() {
    CWinApp* app = AfxGetApp();
    HINSTANCE module = app ? app->m_hInstance : nullptr;
    // What is already set is kept, here and for the two handles below, so strings can be supplied
    // beforehand and a repeated call loads nothing twice.
    if (m_strDocStrings.IsEmpty()) {
        std::string text;
        if (loadStringText(module, m_nIDResource, &text))
            m_strDocStrings = text.c_str();
    }
    if (!m_hMenuShared)
        m_hMenuShared = LoadMenu(module, MAKEINTRESOURCE(m_nIDResource));
    if (!m_hAccelTable)
        m_hAccelTable = LoadAccelerators(module, MAKEINTRESOURCE(m_nIDResource));
}

BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const {
    const std::string all(m_strDocStrings);
    std::size_t start = 0;
    // Skips one newline for each step of the index. For "A\nB\nC" and index 2, start moves to 2
    // and then to 4, which yields C. With index 3 no further newline is found, and the answer is
    // FALSE with an empty string.
    for (int i = 0; i < static_cast<int>(index); ++i) {
        start = all.find('\n', start);
        if (start == std::string::npos) {
            out.Empty();
            return FALSE;
        }
        ++start;
    }
    // The last string has no newline after it and runs to the end of the text.
    const std::size_t end = all.find('\n', start);
    out = all.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str();
    return out.IsEmpty() ? FALSE : TRUE;
}

void CDocTemplate::AddDocument(CDocument* document) {
    // Adding twice is harmless: a document appears in the list at most once.
    if (!document || std::find(m_docList.begin(), m_docList.end(), document) != m_docList.end())
        return;
    m_docList.push_back(document);
    document->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* document) {
    // Only the pointer is compared until it is found, so a document that is already gone can be
    // passed as long as it has left the list.
    auto it = std::find(m_docList.begin(), m_docList.end(), document);
    if (it == m_docList.end())
        return;
    m_docList.erase(it);
    document->m_pDocTemplate = nullptr;
}

POSITION CDocTemplate::GetFirstDocPosition() const { return firstPositionOf(m_docList); }

CDocument* CDocTemplate::GetNextDoc(POSITION& position) const { return nextAtPosition(m_docList, position); }

CDocument* CDocTemplate::CreateNewDocument() {
    if (!m_pDocClass)
        return nullptr;
    CObject* object = m_pDocClass->CreateObject();
    // The class is given at run time and may make something other than a document; that object is
    // deleted and null returned.
    auto* document = dynamic_cast<CDocument*>(object);
    if (!document) {
        delete object;
        return nullptr;
    }
    // The new document joins the list before it has any content.
    AddDocument(document);
    return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other) {
    if (!m_pFrameClass)
        return nullptr;
    // The context lives on the stack and is good only during LoadFrame, so what is made there must
    // not keep its address.
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = document;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    const bool ok = AfxCreateOwnedWindow(frame, [&] {
        return frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context) != FALSE;
    });
    return ok ? frame : nullptr;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible) {
    if (frame)
        frame->InitialUpdateFrame(document, makeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
    // Asking the user about saving can change the list, so a copy is walked, and a document is
    // asked only if it is still in the real list.
    const std::vector<CDocument*> documents = m_docList;
    for (CDocument* document : documents)
        if (std::find(m_docList.begin(), m_docList.end(), document) != m_docList.end() && !document->SaveModified())
            return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    // Works from the front until the list is empty, since closing a document normally takes it out
    // of the list and may delete it. The removal at the end makes sure that each pass shortens the
    // list and the loop ends.
    while (!m_docList.empty()) {
        CDocument* document = m_docList.front();
        document->OnCloseDocument();
        // A document that outlives its closing leaves the list all the same.
        RemoveDocument(document);
    }
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(const char* path, CDocument*& match) {
    match = nullptr;
    if (!path || !*path)
        return noAttempt;
    // Open documents are checked before the extension, so a path that is already open is found
    // whatever its ending.
    for (CDocument* document : m_docList)
        if (document->GetPathName() == path) {
            match = document;
            return yesAlreadyOpen;
        }
    CString ext;
    if (GetDocString(ext, filterExt)) {
        const std::string p(path), e(ext);
        // The size check keeps the subtraction from wrapping below zero. For notes.txt and .txt,
        // the four characters from position 5 are compared; case counts, so notes.TXT doesn't
        // match.
        if (p.size() >= e.size() && p.compare(p.size() - e.size(), e.size(), e) == 0)
            return yesAttemptNative;
    }
    // A path that matches nothing is still accepted, at a lower rank, so a template can open files
    // with other endings.
    return yesAttemptForeign;
}

}  // namespace win
