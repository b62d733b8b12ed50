#include "studio/frame/CVantorView.h"

#include "gamewindow/FullScreenFrame.h"

#include "core/KeepDirtyFlag.h"

#include "studio/frame/PlayModeFrame.h"

#include "studio/frame/BaseUrl.h"
#include "studio/frame/CVantorApp.h"
#include "studio/frame/CVantorDoc.h"
#include "studio/frame/DocumentErrors.h"
#include "studio/frame/ViewLayout.h"
#include "editing/ChangeHistoryService.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "documentgame/ActiveDocView.h"
#include "web/AutomationObjects.h"
#include "documentgame/CWorkspace.h"
#include "web/WebToolbox.h"
#include "gamewindow/GameHelp.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <stdexcept>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::TRUE;
using win::UINT;

using win::CView;

IMPLEMENT_DYNCREATE(CVantorView, CView)

namespace {

// File > Print... (Ctrl+P) and printing without the dialog: the
// framework's printing of the view.
constexpr UINT kFilePrint = 57607;
constexpr UINT kFilePrintDirect = 57608;

}  // namespace

BEGIN_MESSAGE_MAP(CVantorView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_DESTROY()
    ON_MESSAGE(win::WM_ERASEBKGND, OnEraseBkgnd)
    ON_COMMAND(kCommandHelp, OnHelpPage)
    ON_COMMAND(kCommandCopyWindowImage, OnCopyWindowImage)
    ON_MESSAGE(kUpdateChatBarMessage, OnUpdateChatBar)
    ON_COMMAND(kCommandToggleToolbox, OnToggleToolbox)
    ON_UPDATE_COMMAND_UI(kCommandToggleToolbox, OnUpdateToggleToolbox)
    ON_COMMAND(kCommandInsertTool, OnInsertTool)
    ON_COMMAND(kFilePrint, OnFilePrintCommand)
    ON_COMMAND(kFilePrintDirect, OnFilePrintDirectCommand)
END_MESSAGE_MAP()

CVantorView::CVantorView() : game(false) {}

CVantorView::~CVantorView() { releaseVerbs(); }

int CVantorView::OnCreate(win::LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    // The view gets its size from its frame after it is made: the game
    // window starts at the size the frame's client area gives it.
    win::RECT client{};
    GetClientRect(&client);
    if (client.right <= client.left || client.bottom <= client.top) {
        if (win::CWnd* parent = GetParent())
            parent->GetClientRect(&client);
    }
    if (!game.Create(nullptr, "Vantor", win::WS_CHILD | win::WS_VISIBLE, client, this, kGameWindowId))
        return -1;
    // The drawing device names the window it starts on; the game window
    // keeps its own name.
    win::SetWindowText(game.m_hWnd, "Vantor");
    return 0;
}

void CVantorView::layout() {
    if (!m_hWnd)
        return;
    win::RECT client{};
    GetClientRect(&client);
    const ViewLayout l =
        layoutView(client.right - client.left, client.bottom - client.top, toolbox != nullptr, chatBar != nullptr);
    if (game.m_hWnd) {
        game.MoveWindow(l.game);
        // The whole game window shows the next frame at its new size.
        win::InvalidateRect(game.m_hWnd, nullptr, win::FALSE);
    }
    if (toolbox && toolbox->m_hWnd)
        toolbox->MoveWindow(l.toolbox);
    if (chatBar && chatBar->m_hWnd)
        chatBar->MoveWindow(l.chatBar);
}

void CVantorView::OnSize(win::UINT, int, int) { layout(); }

win::LRESULT CVantorView::OnEraseBkgnd(win::WPARAM, win::LPARAM) { return 1; }

void CVantorView::OnSetFocus(win::CWnd*) {
    if (game.m_hWnd)
        win::SetFocus(game.m_hWnd);
}

void CVantorView::OnDestroy() {
    // The toolbox window goes with the view's children and deletes itself.
    toolbox = nullptr;
    {
        DataModel::Lock lock(model);
        chatWatch.detach();
    }
    chatBar.reset();
    releaseVerbs();
    game.setDataModel(nullptr);
    model.reset();
    CView::OnDestroy();
}

void CVantorView::releaseVerbs() {
    DataModel::Lock lock(model);
    verbs.clear();
    if (model)
        model->setResumedByEscape(nullptr);
}

void CVantorView::OnInitialUpdate() {
    try {
        {
            DataModel::Lock lock(model);
            chatWatch.detach();
        }
        releaseVerbs();
        game.setDataModel(nullptr);
        model.reset();
        CView::OnInitialUpdate();
        auto* document = dynamic_cast<CVantorDoc*>(GetDocument());
        if (!document || !document->GetDataModel())
            throw std::runtime_error("The studio view has no game to show");
        model = document->GetDataModel();
        game.setDataModel(model);
        if (document->opensFramed())
            game.frameWholePlaceBeforeNextFrame();
        DataModel::Lock lock(model);
        Workspace* world = model->getWorkspace();
        setParentContainer(world ? static_cast<VerbContainer*>(world) : static_cast<VerbContainer*>(model.get()));
        verbs = makeViewVerbs(model.get(), *this);
        // The play layout shows no Run button: Escape resumes the game.
        if (const PlayModeFrame* frame = mainPlayModeFrame())
            model->setResumedByEscape([frame] { return frame->isPlayMode(); });
        commandBindings = bindViewCommands(getParentContainer());
        // The chat bar follows the game's network services from now on.
        chatWatch.attach(model.get(), m_hWnd, kUpdateChatBarMessage);
        // The game's own GUI over the view: the menu, the huds and the
        // statistics panels that Shift+F1 and Engine Stats show.
        // Built once for a game.
        // The GUI is the program's, not the place's: building it changes
        // nothing the document would save.
        if (Instance* gui = model->getGuiRoot(); gui && !gui->findFirstChildByName("StatsHud1")) {
            KeepDirtyFlag unchanged(model.get());
            model->buildGameGui(game.adorn());
        }
        if (auto* history = model->ServiceProvider::find<ChangeHistoryService>())
            if (history->isEnabled())
                history->resetToBase();
    } catch (const std::exception& e) {
        storeDocumentError(e);
    }
}

void CVantorView::OnActivateView(win::BOOL activate, win::CView* activateView, win::CView* deactiveView) {
    CView::OnActivateView(activate, activateView, deactiveView);
    if (activate || activateView != deactiveView)
        ActiveDocView::setActiveDocument(activate != win::FALSE, GetDocument());
}

win::BOOL CVantorView::OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) {
    if (!handlerInfo) {
        std::string failed;
        CommandRoute route;
        {
            DataModel::Lock lock(model);
            route =
                routeCommand(commandBindings, this, model.get(), id, code, static_cast<win::CCmdUI*>(extra), &failed);
        }
        if (!failed.empty())
            win::AfxMessageBox(failed.c_str(), kIconExclamation);
        if (route == CommandRoute::Handled)
            return win::TRUE;
    }
    return CView::OnCmdMsg(id, code, extra, handlerInfo);
}

