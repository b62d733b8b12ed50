// vntprobe device --size WxH --log FILE [--clear R,G,B] [--rect2d X0,Y0,X1,Y1,R,G,B] [--text "TEXT" X,Y]
//                 [--sky SECONDS] [--frames N] --probe X,Y...
//
// Opens a GL window, starts the render device on it (its log goes to FILE)
// and draws N frames (default 1): each clears to the colour (black by
// default) and runs the drawing options in the order given. After the last
// frame's drawing it prints "probe X,Y = R G B" per probe (x right, y down,
// read from the back buffer before the swap), and after every frame
// "frame triangles=N fps=F".
//
// Options are rows of one table: a drawing option parses its words into a
// step that draws with the device.
#include "DeviceCommands.h"

#include "DeviceScene.h"
#include "GlWindow.h"

#include "GLV3D/GLFunctions.h"
#include "GLV3D/RenderDevice.h"
#include "GLV3D/Win32Window.h"
#include "V3D/Color4.h"
#include "V3D/Log.h"
#include "V3D/Rect2D.h"
#include "V3D/Vector2.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <utility>

namespace VNT::Probe {

const char* const kDeviceUsage =
    "device --size WxH --log FILE [--clear R,G,B] [--rect2d X0,Y0,X1,Y1,R,G,B] [--text \"TEXT\" X,Y] [--sky SECONDS]"
    " [--frames N] --probe X,Y...";

namespace {

using DrawStep = std::function<void(V3D::RenderDevice&)>;

// What the command line asks for, filled in by the option parsers. A zero width, an empty log name
// and an empty probe list stand for "not given", which parse() refuses at its end; the other
// members start with values that work as they are.
struct DeviceRun {
    int width = 0;
    int height = 0;
    std::string log;
    int frames = 1;
    V3D::Color4 clear = V3D::Color4(0, 0, 0, 1);
    std::vector<std::pair<int, int>> probes;
    std::vector<DrawStep> steps;
};

// Reads exactly n comma-separated numbers.
bool numbers(const std::string& text, int n, double* out) {
    // at is the start of the next number. "1,2,3" with n = 3 moves it 1, 2, 3, 4, 5, which is the
    // length, so the text is accepted.
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) {
        std::size_t used = 0;
        try {
            // A missing number makes stod throw, as in "1," with n = 2, where the second substr is
            // empty. By then out may hold the earlier numbers, so callers use it only after true.
            out[i] = std::stod(text.substr(at), &used);
        } catch (const std::exception&) {
            return false;
        }
        at += used;
        if (i + 1 < n) {
            if (at >= text.size() || text[at] != ',')
                return false;
            ++at;
        }
    }
    // Text left over, such as a fourth number or a trailing comma, fails here.
    return at == text.size();
}

bool parseSize(const std::vector<std::string>& words, DeviceRun& run) {
    int w = 0, h = 0;
    char rest = 0;
    // The trailing %c catches leftovers: "640x480" converts two fields and passes, "640x480p"
    // converts three and is refused.
    if (std::sscanf(words[0].c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 1 || h < 1 || w > 4096 || h > 4096)
        return false;
    run.width = w;
    run.height = h;
    return true;
}

bool parseLog(const std::vector<std::string>& words, DeviceRun& run) {
    run.log = words[0];
    return !run.log.empty();
}

bool parseClear(const std::vector<std::string>& words, DeviceRun& run) {
    double c[3];
    if (!numbers(words[0], 3, c))
        return false;
    run.clear = V3D::Color4(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), 1);
    return true;
}

// A rectangle in pixels (y down) in one colour, drawn in 2D.
bool parseRect2D(const std::vector<std::string>& words, DeviceRun& run) {
    double v[7];
    if (!numbers(words[0], 7, v))
        return false;
    const V3D::Rect2D rect(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                           static_cast<float>(v[3]));
    const V3D::Color4 color(static_cast<float>(v[4]), static_cast<float>(v[5]), static_cast<float>(v[6]), 1);
    // The step runs long after v and words are gone, so it holds its own copies of the rectangle
    // and colour. popState() pairs with push2D(), which keeps the 2D state away from the steps
    // that follow.
    run.steps.push_back([rect, color](V3D::RenderDevice& device) {
        device.push2D();
        device.setColor(color);
        device.beginPrimitive(V3D::RenderDevice::QUADS);
        for (int i = 0; i < 4; ++i)
            device.sendVertex(rect.corner(i));
        device.endPrimitive();
        device.popState();
    });
    return true;
}

bool parseFrames(const std::vector<std::string>& words, DeviceRun& run) {
    int n = 0;
    char rest = 0;
    if (std::sscanf(words[0].c_str(), "%d%c", &n, &rest) != 1 || n < 1 || n > 100000)
        return false;
    run.frames = n;
    return true;
}

bool parseProbe(const std::vector<std::string>& words, DeviceRun& run) {
    int x = -1, y = -1;
    char rest = 0;
    // Just the lower bounds can be checked here, because --size may come later on the command
    // line; parse() checks the upper ones once all options are read.
    if (std::sscanf(words[0].c_str(), "%d,%d%c", &x, &y, &rest) != 2 || x < 0 || y < 0)
        return false;
    run.probes.emplace_back(x, y);
    return true;
}

// DrawStep and DeviceStep name the same std::function type, so the scene's parser can append to
// run.steps directly.
bool parseText(const std::vector<std::string>& words, DeviceRun& run) { return parseTextStep(words, run.steps); }

bool parseSky(const std::vector<std::string>& words, DeviceRun& run) { return parseSkyStep(words, run.steps); }

// One row of the option table. words is the number of arguments after the name, and parse receives
// exactly that many, so a parser may index them without checking the count.
struct DeviceOption {
    const char* name;
    int words;
    bool (*parse)(const std::vector<std::string>& words, DeviceRun& run);
};

// --probe, --rect2d, --text and --sky add to a list and may be repeated; for --size, --log,
// --clear and --frames a later one replaces the earlier.
const DeviceOption kDeviceOptions[] = {
    {"--size", 1, parseSize},     {"--log", 1, parseLog},     {"--clear", 1, parseClear}, {"--rect2d", 1, parseRect2D},
    {"--frames", 1, parseFrames}, {"--probe", 1, parseProbe}, {"--text", 2, parseText},   {"--sky", 1, parseSky},
};

bool parse(const std::vector<std::string>& args, DeviceRun& run) {
    for (std::size_t i = 0; i < args.size();) {
        const DeviceOption* option = nullptr;
        for (const DeviceOption& o : kDeviceOptions)
            if (args[i] == o.name)
                option = &o;
        // The last word of the option is at i + words and must exist. "--text hi" alone gives 0 +
        // 2 >= 2 and is refused; with "5,5" after it, 2 >= 3 is false and it goes on.
        if (!option || i + option->words >= args.size()) {
            std::cerr << "vntprobe device: unknown or incomplete option '" << args[i] << "'\n";
            return false;
        }
        const std::vector<std::string> words(args.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                             args.begin() + static_cast<std::ptrdiff_t>(i + 1 + option->words));
        if (!option->parse(words, run)) {
            std::cerr << "vntprobe device: bad value for " << option->name << "\n";
            return false;
        }
        i += 1 + option->words;
    }
    // No message of its own: the usage line that runDevice() prints on false tells what is
    // required.
    if (run.width == 0 || run.log.empty() || run.probes.empty())
        return false;
    // Probes are compared with the final size, so the order of --size and --probe does not matter.
    for (const auto& p : run.probes)
        if (p.first >= run.width || p.second >= run.height) {
            std::cerr << "vntprobe device: probe " << p.first << "," << p.second << " is outside the window\n";
            return false;
        }
    return true;
}

}  // namespace

