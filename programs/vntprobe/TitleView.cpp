/*
 * Fills the client area with white, then draws the title over it with a transparent background.
 */
#include "TitleView.h"

#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/window/Painting.h"

namespace VNT::Probe {

using win::CView;
IMPLEMENT_DYNCREATE(TitleView, CView)

void TitleView::OnDraw(win::CDC* dc) {
    win::RECT r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, win::RGB(255, 255, 255));
    dc->SetBkMode(win::TRANSPARENT);
    dc->SetTextColor(win::RGB(0, 0, 0));
    win::CDocument* document = GetDocument();
    // A view without a document draws an empty string, so it stays plain white.
    dc->DrawText(document ? document->GetTitle() : "", -1, &r, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
}

}  // namespace VNT::Probe
