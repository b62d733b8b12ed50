// vntprobe ui SCENE [--x11 [--seconds S] [--diagnostics]] [--png FILE] [--probe X,Y]... [--save FILE]
//
// Runs a scene (the list is kScenes below) on the headless screen and prints
// its facts, one per line, then "probe X Y R G B" for each probe (window
// coordinates of the scene's top-level, frame included). With --png the
// top-level, frame included, is written as an 8-bit RGB PNG (through a
// temporary file, then renamed).
//
// With --x11 the scene shows in a real window on the X display; pictures
// and probes are read back from the X server. With --seconds the window
// stays S seconds more, or until it is closed; without, the probe ends once
// the scene is painted and read. --diagnostics offers the diagnostics
// channel on the session bus while the window shows (the dialog scene then
// shows a live message box, answered from outside). --save (icons
// and frame only) writes the icon set and a small bar state (icons) or the
// frame's bars (frame) as a layout file.

#include "ColorsScene.h"
#include "CommdlgScene.h"
#include "ControlsScene.h"
#include "DialogScene.h"
#include "TabShapesScene.h"
#include "TabsScene.h"
#include "TreeScene.h"
#include "ReportScene.h"
#include "PrintScene.h"
#include "ReportPrintScene.h"
#include "ColourTreeScene.h"
#include "ReportEditScene.h"
#include "GridScene.h"
#include "Commands.h"
#include "EditListScene.h"
#include "DockScene.h"
#include "MdiTabsScene.h"
#include "FrameScene.h"
#include "IconsScene.h"
#include "MdiScene.h"
#include "MfcFrameScene.h"
#include "PaintScene.h"
#include "PopupScene.h"
#include "ClassicScene.h"
#include "ReportDataScene.h"
#include "ResourcesScene.h"
#include "SheetScene.h"
#include "ToolBarsScene.h"
#include "BarLookScene.h"
#include "CustomizeScene.h"
#include "RibbonScene.h"
#include "GalleryScene.h"
#include "BarControlsScene.h"

#include "platform/diagnostics/DiagnosticsChannel.h"
#include "platform/diagnostics/RgbPng.h"
#include "platform/uitest/HelloScene.h"
#include "platform/uitest/Screen.h"
#include "platform/window/BackendBootstrap.h"
#include "platform/window/Messaging.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/Windows.h"
#include "platform/window/x11/X11Backend.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>

namespace VNT::Probe {

namespace {

struct Probe {
    int x;
    int y;
};

bool parseProbe(const std::string& text, Probe* out) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    char* end = nullptr;
    errno = 0;
    const long x = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + comma || errno)
        return false;
    const long y = std::strtol(text.c_str() + comma + 1, &end, 10);
    if (*end || errno || comma + 1 == text.size() || x < -100000 || x > 100000 || y < -100000 || y > 100000)
        return false;
    out->x = static_cast<int>(x);
    out->y = static_cast<int>(y);
    return true;
}

bool writePng(const win::PixelBuffer& pixels, const std::string& path, std::string* error) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(pixels.width()) * pixels.height() * 3);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const std::uint32_t p = pixels.pixel(x, y);
            unsigned char* to = rgb.data() + (static_cast<std::size_t>(y) * pixels.width() + x) * 3;
            to[0] = static_cast<unsigned char>(p >> 16);
            to[1] = static_cast<unsigned char>(p >> 8);
            to[2] = static_cast<unsigned char>(p);
        }
    return diag::writeRgbPng(path, pixels.width(), pixels.height(), rgb.data(), error);
}

// Prints the probes and writes the picture: 0, or the exit status.
int finish(const win::PixelBuffer& pixels, const std::vector<Probe>& probes, const std::string& png) {
    for (const Probe& p : probes) {
        if (p.x < 0 || p.y < 0 || p.x >= pixels.width() || p.y >= pixels.height()) {
            std::cerr << "vntprobe ui: probe " << p.x << "," << p.y << " lies outside the " << pixels.width() << "x"
                      << pixels.height() << " window\n";
            return 2;
        }
        const std::uint32_t c = pixels.pixel(p.x, p.y);
        std::cout << "probe " << p.x << " " << p.y << " " << ((c >> 16) & 0xFF) << " " << ((c >> 8) & 0xFF) << " "
                  << (c & 0xFF) << "\n";
    }
    if (!png.empty()) {
        std::string error;
        if (!writePng(pixels, png, &error)) {
            std::cerr << "vntprobe ui: " << error << "\n";
            return 1;
        }
    }
    return 0;
}

