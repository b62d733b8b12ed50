#include "app/host/WindowedGame.h"

#include "app/window/CVantorWnd.h"
#include "app/window/RenderSettingsBinding.h"
#include "characters/humanoid/Humanoid.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "core/Visit.h"
#include "gui/prompt/CChatPrompt.h"
#include "network/peers/Client.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "network/replication/Replicator.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/diagnostics/DiagnosticsChannel.h"
#include "platform/mfc/controls/CEdit.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/BackendBootstrap.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "app/host/FrameRequests.h"
#include "world/model/DataModel.h"
#include "world/model/Verb.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"

#include "GLV3D/Win32Window.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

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

// The commands of the game menu's verbs, posted to the frame: a verb runs
// where the game handles its input, and the frame acts on the window's
// thread.
constexpr win::UINT commandHelp = 0x8001;
constexpr win::UINT commandFullScreen = 0x8002;
constexpr win::UINT commandExit = 0x8003;
// Alt+PrintScreen: the game window's picture onto the clipboard, as the
// studio's view does.
constexpr win::UINT commandCopyWindowImage = 33020;

const char helpText[] =
    "Walk: Up and Down or W and S; A and D step sideways; Left and Right turn the view.\r\n"
    "Jump: Space. A click on the ground walks there.\r\n"
    "Chat: \"/\" opens the chat line; Enter sends it.\r\n"
    "The view: the mouse wheel zooms; the buttons at the right tilt and zoom.";

// The help: a window of its own beside the game, with the text read-only.
// It deletes itself, and its text, when closed.
class HelpFrame : public win::CFrameWnd {
public:
    // The help window's handle; null when it cannot be made. Closed, it
    // gives the keyboard back to the window `back`.
    static win::HWND open(win::HWND back) {
        auto* help = new HelpFrame;
        help->back = back;
        if (!help->Create(nullptr, "Vantor Help", win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_VISIBLE,
                          win::RECT{40, 60, 640, 220}, nullptr)) {
            delete help;
            return nullptr;
        }
        win::RECT client{};
        help->GetClientRect(&client);
        if (help->text.Create(win::WS_CHILD | win::WS_VISIBLE | win::ES_MULTILINE | win::ES_READONLY, client, help,
                              win::AFX_IDW_PANE_FIRST))
            help->text.SetWindowText(helpText);
        return help->m_hWnd;
    }

protected:
    void PostNcDestroy() override {
        if (back && win::IsWindow(back))
            win::SetFocus(back);
        win::CFrameWnd::PostNcDestroy();  // deletes this
    }

private:
    win::CEdit text;
    win::HWND back = nullptr;
};

// A verb of the game menu that posts its command to the frame.
class FrameVerb : public Verb {
public:
    FrameVerb(DataModel& model, const char* name, win::UINT command, std::function<win::HWND()> frame,
              std::function<bool()> checked = nullptr)
        : Verb(&model, name), command(command), frame(std::move(frame)), checked(std::move(checked)) {}
    bool isChecked() const override { return checked && checked(); }
    void doIt(IDataState*) override {
        if (const win::HWND target = frame())
            win::PostMessage(target, win::WM_COMMAND, command, 0);
    }

private:
    win::UINT command;
    std::function<win::HWND()> frame;
    std::function<bool()> checked;
};

// The top-level frame: carries out the game menu's commands.
class GameFrame : public win::CFrameWnd {
public:
    std::function<void(win::UINT)> onMenuCommand;

protected:
    win::BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override {
        const win::UINT command = win::UINT(wParam & 0xFFFF);
        if (onMenuCommand && (command == commandHelp || command == commandFullScreen || command == commandExit ||
                              command == commandCopyWindowImage)) {
            onMenuCommand(command);
            return win::TRUE;
        }
        return win::CFrameWnd::OnCommand(wParam, lParam);
    }
};

// A client's game, once connected: makes its local player (named, or left
// to the server to name), asks for the parts' positions from when the world
// has arrived, and asks the server for the player's character.
// False while there is no connection yet.
bool joinAsPlayer(DataModel& model, const std::string& name) {
    auto* client = model.find<Network::Client>();
    Network::Replicator* replicator = nullptr;
    if (auto children = client ? client->getChildren() : nullptr)
        for (const auto& child : *children)
            if ((replicator = dynamic_cast<Network::Replicator*>(child.get())))
                break;
    if (!replicator)
        return false;
    auto* players = ServiceProvider::create<Network::Players>(&model);
    {
        Security::Impersonator identity(6);
        std::shared_ptr<Instance> player = players->createLocalPlayer(0);
        if (!name.empty())
            player->setName(name);
    }
    // The server moves every part while the client simulates none (without
    // distributed physics): a marker asks it to start sending their
    // positions once the world has gone out, as a join script does.
    replicator->sendMarker();
    replicator->requestCharacter();
    return true;
}

}  // namespace

