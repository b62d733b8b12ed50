#include "WindowedGame.h"

#include "programs/vnthost/host/GameInsert.h"
#include "GameMenuWindows.h"
#include "gamewindow/CVantorWnd.h"
#include "gamewindow/GameHelp.h"
#include "gamewindow/RenderSettingsBinding.h"
#include "gamewindow/ViewVerbs.h"
#include "characters/humanoid/Humanoid.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "core/Visit.h"
#include "gui/prompt/CChatPrompt.h"
#include "network/peers/Client.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "network/replication/Replicator.h"
#include "physics/Controller.h"
#include "platform/comctl/edit/EditMessages.h"
#include "script/ScriptContext.h"
#include "platform/diagnostics/DiagnosticsChannel.h"
#include "platform/diagnostics/DiagnosticsMethods.h"
#include "platform/mfc/controls/CEdit.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/win/Threads.h"
#include "platform/window/BackendBootstrap.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "programs/vnthost/host/FrameRequests.h"
#include "world/model/DataModel.h"
#include "world/model/Verb.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"

#include "GLV3D/Win32Window.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace VNT {

namespace {

// The chat prompt's strip below the game view.
constexpr int promptHeight = 24;
constexpr win::UINT promptId = win::AFX_IDW_PANE_FIRST + 1;
// The lists of the tools window and of the toolbox.
constexpr win::UINT toolsListId = 1041;
constexpr win::UINT toolboxListId = 1043;

// The shipped character rules applied to the solo game's local player.
const char soloCharacters[] = "local _, watchCharacters = assert(loadfile('vntasset://scripts/characters.lua'))()\n"
                              "watchCharacters(game:GetService('Players').LocalPlayer)\n";

// Makes the solo game's local player of the given name; a character model of
// that name in the workspace becomes its character, driven by the player's
// keys as a loaded character is (a model saved in a place may carry no
// controller, and the keys would reach no one).
void makeLocalPlayer(DataModel& model, const std::string& name) {
    auto* players = ServiceProvider::create<Network::Players>(&model);
    std::shared_ptr<Network::Player> player;
    {
        Security::Impersonator identity(6);
        player = std::static_pointer_cast<Network::Player>(players->createLocalPlayer(1));
        player->setName(name);
    }
    Humanoid* humanoid = Humanoid::modelIsCharacter(model.getWorkspace()->findFirstChildByName(name));
    auto* character = humanoid ? dynamic_cast<ModelInstance*>(humanoid->getParent()) : nullptr;
    if (character) {
        character->setControllerType(Controller::Player);
        player->setCharacter(character);
    }
    // The game's own character rules: a character that dies is followed by
    // a new one, as in a played place.
    ServiceProvider::create<ScriptContext>(&model)->execute(1, soloCharacters, "=vnthost characters");
}

// The commands of the game menu's verbs, posted to the frame: a verb runs
// where the game handles its input, and the frame acts on the window's
// thread. The view's verbs post the studio view's commands (Help, Insert's
// toolbox, Fullscreen, Tools' layout, the play-mode lock); Exit is the
// game's own. Alt+PrintScreen posts the copy of the game window's picture,
// as in the studio's view.
constexpr win::UINT commandExit = 0x8003;
constexpr win::UINT frameCommands[] = {kCommandHelp,       kCommandToggleToolbox, kCommandFullScreen,
                                       kCommandGameLayout, kCommandLockPlayMode,  kCommandCopyWindowImage,
                                       commandExit};

// The game menu's Exit: posts its command to the frame.
class ExitVerb : public Verb {
public:
    ExitVerb(DataModel& model, std::function<win::HWND()> frame) : Verb(&model, "Exit"), frame(std::move(frame)) {}
    void doIt(IDataState*) override {
        if (const win::HWND target = frame())
            win::PostMessage(target, win::WM_COMMAND, commandExit, 0);
    }

private:
    std::function<win::HWND()> frame;
};

// The top-level frame: carries out the game menu's commands.
class GameFrame : public win::CFrameWnd {
public:
    std::function<void(win::UINT)> onMenuCommand;

protected:
    win::BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override {
        const win::UINT command = win::UINT(wParam & 0xFFFF);
        for (const win::UINT known : frameCommands)
            if (onMenuCommand && command == known) {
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

struct WindowedGame::State final : ViewVerbHost {
    int width;
    int height;
    bool printInput = false;
    bool joining = false;  // a client's game: its player joins once connected
    bool joined = false;
    std::string playerName;
    CChatPrompt* prompt = nullptr;  // deleted with its window
    std::unique_ptr<diag::DiagnosticsChannel> channel;
    GameFrame* frame = nullptr;                // deleted with its window
    std::vector<std::unique_ptr<Verb>> verbs;  // the game menu's, in the data model
    std::string place;                         // the place file played; its folder holds the toolbox's models
    // Read by the verbs wherever the game handles its input.
    std::atomic<bool> fullScreenShown{false};
    std::atomic<bool> toolsOpen{false};
    std::atomic<bool> toolboxOpen{false};
    std::atomic<bool> playLocked{false};
    win::HWND help = nullptr;                      // the help window while it is open
    win::HWND tools = nullptr;                     // the tools window while it is open
    win::HWND toolbox = nullptr;                   // the toolbox while it is open
    std::vector<std::unique_ptr<Verb>> toolVerbs;  // the tools window's entries
    std::atomic<bool> exitChosen{false};
    std::unique_ptr<CVantorWnd> game;
    std::shared_ptr<DataModel> model;
    std::unique_ptr<FrameRequests> requests;
    win::UINT_PTR wakeTimer = 0;
    win::DWORD thread = win::GetCurrentThreadId();  // the window's, which waits for messages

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
        const win::ACCEL copyImage{win::BYTE(win::FVIRTKEY | win::FALT), 0x2C, win::WORD(kCommandCopyWindowImage)};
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
            // The game menu's verbs: the view's five (Tools opens the tools
            // window, Insert the toolbox; a client's game stays in play
            // mode, its world being the server's) and Exit.
            playLocked = joining;
            verbs = makeViewVerbs(model.get(), *this);
            verbs.push_back(
                std::make_unique<ExitVerb>(*model, [this]() -> win::HWND { return frame ? frame->m_hWnd : nullptr; }));
            toolVerbs = makeGameToolVerbs(model.get());
            // No Run button here: Escape is the way back into a paused game.
            model->setResumedByEscape([] { return true; });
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
            toolVerbs.clear();
        }
        model.reset();
        if (game) {
            game->setDataModel(nullptr);
            if (game->m_hWnd)
                game->DestroyWindow();
            game.reset();
        }
        for (win::HWND* window : {&help, &tools, &toolbox}) {
            if (*window && win::IsWindow(*window))
                win::DestroyWindow(*window);
            *window = nullptr;
        }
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
        } else if (command == kCommandFullScreen) {
            fullScreenShown = !fullScreenShown;
            if (fullScreenShown)
                layOut(win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN));
            else
                layOut(width, height + promptHeight);
        } else if (command == kCommandCopyWindowImage) {
            if (game)
                game->copyImageToClipboard();
        } else if (command == kCommandHelp) {
            if (help && win::IsWindow(help))
                win::SetFocus(help);
            else
                help = openGameHelp(game->m_hWnd);
        } else if (command == kCommandGameLayout) {
            if (!closeWindow(tools) && !playLocked)
                openTools();
        } else if (command == kCommandLockPlayMode) {
            playLocked = true;
            closeWindow(tools);
        } else if (command == kCommandToggleToolbox) {
            if (!closeWindow(toolbox))
                openToolbox();
        }
    }

