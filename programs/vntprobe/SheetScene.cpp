/*
 * Runs a property sheet with two pages over a frame with a tool bar and a status bar, and drives
 * it by a script while its modal loop runs. DoModal does not return until the sheet closes, so the
 * script is a queue of steps that the frame's WM_ENTERIDLE handler takes one by one. A step may
 * inject input and leave the result to the next step, after the loop has handled it. The steps
 * reach the facts, the picture and the pages' log through one SheetRun, published in a global for
 * the duration of the call.
 */
#include "SheetScene.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/listview/ListViewMessages.h"
#include "platform/comctl/propsheet/PropertySheets.h"
#include "platform/comctl/statusbar/StatusBarMessages.h"
#include "platform/comctl/tab/TabMessages.h"
#include "platform/comctl/toolbar/ToolbarMessages.h"
#include "platform/comctl/updown/UpDownMessages.h"
#include "platform/mfc/dialogs/CPropertySheet.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CStatusBar.h"
#include "platform/mfc/window/CToolBar.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/Resources.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/RawInput.h"
#include "platform/window/Windows.h"
#include "resources/vntprobe_resources.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VNT::Probe {

namespace {

using namespace win;

constexpr UINT kSheetToolBar = 7100;
constexpr UINT kPage1Template = 7201;
constexpr UINT kPage2Template = 7202;
constexpr int kSpinEdit = 1001;
constexpr int kSpin = 1002;
constexpr int kDemoRows = 50;
constexpr int kNewThing = 9500;
constexpr int kItalic = 9502;

// What the script does and gathers; the frame runs one step each time the
// sheet's loop goes idle.
struct SheetRun {
    std::deque<std::function<void(HWND sheet)>> steps;
    std::vector<std::string>* facts = nullptr;
    PixelBuffer* pixels = nullptr;
    std::vector<std::string> pageLog;  // notifications the pages heard
};
// Set just around DoModal. While it is null the idle handler and the pages do nothing extra, so
// messages before and after the script are harmless to it.
SheetRun* g_sheetRun = nullptr;

class SheetSceneApp : public CWinApp {
public:
    SheetSceneApp() : CWinApp("Sheet") {}
};

class SheetSceneFrame : public CFrameWnd {
public:
    CToolBar toolBar;
    CStatusBar statusBar;

protected:
    // Empty on purpose: MFC greys a tool-bar button whose command has no handler, and this one
    // keeps 9500 to 9502 enabled.
    void OnToolCommand(UINT) {}
    LRESULT OnEnterIdle(WPARAM kind, LPARAM window) {
        if (!g_sheetRun)
            return 0;
        HWND sheet = reinterpret_cast<HWND>(window);
        if (!g_sheetRun->steps.empty()) {
            // The step leaves the queue before it runs, so an idle message that arrives during the
            // step cannot start it a second time.
            auto step = std::move(g_sheetRun->steps.front());
            g_sheetRun->steps.pop_front();
            step(sheet);
            // The loop goes idle again after this, whether or not the step
            // gave it input.
            ::win::PostMessage(m_hWnd, WM_NULL, 0, 0);
        } else if (IsWindow(sheet) && kind == MSGF_DIALOGBOX) {
            // The script is over but the sheet is still up: it ends here
            // rather than waiting for good.
            ::win::SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        }
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SheetSceneFrame, CFrameWnd)
    ON_COMMAND_RANGE(kNewThing, kItalic, OnToolCommand)
    ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
END_MESSAGE_MAP()

// A page that notes which activation notifications it hears.
class SheetScenePage : public CPropertyPage {
public:
    // The name is kept as a pointer, so it has to outlive the page. It must not contain a space,
    // because the script cuts a log entry at its first one.
    explicit SheetScenePage(const char* name) : name_(name) {}
    BOOL OnSetActive() override {
        if (g_sheetRun)
            g_sheetRun->pageLog.push_back(std::string(name_) + " PSN_SETACTIVE");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        if (g_sheetRun)
            g_sheetRun->pageLog.push_back(std::string(name_) + " PSN_KILLACTIVE");
        return CPropertyPage::OnKillActive();
    }

private:
    const char* name_;
};

// The 50 names: "b", "a", then the rest from the back of the alphabet, so
// that sorting them moves "a b c" to the top.
std::vector<std::string> demoRows() {
    std::vector<std::string> names;
    for (char c = 'a'; c <= 'z'; ++c)
        names.emplace_back(1, c);
    // Adds "za" to "zx", 24 names after the 26 letters, which makes 50.
    for (char c = 'a'; static_cast<int>(names.size()) < kDemoRows; ++c)
        names.push_back(std::string("z") + c);
    std::vector<std::string> rows{names[1], names[0]};
    // Walks from "zx" back to "c". The last two reverse positions are "b" and "a", which are
    // already at the top, so the loop stops before them and 2 + 48 = 50 rows result.
    for (auto it = names.rbegin(); it != names.rend() - 2; ++it)
        rows.push_back(*it);
    return rows;
}

std::string listRow(HWND list, int index, int column = 0) {
    // The buffer starts zeroed, so a row that cannot be read gives an empty string. Text beyond 63
    // characters is cut.
    char text[64] = {};
    LVITEM item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Orders two rows, named by index, by their names.
int compareDemoRows(LPARAM a, LPARAM b, LPARAM list) {
    // The third argument is the value given to LVM_SORTITEMSEX, here the list's handle, since the
    // callback has no other way to reach the rows.
    const HWND h = reinterpret_cast<HWND>(list);
    return listRow(h, static_cast<int>(a)).compare(listRow(h, static_cast<int>(b)));
}

// Page 1's list view in report mode: 50 rows of three columns (name,
// number, kind), sorted by name; answers the sort's fact: the first rows
// before and after.
std::string addDemoList(HWND page) {
    HWND list = CreateWindowEx(0, "SysListView32", "",
                               WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 10, 44,
                               300, 160, page, reinterpret_cast<HMENU>(std::uintptr_t{1004}), nullptr, nullptr);
    if (!list)
        return "sort none";
    const char* const titles[] = {"Name", "Number", "Kind"};
    // The columns come before the rows, because the second and third cell of a row need a column
    // to go into.
    for (int c = 0; c < 3; ++c) {
        LVCOLUMN column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<char*>(titles[c]);
        column.cx = 90;
        SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    const std::vector<std::string> rows = demoRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string cells[3] = {rows[i], std::to_string(i + 1), "row"};
        LVITEM item{};
        item.mask = LVIF_TEXT;
        // Inserting at position i appends, so the list starts in the order of demoRows.
        item.iItem = static_cast<int>(i);
        item.pszText = cells[0].data();
        SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        // An insert sets the text of the first column; the other two are subitems and are set one
        // at a time.
        for (int c = 1; c < 3; ++c) {
            LVITEM sub{};
            sub.iSubItem = c;
            sub.pszText = cells[c].data();
            SendMessage(list, LVM_SETITEMTEXT, i, reinterpret_cast<LPARAM>(&sub));
        }
    }
    std::string fact = "sort " + listRow(list, 0) + " " + listRow(list, 1) + " -> sorted";
    // The rows carry no lParam, so the EX form of the sort is used: it hands the callback row
    // indexes. The rows start as "b a" and the fact ends in "a b c".
    SendMessage(list, LVM_SORTITEMSEX, reinterpret_cast<WPARAM>(list), reinterpret_cast<LPARAM>(&compareDemoRows));
    for (int i = 0; i < 3; ++i)
        fact += " " + listRow(list, i);
    return fact;
}

// Injected as raw input and not sent to a control, so the key goes the way a real one does and
// reaches the window that has the focus.
void sheetKey(int vk) {
    RawInput in;
    in.kind = RawInput::Kind::KeyDown;
    in.vk = vk;
    injectInput(in);
    in.kind = RawInput::Kind::KeyUp;
    injectInput(in);
}

void sheetClick(HWND window, POINT client) {
    // Raw input takes screen coordinates. The move comes first so that the pointer is over the
    // target when the button goes down.
    ClientToScreen(window, &client);
    RawInput in;
    in.point = client;
    in.kind = RawInput::Kind::MouseMove;
    injectInput(in);
    in.kind = RawInput::Kind::ButtonDown;
    injectInput(in);
    in.kind = RawInput::Kind::ButtonUp;
    injectInput(in);
}

HWND currentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

// Looks for the up-down on the page that is showing, so it has to be called while the first page
// is active.
std::string spinPosition(HWND sheet) {
    return std::to_string(SendMessage(GetDlgItem(currentPage(sheet), kSpin), UDM_GETPOS32, 0, 0));
}

// Gives the up-down its range of 0 to 255 and the position, then presses
// the key in its edit.
void spinFrom(HWND sheet, int position, int vk) {
    HWND page = currentPage(sheet);
    // The range comes first: an up-down starts with a range of 0 to 100, which has no room for the
    // position 255.
    SendMessage(GetDlgItem(page, kSpin), UDM_SETRANGE32, 0, 255);
    SendMessage(GetDlgItem(page, kSpin), UDM_SETPOS32, 0, position);
    // The key goes to the focused window, so the edit needs the focus before the key is injected.
    SetFocus(GetDlgItem(page, kSpinEdit));
    sheetKey(vk);
}

// The frame's picture with the sheet's laid over it where it stands.
PixelBuffer sheetOverFrame(HWND frame, HWND sheet) {
    // Carries out pending painting in both windows, so that neither surface is copied half drawn.
    UpdateWindow(frame);
    UpdateWindow(sheet);
    const PixelBuffer* under = topLevelSurface(frame);
    const PixelBuffer* over = topLevelSurface(sheet);
    PixelBuffer picture = under ? *under : PixelBuffer();
    // Without a surface for the sheet the picture is the frame alone.
    if (!over)
        return picture;
    RECT f{}, r{};
    GetWindowRect(frame, &f);
    GetWindowRect(sheet, &r);
    // Both rectangles are in screen coordinates, so their difference is the sheet's place in the
    // frame's picture.
    for (int y = 0; y < over->height(); ++y)
        for (int x = 0; x < over->width(); ++x)
            picture.setPixel(r.left - f.left + x, r.top - f.top + y, over->pixel(x, y));
    return picture;
}

// Queues five steps that together add seven facts, the number runSheetScene checks for. They hold
// the run by reference, so it has to live until the sheet has closed.
void scriptSteps(SheetRun& run, SheetSceneFrame* frame) {
    run.steps.emplace_back([&run, frame](HWND sheet) {
        // Over the middle of the frame, for the picture.
        RECT f{}, r{};
        GetWindowRect(frame->m_hWnd, &f);
        GetWindowRect(sheet, &r);
        // Half of the spare room goes to the left and to the top: a sheet 300 wide over the 640
        // wide frame starts 170 pixels in.
        SetWindowPos(sheet, nullptr, f.left + (f.right - f.left - (r.right - r.left)) / 2,
                     f.top + (f.bottom - f.top - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        HWND tab = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETTABCONTROL, 0, 0));
        std::string tabs = "tabs";
        const auto count = static_cast<int>(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[64] = {};
            TCITEM item;
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessage(tab, TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            tabs += std::string(" ") + text;
        }
        run.facts->push_back(tabs);
        HWND apply = GetDlgItem(sheet, ID_APPLY_NOW);
        // Gives 0 both when the sheet has no Apply button and when it has a hidden one.
        run.facts->push_back(std::string("apply-shown ") + (apply && IsWindowVisible(apply) ? "1" : "0"));
        // Up at 255 and, in the next step, Down at 0 try the two ends of the range. The position
        // is read one step later, once the loop has handled the key.
        spinFrom(sheet, 255, VK_UP);
    });
    // Two steps share this text and run after this function has returned, so it is held by a
    // shared pointer.
    auto spun = std::make_shared<std::string>("spin");
    run.steps.emplace_back([spun](HWND sheet) {
        *spun += " " + spinPosition(sheet);
        spinFrom(sheet, 0, VK_DOWN);
    });
    run.steps.emplace_back([&run, spun, frame](HWND sheet) {
        run.facts->push_back(*spun + " " + spinPosition(sheet));
        run.facts->push_back(addDemoList(currentPage(sheet)));
        HWND bar = frame->toolBar.m_hWnd;
        // Checked is 1 and enabled is 4, so the state that is set is 5. Leaving out the enabled
        // bit would grey the button.
        SendMessage(bar, TB_SETSTATE, kItalic, MAKELPARAM(TBSTATE_CHECKED | TBSTATE_ENABLED, 0));
        run.facts->push_back("toolbar-state " + std::to_string(kItalic) + " " +
                             std::to_string(SendMessage(bar, TB_GETSTATE, kItalic, 0)));
        int edges[8] = {};
        const auto parts = SendMessage(frame->statusBar.m_hWnd, SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges));
        std::string line = "status-parts " + std::to_string(parts);
        // SB_GETPARTS answers the number of parts, which may be larger than the array, hence the
        // second limit. An edge of -1 means the part reaches to the right end of the bar.
        for (int i = 0; i < parts && i < 8; ++i)
            line += " " + std::to_string(edges[i]);
        run.facts->push_back(line);
        UpdateWindow(sheet);
    });
    run.steps.emplace_back([&run, frame](HWND sheet) {
        *run.pixels = sheetOverFrame(frame->m_hWnd, sheet);
        // A click on the second tab.
        HWND tab = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETTABCONTROL, 0, 0));
        RECT r{};
        SendMessage(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
        // Drops what was logged when the sheet opened, so that the next step reports just the
        // notifications this click causes. The picture above is taken before the click and so
        // shows the first page.
        run.pageLog.clear();
        sheetClick(tab, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    });
    run.steps.emplace_back([&run](HWND sheet) {
        std::string line = "page2";
        // Cuts the page's name off, so "Page1 PSN_KILLACTIVE" adds "PSN_KILLACTIVE" to the line.
        for (const std::string& heard : run.pageLog)
            line += " " + heard.substr(heard.find(' ') + 1);
        run.facts->push_back(line);
        // OK comes after the line is stored, because closing makes the active page hear another
        // PSN_KILLACTIVE.
        SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
}

}  // namespace

bool runSheetScene(std::vector<std::string>* facts, PixelBuffer* pixels, bool onInstalledScreen) {
    // Declared first and so destroyed last, after the application object and the sheet. It stays
    // empty when the caller already has a screen installed.
    std::optional<uitest::Screen> headless;
    if (!onInstalledScreen)
        headless.emplace(SIZE{800, 600});
    RegisterControlClasses();
    SheetSceneApp app;
    const HINSTANCE module = registerProbeResources();
    app.m_hInstance = module;
    auto* frame = new SheetSceneFrame;  // deleted with its window
    if (!frame->Create(nullptr, "Sheet scene", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 640, 480})) {
        facts->push_back("error the frame was not created");
        return false;
    }
    app.m_pMainWnd = frame;
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    if (!frame->toolBar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS) ||
        !frame->toolBar.LoadToolBar(module, kSheetToolBar) || !frame->statusBar.Create(frame) ||
        !frame->statusBar.SetIndicators(indicators, 3)) {
        facts->push_back("error the frame's bars were not made");
        frame->DestroyWindow();
        return false;
    }
    // A plain pane fills what the bars leave.
    CreateWindowEx(WS_EX_CLIENTEDGE, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame->m_hWnd,
                   reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(AFX_IDW_PANE_FIRST)), nullptr, nullptr);
    frame->statusBar.SetPaneText(0, "Ready");
    frame->RecalcLayout();
    // A count of 0 is the idle pass in which MFC updates the tool-bar buttons and the status-bar
    // indicators.
    app.OnIdle(0);  // the bars' first update
    uitest::Screen::pump();

