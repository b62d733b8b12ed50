#include "programs/vnthost/host/Host.h"

#include "core/Security.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlWriter.h"
#include "editing/registerEditing.h"
#include "gui/registerGui.h"
#include "network/players/Players.h"
#include "network/registerNetwork.h"
#include "physics/World.h"
#include "platform/crash/ThreadSignalStack.h"
#include "platform/win/AtomicFile.h"
#include "script/ScriptContext.h"
#include "script/ScriptRegistration.h"
#include "programs/vnthost/host/NetworkGame.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <memory>
#include <vector>

namespace VNT {

namespace {

void countInstances(const Instance* instance, std::map<std::string, int>& counts) {
    if (auto children = instance->getChildren())
        for (const auto& child : *children) {
            ++counts[child->getClassName().toString()];
            countInstances(child.get(), counts);
        }
}

std::vector<std::shared_ptr<PartInstance>> partsOf(Workspace* workspace) {
    std::vector<std::shared_ptr<PartInstance>> parts;
    if (auto children = workspace->getChildren())
        for (const auto& child : *children)
            collectParts(child.get(), parts);
    return parts;
}

template <class... Args>
std::string format(const char* pattern, Args... args) {
    char line[512];
    std::snprintf(line, sizeof line, pattern, args...);
    return line;
}

// Replaces the file whole: a failed save leaves the old place as it was.
void save(DataModel* dataModel, const std::string& file) {
    std::ostringstream text;
    {
        TextXmlWriter writer(text);
        SerializerV2::writeChildren(*dataModel, writer);
    }
    std::string error;
    if (!text || !win::WriteFileAtomically(file, text.str(), &error))
        throw std::runtime_error("Unable to save " + file + " (" + error + ")");
}

// Largest script file the host reads.
const std::streamoff MAX_SCRIPT_BYTES = 16 << 20;

std::string readScript(const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("Unable to load " + file);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > MAX_SCRIPT_BYTES)
        throw std::runtime_error("Unable to load " + file);
    in.seekg(0);
    std::string source(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !in.read(&source[0], size))
        throw std::runtime_error("Unable to load " + file);
    return source;
}

// Runs the scripts in order; false once one fails (the script context has
// printed its error with the stack listing).
bool runScripts(DataModel* game, const std::vector<std::pair<std::string, int>>& sources) {
    for (const auto& source : sources) {
        DataModel::Lock lock(game);
        ScriptContext* context = game->ServiceProvider::create<ScriptContext>();
        try {
            context->execute(source.second, source.first, "Doc script");
        } catch (const std::runtime_error&) {
            return false;
        }
    }
    return true;
}

// A client whose server never answered has played no game: says so.
bool neverAnswered(const NetworkGame* network, const Host::Options& options, std::ostream& out) {
    if (!network || network->accepted())
        return false;
    out << "connection failed: " << options.clientHost << ":" << options.clientPort << " did not answer" << std::endl;
    return true;
}

// Sets the game running at the end of one heartbeat of the run thread,
// after the scripts' work of that heartbeat, as setting it between two
// steps would.
struct RunStarter final : Listener<RunService, Heartbeat> {
    void onEvent(RunService* service, const Heartbeat&) override {
        if (!started) {
            service->setRunState(RS_RUNNING);
            started = true;
            return;
        }
        // The run pauses at the step that reaches the time asked for, however
        // many steps the run thread takes to catch up between two looks of
        // the waiting thread, so the game time reached never depends on load.
        // A stop asked for pauses it at the next heartbeat: a run thread whose
        // steps take long takes the game's lock again right after each, and
        // the waiting thread could wait for the lock through many of them.
        if (service->getRunState() == RS_RUNNING &&
            ((stopAt >= 0.0 && service->getGameTime() >= stopAt) || (stopAsked && stopAsked())))
            service->setRunState(RS_PAUSED);
    }
    std::atomic<bool> started{false};
    // Game time at which the run pauses; negative: never (a client's game).
    double stopAt = -1.0;
    std::function<bool()> stopAsked;
};

// Starters left registered with a game whose step still ran when the bound
// passed: the game may still call them, so they stay for the process's life.
std::vector<std::unique_ptr<RunStarter>>& abandonedStarters() {
    static std::vector<std::unique_ptr<RunStarter>> starters;
    return starters;
}

class WallClockBoundPassed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The wall-clock bound over loading: a load cannot be stopped part way, so
// when the bound passes while the place still loads, the guard reports it
// and ends the process with TimedOut, as the host's caller does after a
// step that overruns.
class LoadGuard {
public:
    LoadGuard(std::chrono::steady_clock::time_point deadline, double limit, std::ostream& err)
        : thread([this, deadline, limit, &err] {
              const crash::ThreadSignalStack signalStack;
              std::unique_lock<std::mutex> lock(mutex);
              if (changed.wait_until(lock, deadline, [this] { return done; }))
                  return;
              err << format("vnthost: The place did not load within %.3f s", limit) << std::endl;
              std::fflush(nullptr);
              std::_Exit(Host::TimedOut);
          }) {}
    ~LoadGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        changed.notify_all();
        thread.join();
    }
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::thread thread;  // last: it starts once the rest is made
};