struct WindowedGame::State {
    int width;
    int height;
    bool printInput = false;
    bool joining = false;  // a client's game: its player joins once connected
    bool joined = false;
    std::string playerName;
    CChatPrompt* prompt = nullptr;  // deleted with its window
    std::unique_ptr<diag::DiagnosticsChannel> channel;
    GameFrame* frame = nullptr;  // deleted with its window
    std::vector<std::unique_ptr<Verb>> verbs;  // the game menu's, in the data model
    bool fullScreen = false;
    win::HWND help = nullptr;  // the help window while it is open
    std::atomic<bool> exitChosen{false};
    std::unique_ptr<CVantorWnd> game;
    std::shared_ptr<DataModel> model;
    std::unique_ptr<FrameRequests> requests;
    win::UINT_PTR wakeTimer = 0;

    void open(const std::shared_ptr<DataModel>& dataModel) {
        frame = new GameFrame;
        frame->onMenuCommand = [this](win::UINT command) { menuCommand(command); };
        // The game view on top, the chat prompt in a strip below it.
        if (!frame->Create(nullptr, "Vantor", win::WS_POPUP | win::WS_VISIBLE,
                           win::RECT{0, 0, width, height + promptHeight})) {
            delete frame;
            frame = nullptr;
            throw std::runtime_error("The game's frame window cannot be made");
        }
        // The frame's one accelerator: the game's keyboard posts the copy
        // of the window's picture (PrintScreen) to the nearest frame that
        // has accelerators.
        const win::ACCEL copyImage{win::BYTE(win::FVIRTKEY | win::FALT), 0x2C, win::WORD(commandCopyWindowImage)};
        frame->m_hAccelTable = win::CreateAcceleratorTable(&copyImage, 1);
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
            if (!playerName.empty() && !joining)
                makeLocalPlayer(*model, playerName);
            // The game menu's Fullscreen, Help... and Exit; the studio's
            // Tools and Insert have nothing to open here.
            auto frameWindow = [this]() -> win::HWND { return frame ? frame->m_hWnd : nullptr; };
            verbs.push_back(std::make_unique<FrameVerb>(*model, "ToggleFullScreen", commandFullScreen, frameWindow,
                                                        [this] { return fullScreen; }));
            verbs.push_back(std::make_unique<FrameVerb>(*model, "Help", commandHelp, frameWindow));
            verbs.push_back(std::make_unique<FrameVerb>(*model, "Exit", commandExit, frameWindow));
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
            verbs.clear();
        }
        model.reset();
        if (game) {
            game->setDataModel(nullptr);
            if (game->m_hWnd)
                game->DestroyWindow();
            game.reset();
        }
        if (help && win::IsWindow(help))
            win::DestroyWindow(help);
        help = nullptr;
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();  // deletes the frame
        frame = nullptr;
    }

    // Lays the game view and the prompt strip out in a frame of that size.
    void layOut(int w, int h) {
        frame->MoveWindow(0, 0, w, h);
        game->MoveWindow(0, 0, w, h - promptHeight);
        if (prompt)
            prompt->MoveWindow(0, h - promptHeight, w, promptHeight);
    }

    void menuCommand(win::UINT command) {
        if (command == commandExit) {
            exitChosen = true;
        } else if (command == commandFullScreen) {
            fullScreen = !fullScreen;
            if (fullScreen)
                layOut(win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN));
            else
                layOut(width, height + promptHeight);
        } else if (command == commandCopyWindowImage) {
            if (game)
                game->copyImageToClipboard();
        } else if (command == commandHelp) {
            if (help && win::IsWindow(help))
                win::SetFocus(help);
            else
                help = HelpFrame::open(game->m_hWnd);
        }
    }

    // Dispatches messages for about 20 ms: among them the paints that the
    // run loop's frame requests cause.
    void idle() {
        if (joining && !joined && model) {
            DataModel::Lock lock(model);
            joined = joinAsPlayer(*model, playerName);
        }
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
    s->joining = !options.clientHost.empty();
    options.onRunning = [s](const std::shared_ptr<DataModel>& model) { s->open(model); };
    options.onStopping = [s] { s->close(); };
    options.idle = [s] { s->idle(); };
    options.exitRequested = [s] { return s->exitChosen.load(); };
}

}  // namespace VNT
