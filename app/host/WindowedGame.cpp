#include "app/host/WindowedGame.h"

#include "app/window/CVantorWnd.h"
#include "app/window/RenderSettingsBinding.h"
#include "characters/humanoid/Humanoid.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "core/Visit.h"
#include "gui/prompt/CChatPrompt.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "platform/diagnostics/DiagnosticsChannel.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/BackendBootstrap.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "app/host/FrameRequests.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"

#include "GLV3D/Win32Window.h"

#include <cstdio>
#include <stdexcept>

namespace VNT {

namespace {

// The chat prompt's strip below the game view.
constexpr int promptHeight = 24;
constexpr win::UINT promptId = win::AFX_IDW_PANE_FIRST + 1;

// Makes the solo game's local player of the given name; a character model of
// that name in the workspace becomes its character.
void makeLocalPlayer(DataModel& model, const std::string& name) {
    auto* players = ServiceProvider::create<Network::Players>(&model);
    std::shared_ptr<Network::Player> player;
    {
        Security::Impersonator identity(6);
        player = std::static_pointer_cast<Network::Player>(players->createLocalPlayer(1));
        player->setName(name);
    }
    if (Humanoid* humanoid = Humanoid::modelIsCharacter(model.getWorkspace()->findFirstChildByName(name)))
        player->setCharacter(dynamic_cast<ModelInstance*>(humanoid->getParent()));
}

}  // namespace

struct WindowedGame::State {
    int width;
    int height;
    bool printInput = false;
    std::string playerName;
    CChatPrompt* prompt = nullptr;  // deleted with its window
    std::unique_ptr<diag::DiagnosticsChannel> channel;
    win::CFrameWnd* frame = nullptr;  // deleted with its window
    std::unique_ptr<CVantorWnd> game;
    std::shared_ptr<DataModel> model;
    std::unique_ptr<FrameRequests> requests;
    win::UINT_PTR wakeTimer = 0;

    void open(const std::shared_ptr<DataModel>& dataModel) {
        frame = new win::CFrameWnd;
        // The game view on top, the chat prompt in a strip below it.
        if (!frame->Create(nullptr, "Vantor", win::WS_POPUP | win::WS_VISIBLE,
                           win::RECT{0, 0, width, height + promptHeight})) {
            delete frame;
            frame = nullptr;
            throw std::runtime_error("The game's frame window cannot be made");
        }
        game = std::make_unique<CVantorWnd>(false);
        if (!game->Create(nullptr, "Game", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, width, height}, frame,
                          win::AFX_IDW_PANE_FIRST)) {
            game.reset();
            throw std::runtime_error("Graphics failed to initialize");
        }
        frame->RecalcLayout();
        game->MoveWindow(0, 0, width, height);
        if (printInput)
            game->setInputObserver([](const UserInputEvent& e) {
                std::printf("input %d key=%d mods=%d x=%d y=%d\n", int(e.type), int(e.key), int(e.modifiers), int(e.x),
                            int(e.y));
                std::fflush(stdout);
            });
        game->setDataModel(dataModel);
        model = dataModel;
        {
            // From now on the window paints when the world changes.
            DataModel::Lock lock(model);
            requests = std::make_unique<FrameRequests>(*model);
            // The HUD over the world, drawn through the window's adorn; its
            // health bar follows the visit's local character.
            ServiceProvider::create<Visit>(model.get());
            if (!playerName.empty())
                makeLocalPlayer(*model, playerName);
            model->buildGameGui(game->adorn());
        }
        prompt = new CChatPrompt;
        if (!prompt->Create(nullptr, nullptr, win::WS_CHILD | win::WS_VISIBLE,
                            win::RECT{0, height, width, height + promptHeight}, frame, promptId)) {
            prompt = nullptr;  // not touched again: a window destroyed while made deletes it
            throw std::runtime_error("The chat prompt cannot be made");
        }
        prompt->setDataModel(model, game->m_hWnd);
        // Keys go to the game.
        win::SetFocus(game->m_hWnd);
        // A thread timer wakes the message loop, so that the wait for the
        // game time looks at the clock.
        wakeTimer = win::SetTimer(nullptr, 0, 10, nullptr);
    }

    void close() {
        if (wakeTimer)
            win::KillTimer(nullptr, wakeTimer);
        wakeTimer = 0;
        if (prompt && prompt->m_hWnd)
            prompt->setDataModel(nullptr, nullptr);
        prompt = nullptr;  // goes with the frame
        if (requests) {
            DataModel::Lock lock(model);
            requests.reset();
        }
        model.reset();
        if (game) {
            game->setDataModel(nullptr);
            if (game->m_hWnd)
                game->DestroyWindow();
            game.reset();
        }
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();  // deletes the frame
        frame = nullptr;
    }

    // Dispatches messages for about 20 ms: among them the paints that the
    // run loop's frame requests cause.
    void idle() {
        const win::DWORD start = win::GetTickCount();
        win::MSG m;
        while (win::GetTickCount() - start < 20) {
            if (!win::GetMessage(&m, nullptr, 0, 0))
                break;
            win::TranslateMessage(&m);
            win::DispatchMessage(&m);
        }
    }
};

WindowedGame::WindowedGame(int width, int height, bool diagnostics) : state(std::make_unique<State>()) {
    state->width = width;
    state->height = height;
    if (!win::installBackend("x11"))
        throw std::runtime_error("There is no X display");
    // Before the window: it latches the settings' graphics mode.
    bindRenderSettings();
    if (diagnostics) {
        std::string error;
        state->channel = diag::DiagnosticsChannel::start(&error);
        if (!state->channel) {
            unbindRenderSettings();
            win::uninstallBackend();
            throw std::runtime_error("No diagnostics channel: " + error);
        }
    }
}

WindowedGame::~WindowedGame() {
    state->close();
    state->channel.reset();
    V3D::Win32Window::destroyShareWindow();
    unbindRenderSettings();
    win::uninstallBackend();
}

void WindowedGame::setPrintInput(bool print) {
    state->printInput = print;
}

void WindowedGame::setLocalPlayer(const std::string& name) {
    state->playerName = name;
}

void WindowedGame::install(Host::Options& options) {
    State* s = state.get();
    options.onRunning = [s](const std::shared_ptr<DataModel>& model) { s->open(model); };
    options.onStopping = [s] { s->close(); };
    options.idle = [s] { s->idle(); };
}

}  // namespace VNT