// Returns 2 for a bad command line, 1 when the display, the device or a drawing step fails, and 0
// after the last frame.
int runDevice(const std::vector<std::string>& args) {
    DeviceRun run;
    if (!parse(args, run)) {
        std::cerr << "usage: vntprobe " << kDeviceUsage << "\n";
        return 2;
    }
    // Declared outside the try block, so the session outlives the window and the device made
    // inside it.
    X11Session session;
    if (!session.ok) {
        std::cerr << "vntprobe device: no X display\n";
        return 1;
    }
    try {
        // The log, the window and the device are destroyed in reverse order. The device goes
        // first, while the window and log whose pointers init() received still exist.
        V3D::Log log(run.log);
        const auto window = openGLWindow(run.width, run.height);
        V3D::RenderDevice device;
        device.init(window.get(), &log);
        for (int frame = 0; frame < run.frames; ++frame) {
            device.beginFrame();
            device.setColorClearValue(run.clear);
            device.clear(true, true, true);
            for (const DrawStep& step : run.steps)
                step(device);
            // The probes are read after the last frame's steps and before endFrame(), while the
            // picture is still in the back buffer.
            if (frame + 1 == run.frames) {
                const V3D::GLFunctions& gl = V3D::GLFunctions::current();
                gl.glFinish();
                for (const auto& p : run.probes) {
                    unsigned char pixel[4] = {};
                    // GL counts rows from the bottom, probes from the top: in a window 480 high, y
                    // = 0 reads row 479 and y = 479 reads row 0. One RGBA pixel of bytes fills the
                    // four elements exactly.
                    gl.glReadPixels(p.first, run.height - 1 - p.second, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
                    std::cout << "probe " << p.first << "," << p.second << " = " << int(pixel[0]) << " "
                              << int(pixel[1]) << " " << int(pixel[2]) << "\n";
                }
            }
            const int triangles = device.getTriangleCount();
            device.endFrame();
            char line[96];
            std::snprintf(line, sizeof line, "frame triangles=%d fps=%.1f\n", triangles, device.getFrameRate());
            std::cout << line;
        }
        // Carries out the last frame's swap.
        device.setSwapBuffersAutomatically(false);
        device.cleanup();
        // The window is destroyed after the device, so its pointer to the device is cleared first.
        window->renderDevice = nullptr;
    } catch (const std::exception& e) {
        std::cerr << "vntprobe device: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace VNT::Probe
