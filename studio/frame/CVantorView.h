// The studio view: the game window (a child named "Vantor" with control id
// 1) drawing the document's data model, laid out beside the optional
// toolbox and above the optional chat bar; the view's command ids routed to
// engine verbs by name; and five view verbs that the game's GUI and scripts
// reach by name. Activating the view makes its document the active one.
#pragma once

#include "studio/frame/MultiPlayerPane.h"
#include "studio/frame/ViewCommandBinding.h"
#include "gamewindow/ViewVerbs.h"
#include "gamewindow/CVantorWnd.h"
#include "platform/mfc/window/CView.h"
#include "world/model/VerbContainer.h"

#include <memory>
#include <vector>

namespace VNT {

class CWebToolbox;
class DataModel;

class CVantorView : public win::CView, public VerbContainer, public ViewVerbHost {
    DECLARE_DYNCREATE(CVantorView)
public:
    CVantorView();
    ~CVantorView() override;

    static constexpr win::UINT kGameWindowId = 1;
    // Posted when the game may have gained or lost the means to chat.
    static constexpr win::UINT kUpdateChatBarMessage = 1131;
    static constexpr win::UINT kToolboxWindowId = 1043;

    CVantorWnd& gameWindow() { return game; }
    const CommandBindings& bindings() const { return commandBindings; }
    const std::shared_ptr<DataModel>& dataModel() const { return model; }
    // Lays the game window and the side windows out over the client area.
    void layout();
    // Makes or destroys the web toolbox beside the game window.
    void showToolbox(bool show);
    CWebToolbox* webToolbox() const { return toolbox; }

    win::BOOL OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) override;
    void OnInitialUpdate() override;
    void OnActivateView(win::BOOL activate, win::CView* activateView, win::CView* deactiveView) override;

    // ViewVerbHost. The play-mode states are the main frame's; without the
    // full-screen main frame the view is never full screen.
    bool toolboxShown() const override { return toolbox != nullptr; }
    bool toolboxOffered() const override;
    bool fullScreen() const override;
    bool gameLayout() const override;
    bool playModeLocked() const override;
    void postToView(unsigned command) override;
    void postToMainFrame(unsigned command) override;

protected:
    int OnCreate(win::LPCREATESTRUCT cs);
    void OnSize(win::UINT type, int cx, int cy);
    void OnSetFocus(win::CWnd* previous);
    void OnDestroy();
    win::LRESULT OnEraseBkgnd(win::WPARAM, win::LPARAM);
    void OnHelpPage();
    // Commands 57607 and 57608: the framework's printing of the view.
    void OnFilePrintCommand();
    void OnFilePrintDirectCommand();
    // Command 33022 toggles the toolbox; 32780 shows it on category 9.
    void OnToggleToolbox();
    void OnUpdateToggleToolbox(win::CCmdUI* ui);
    void OnInsertTool();
    // Command 33020, which the game's keyboard posts for PrintScreen: the
    // game window's next frame onto the clipboard.
    void OnCopyWindowImage();
    // Message 1131: makes the chat bar when the game can chat and has none,
    // takes it away when it cannot and has one, then lays out.
    win::LRESULT OnUpdateChatBar(win::WPARAM, win::LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    void releaseVerbs();

    CVantorWnd game;
    std::shared_ptr<DataModel> model;
    // The side windows; without them the game window fills the view.
    CWebToolbox* toolbox = nullptr;
    win::HWND helpWindow = nullptr;  // the game help's window, which closes itself
    std::unique_ptr<CMultiPlayerPane> chatBar;
    ChatBarWatch chatWatch;
    std::vector<std::unique_ptr<Verb>> verbs;
    CommandBindings commandBindings;
};

}  // namespace VNT
