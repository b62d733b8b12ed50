// The single-document frame with command bars.
#pragma once

#include "platform/mfc/window/CFrameWnd.h"
#include "toolkit/commandbars/frame/FrameWndBase.h"

namespace VNT {

class CSTKFrameWnd : public CSTKFrameWndBase<win::CFrameWnd> {
public:
    CSTKFrameWnd() = default;
};

}  // namespace VNT
