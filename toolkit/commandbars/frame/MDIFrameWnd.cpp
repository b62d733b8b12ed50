/*
 * Routes the tab group commands of an MDI frame through the client window before the frame's usual
 * command route.
 */
#include "toolkit/commandbars/frame/MDIFrameWnd.h"

#include "toolkit/commandbars/controls/ControlLists.h"

namespace VNT {

win::BOOL CSTKMDIFrameWnd::OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) {
    if (id >= static_cast<win::UINT>(kIdTabGroupFirst) && id <= static_cast<win::UINT>(kIdTabGroupLast) &&
        m_hWndMDIClient) {
        win::CWnd* client = win::CWnd::FromHandlePermanent(m_hWndMDIClient);
        // If the lookup gave back the frame itself, this method would call itself without end.
        if (client && client != this && client->OnCmdMsg(id, code, extra, handlerInfo))
            return win::TRUE;
    }
    return CSTKFrameWndBase<win::CMDIFrameWnd>::OnCmdMsg(id, code, extra, handlerInfo);
}

}  // namespace VNT
