// The Toolbox pane (191): the web toolbox following the active document.
// Its page talks to the active document's Workspace object, and the focus
// goes back to that document's game window whenever the toolbox is used.
#pragma once

#include "documentgame/ActiveDocView.h"
#include "web/WebToolbox.h"

namespace win {
class CWnd;
}

namespace VNT {

class CWebToolboxPane : public CWebToolbox, public ActiveDocView {
public:
    CWebToolboxPane();
    ~CWebToolboxPane() override;

    void onActiveDocChanged(const std::shared_ptr<DataModel>& current,
                            const std::shared_ptr<DataModel>& previous) override;
};

// The pane's window under the parent; null when it cannot be made.
win::HWND createWebToolboxPane(win::CWnd* parent);
// Makes the main frame fill pane 191 with the web toolbox.
void registerWebToolboxPane();

}  // namespace VNT
