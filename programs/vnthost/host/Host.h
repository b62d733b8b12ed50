// The headless host of one game: loads a place file into a data model (or
// joins a server with an empty one), can serve it to clients, runs the
// command-line scripts in its script context, sets it running on its run
// thread until it has simulated the time asked for, prints a short summary
// (instance counts, the parts and where they are, the parts that fell out of
// the world) and can save the place afterwards.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VNT {

class DataModel;

class Host {
public:
    struct ScriptFile {
        std::string file;
        int identity = 1;
    };

    struct Options {
        std::string place;  // empty: the scripts run in an empty game
        // Lua files run, in this order, as the program's command-line
        // scripts run (chunk name "Doc script") under their identity, after
        // the place has loaded and before the game runs.
        std::vector<ScriptFile> scripts;
        // With a port (0: the system chooses), the game is served: the line
        // "listening PORT" gives the bound port.
        int serverPort = -1;
        // With a host, an empty game joins that server as the automation
        // identity: "connected HOST:PORT" once accepted, or "connection
        // failed CODE REASON" and the result Failed.
        std::string clientHost;
        int clientPort = 0;
        double seconds = 2.0;  // of game time
        // The script timeout in seconds (0: none): a game script that runs
        // this long without the game stepping is stopped.
        double timeout = 0.0;
        // The memory the game's scripts may hold, in bytes (0: no limit);
        // below zero: the settings' value.
        long long scriptMemory = -1;
        std::string save;  // empty: not saved
        // The bound on the wall clock for loading the place and reaching
        // the game time, in seconds; below zero: 4 s per second of game
        // time plus 10 s. A load that overruns it cannot be stopped: the
        // host says so on the error stream and ends the process with
        // TimedOut.
        double wallClockLimit = -1.0;
        // Called under the data-model lock once the data model is made,
        // before the place is loaded into it.
        std::function<void(DataModel&)> onCreated;
        // Called without the data-model lock once the place has loaded and
        // before the game runs (a window attaches to the game here), and
        // once the game has stopped, before the summary (it detaches).
        std::function<void(const std::shared_ptr<DataModel>&)> onRunning;
        std::function<void()> onStopping;
        // Called in the wait for the game time instead of a 20 ms sleep; it
        // should return within about that time (a window dispatches its
        // messages here).
        std::function<void()> idle;
        // Asked in the same wait and by the run thread at each heartbeat
        // (it pauses the game there): true ends the game before its time
        // (the player chose to exit), as if the time had passed.
        std::function<bool()> exitRequested;
    };

    enum Result {
        Finished = 0,
        Failed = 1,  // the place did not load or save, a script failed, or the game failed
        // The bound passed while a step still held the data model: the run
        // thread cannot be stopped within its step, so the data model is
        // left open (see runningGame) and the process should end at once.
        TimedOut = 3,
    };

    explicit Host(Options options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Runs the game. The summary goes to out, failures to err. On every
    // way out but TimedOut the data model is closed and its run thread
    // joined before this returns.
    Result run(std::ostream& out, std::ostream& err);

    // After TimedOut, the game that is still stepping; empty otherwise.
    std::shared_ptr<DataModel> runningGame() const { return running; }

private:
    Result play(const std::shared_ptr<DataModel>& game, const std::vector<std::pair<std::string, int>>& scripts,
                std::ostream& out, std::ostream& err);

    Options options;
    std::shared_ptr<DataModel> running;
};

// The parts in the game's world, one line each as the summary lists them
// after "Parts in the world": the name, the position and " anchored" for an
// anchored part. Call under the data-model lock.
std::vector<std::string> partLines(DataModel& game);

}  // namespace VNT