bool parseSeconds(const std::string& text, double* out) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || errno || !std::isfinite(v) || v < 0 || v > 86400)
        return false;
    *out = v;
    return true;
}

// Dispatches the UI thread's messages until the window is gone or the
// time is up (a thread timer wakes the loop to look at the clock).
void showFor(win::HWND frame, double seconds) {
    const win::DWORD start = win::GetTickCount();
    const auto limit = static_cast<win::DWORD>(seconds * 1000);
    const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 50, nullptr);
    win::MSG m;
    while (win::IsWindow(frame) && win::GetTickCount() - start < limit) {
        if (!win::GetMessage(&m, nullptr, 0, 0))
            break;
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
    win::KillTimer(nullptr, timer);
}

// Every scene, in the order the usage names them.
const char* const kScenes[] = {"hello",        "resources",   "mfc-frame",   "edit-list",  "colors",   "mdi",
                               "icons",        "paint",       "controls",    "popup",      "toolbars", "frame",
                               "dialog",       "report-data", "classic",     "tree",       "report",   "tabs",
                               "sheet",        "print",       "colour-tree", "tab-shapes", "commdlg",  "report-edit",
                               "bar-controls", "grid",        "dock",        "bar-look",   "mdi-tabs", "report-print",
                               "customize",    "dock-float",  "gallery",     "ribbon"};

std::string sceneList() {
    std::string list;
    for (const char* name : kScenes)
        list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

// The scenes drawn on a headless screen of their own (colors, paint and
// controls also show on the X display, below): each fills the facts and
// the picture and answers whether it completed. `save` is the icons scene's --save file (the print scene's --pdf, the
// tab-shapes scene's --image-set).
struct HeadlessScene {
    const char* name;
    bool (*run)(const std::string& save, std::vector<std::string>* facts, win::PixelBuffer* pixels);
};
using Facts = std::vector<std::string>;
const HeadlessScene kHeadlessScenes[] = {
    {"resources", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runResourcesScene(f, p); }},
    {"mfc-frame", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runMfcFrameScene(f, p); }},
    {"icons", [](const std::string& save, Facts* f, win::PixelBuffer* p) { return runIconsScene(save, f, p); }},
    {"paint", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runPaintScene(f, p); }},
    {"colors", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runColorsScene(f, p); }},
    {"controls", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runControlsScene(f, p); }},
    {"popup", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runPopupScene(f, p); }},
    {"toolbars", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runToolBarsScene(f, p); }},
    {"classic", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runClassicScene(f, p); }},
    {"tree", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runTreeScene(f, p); }},
    {"report", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runReportScene(f, p); }},
    {"tabs", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runTabsScene(f, p); }},
    {"print", [](const std::string& pdf, Facts* f, win::PixelBuffer* p) { return runPrintScene(pdf, f, p); }},
    {"colour-tree", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runColourTreeScene(f, p); }},
    {"tab-shapes", [](const std::string& set, Facts* f, win::PixelBuffer* p) { return runTabShapesScene(set, f, p); }},
    {"report-edit", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runReportEditScene(f, p); }},
    {"bar-controls", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runBarControlsScene(f, p); }},
    {"grid", [](const std::string& height, Facts* f,
                win::PixelBuffer* p) { return runGridScene(height.empty() ? 360 : std::stoi(height), f, p); }},
    {"dock", [](const std::string& theme, Facts* f,
                win::PixelBuffer* p) { return runDockScene(theme.empty() ? -1 : std::stoi(theme), f, p); }},
    {"bar-look", [](const std::string& theme, Facts* f,
                    win::PixelBuffer* p) { return runBarLookScene(theme.empty() ? 0 : std::stoi(theme), f, p); }},
    {"mdi-tabs", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runMdiTabsScene(f, p); }},
    {"report-print",
     [](const std::string& pdf, Facts* f, win::PixelBuffer* p) { return runReportPrintScene(pdf, f, p); }},
    {"customize", [](const std::string&, Facts* f, win::PixelBuffer* p) { return runCustomizeScene(f, p); }},
    {"dock-float",
     [](const std::string& save, Facts* f, win::PixelBuffer* p) { return runDockFloatScene(save, f, p); }},
    {"gallery", [](const std::string& theme, Facts* f,
                   win::PixelBuffer* p) { return runGalleryScene(theme.empty() ? 0 : std::stoi(theme), f, p); }},
    {"ribbon", [](const std::string& width, Facts* f,
                  win::PixelBuffer* p) { return runRibbonScene(width.empty() ? 0 : std::stoi(width), f, p); }},
};