    // Declared before the sheet, which is given their addresses, so they are still there when the
    // sheet is destroyed.
    SheetScenePage page1("Page1");
    SheetScenePage page2("Page2");
    const BYTE* data = nullptr;
    DWORD size = 0;
    for (auto [page, id] : {std::pair{&page1, kPage1Template}, std::pair{&page2, kPage2Template}}) {
        if (!findResourceBytes(module, MAKEINTRESOURCE(id), RT_DIALOG, &data, &size) ||
            !page->InitModalIndirect(data, size)) {
            facts->push_back("error page template " + std::to_string(id) + " was not read");
            frame->DestroyWindow();
            return false;
        }
    }
    CPropertySheet sheet("Demo", frame);
    // Has to be set before DoModal, since the flags are read when the sheet is made. The
    // apply-shown fact checks its effect.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);

    SheetRun run;
    run.facts = facts;
    run.pixels = pixels;
    g_sheetRun = &run;
    bool complete = true;
    try {
        scriptSteps(run, frame);
        const INT_PTR answer = sheet.DoModal();
        // The sheet must end with OK, with no step left and seven facts gathered, so the caller's
        // list has to be empty on entry. A sheet cancelled by the idle handler fails on the
        // answer.
        complete = answer == IDOK && run.steps.empty() && facts->size() == 7;
        if (!complete)
            facts->push_back("error the sheet answered " + std::to_string(answer) + " with " +
                             std::to_string(run.steps.size()) + " steps left");
    } catch (const HeadlessScriptError& e) {
        facts->push_back(std::string("error ") + e.what());
        complete = false;
    }
    // The run is a local of this function, so the global is cleared before the frame's destruction
    // sends more messages.
    g_sheetRun = nullptr;
    frame->DestroyWindow();
    return complete;
}

}  // namespace VNT::Probe
