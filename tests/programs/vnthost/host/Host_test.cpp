#include "programs/vnthost/host/Host.h"

#include "core/ServiceProvider.h"
#include "script/ScriptContext.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"

#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

using namespace VNT;
using testing_support::TempFolder;

namespace {

const char* const kPlace =
    "<vantor version=\"4\"><External>null</External><External>nil</External>"
    "<Item class=\"Workspace\" referent=\"VNT0\"><Properties><string name=\"Name\">Workspace</string></Properties>"
    "<Item class=\"Part\" referent=\"VNT1\"><Properties><bool name=\"Anchored\">true</bool>"
    "<string name=\"Name\">Baseplate</string>"
    "<Vector3 name=\"size\"><X>64</X><Y>1.2</Y><Z>64</Z></Vector3></Properties></Item>"
    "</Item></vantor>";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Counts the heartbeats of a game's run thread; with holdWhileRunning, a
// heartbeat of a running game holds the step (and the data-model lock), as a
// step of a very heavy place does, until the test lets it go. The hold ends
// by itself only after a bound that a host waiting for the step would reach.
struct Heartbeats : Listener<RunService, Heartbeat> {
    void onEvent(RunService* service, const Heartbeat&) override {
        ++count;
        if (service->getRunState() != RS_RUNNING || !holdWhileRunning)
            return;
        std::unique_lock<std::mutex> lock(mutex);
        if (!released.wait_for(lock, std::chrono::seconds(120), [this] { return !holdWhileRunning; }))
            holdOutlasted = true;
    }
    void letGo() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            holdWhileRunning = false;
        }
        released.notify_all();
    }
    std::atomic<int> count{0};
    std::atomic<bool> holdWhileRunning{false};
    std::atomic<bool> holdOutlasted{false};
    std::mutex mutex;
    std::condition_variable released;
};

struct HostRun {
    Host::Result result;
    std::string out, err;
    std::shared_ptr<DataModel> game;
};

HostRun runHost(Host::Options options, Heartbeats& heartbeats) {
    HostRun run;
    options.onCreated = [&](DataModel& game) {
        run.game = std::static_pointer_cast<DataModel>(shared_from(&game));
        game.getRunService()->Notifier<RunService, Heartbeat>::addListener(&heartbeats);
    };
    Host host(options);
    std::ostringstream out, err;
    run.result = host.run(out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Whether a thread of this process named like the game's run thread
// ("vnt_runProc") is still there.
bool runThreadAlive() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == "vnt_runProc")
            return true;
    }
    return false;
}

