/*
 * Opens the web windows by three routes: a document template for the start page, a creation
 * context naming the view for the browser frame, and a static view call for the popup.
 */
#include "studio/frame/BrowserWindows.h"

#include "studio/frame/BaseUrl.h"
#include "studio/frame/DocTemplates.h"
#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CMultiDocTemplate.h"
#include "platform/window/Windows.h"
#include "web/BrowserView.h"

namespace VNT {

IMPLEMENT_DYNCREATE(CBrowserFrameWnd, CFrameWnd)

void installBrowserHooks() {
    // The lambda reads the URL at each call, so a later setBaseUrl is seen.
    browserBaseUrlSource() = [] { return baseUrl(); };
}

namespace {

// The start page's template stays out of the document manager, so that
// files and File New never pick it.
win::CMultiDocTemplate& startPageTemplate() {
    // Made on first use and kept for the life of the process.
    static auto* pages = new win::CMultiDocTemplate(kPlaceTemplateResource, RUNTIME_CLASS(CBrowserDoc),
                                                    RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CIDEBrowserView));
    return *pages;
}

}  // namespace

bool openStartPage() { return startPageTemplate().OpenDocumentFile(nullptr) != nullptr; }

CBrowserFrameWnd* openBrowserFrame() {
    auto* frame = new CBrowserFrameWnd;
    win::CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CPlayBrowserView);
    if (!frame->Create(nullptr, "Vantor", win::WS_OVERLAPPEDWINDOW, win::CFrameWnd::rectDefault, nullptr, nullptr, 0,
                       &context))
        return nullptr;
    // There is no document, hence the null; this call also shows the frame.
    frame->InitialUpdateFrame(nullptr, win::TRUE);
    return frame;
}

void openHelpPopup(win::CWnd* frame) {
    win::RECT r{};
    if (frame)
        win::GetClientRect(frame->GetSafeHwnd(), &r);
    const int w = 640, h = 480;
    // Centred in the client area: 1000 by 800 gives left 180, top 160, right 820, bottom 640.
    // Without a frame the size stays zero, so left is -320 and top -240.
    const win::RECT place{(r.right - w) / 2, (r.bottom - h) / 2, (r.right - w) / 2 + w, (r.bottom - h) / 2 + h};
    CBrowserView::OpenPopup(place, frame, baseUrl() + "/Game/Help.aspx", nullptr);
}

}  // namespace VNT
