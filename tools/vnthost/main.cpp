// vnthost: a headless host of one game. Loads a place file into a data
// model, sets it running on its run thread for a number of seconds of game
// time, prints a short summary (instance counts, the parts and where they
// are, the parts that fell out of the world) and can save the place
// afterwards. The place's own Script instances start when the game runs;
// --timeout S stops a game script that runs S seconds without the game
// stepping ("Game script timout"). Each --script FILE runs the file's Lua source in the game's
// script context as the program's command-line scripts run (identity 1,
// chunk name "Doc script"), in the order given, after the place has loaded
// and before the game runs; the output lines are printed as they come. A
// script whose error escapes ends the host with status 1. Without a place,
// the scripts run in an empty game and nothing is simulated.
//
//     vnthost [PLACE] [--script FILE]... [--seconds S] [--timeout S] [--save FILE]

#include "core/registerCore.h"
#include "core/Security.h"
#include "core/StandardOut.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"
#include "script/ScriptContext.h"
#include "script/ScriptRegistration.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"
#include "world/registerWorld.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace VNT;

namespace {

struct Options {
    std::string place;
    double seconds = 2.0;
    double timeout = 0.0;
    std::string save;
    std::vector<std::string> scripts;
};

void usage() {
    std::cerr << "usage: vnthost [PLACE] [--script FILE]... [--seconds S] [--timeout S] [--save FILE]\n";
}

// Largest script file the host reads.
const std::streamoff MAX_SCRIPT_BYTES = 16 << 20;

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            char* end = nullptr;
            options.seconds = std::strtod(argv[++i], &end);
            if (!end || *end || options.seconds < 0.0)
                return false;
        } else if (arg == "--timeout" && i + 1 < argc) {
            char* end = nullptr;
            options.timeout = std::strtod(argv[++i], &end);
            if (!end || *end || options.timeout < 0.0)
                return false;
        } else if (arg == "--save" && i + 1 < argc) {
            options.save = argv[++i];
        } else if (arg == "--script" && i + 1 < argc) {
            options.scripts.push_back(argv[++i]);
        } else if (!arg.empty() && arg[0] != '-' && options.place.empty()) {
            options.place = arg;
        } else {
            return false;
        }
    }
    return !options.place.empty() || !options.scripts.empty();
}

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

// Prints the scripts' output lines and the engine's messages as they come.
struct Messages : Listener<StandardOut, StandardOutMessage> {
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        switch (m.type) {
        case MessageType::Output:
            std::cout << m.message << std::endl;
            break;
        case MessageType::Info:
            std::cerr << "info: " << m.message << std::endl;
            break;
        case MessageType::Warning:
            std::cerr << "warning: " << m.message << std::endl;
            break;
        case MessageType::Error:
            std::cerr << "error: " << m.message << std::endl;
            break;
        }
    }
};

std::string readScript(const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("Unable to load " + file);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > MAX_SCRIPT_BYTES)
        throw std::runtime_error("Unable to load " + file);
    in.seekg(0);
    std::string source(static_cast<std::size_t>(size), '\0');
    if (!in.read(&source[0], size))
        throw std::runtime_error("Unable to load " + file);
    return source;
}

// Runs the scripts in order; false once one fails (its error has been
// printed by the script context).
bool runScripts(DataModel* game, const std::vector<std::string>& sources) {
    for (const std::string& source : sources) {
        DataModel::Lock lock(game);
        ScriptContext* context = game->ServiceProvider::create<ScriptContext>();
        try {
            context->execute(1, source, "Doc script");
        } catch (const std::runtime_error&) {
            return false;
        }
    }
    return true;
}

void save(DataModel* dataModel, const std::string& file) {
    std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
    dataModel->writeChildren(*root);
    std::ofstream out(file, std::ios::binary);
    if (!out)
        throw std::runtime_error("Unable to open " + file);
    TextXmlWriter writer(out);
    writer.serialize(*root);
    if (!out)
        throw std::runtime_error("Unable to write " + file);
}

int run(const Options& options) {
    Security::Impersonator identity(1);
    // Every script is read before the game starts, so that a missing file
    // ends the host before there is a run thread to stop.
    std::vector<std::string> sources;
    for (const std::string& file : options.scripts)
        sources.push_back(readScript(file));
    std::shared_ptr<DataModel> game = DataModel::create(true);
    if (options.place.empty()) {
        const bool ran = runScripts(game.get(), sources);
        DataModel::close(game, true);
        return ran ? 0 : 1;
    }
    std::set<std::string> loadedNames;
    {
        DataModel::Lock lock(game);
        std::ifstream in(options.place, std::ios::binary);
        if (!in)
            throw std::runtime_error("Unable to load " + options.place);
        SerializerV2().loadXML(in, game.get());
        game->getWorkspace()->joinAllPrimitives();
        for (const auto& part : partsOf(game->getWorkspace()))
            loadedNames.insert(part->getName());
    }
    if (!runScripts(game.get(), sources)) {
        DataModel::close(game, true);
        return 1;
    }
    {
        DataModel::Lock lock(game);
        if (options.timeout > 0.0)
            game->ServiceProvider::create<ScriptContext>()->setTimeout(options.timeout);
        game->getRunService()->setRunState(RS_RUNNING);
    }
    // The run thread steps the game at 30 steps a second; wait until it has
    // simulated the time asked for (with a generous bound on the wall clock).
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(options.seconds * 4000.0) + 10000);
    for (;;) {
        {
            DataModel::Lock lock(game);
            if (game->getGameTime() >= options.seconds) {
                game->getRunService()->setRunState(RS_PAUSED);
                break;
            }
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("The game did not reach the requested time");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    {
        DataModel::Lock lock(game);
        std::printf("Place: %s\n", options.place.c_str());
        std::printf("Game time: %.3f s\n", game->getGameTime());
        std::map<std::string, int> counts;
        countInstances(game.get(), counts);
        int total = 0;
        for (const auto& entry : counts)
            total += entry.second;
        std::printf("Instances: %d\n", total);
        for (const auto& entry : counts)
            std::printf("  %-22s %d\n", entry.first.c_str(), entry.second);
        const auto parts = partsOf(game->getWorkspace());
        std::printf("Parts in the world: %zu\n", parts.size());
        for (const auto& part : parts) {
            const V3D::Vector3 p = part->getPosition();
            std::printf("  %-22s (%.3f, %.3f, %.3f)%s\n", part->getName().c_str(), p.x, p.y, p.z,
                        part->getAnchored() ? " anchored" : "");
            loadedNames.erase(part->getName());
        }
        if (!loadedNames.empty()) {
            std::printf("Fell out of the world:");
            for (const auto& name : loadedNames)
                std::printf(" %s", name.c_str());
            std::printf("\n");
        }
        if (!options.save.empty()) {
            save(game.get(), options.save);
            std::printf("Saved: %s\n", options.save.c_str());
        }
    }
    DataModel::close(game, true);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The reflected classes of every library, lowest layer first.
    registerCore();
    registerWorld();
    registerScript();
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    Messages messages;
    StandardOut::singleton()->addListener(&messages);
    int result = 1;
    try {
        result = run(options);
    } catch (const std::exception& e) {
        std::cerr << "vnthost: " << e.what() << "\n";
    }
    StandardOut::singleton()->removeListener(&messages);
    return result;
}
