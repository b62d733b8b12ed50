// The fixture of an X11 case that starts the studio in a home of its own
// and types into it through the X server: the start, and the reads such
// cases share (the windows the diagnostics channel lists, a dialog by its
// title, the Properties pane's caption line).
#pragma once

#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/Vntui.h"
#include "support/WindowList.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class StudioCase : public testing::Test {
protected:
    StudioCase() : environment(studioProgramEnvironment(home.path)) {}

    void TearDown() override {
        if (vantor)
            vantor->terminate();
    }

    // Starts the program with `arguments` (its path first) and waits for
    // the frame's MDI client and an idle frame.
    bool startWith(const std::vector<std::string>& arguments) {
        vantor = std::make_unique<ChildProcess>(arguments, environment, home.path + "/out.txt", home.path + "/err.txt");
        if (!waitUntil([&] { return find([](const ListedWindow& w) { return w.cls == "MDICLIENT"; }) != nullptr; }))
            return false;
        vntui({"wait-idle", "10000"});
        return true;
    }

    std::string err() const { return readBytes(home.path + "/err.txt"); }
    std::string vntui(const std::vector<std::string>& arguments) { return runVntui(arguments, home.path); }
    static bool waitUntil(const std::function<bool()>& done) { return testing_support::waitUntil(done); }

    std::unique_ptr<ListedWindow> find(const std::function<bool(const ListedWindow&)>& wanted) {
        for (const ListedWindow& w : parseWindowList(vntui({"windows"})))
            if (wanted(w))
                return std::make_unique<ListedWindow>(w);
        return nullptr;
    }
    bool dialogShows(const std::string& title) {
        return find([&](const ListedWindow& w) { return w.cls == "#32770" && w.text == title; }) != nullptr;
    }
    // The first line of `vntui grid`: the Properties pane's caption, which
    // names the selection.
    std::string caption() {
        const std::string grid = vntui({"grid"});
        return grid.substr(0, grid.find('\n'));
    }

    TempFolder home;
    std::map<std::string, std::string> environment;
    std::unique_ptr<ChildProcess> vantor;
    XTestInput input;
};

}  // namespace testing_support
