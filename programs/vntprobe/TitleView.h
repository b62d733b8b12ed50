// The view of the MDI scenes' documents: the document's title centred in
// black on white.
#pragma once

#include "platform/mfc/window/CView.h"

namespace VNT::Probe {

class TitleView : public win::CView {
    DECLARE_DYNCREATE(TitleView)
public:
    void OnDraw(win::CDC* dc) override;
};

}  // namespace VNT::Probe
