// The script editor and the LDraw import on large inputs: a generated Lua
// script of 20,000 lines opened in an editor window (headless screen, MDI
// frame) and committed on focus loss, and a generated 5 MB LDraw file
// converted to its Lua script.
//
//   script-editor lines=20000 open_ms=... commit_ms=... rss_mb=...
//                 ldraw_mb=5.0 ldraw_ms=... ldraw_peak_mb=...
#include "StudioBenchCase.h"

#include "studio/frame/LDraw2Lua.h"
#include "core/Creatable.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "resources/studio_resources.h"
#include "script/Script.h"
#include "studio/panes/ScriptEditor.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace studiobench {

namespace {

class BenchApp : public win::CWinApp {
public:
    BenchApp() : CWinApp("Vantor") { m_hInstance = registerStudioResources(); }
    // Answers OK at once, since nobody is there to close a message box and a modal one would stop
    // the run.
    int DoMessageBox(const char*, win::UINT, win::UINT) override { return win::IDOK; }
};

// A field of /proc/self/status in megabytes (VmRSS, VmHWM).
double statusMb(const char* field) {
    // A line reads like "VmRSS:   204800 kB". stod skips the blanks and stops at the unit, and
    // dividing by 1024 gives 200 MB. A missing file or field gives 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

// Starts a new peak for VmHWM.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string generatedScript(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i % 4 == 0)
            text += "local function f" + std::to_string(i) + "(x)\n";
        else if (i % 4 == 3)
            text += "end -- closes f" + std::to_string(i - 3) + "\n";
        else
            text += "    print(\"line " + std::to_string(i) + "\", x * " + std::to_string(i) + ")\n";
    }
    return text;
}

std::string generatedLDraw(std::size_t bytes) {
    std::string text = "0 Generated model\n";
    const char* const parts[] = {"3001.dat", "3003.dat", "3020.dat", "9999.dat"};
    // Each line places one part: colour, position, an identity rotation matrix and the part's
    // file. For i = 401 that is colour 1, position 20 -24 80 and 3003.dat. The loop ends with the
    // first line that reaches the wanted size, so the text can be longer by part of a line.
    for (int i = 0; text.size() < bytes; ++i)
        text += "1 " + std::to_string(i % 16) + " " + std::to_string(i % 400 * 20) + " " +
                std::to_string(-(i / 400) * 24) + " " + std::to_string(i % 7 * 40) + " 1 0 0 0 1 0 0 0 1 " +
                parts[i % 4] + "\n";
    return text;
}

