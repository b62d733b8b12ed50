// The multi-document frame with command bars. The workspace commands
// (the tab groups' new horizontal and vertical group, previous and next
// group) go to the MDI client's window object first, the tab client that
// subclasses the client when there is one; what it does not handle takes
// the MDI frame's own route.
#pragma once

#include "platform/mfc/window/CMDIFrameWnd.h"
#include "toolkit/commandbars/frame/FrameWndBase.h"

namespace VNT {

class CSTKMDIFrameWnd : public CSTKFrameWndBase<win::CMDIFrameWnd> {
public:
    CSTKMDIFrameWnd() = default;

    win::BOOL OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) override;
};

}  // namespace VNT
