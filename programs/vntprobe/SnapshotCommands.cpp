// vntprobe snapshot --place FILE --size WxH --frames N [--aggregate N] [--shadows] [--select NAME]
//                   [--probe X,Y]... [--stats] [--backend scenegraph|gl] [--log FILE] --out PNG
//
// Loads the place, selects the named instance of the workspace (so its
// selection box shows), draws N frames of its workspace through the OpenGL
// view and its adornments through the OpenGL adorn into a GL window,
// writes the last frame as a PNG (through a temporary file), prints
// "probe X,Y = R G B" per probe (x right, y down from the top-left corner)
// and, with --stats, the last frame's counters and the aggregation
// counters as key=value lines, with the text of the "Aggregation"
// statistics item the view's statistics show. Without --aggregate the
// aggregate size is the render settings' "_AggregateSize". With --backend
// scenegraph the scene-graph view draws into a game window instead, its
// library log going to the --log file (default: the picture's name +
// ".ogre.log"), and --stats prints the engine's count of the last frame's
// triangles and its shadow-volume, shadowed-light and world-pass shares.

#include "SnapshotCommands.h"
#include "ProbeArgs.h"
#include "ProbeDocument.h"
#include "SnapshotSceneGraph.h"

#include "GlWindow.h"

#include "Rendering/adorn/AdornV3D.h"
#include "Rendering/chunks/AggregateChunk.h"
#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/view/AdornPasses.h"
#include "Rendering/view/ViewV3D.h"

#include "Rendering/settings/CRenderSettings.h"
#include "Rendering/settings/RenderStatsFeed.h"
#include "Rendering/settings/RenderStatsItem.h"

#include "characters/registerCharacters.h"
#include "core/ILogProvider.h"
#include "core/Log.h"
#include "core/StandardOut.h"
#include "core/ServiceProvider.h"
#include "core/content/ContentProvider.h"
#include "core/stats/StatsService.h"
#include "editing/Selection.h"
#include "platform/diagnostics/RgbPng.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include "GLV3D/GLFunctions.h"
#include "GLV3D/RenderDevice.h"
#include "GLV3D/VARArea.h"
#include "V3D/Log.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace VNT::Probe {

const char kSnapshotUsage[] =
    "snapshot --place FILE --size WxH --frames N [--aggregate N] [--shadows] [--select NAME] [--probe X,Y]... "
    "[--stats] [--backend scenegraph|gl] [--log FILE] --out PNG";

namespace {

#ifdef VANTOR_CONTENT_FOLDER
const char kContentFolder[] = VANTOR_CONTENT_FOLDER;
#else
const char kContentFolder[] = "";
#endif

struct Options {
    std::string place, out, select;
    std::string backend = "gl", ogreLog;
    // 0: the render settings' aggregate size.
    int width = 0, height = 0, frames = 1, aggregate = 0;
    bool stats = false, shadows = false;
    std::vector<std::pair<int, int>> probes;
};

bool pairOf(const std::string& text, char separator, int& a, int& b) {
    char tail = 0;
    const std::string format = std::string("%d") + separator + "%d%c";
    return std::sscanf(text.c_str(), format.c_str(), &a, &b, &tail) == 2;
}

Options parse(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& { return optionValue(args, i); };
        if (a == "--place") {
            o.place = value();
        } else if (a == "--out") {
            o.out = value();
        } else if (a == "--size") {
            if (!pairOf(value(), 'x', o.width, o.height) || o.width < 1 || o.height < 1 || o.width > 4096 ||
                o.height > 4096)
                throw std::invalid_argument("--size takes WxH, each 1..4096");
        } else if (a == "--frames") {
            o.frames = std::atoi(value().c_str());
            if (o.frames < 1 || o.frames > 100000)
                throw std::invalid_argument("--frames takes 1..100000");
        } else if (a == "--aggregate") {
            o.aggregate = std::atoi(value().c_str());
            if (o.aggregate < 1 || o.aggregate > 1000)
                throw std::invalid_argument("--aggregate takes 1..1000");
        } else if (a == "--probe") {
            int x = 0, y = 0;
            if (!pairOf(value(), ',', x, y))
                throw std::invalid_argument("--probe takes X,Y");
            o.probes.emplace_back(x, y);
        } else if (a == "--select") {
            o.select = value();
            if (o.select.empty())
                throw std::invalid_argument("--select takes the name of an instance");
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--shadows") {
            o.shadows = true;
        } else if (a == "--backend") {
            o.backend = value();
            if (o.backend != "gl" && o.backend != "scenegraph")
                throw std::invalid_argument("--backend takes scenegraph or gl");
        } else if (a == "--log") {
            o.ogreLog = value();
        } else {
            throw std::invalid_argument("unknown option " + a);
        }
    }
    if (o.place.empty() || o.out.empty() || o.width == 0)
        throw std::invalid_argument("--place, --size and --out are needed");
    for (const auto& p : o.probes)
        if (p.first < 0 || p.second < 0 || p.first >= o.width || p.second >= o.height)
            throw std::invalid_argument("a probe is outside the picture");
    return o;
}