// One bound on the wall clock covers loading and running.
struct WallClockBound {
    explicit WallClockBound(const Host::Options& options)
        : limit(options.wallClockLimit >= 0.0 ? options.wallClockLimit : options.seconds * 4.0 + 10.0),
          deadline(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                          std::chrono::duration<double>(limit))) {}
    double limit;
    std::chrono::steady_clock::time_point deadline;
};

// Loads the place (when one is named) into the game, under the bound; the
// names of the parts it holds, to tell later which fell out of the world.
// Call under the data-model lock.
std::set<std::string> loadPlace(DataModel& game, const Host::Options& options, const WallClockBound& bound,
                                std::ostream& err) {
    std::set<std::string> loadedNames;
    if (options.onCreated)
        options.onCreated(game);
    if (!options.place.empty()) {
        {
            LoadGuard guard(bound.deadline, bound.limit, err);
            // The game runs: its load holds loose parts to the awake bound.
            game.getWorkspace()->getWorld()->setAwakeBound(true);
            game.loadFile(options.place);
        }
        for (const auto& part : partsOf(game.getWorkspace()))
            loadedNames.insert(part->getName());
    }
    return loadedNames;
}

// Serves the game and joins a server as the options ask; the joined game,
// or null. Call under the data-model lock.
std::shared_ptr<NetworkGame> serveOrJoin(DataModel& game, const Host::Options& options, std::ostream& out) {
    // Every game has its players service, a solo game included.
    game.ServiceProvider::create<Network::Players>();
    if (options.serverPort >= 0) {
        const int port = NetworkGame::serve(game, options.serverPort);
        out << "listening " << port << std::endl;
    }
    if (options.clientHost.empty())
        return nullptr;
    return NetworkGame::join(game, options.clientHost, options.clientPort, out);
}

// Sets the game running and waits until it has simulated the time asked
// for (a client: until that wall-clock time has passed), the player asked
// to exit or the joined game failed (Failed).
Host::Result runGame(const std::shared_ptr<DataModel>& game, const Host::Options& options, const NetworkGame* network,
                     const WallClockBound& bound) {
    const bool joining = !options.clientHost.empty();
    // The run thread steps the game at 30 steps a second; wait until it has
    // simulated the time asked for. The bound is checked while waiting for
    // the lock too, since one step of a heavy place may hold it for long.
    const auto started = std::chrono::steady_clock::now();
    // Left to the game when the bound passes while a step still runs.
    auto* starter = new RunStarter;
    if (!joining)
        starter->stopAt = options.seconds;
    starter->stopAsked = options.exitRequested;
    struct Release {
        std::shared_ptr<DataModel> game;
        RunStarter* starter;
        ~Release() {
            if (!starter)
                return;
            DataModel::Lock lock(game);
            game->getRunService()->Notifier<RunService, Heartbeat>::removeListener(starter);
            delete starter;
        }
    } release{game, starter};
    {
        DataModel::Lock lock(game);
        if (options.timeout > 0.0)
            game->ServiceProvider::create<ScriptContext>()->setTimeout(options.timeout);
        // Running starts the place's scripts: on the run thread, so that
        // the bound also covers their first run.
        game->getRunService()->Notifier<RunService, Heartbeat>::addListener(starter);
    }
    struct Stopping {
        const std::function<void()>& stop;
        bool armed;
        ~Stopping() {
            if (armed && stop)
                stop();
        }
    } stopping{options.onStopping, true};
    if (options.onRunning)
        options.onRunning(game);
    for (;;) {
        {
            DataModel::Lock lock(game, bound.deadline);
            if (!lock.owns()) {
                abandonedStarters().emplace_back(starter);
                release.starter = nullptr;
                throw WallClockBoundPassed(
                    format("The game did not reach %.3f s of game time within %.3f s: a step still runs",
                           options.seconds, bound.limit));
            }
            if (network && network->failed())
                return Host::Failed;
            // A client simulates nothing of its own, so its game time stands
            // still: it runs for the wall-clock time instead.
            const double ran = joining
                                   ? std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()
                                   : game->getGameTime();
            if (starter->started && (ran >= options.seconds || (options.exitRequested && options.exitRequested()))) {
                game->getRunService()->setRunState(RS_PAUSED);
                break;
            }
            if (std::chrono::steady_clock::now() > bound.deadline)
                throw std::runtime_error(format("The game did not reach %.3f s of game time within %.3f s (%.3f s)",
                                                options.seconds, bound.limit, game->getGameTime()));
        }
        if (options.idle)
            options.idle();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (options.onStopping)
        options.onStopping();
    stopping.armed = false;
    return Host::Finished;
}

// Prints the summary of the game that ran and saves it when asked; Failed
// for a client whose server never answered.
Host::Result reportGame(const std::shared_ptr<DataModel>& game, const Host::Options& options,
                        const NetworkGame* network, std::set<std::string> loadedNames, std::ostream& out) {
    if (neverAnswered(network, options, out))
        return Host::Failed;

    DataModel::Lock lock(game);
    if (!options.place.empty())
        out << "Place: " << options.place << "\n";
    else
        out << "Server: " << options.clientHost << ":" << options.clientPort << "\n";
    out << format("Game time: %.3f s\n", game->getGameTime());
    std::map<std::string, int> counts;
    countInstances(game.get(), counts);
    int total = 0;
    for (const auto& entry : counts)
        total += entry.second;
    out << "Instances: " << total << "\n";
    for (const auto& entry : counts)
        out << format("  %-22s %d\n", entry.first.c_str(), entry.second);
    const std::vector<std::string> lines = partLines(*game);
    out << "Parts in the world: " << lines.size() << "\n";
    for (const std::string& line : lines)
        out << line << "\n";
    for (const auto& part : partsOf(game->getWorkspace()))
        loadedNames.erase(part->getName());
    if (!loadedNames.empty()) {
        out << "Fell out of the world:";
        for (const auto& name : loadedNames)
            out << " " << name;
        out << "\n";
    }
    if (!options.save.empty()) {
        save(game.get(), options.save);
        out << "Saved: " << options.save << "\n";
    }
    return Host::Finished;
}

}  // namespace