// The headless scenes whose picture --x11 shows in a window of its own.
bool shownOnX11(const std::string& scene) {
    return scene == "paint" || scene == "controls" || scene == "popup" || scene == "toolbars" || scene == "classic" ||
           scene == "tree" || scene == "report" || scene == "tabs" || scene == "colour-tree" || scene == "tab-shapes" ||
           scene == "report-edit" || scene == "bar-controls" || scene == "grid" || scene == "dock" ||
           scene == "dock-float" || scene == "bar-look" || scene == "mdi-tabs" || scene == "customize" ||
           scene == "gallery" || scene == "ribbon";
}

// Offers the diagnostics channel; without one the X screen goes and false
// is answered.
bool startDiagnostics(std::unique_ptr<diag::DiagnosticsChannel>* channel) {
    std::string error;
    *channel = diag::DiagnosticsChannel::start(&error);
    if (*channel)
        return true;
    std::cerr << "vntprobe ui: no diagnostics channel: " << error << "\n";
    win::uninstallBackend();
    return false;
}

// The frame scene, on a headless screen of its own or on the X display,
// where it may stay up (--seconds) to be driven through the diagnostics
// channel. Facts and the picture come out before it stays up.
int runFrame(const std::string& save, bool x11, bool diagnostics, double seconds, const std::vector<Probe>& probes,
             const std::string& png) {
    if (x11 && !win::installBackend("x11")) {
        std::cerr << "vntprobe ui: the X11 screen did not start\n";
        return 1;
    }
    std::unique_ptr<diag::DiagnosticsChannel> channel;
    if (diagnostics && !startDiagnostics(&channel))
        return 1;
    std::vector<std::string> facts;
    win::PixelBuffer pixels;
    int status = 0;
    const bool complete = runFrameScene(save, seconds, &facts, &pixels, x11, [&](win::HWND frame) {
        for (const std::string& line : facts)
            std::cout << line << "\n";
        if (x11 && !win::x11ReadBack(frame, &pixels)) {
            std::cerr << "vntprobe ui: the window's pixels cannot be read back\n";
            status = 1;
        }
        status = status ? status : finish(pixels, probes, png);
        std::cout.flush();
    });
    if (!complete) {
        for (const std::string& line : facts)
            std::cout << line << "\n";
        status = 1;
    }
    channel.reset();
    if (x11)
        win::uninstallBackend();
    return status;
}

// The dialog scene on the X display; with --seconds a live message box
// then waits that long for a key from outside (the diagnostics channel)
// and its answer is printed as "msgbox-live N".
int runDialogOnX11(bool diagnostics, double seconds, const std::vector<Probe>& probes, const std::string& png) {
    if (!win::installBackend("x11")) {
        std::cerr << "vntprobe ui: the X11 screen did not start\n";
        return 1;
    }
    std::unique_ptr<diag::DiagnosticsChannel> channel;
    if (diagnostics && !startDiagnostics(&channel))
        return 1;
    std::vector<std::string> facts;
    win::PixelBuffer pixels;
    const bool complete = runDialogScene(&facts, &pixels, true);
    for (const std::string& line : facts)
        std::cout << line << "\n";
    int status = complete ? finish(pixels, probes, png) : 1;
    std::cout.flush();
    if (status == 0 && seconds > 0) {
        std::cout << "msgbox-live " << runLiveMessageBox(seconds) << "\n";
        std::cout.flush();
    }
    channel.reset();
    win::uninstallBackend();
    return status;
}