// The "Render" statistics item of the view under the data model's
// statistics service, as the game window keeps it (its aggregation figures
// are the scene manager's counters); taken out of the tree again when it
// goes.
class ViewStatistics {
public:
    explicit ViewStatistics(DataModel& game) { feed_.attach(game); }

    // The text of "Aggregation", read through the service's tree.
    std::string aggregationText() {
        const std::shared_ptr<RenderStatsItem>& item = feed_.item();
        item->update();
        const std::shared_ptr<Instance> aggregation = item->findFirstChild("Aggregation", false);
        const auto* shown = dynamic_cast<const Stats::Item*>(aggregation.get());
        return shown ? shown->getValueString() : std::string();
    }

private:
    RenderStatsFeed feed_;
};

// The 2D pass asks for statistics texts; a snapshot shows none.
struct NoMetrics : Evaluator {
    std::string evaluate(const std::string&) override { return std::string(); }
};

// The selection becomes the named instance of the workspace.
void selectByName(DataModel& game, const std::string& name) {
    const std::shared_ptr<Instance> found = game.getWorkspace()->findFirstChild(name, true);
    if (!found)
        throw std::invalid_argument("no instance named '" + name + "' in the workspace");
    ServiceProvider::create<Selection>(&game)->setSelection(found.get());
}

void printStats(const Render::RenderScene& scene) {
    const auto& s = scene.stats();
    std::cout << "Major State Changes=" << s.majorStateChanges << "\n"
              << "Major GL State Changes=" << s.majorGLStateChanges << "\n"
              << "Minor State Changes=" << s.minorStateChanges << "\n"
              << "Minor GL State Changes=" << s.minorGLStateChanges << "\n"
              << "Opaque Items=" << s.opaqueItems << "\n"
              << "Push State Calls=" << s.pushStateCalls << "\n"
              << "Triangles=" << s.triangles << "\n"
              << "Shadow Volume Triangles=" << s.shadowVolumeTriangles << "\n"
              << "Light Pass Triangles=" << s.lightPassTriangles << "\n"
              << "Base Pass Triangles=" << s.basePassTriangles << "\n"
              << "Draw Chunks=" << scene.chunks.size() << "\n"
              << "Total Chunks=" << RenderBase::AggregationCounters::totalChunks() << "\n"
              << "Aggregated Chunks=" << RenderBase::AggregationCounters::aggregatedChunks() << "\n"
              << "AggregateChunks=" << RenderBase::AggregationCounters::aggregateChunks() << "\n";
}

int finish(const Options& o, const std::vector<unsigned char>& rgb);