Host::Host(Options options) : options(std::move(options)) {}

Host::~Host() = default;

Host::Result Host::run(std::ostream& out, std::ostream& err) {
    registerScript();
    registerEditing();
    // The in-game GUI (the starter pack panel, the backpack bar) in the
    // games made from now on.
    registerGui();
    Security::Impersonator identity(1);
    running.reset();
    std::shared_ptr<DataModel> game;
    Result result = Finished;
    try {
        // Every script is read before the game starts, so that a missing
        // file ends the host before there is a run thread to stop.
        std::vector<std::pair<std::string, int>> sources;
        for (const ScriptFile& script : options.scripts)
            sources.emplace_back(readScript(script.file), script.identity);
        game = DataModel::create(true);
        result = play(game, sources, out, err);
    } catch (const WallClockBoundPassed& e) {
        err << "vnthost: " << e.what() << "\n";
        running = game;
        return TimedOut;
    } catch (const std::exception& e) {
        err << "vnthost: " << e.what() << "\n";
        result = Failed;
    }
    // Every other way out stops the run thread before the data model (and,
    // after main, the static objects it uses) goes away.
    if (game)
        DataModel::close(game, true);
    return result;
}

// One game: loaded (or made empty to join), served or joined, run for its
// time and reported.
Host::Result Host::play(const std::shared_ptr<DataModel>& game, const std::vector<std::pair<std::string, int>>& scripts,
                        std::ostream& out, std::ostream& err) {
    const bool joining = !options.clientHost.empty();
    if (options.scriptMemory >= 0) {
        DataModel::Lock lock(game);
        game->ServiceProvider::create<ScriptContext>()->setMemoryLimit(options.scriptMemory);
    }
    if (options.place.empty() && !joining) {
        if (options.onCreated) {
            DataModel::Lock lock(game);
            options.onCreated(*game);
        }
        return runScripts(game.get(), scripts) ? Finished : Failed;
    }
    const WallClockBound bound(options);
    std::set<std::string> loadedNames;
    std::shared_ptr<NetworkGame> network;
    {
        DataModel::Lock lock(game);
        loadedNames = loadPlace(*game, options, bound, err);
        network = serveOrJoin(*game, options, out);
    }
    if (!runScripts(game.get(), scripts))
        return Failed;
    if (runGame(game, options, network.get(), bound) == Failed)
        return Failed;
    return reportGame(game, options, network.get(), std::move(loadedNames), out);
}

std::vector<std::string> partLines(DataModel& game) {
    std::vector<std::string> lines;
    for (const auto& part : partsOf(game.getWorkspace())) {
        const V3D::Vector3 p = part->getPosition();
        lines.push_back(format("  %-22s (%.3f, %.3f, %.3f)%s", part->getName().c_str(), p.x, p.y, p.z,
                               part->getAnchored() ? " anchored" : ""));
    }
    return lines;
}

}  // namespace VNT