// Runs the scene the arguments name; answers the exit status.
int runScene(const std::vector<std::string>& args);

}  // namespace

const char kUiUsage[] =
    "ui (hello | resources | mfc-frame | edit-list | colors | mdi | icons | paint | controls | popup | toolbars | "
    "frame | dialog | report-data | classic | tree | report | tabs | sheet | print | colour-tree | tab-shapes | "
    "commdlg | report-edit | bar-controls | grid | dock | bar-look | mdi-tabs | report-print | customize | dock-float "
    "| gallery | ribbon) [--x11 [--seconds S] [--diagnostics]] [--png FILE] [--probe X,Y]... [--save FILE] [--pdf "
    "FILE] [--image-set DIR] [--height H] [--theme N] [--width W]";

// A bad command line (status 2) also shows the usage.
int runUi(const std::vector<std::string>& args) {
    const int status = runScene(args);
    if (status == 2)
        std::cerr << "usage: vntprobe " << kUiUsage << "\n";
    return status;
}

namespace {

// What the command line asks of a scene besides its name.
struct UiSwitches {
    std::string png;
    std::vector<Probe> probes;
    bool x11 = false;
    bool diagnostics = false;
    std::optional<double> seconds;
    // The scene's own value: a file to save, a theme, a size or a folder.
    std::string save;
};

// A whole number of at most maxDigits digits from low to high.
bool wholeNumberIn(const std::string& text, std::size_t maxDigits, int low, int high) {
    const bool digits = !text.empty() && text.size() <= maxDigits &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits && std::stoi(text) >= low && std::stoi(text) <= high;
}

// Reads the switches after the scene's name; false (said on the error
// stream) for a bad one.
bool readSwitches(const std::vector<std::string>& args, UiSwitches* out) {
    std::string& save = out->save;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--save" && i + 1 < args.size() &&
            (args[0] == "icons" || args[0] == "frame" || args[0] == "dock-float")) {
            save = args[++i];
        } else if (args[i] == "--pdf" && i + 1 < args.size() && (args[0] == "print" || args[0] == "report-print")) {
            save = args[++i];  // the print scene's output file
        } else if (args[i] == "--image-set" && i + 1 < args.size() && args[0] == "gallery") {
            setGallerySceneImageSet(args[++i]);  // the theme image set's folder
        } else if (args[i] == "--image-set" && i + 1 < args.size() && args[0] == "ribbon") {
            setRibbonSceneImageSet(args[++i]);  // the theme image set's folder
        } else if (args[i] == "--width" && i + 1 < args.size() && args[0] == "ribbon") {
            save = args[++i];  // the ribbon scene's frame width
            if (!wholeNumberIn(save, 4, 100, 4000)) {
                std::cerr << "vntprobe ui: --width takes 100 to 4000, not '" << save << "'\n";
                return false;
            }
        } else if (args[i] == "--image-set" && i + 1 < args.size() && args[0] == "tab-shapes") {
            save = args[++i];  // the theme image set's folder
        } else if (args[i] == "--theme" && i + 1 < args.size() && args[0] == "dock") {
            save = args[++i];  // the dock scene's docking theme
            if (!wholeNumberIn(save, 2, 0, 10)) {
                std::cerr << "vntprobe ui: --theme takes 0 to 10, not '" << save << "'\n";
                return false;
            }
        } else if (args[i] == "--height" && i + 1 < args.size() && args[0] == "grid") {
            save = args[++i];  // the grid scene's height
            if (!wholeNumberIn(save, 4, 120, 2000)) {
                std::cerr << "vntprobe ui: --height takes 120 to 2000, not '" << save << "'\n";
                return false;
            }
        } else if (args[i] == "--theme" && i + 1 < args.size() && (args[0] == "bar-look" || args[0] == "gallery")) {
            // The command bars' theme number, 0 to 7.
            const std::string& theme = args[++i];
            if (theme.size() != 1 || theme[0] < '0' || theme[0] > '7') {
                std::cerr << "vntprobe ui: --theme takes 0 to 7, not '" << theme << "'\n";
                return false;
            }
            save = theme;
        } else if (args[i] == "--png" && i + 1 < args.size()) {
            out->png = args[++i];
        } else if (args[i] == "--probe" && i + 1 < args.size()) {
            Probe p;
            if (!parseProbe(args[++i], &p)) {
                std::cerr << "vntprobe ui: a probe is X,Y, not '" << args[i] << "'\n";
                return false;
            }
            out->probes.push_back(p);
        } else if (args[i] == "--x11") {
            out->x11 = true;
        } else if (args[i] == "--diagnostics") {
            out->diagnostics = true;
        } else if (args[i] == "--seconds" && i + 1 < args.size()) {
            double v = 0;
            if (!parseSeconds(args[++i], &v)) {
                std::cerr << "vntprobe ui: --seconds takes 0 to 86400, not '" << args[i] << "'\n";
                return false;
            }
            out->seconds = v;
        } else {
            std::cerr << "vntprobe ui: unknown argument '" << args[i] << "'\n";
            return false;
        }
    }
    return true;
}