    // Closes the window when it is open; false when it was not.
    static bool closeWindow(win::HWND window) {
        if (!window || !win::IsWindow(window))
            return false;
        win::DestroyWindow(window);
        return true;
    }

    // The tools beside the game: a click on one makes it the game's mouse
    // command (a click on the current one leaves the game with none).
    void openTools() {
        ListWindowSpec spec;
        spec.title = "Vantor Tools";
        spec.listId = toolsListId;
        spec.pickOnClick = true;
        {
            DataModel::Lock lock(model);
            for (std::size_t i = 0; i < toolVerbs.size(); ++i) {
                const std::string name = toolVerbs[i]->getName().toString();
                spec.entries.push_back(name.substr(0, name.size() - 4));  // without "Tool"
                if (toolVerbs[i]->isChecked())
                    spec.selected = int(i);
            }
        }
        spec.pick = [this](int index) {
            DataModel::Lock lock(model);
            if (model && std::size_t(index) < toolVerbs.size())
                toolVerbs[std::size_t(index)]->doIt(nullptr);
        };
        spec.closed = [this] {
            tools = nullptr;
            toolsOpen = false;
        };
        tools = openListWindow(std::move(spec), win::RECT{810, 0, 1010, 460}, game->m_hWnd);
        toolsOpen = tools != nullptr;
    }

