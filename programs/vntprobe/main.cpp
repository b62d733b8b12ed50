// vntprobe: shows what one layer of the program does, as lines of facts on
// standard output (and pictures where a family writes them), so that a
// developer or a test can look at it from a shell.
//
//     vntprobe FAMILY ARGS...
//     vntprobe FAMILY --help
//     vntprobe --help | --version
//
// A family's --help prints its usage line; a bad command line prints the
// usage to standard error and ends with status 2.

#include "ChunkCommands.h"
#include "Commands.h"
#include "DeviceCommands.h"
#include "EditCommands.h"
#include "GlCommands.h"
#include "GuiCommands.h"
#include "MeshCommands.h"
#include "MfcCommands.h"
#include "SceneGraphCommands.h"
#include "SnapshotCommands.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <iterator>

using namespace VNT::Probe;

namespace {

// The families, in the order the usage lists them. Each later family adds
// one entry here and one source file beside this one.
const Command kCommands[] = {
    {"help", "help | --help | --version | FAMILY --help", nullptr},
    {"ui", kUiUsage, runUi},
    {"mfc", "mfc classes | archive-count N | date TEXT", runMfc},
    {"edit",
     "edit (PLACE | --new-document) [--camera X,Y,Z:TX,TY,TZ] [--size WxH] [--select A,B] [--list-verbs] "
     "[--tool NAME | --mouse 'SCRIPT' | --key K | --verb NAME]... [--waypoints] [--undo] [--state] "
     "[--print NAME.PROP]...",
     runEdit},
    {"gl-caps", "gl-caps [--log FILE]", runGlCaps},
    {"texture", "texture FILE --draw WxH --probe X,Y", runTexture},
    {"device", kDeviceUsage, runDevice},
    {"mesh",
     "mesh SHAPE SX SY SZ [--surfaces S,S,S,S,S,S] [--levels] [--dump] | mesh file PATH [SX SY SZ] [--levels] "
     "[--dump] | mesh adjacency FILE",
     runMesh},
    {"scenegraph", kSceneGraphUsage, runSceneGraph},
    {"chunks", "chunks PLACE [--set NAME.PROP=VALUE]...", runChunks},
    {"snapshot", kSnapshotUsage, runSnapshot},
    {"gui", kGuiUsage, runGui},
};

void usage(std::ostream& out) {
    out << "usage:\n";
    for (const Command& c : kCommands)
        out << "  vntprobe " << c.usage << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage(std::cerr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        usage(std::cout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::cout << "vntprobe " << VANTOR_VERSION << "\n";
        return 0;
    }
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0)
            continue;
        if (!c.run) {
            usage(std::cout);
            return 0;
        }
        const std::vector<std::string> args(argv + 2, argv + argc);
        // A family's own help, before it opens anything.
        if (std::find(args.begin(), args.end(), "--help") != args.end()) {
            std::cout << "usage: vntprobe " << c.usage << "\n";
            return 0;
        }
        return c.run(args);
    }
    std::cerr << "vntprobe: unknown family '" << argv[1] << "'\n";
    usage(std::cerr);
    return 2;
}