// The report-data scene: data only, no window, so nothing to show, probe
// or picture.
int runReportData(const UiSwitches& s) {
    if (s.x11 || !s.png.empty() || !s.probes.empty() || !s.save.empty()) {
        std::cerr << "vntprobe ui: the report-data scene has no window (no --x11, --png or --probe)\n";
        return 2;
    }
    std::vector<std::string> facts;
    const bool complete = runReportDataScene(&facts);
    for (const std::string& line : facts)
        std::cout << line << "\n";
    return complete ? 0 : 1;
}

// The mdi, dialog, sheet and commdlg scenes: on a headless screen of their
// own, or on the X display.
int runOwnScreenScene(const std::string& name, const UiSwitches& s) {
    if (s.seconds || s.diagnostics) {
        std::cerr << "vntprobe ui: the " << name << " scene takes neither --seconds nor --diagnostics\n";
        return 2;
    }
    if (s.x11 && !win::installBackend("x11")) {
        std::cerr << "vntprobe ui: the X11 screen did not start\n";
        return 1;
    }
    std::vector<std::string> facts;
    win::PixelBuffer pixels;
    const bool complete = name == "mdi"       ? runMdiScene(&facts, &pixels, s.x11)
                          : name == "sheet"   ? runSheetScene(&facts, &pixels, s.x11)
                          : name == "commdlg" ? runCommdlgScene(&facts, &pixels, s.x11)
                                              : runDialogScene(&facts, &pixels, s.x11);
    if (s.x11)
        win::uninstallBackend();
    for (const std::string& line : facts)
        std::cout << line << "\n";
    return complete ? finish(pixels, s.probes, s.png) : 1;
}

// The picture drawn off screen (the colors scene's, or a headless scene's
// drawn first), shown in a window of its own on the X display.
int showPicture(const UiSwitches& s, const std::optional<win::PixelBuffer>& drawn,
                const std::vector<std::string>& drawnFacts) {
    int status = 0;
    std::vector<std::string> facts = drawnFacts;
    win::PixelBuffer picture;
    if (drawn)
        picture = *drawn;
    else
        status = runColorsScene(&facts, &picture) ? 0 : 1;
    for (const std::string& line : facts)
        std::cout << line << "\n";
    std::cout.flush();
    if (status == 0) {
        ColorsWindow window(picture);
        win::PixelBuffer pixels;
        if (!win::x11ReadBack(window.frame(), &pixels)) {
            std::cerr << "vntprobe ui: the window's pixels cannot be read back\n";
            status = 1;
        }
        status = status ? status : finish(pixels, s.probes, s.png);
        if (status == 0 && s.seconds.value_or(0) > 0)
            showFor(window.frame(), *s.seconds);
    }
    return status;
}

