// The main frame until the studio's own exists: a plain MDI frame that,
// as the application's main window, ends the message loop when it goes.
#pragma once

#include "platform/mfc/window/CMDIFrameWnd.h"

namespace VNT {

class CInterimMainFrame : public win::CMDIFrameWnd {
protected:
    void PostNcDestroy() override;
};

}  // namespace VNT
