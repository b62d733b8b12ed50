/*
 * Gives a hosted game a real window on an X display, by filling in the host's callbacks. The
 * constructor installs the window backend and binds the render settings; the running callback then
 * builds a frame with the game window inside it, the idle callback pumps messages, and the
 * stopping callback takes the windows down. The callbacks share one State, which the WindowedGame
 * owns, so that object must outlive the host's use of them. Teardown runs in the reverse order of
 * setup, and the destructor repeats the closing step in case the host never reached it.
 */
#include "tools/vnthost/WindowedGame.h"

#include "app/window/CVantorWnd.h"
#include "app/window/RenderSettingsBinding.h"
#include "platform/diagnostics/DiagnosticsChannel.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/BackendBootstrap.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "tools/vnthost/FrameRequests.h"
#include "world/model/DataModel.h"

#include "GLV3D/Win32Window.h"

#include <cstdio>
#include <stdexcept>

namespace VNT {

struct WindowedGame::State {
    int width;
    int height;
    // Read once, in open, when the observer is attached; a later change does not affect a window
    // that is already open.
    bool printInput = false;
    std::unique_ptr<diag::DiagnosticsChannel> channel;
    win::CFrameWnd* frame = nullptr;  // deleted with its window
    std::unique_ptr<CVantorWnd> game;
    std::shared_ptr<DataModel> model;
    std::unique_ptr<FrameRequests> requests;
    win::UINT_PTR wakeTimer = 0;

    // Can throw halfway. If the game window fails, the frame stays in its field and close destroys
    // it later.
    void open(const std::shared_ptr<DataModel>& dataModel) {
        frame = new win::CFrameWnd;
        if (!frame->Create(nullptr, "Vantor", win::WS_POPUP | win::WS_VISIBLE, win::RECT{0, 0, width, height})) {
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
        if (printInput)
            game->setInputObserver([](const UserInputEvent& e) {
                // Flushed line by line, so that a reader on a pipe sees each input as it happens.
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
        }
        // Keys go to the game.
        win::SetFocus(game->m_hWnd);
        // A thread timer wakes the message loop, so that the wait for the
        // game time looks at the clock.
        wakeTimer = win::SetTimer(nullptr, 0, 10, nullptr);
    }

    // Each step tests or clears its field, so a second call, or a call after a failed open, does
    // nothing harmful.
    void close() {
        if (wakeTimer)
            win::KillTimer(nullptr, wakeTimer);
        wakeTimer = 0;
        if (requests) {
            // The requests were made on the model under its lock and go the same way, before the
            // model reference is dropped.
            DataModel::Lock lock(model);
            requests.reset();
        }
        model.reset();
        if (game) {
            // The game lets go of the model and is destroyed before the frame, which is its parent
            // window.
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
        // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF6 to 0x0000000A
        // it is 20, and the loop ends.
        while (win::GetTickCount() - start < 20) {
            // Blocks when the queue is empty; the 10 ms timer from open bounds that wait. Zero
            // means WM_QUIT, which ends this pass only.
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
            // The destructor does not run when a constructor throws, so the steps already taken
            // are undone by hand here.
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

void WindowedGame::install(Host::Options& options) {
    State* s = state.get();
    // The lambdas hold the bare State pointer and do not keep it alive.
    options.onRunning = [s](const std::shared_ptr<DataModel>& model) { s->open(model); };
    options.onStopping = [s] { s->close(); };
    options.idle = [s] { s->idle(); };
}

}  // namespace VNT
