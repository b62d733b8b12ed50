// A frame window that hosts command bars: the site, plus what a frame adds
// to it. After the frame is loaded, a shortcut manager with a table of its
// own makes the frame's MFC accelerator table go, so that one table alone
// translates keys. Print preview is told to the command bars (their
// shortcuts stop while it shows) before the frame hides its bars.
#pragma once

#include "platform/mfc/window/CFrameWnd.h"
#include "toolkit/commandbars/frame/CommandBarsSiteBase.h"

namespace VNT {

// Drops the frame's MFC accelerator table when the command bars' shortcut
// manager holds a table of its own.
void STKDropFrameAccelerators(win::CFrameWnd* frame, CSTKCommandBars* commandBars);

template <class Base>
class CSTKFrameWndBase : public CSTKCommandBarsSiteBase<Base> {
public:
    CSTKFrameWndBase() = default;
    ~CSTKFrameWndBase() override = default;

    win::BOOL LoadFrame(win::UINT idResource, win::DWORD style = win::WS_OVERLAPPEDWINDOW | win::FWS_ADDTOTITLE,
                        win::CWnd* parent = nullptr, win::CCreateContext* context = nullptr) override {
        if (!Base::LoadFrame(idResource, style, parent, context))
            return win::FALSE;
        STKDropFrameAccelerators(this, this->m_pCommandBars);
        return win::TRUE;
    }

    // Only a change of mode that the frame carries out reaches the command
    // bars: each entry raises their shortcuts' disable count and each exit
    // lowers it, so a repeated or refused call must not count.
    void OnSetPreviewMode(win::BOOL preview, win::CPrintPreviewState* state) override {
        if (this->m_pCommandBars && state && this->m_hWnd && (preview != 0) != (this->IsInPreviewMode() != 0))
            this->m_pCommandBars->OnSetPreviewMode(preview);
        Base::OnSetPreviewMode(preview, state);
    }
};

}  // namespace VNT
