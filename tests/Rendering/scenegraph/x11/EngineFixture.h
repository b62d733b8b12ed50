// An engine started in a game window (a top-level whose client area is a
// native island) on the X display, and the library's log read back as a
// black box.
#pragma once

#include "Rendering/scenegraph/VisualEngine.h"
#include "platform/uitest/Screen.h"
#include "platform/window/BackendBootstrap.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/x11/X11Backend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace sgt {

// Every engine of the process logs to the first engine's file.
inline const std::string& logFile() {
    // Built on first use and then fixed, so the engines and the tests agree on one path.
    static const std::string path = ::testing::TempDir() + "scenegraph-x11.log";
    return path;
}

// Opens the file anew each time, so a caller sees what has been written up to now. A file that
// cannot be opened gives an empty string.
inline std::string readLog() {
    std::ifstream in(logFile());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    // Moves on by one character after a match, so overlapping matches count: "aa" is found twice
    // in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

inline win::LRESULT gameProcedure(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    return win::DefWindowProc(h, m, w, l);
}

// The window backend and window class are set up once per suite, while engines and windows belong
// to a single test.
class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without a display the flag stays false and SetUp() skips each test instead of failing
        // it.
        if (!win::installBackend("x11"))
            return;
        installed = true;
        win::WNDCLASS wc;
        wc.lpfnWndProc = &gameProcedure;
        wc.lpszClassName = "SceneGraphTestWindow";
        win::RegisterClass(&wc);
    }
    static void TearDownTestSuite() {
        if (installed)
            win::uninstallBackend();
        installed = false;
    }
    void SetUp() override {
        if (!installed)
            GTEST_SKIP() << "no X display";
    }
    void TearDown() override {
        // An engine draws into a window, so the engines go first and their windows after.
        engines.clear();
        for (win::HWND top : tops)
            win::DestroyWindow(top);
        tops.clear();
    }

    // A started engine in a new game window of 320 x 240.
    Ogre::VisualEngine& start(int largeVertexBufferOverride = -1) {
        win::HWND top = win::CreateWindowEx(0, "SceneGraphTestWindow", "", win::WS_POPUP, 0, 0, 320, 240, nullptr,
                                            nullptr, nullptr, nullptr);
        win::HWND island = win::CreateWindowEx(0, "SceneGraphTestWindow", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0,
                                               320, 240, top, nullptr, nullptr, nullptr);
        tops.push_back(top);
        // The child becomes a native window, and pending events are pumped, before its X handle is
        // asked for below.
        win::makeIsland(island);
        win::ShowWindow(top, win::SW_SHOW);
        uitest::Screen::pump();
        auto engine = std::make_unique<Ogre::VisualEngine>();
        // Has to be in place before init().
        engine->largeVertexBufferOverride = largeVertexBufferOverride;
        Ogre::VisualEngine::Settings settings;
        settings.windowHandle = win::x11IslandWindow(island);
        settings.width = 320;
        settings.height = 240;
        settings.logFileName = logFile();
        engine->init(settings);
        engines.push_back(std::move(engine));
        // The reference stays good when more engines are started, since the vector moves its
        // pointers and not the engines. It ends with TearDown().
        return *engines.back();
    }

    static inline bool installed = false;
    std::vector<std::unique_ptr<Ogre::VisualEngine>> engines;
    std::vector<win::HWND> tops;
};

}  // namespace sgt