// Measures three things in turn: opening the script, committing an edit, and converting the LDraw
// text. The windows and the model are torn down before the conversion, so they are not being
// worked on while it is timed.
void runScriptEditor(const Options& options) {
    const int lines = 20000;
    const std::string source = generatedScript(lines);
    uitest::Screen screen{win::SIZE{1280, 1024}};
    BenchApp app;
    auto* frame = new win::CMDIFrameWnd;
    frame->Create(nullptr, "Studio", win::WS_POPUP | win::WS_VISIBLE, win::RECT{0, 0, 1200, 900});
    // Kept as the place to move the focus to when the commit is timed.
    const win::HWND frameWnd = frame->m_hWnd;
    app.m_pMainWnd = frame;
    auto game = VNT::DataModel::create(false);
    std::shared_ptr<VNT::Script> script;
    {
        VNT::DataModel::Lock lock(game);
        script = VNT::Creatable<VNT::Instance>::createInstance<VNT::Script>();
        script->setName("Long");
        script->setSource(source);
        // Parented last, so the script enters the workspace with its name and source already set.
        script->setParent(game->getWorkspace());
    }
    // Set by each timed opening. The commit runs below use the window that the last opening left,
    // so at least one must have taken place.
    VNT::CScriptEditor* editor = nullptr;
    const double openMs = medianMs(
        options.runs,
        [&] {
            // Closes the previous run's editor, so the timed call has to make a new window instead
            // of meeting one already open.
            app.CloseAllDocuments(win::TRUE);
            uitest::Screen::pump();
        },
        [&] {
            editor = VNT::openScriptEditorWindow(script);
            uitest::Screen::pump();
            // Paints the editor now, so that the first drawing of the text is part of the time.
            win::UpdateWindow(editor->GetCtrl().m_hWnd);
        });
    // Read while the model and the last opened editor are still alive, so their memory is
    // included.
    const double rss = statusMb("VmRSS");
    int edits = 0;
    const double commitMs = medianMs(
        options.runs,
        [&] {
            win::SetFocus(editor->GetCtrl().m_hWnd);
            editor->GetCtrl().GotoPos(editor->GetCtrl().GetLength());
            // The number rises with each run ("-- 1", "-- 2"), so the text really differs from the
            // last committed one and there is something to commit. The typing happens in the
            // untimed step; only the loss of focus and the messages it causes are timed.
            const std::string typed = "-- " + std::to_string(++edits) + "\n";
            editor->GetCtrl().ReplaceSel(typed.c_str());
        },
        [&] {
            win::SetFocus(frameWnd);
            uitest::Screen::pump();
        });
    // Editors close first, then the frame, and the model last, because the editor windows work on
    // a script that lives in it.
    app.CloseAllDocuments(win::TRUE);
    uitest::Screen::pump();
    frame->DestroyWindow();
    VNT::DataModel::close(game, true);

    const std::string ldraw = generatedLDraw(5u << 20);
    // The shipped map when the asset folder has it, else a map of the same
    // bricks written here.
    std::shared_ptr<const VNT::LDraw2Lua::LDraw2VantorMapRoot> map;
    try {
        map = VNT::LDraw2Lua::LDraw2VantorMapRoot::shared();
    } catch (const std::exception&) {
        // This map knows three of the four generated part files and one colour. 9999.dat is left
        // out, so with this map every fourth placement line names a part without an entry.
        std::string text = "<LDraw2VantorMap><color_map><color><ldraw_code>4</ldraw_code><vantor_code>21</vantor_code>"
                           "</color></color_map><part_map>";
        for (const char* part : {"3001.dat", "3003.dat", "3020.dat"})
            text += std::string("<part><name>B</name><description>B</description><ldraw_filename>") + part +
                    "</ldraw_filename><mapping_fidelity>exact</mapping_fidelity><vantor_part><shape>block</shape>"
                    "<form_factor>brick</form_factor><size_vect3>4,1.2,2</size_vect3><y_offset>0.6</y_offset>"
                    "</vantor_part></part>";
        text += "</part_map></LDraw2VantorMap>";
        std::istringstream in(text);
        map = VNT::LDraw2Lua::LDraw2VantorMapRoot::read(in, "bench");
    }
    double peak = 0;
    // Writing 5 to clear_refs sets the peak back to the present size; without it, an earlier and
    // higher peak, such as that of the editor phase, would be reported.
    const double ldrawMs = medianMs(
        options.runs, [&] { resetPeak(); },
        [&] {
            // Taken after the input text and the map exist, so those are not counted. The stream's
            // own copy of the input and the whole Lua output are, as both are made after this
            // point. The largest growth of all runs is kept.
            const double before = statusMb("VmRSS");
            VNT::LDraw2Lua::LDrawParser parser("generated.ldr", map);
            std::istringstream in(ldraw);
            std::ostringstream out;
            parser.convert(in, out);
            peak = std::max(peak, statusMb("VmHWM") - before);
        });
    std::printf("script-editor lines=%d open_ms=%.1f commit_ms=%.1f rss_mb=%.1f ldraw_mb=%.1f ldraw_ms=%.1f "
                "ldraw_peak_mb=%.1f\n",
                lines, openMs, commitMs, rss, static_cast<double>(ldraw.size()) / (1 << 20), ldrawMs, peak);
}

}  // namespace

void runScriptEditorCase(const Options& options) { runScriptEditor(options); }

}  // namespace studiobench