// The hello and edit-list scenes, which run on either screen.
int runWindowScene(const std::string& name, const UiSwitches& s, std::optional<uitest::Screen>& headless) {
    int status = 0;
    std::optional<uitest::HelloScene> hello;
    std::optional<EditListScene> editList;
    win::HWND frame = nullptr;
    win::PixelBuffer pixels;
    std::vector<std::string> facts;
    if (name == "edit-list") {
        editList.emplace();
        frame = editList->frame();
        facts = editList->facts();
        if (editList->made())
            pixels = editList->windowPixels();
        else
            status = 1;
    } else {
        if (s.x11)
            hello.emplace();
        else
            hello.emplace(*headless);
        frame = hello->frame();
        facts = hello->facts();
        pixels = hello->windowPixels();
    }
    for (const std::string& line : facts)
        std::cout << line << "\n";
    std::cout.flush();
    if (status == 0 && s.x11 && !win::x11ReadBack(frame, &pixels)) {
        std::cerr << "vntprobe ui: the window's pixels cannot be read back\n";
        status = 1;
    }
    status = status ? status : finish(pixels, s.probes, s.png);
    if (s.x11 && status == 0 && s.seconds.value_or(0) > 0)
        showFor(frame, *s.seconds);
    return status;
}

int runScene(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::cerr << "vntprobe ui: name a scene (" << sceneList() << ")\n";
        return 2;
    }
    UiSwitches s;
    if (!readSwitches(args, &s))
        return 2;
    if (std::none_of(std::begin(kScenes), std::end(kScenes), [&](const char* name) { return args[0] == name; })) {
        std::cerr << "vntprobe ui: unknown scene '" << args[0] << "' (scenes: " << sceneList() << ")\n";
        return 2;
    }
    if ((s.seconds || s.diagnostics) && !s.x11) {
        std::cerr << "vntprobe ui: --seconds and --diagnostics need --x11\n";
        return 2;
    }
    if (args[0] == "report-data")
        return runReportData(s);
    if (args[0] == "frame")
        return runFrame(s.save, s.x11, s.diagnostics, s.seconds.value_or(0), s.probes, s.png);
    if (args[0] == "dialog" && s.x11)
        return runDialogOnX11(s.diagnostics, s.seconds.value_or(0), s.probes, s.png);
    if (args[0] == "mdi" || args[0] == "dialog" || args[0] == "sheet" || args[0] == "commdlg")
        return runOwnScreenScene(args[0], s);
    const auto headlessScene = std::find_if(std::begin(kHeadlessScenes), std::end(kHeadlessScenes),
                                            [&](const HeadlessScene& scene) { return args[0] == scene.name; });
    // Paint, controls, popup, toolbars and tree draw on a headless screen of their own first;
    // --x11 then shows their picture as it shows the colors scene's.
    std::optional<win::PixelBuffer> drawn;
    std::vector<std::string> drawnFacts;
    if (headlessScene != std::end(kHeadlessScenes) && s.x11 && shownOnX11(args[0])) {
        drawn.emplace();
        if (!headlessScene->run(s.save, &drawnFacts, &*drawn)) {
            for (const std::string& line : drawnFacts)
                std::cout << line << "\n";
            return 1;
        }
    }
    if (headlessScene != std::end(kHeadlessScenes) && !(s.x11 && (args[0] == "colors" || drawn))) {
        // Drawn on a headless screen of its own.
        if (s.x11) {
            std::cerr << "vntprobe ui: the " << args[0] << " scene shows on the headless screen only\n";
            return 2;
        }
        std::vector<std::string> facts;
        win::PixelBuffer pixels;
        const bool complete = headlessScene->run(s.save, &facts, &pixels);
        for (const std::string& line : facts)
            std::cout << line << "\n";
        return complete ? finish(pixels, s.probes, s.png) : 1;
    }
    std::optional<uitest::Screen> headless;
    if (s.x11) {
        if (!win::installBackend("x11")) {
            std::cerr << "vntprobe ui: the X11 screen did not start\n";
            return 1;
        }
    } else {
        headless.emplace();
    }
    std::unique_ptr<diag::DiagnosticsChannel> channel;
    if (s.diagnostics && !startDiagnostics(&channel))
        return 1;
    const int status =
        args[0] == "colors" || drawn ? showPicture(s, drawn, drawnFacts) : runWindowScene(args[0], s, headless);
    channel.reset();
    if (s.x11)
        win::uninstallBackend();
    return status;
}

}  // namespace

}  // namespace VNT::Probe