void CVantorView::showToolbox(bool show) {
    if (show == (toolbox != nullptr))
        return;
    if (show) {
        auto* made = new CWebToolbox;
        // The page talks to this document's game; its clicks leave the
        // keyboard in the game window.
        auto* document = dynamic_cast<CVantorDoc*>(GetDocument());
        win::IDispatch* workspace = nullptr;
        if (document && document->sharedWorkspaceObject() &&
            win::SUCCEEDED(CreateWorkspaceObject(document->sharedWorkspaceObject(), &workspace)) && workspace) {
            made->SetExternal(workspace);
            workspace->Release();
        }
        made->SetFocusTarget(game.m_hWnd);
        if (!made->CreateToolbox(this, kToolboxWindowId))
            return;  // the failed window deleted the object
        toolbox = made;
        toolbox->OnInitialUpdate();
    } else {
        CWebToolbox* gone = toolbox;
        toolbox = nullptr;
        gone->DestroyWindow();
    }
    layout();
}

bool CVantorView::toolboxOffered() const { return !baseUrl().empty(); }

void CVantorView::OnToggleToolbox() { showToolbox(toolbox == nullptr); }

void CVantorView::OnUpdateToggleToolbox(win::CCmdUI* ui) {
    ui->Enable(win::TRUE);
    ui->SetCheck(toolbox != nullptr ? 1 : 0);
}

void CVantorView::OnInsertTool() {
    showToolbox(true);
    if (toolbox)
        toolbox->ShowCategory(9);
}

void CVantorView::OnCopyWindowImage() { game.copyImageToClipboard(); }

win::LRESULT CVantorView::OnUpdateChatBar(win::WPARAM, win::LPARAM) {
    if (!m_hWnd)
        return 0;
    bool wanted = false;
    {
        DataModel::Lock lock(model);
        // A played place chats as a game host's solo game does.
        const auto* app = dynamic_cast<CVantorApp*>(win::AfxGetApp());
        wanted = model && chatBarWanted(*model, app && app->gameMode() == GameMode::Play);
    }
    if (wanted == (chatBar != nullptr))
        return 0;
    if (wanted) {
        auto pane = std::make_unique<CMultiPlayerPane>();
        if (!pane->Create(this, model, game.m_hWnd))
            return 0;
        chatBar = std::move(pane);
    } else {
        chatBar.reset();
    }
    layout();
    return 0;
}

void CVantorView::postToView(unsigned command) {
    if (m_hWnd)
        PostMessage(win::WM_COMMAND, command, 0);
}

bool CVantorView::gameLayout() const {
    const PlayModeFrame* frame = mainPlayModeFrame();
    return frame && frame->isPlayMode();
}

bool CVantorView::fullScreen() const {
    const auto* frame = dynamic_cast<const FullScreenFrame*>(applicationMainFrame());
    return frame && frame->isFullScreen();
}

bool CVantorView::playModeLocked() const {
    const PlayModeFrame* frame = mainPlayModeFrame();
    return frame && frame->isPlayModeLocked();
}

void CVantorView::postToMainFrame(unsigned command) {
    win::CWinApp* app = win::AfxGetApp();
    win::CWnd* main = app ? app->GetMainWnd() : nullptr;
    if (main && main->m_hWnd)
        main->PostMessage(win::WM_COMMAND, command, 0);
}

void CVantorView::OnFilePrintCommand() { OnFilePrint(); }

void CVantorView::OnFilePrintDirectCommand() { OnFilePrintDirect(); }

void CVantorView::OnHelpPage() {
    // The game's own help, beside the game; the keyboard goes back to the
    // game when it closes.
    if (helpWindow && win::IsWindow(helpWindow))
        win::SetFocus(helpWindow);
    else
        helpWindow = openGameHelp(game.m_hWnd ? game.m_hWnd : m_hWnd);
}

}  // namespace VNT