// The run thread has ended, so no heartbeat comes any more: waits for it
// within a bound that only a thread that never stops reaches.
bool runThreadStopped() {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (runThreadAlive()) {
        if (std::chrono::steady_clock::now() > bound)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

TEST(Host, RunsAPlaceAndSavesIt) {
    TempFolder folder;
    writeFile(folder.path + "/place.vntl", kPlace);
    Heartbeats heartbeats;
    Host::Options options;
    options.place = folder.path + "/place.vntl";
    options.seconds = 0.2;
    options.save = folder.path + "/saved.vntl";
    const HostRun run = runHost(options, heartbeats);
    EXPECT_EQ(Host::Finished, run.result) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("Parts in the world: 1")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Baseplate")) << run.out;
    EXPECT_NE(std::string::npos, readFile(options.save).find("Baseplate"));
    ASSERT_TRUE(run.game);
    EXPECT_FALSE(run.game->isOpen());
    EXPECT_TRUE(runThreadStopped());
}

// Whatever fails, the game is closed and its run thread stopped before the
// host returns.
TEST(Host, EveryFailureClosesTheGame) {
    TempFolder folder;
    writeFile(folder.path + "/place.vntl", kPlace);
    writeFile(folder.path + "/broken.vntl", std::string(kPlace).substr(0, 200));
    std::filesystem::create_directory(folder.path + "/folder.vntl");
    const struct {
        const char* what;
        std::string place, save;
        const char* error;
    } cases[] = {
        {"missing place", folder.path + "/none.vntl", "", "Unable to load"},
        {"malformed place", folder.path + "/broken.vntl", "", "vnthost: "},
        {"save into a folder", folder.path + "/place.vntl", folder.path + "/folder.vntl", "Unable to save"},
    };
    for (const auto& c : cases) {
        Heartbeats heartbeats;
        Host::Options options;
        options.place = c.place;
        options.seconds = 0.1;
        options.save = c.save;
        const HostRun run = runHost(options, heartbeats);
        EXPECT_EQ(Host::Failed, run.result) << c.what;
        EXPECT_NE(std::string::npos, run.err.find(c.error)) << c.what << ": " << run.err;
        ASSERT_TRUE(run.game) << c.what;
        EXPECT_FALSE(run.game->isOpen()) << c.what;
        EXPECT_TRUE(runThreadStopped()) << c.what;
    }
}

// A save that fails half-way (a full disk) leaves the old place whole.
TEST(Host, AFailedSaveKeepsTheOldPlace) {
    TempFolder folder;
    writeFile(folder.path + "/place.vntl", kPlace);
    const std::string target = folder.path + "/target.vntl";
    const std::string old = std::string(kPlace) + "<!-- the place as it was -->";
    writeFile(target, old);
    Heartbeats heartbeats;
    Host::Options options;
    options.place = folder.path + "/place.vntl";
    options.seconds = 0.1;
    options.save = target;
    HostRun run;
    {
        testing_support::FileSizeLimit full(256);
        run = runHost(options, heartbeats);
    }
    EXPECT_EQ(Host::Failed, run.result);
    EXPECT_NE(std::string::npos, run.err.find("Unable to save")) << run.err;
    EXPECT_EQ(old, readFile(target));
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        EXPECT_TRUE(entry.path().filename() == "place.vntl" || entry.path().filename() == "target.vntl")
            << "left behind: " << entry.path();
}

// A step that holds the data model past the bound does not keep the host
// waiting: it reports and returns, leaving the game to the caller.
TEST(Host, TheWallClockBoundHoldsWhileAStepHoldsTheGame) {
    TempFolder folder;
    writeFile(folder.path + "/place.vntl", kPlace);
    Heartbeats heartbeats;
    heartbeats.holdWhileRunning = true;
    Host::Options options;
    options.place = folder.path + "/place.vntl";
    options.seconds = 1.0;
    options.wallClockLimit = 0.5;
    const HostRun run = runHost(options, heartbeats);
    EXPECT_FALSE(heartbeats.holdOutlasted) << "the host waited for the step";
    EXPECT_EQ(Host::TimedOut, run.result);
    EXPECT_NE(std::string::npos, run.err.find("did not reach 1.000 s of game time within 0.500 s")) << run.err;
    ASSERT_TRUE(run.game);
    // The caller may end the game once the step is over.
    heartbeats.letGo();
    DataModel::close(run.game, true);
    EXPECT_TRUE(runThreadStopped());
}

// Loading is under the wall-clock bound too: a place that never finishes
// loading (here a pipe nobody writes) ends the host with TimedOut and a line
// that says so, since a load cannot be stopped part way.
TEST(HostDeathTest, TheWallClockBoundCoversLoading) {
    TempFolder folder;
    const std::string place = folder.path + "/place.vntl";
    ASSERT_EQ(0, mkfifo(place.c_str(), 0600));
    Host::Options options;
    options.place = place;
    options.wallClockLimit = 0.2;
    EXPECT_EXIT(
        {
            Host host(options);
            host.run(std::cout, std::cerr);
        },
        ::testing::ExitedWithCode(Host::TimedOut), "The place did not load within 0.200 s");
}

// The bound holds from the start of the run: a place script whose first run
// does not return does not keep the host waiting either. The script loops
// until the script timeout stops it: the host's (a bound only a host waiting
// for the script reaches), or the test's once the host has returned.
TEST(Host, TheWallClockBoundCoversThePlaceScriptsFirstRun) {
    TempFolder folder;
    std::string place = kPlace;
    place.insert(place.rfind("</Item></vantor>"),
                 "<Item class=\"Script\" referent=\"VNT2\"><Properties><string name=\"Name\">Busy</string>"
                 "<string name=\"Source\">while true do end</string>"
                 "</Properties></Item>");
    writeFile(folder.path + "/place.vntl", place);
    Heartbeats heartbeats;
    std::shared_ptr<ScriptContext> scripts;
    Host::Options options;
    options.place = folder.path + "/place.vntl";
    options.seconds = 0.5;
    options.wallClockLimit = 1.0;
    options.timeout = 120.0;
    HostRun run;
    options.onCreated = [&](DataModel& game) {
        run.game = std::static_pointer_cast<DataModel>(shared_from(&game));
        scripts = std::static_pointer_cast<ScriptContext>(shared_from(ServiceProvider::create<ScriptContext>(&game)));
        game.getRunService()->Notifier<RunService, Heartbeat>::addListener(&heartbeats);
    };
    std::ostringstream out, err;
    run.result = Host(options).run(out, err);
    ASSERT_TRUE(scripts);
    EXPECT_FALSE(scripts->isTimedOut()) << "the host waited for the script";
    EXPECT_EQ(Host::TimedOut, run.result) << err.str();
    ASSERT_TRUE(run.game);
    // Stops the script: the watchdog's next deadline is now.
    scripts->setTimeout(0.001);
    DataModel::close(run.game, true);
    EXPECT_TRUE(runThreadStopped());
}

// A stop asked for pauses the game at the run thread's next heartbeat: the
// host need not take the game's lock first, which a run thread whose steps
// take long takes again right after each (here every running heartbeat
// holds the game a while, as a heavy step does). The stop is asked at the
// first heartbeat of the running game; no later heartbeat finds it running.
TEST(Host, AStopPausesTheGameAtTheNextHeartbeat) {
    TempFolder folder;
    writeFile(folder.path + "/place.vntl", kPlace);
    struct StopWhenRunning : Listener<RunService, Heartbeat> {
        void onEvent(RunService* service, const Heartbeat&) override {
            if (service->getRunState() != RS_RUNNING)
                return;
            if (stop)
                ++runningAfterStop;
            stop = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::atomic<bool> stop{false};
        std::atomic<int> runningAfterStop{0};
    } watch;
    Host::Options options;
    options.place = folder.path + "/place.vntl";
    options.seconds = 600.0;
    options.exitRequested = [&watch] { return watch.stop.load(); };
    options.onCreated = [&](DataModel& game) {
        game.getRunService()->Notifier<RunService, Heartbeat>::addListener(&watch);
    };
    std::ostringstream out, err;
    EXPECT_EQ(Host::Finished, Host(options).run(out, err)) << err.str();
    EXPECT_TRUE(watch.stop);
    EXPECT_EQ(0, watch.runningAfterStop) << out.str();
}
