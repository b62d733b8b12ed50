// vnthost: a headless host of one game. Loads a place (when given), runs
// each --script FILE in its script context as command-line scripts run
// (identity 1, chunk name "Doc script"; an error that escapes one ends the
// host with status 1), runs the game for the seconds of game time asked for,
// prints what is where and can save the place. Script output lines are
// printed as they come. The place's own Script instances start when the
// game runs; --timeout S stops a game script that runs S seconds without the
// game stepping ("Game script timout").
//
//     vnthost [PLACE] [--script FILE]... [--seconds S] [--timeout S] [--save FILE]

#include "core/http/Http.h"
#include "core/StandardOut.h"
#include "tools/vnthost/Host.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

using namespace VNT;

namespace {

void usage() {
    std::cerr << "usage: vnthost [PLACE] [--script FILE]... [--seconds S] [--timeout S] [--save FILE]\n";
}

bool parse(int argc, char** argv, Host::Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            char* end = nullptr;
            options.seconds = std::strtod(argv[++i], &end);
            if (!end || *end || !(options.seconds >= 0.0) || options.seconds > 1e6)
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

}  // namespace

int main(int argc, char** argv) {
    // HTTP requests go through the WinINet flavour of the client.
    Http::setBackend(0);
    Host::Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    Messages messages;
    StandardOut::singleton()->addListener(&messages);
    Host host(options);
    const Host::Result result = host.run(std::cout, std::cerr);
    if (result == Host::TimedOut) {
        // A step still holds the game and cannot be stopped: end the process
        // here, before anything is destroyed under the running step.
        std::cout.flush();
        std::cerr.flush();
        std::_Exit(result);
    }
    StandardOut::singleton()->removeListener(&messages);
    return result;
}