    // The toolbox beside the game: the models beside the place; a double
    // click inserts one into the game.
    void openToolbox() {
        const std::vector<std::string> models = toolboxModels(place);
        ListWindowSpec spec;
        spec.title = "Vantor Toolbox";
        spec.listId = toolboxListId;
        for (const std::string& path : models)
            spec.entries.push_back(std::filesystem::path(path).stem().string());
        spec.pick = [this, models](int index) {
            if (std::size_t(index) >= models.size())
                return;
            std::string failure;
            try {
                DataModel::Lock lock(model);
                if (model)
                    insertToolboxModel(*model, models[std::size_t(index)]);
            } catch (const std::exception& e) {
                failure = e.what();
            }
            if (!failure.empty()) {
                std::fprintf(stderr, "Insert: %s\n", failure.c_str());
                win::MessageBox(toolbox, failure.c_str(), "Vantor", 0);
            }
        };
        spec.closed = [this] {
            toolbox = nullptr;
            toolboxOpen = false;
        };
        toolbox = openListWindow(std::move(spec), win::RECT{1020, 0, 1270, 460}, game->m_hWnd);
        toolboxOpen = toolbox != nullptr;
    }

    // What the view's verbs read and where they post.
    bool toolboxShown() const override { return toolboxOpen; }
    bool fullScreen() const override { return fullScreenShown; }
    bool gameLayout() const override { return !toolsOpen; }
    bool playModeLocked() const override { return playLocked; }
    void postToView(unsigned command) override { postToFrame(command); }
    void postToMainFrame(unsigned command) override { postToFrame(command); }
    void postToFrame(unsigned command) {
        if (frame && frame->m_hWnd)
            win::PostMessage(frame->m_hWnd, win::WM_COMMAND, command, 0);
    }

    // Dispatches messages for about 20 ms: among them the paints that the
    // run loop's frame requests cause. The queue hands out one window's
    // paint at a time, the game view's first; when the view takes longer to
    // draw than the game to ask for the next frame (a loaded machine), it
    // is never done painting, so the chat strip and the menu's windows are
    // painted here, each time, when they wait for it.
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
        for (win::HWND other : {prompt ? prompt->m_hWnd : nullptr, tools, toolbox, help})
            if (other && win::IsWindow(other))
                win::UpdateWindow(other);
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
        // vntui frames: the game window's frames so far; vntui parts: the
        // parts in the game's world, as the summary lists them (none before
        // the game runs).
        State* s = state.get();
        diag::setDescribeProvider([s](const std::string& topic, std::vector<std::string>* lines, std::string*) {
            if (topic == "frames") {
                lines->push_back(CVantorWnd::describeFrames());
                return true;
            }
            if (topic != "parts")
                return false;
            if (s->model) {
                DataModel::Lock lock(s->model);
                *lines = partLines(*s->model);
            }
            return true;
        });
    }
}

WindowedGame::~WindowedGame() {
    state->close();
    if (state->channel)
        diag::setDescribeProvider(nullptr);
    state->channel.reset();
    V3D::Win32Window::destroyShareWindow();
    unbindRenderSettings();
    win::uninstallBackend();
}

void WindowedGame::wake() { win::PostThreadMessage(state->thread, win::WM_NULL, 0, 0); }

void WindowedGame::setPrintInput(bool print) { state->printInput = print; }

void WindowedGame::setLocalPlayer(const std::string& name) { state->playerName = name; }

void WindowedGame::install(Host::Options& options) {
    State* s = state.get();
    s->joining = !options.clientHost.empty();
    s->place = options.place;
    options.onRunning = [s](const std::shared_ptr<DataModel>& model) { s->open(model); };
    options.onStopping = [s] { s->close(); };
    options.idle = [s] { s->idle(); };
    options.exitRequested = [s] { return s->exitChosen.load(); };
}

}  // namespace VNT