int snapshot(const Options& o) {
    // The shipped content of this build: fonts, sky and part textures.
    if (*kContentFolder)
        ContentProvider::setAssetFolder(kContentFolder);
    registerCharacters();
    // Warnings and errors of loading and drawing go to a log beside the
    // picture.
    struct FileLog : ILogProvider {
        explicit FileLog(const std::string& path) : log(path, "snapshot") {}
        Log* provideLog() override { return &log; }
        Log log;
    } fileLog(o.out + ".log");
    StandardOut::setLogProvider(&fileLog);
    struct Unset {
        ~Unset() { StandardOut::setLogProvider(nullptr); }
    } unset;
    X11Session session;
    if (!session.ok) {
        std::cerr << "vntprobe snapshot: no X display\n";
        return 1;
    }
    ProbeDocument document;
    const std::shared_ptr<DataModel>& game = document.game();
    DataModel::Lock lock(game);
    document.load(o.place);
    if (!o.select.empty())
        selectByName(*game, o.select);
    if (o.backend == "scenegraph") {
        NoMetrics metrics;
        int triangles = 0;
        ViewBase::PassTriangles passes;
        const std::vector<unsigned char> rgb =
            drawSceneGraph(game, o.width, o.height, o.frames, o.shadows,
                           o.ogreLog.empty() ? o.out + ".ogre.log" : o.ogreLog, &metrics, &triangles, &passes);
        if (o.stats)
            std::cout << "Triangles=" << triangles << "\n"
                      << "Shadow Volume Triangles=" << passes.shadowVolumes << "\n"
                      << "Light Pass Triangles=" << passes.lightPasses << "\n"
                      << "Base Pass Triangles=" << passes.basePass << "\n";
        return finish(o, rgb);
    }
    V3D::Log log("/dev/null");
    const auto window = openGLWindow(o.width, o.height);
    V3D::RenderDevice device;
    device.init(window.get(), &log);
    std::vector<unsigned char> rgb(std::size_t(o.width) * std::size_t(o.height) * 3);
    // As the game window does: meshes are built for the OpenGL view, with
    // shadow geometry when shadows are drawn.
    ViewNew::setOpenGLPathActive(true);
    ViewNew::setStencilShadowsEnabled(o.shadows);
    {
        ViewNew::ViewV3D view(game, o.aggregate > 0 ? o.aggregate : CRenderSettings::aggregateSize());
        ViewStatistics statistics(*game);
        AdornV3D adorn(&device);
        NoMetrics metrics;
        view.setQuality(100, 100, o.shadows, 0);
        for (int frame = 0; frame < o.frames; ++frame) {
            device.beginFrame();
            view.render(device);
            ViewNew::renderAdornments(device, *game, adorn, &metrics, true);
            if (frame + 1 == o.frames) {
                const V3D::GLFunctions& gl = V3D::GLFunctions::current();
                gl.glFinish();
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                std::vector<unsigned char> rows(rgb.size());
                gl.glReadPixels(0, 0, o.width, o.height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
                // GL rows run bottom to top.
                const std::size_t stride = std::size_t(o.width) * 3;
                for (int y = 0; y < o.height; ++y)
                    std::copy(rows.begin() + std::ptrdiff_t(stride * std::size_t(o.height - 1 - y)),
                              rows.begin() + std::ptrdiff_t(stride * std::size_t(o.height - y)),
                              rgb.begin() + std::ptrdiff_t(stride * std::size_t(y)));
            }
            device.endFrame();
        }
        if (o.stats) {
            printStats(view.scene());
            std::cout << "Aggregation=" << statistics.aggregationText() << "\n";
        }
    }
    device.setSwapBuffersAutomatically(false);
    V3D::VARArea::cleanupAllVARAreas();
    device.cleanup();
    window->renderDevice = nullptr;
    return finish(o, rgb);
}

// Prints the probes and writes the picture.
int finish(const Options& o, const std::vector<unsigned char>& rgb) {
    for (const auto& p : o.probes) {
        const unsigned char* px = &rgb[(std::size_t(p.second) * std::size_t(o.width) + std::size_t(p.first)) * 3];
        std::cout << "probe " << p.first << "," << p.second << " = " << int(px[0]) << " " << int(px[1]) << " "
                  << int(px[2]) << "\n";
    }
    std::string error;
    if (!diag::writeRgbPng(o.out, o.width, o.height, rgb.data(), &error)) {
        std::cerr << "vntprobe snapshot: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int runSnapshot(const std::vector<std::string>& args) {
    return parseThenRun(
        "snapshot", kSnapshotUsage, 1, [&] { return parse(args); },
        [](const Options& options) { return snapshot(options); });
}

}  // namespace VNT::Probe
