/*
 * Opens the customise sheet from a frame's own command and works through it with a script that
 * grows while it runs. Each stage queues the input for the next dialog and then makes the call
 * that opens it, so the answers are already waiting when that dialog appears. The steps write
 * their results into locals of runCustomizeScene, which become facts after the run. The command
 * bars live in an inner block, so they are gone before the site window is destroyed and the paint
 * manager is shut down.
 */
#include "CustomizeScene.h"

#include "platform/comctl/propsheet/PropertySheets.h"
#include "platform/comctl/tab/TabMessages.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/MenuBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/registerToolkitCommon.h"
#include "toolkit/customize/editor/ImageEditorDlg.h"
#include "toolkit/customize/pages/CommandsPage.h"
#include "toolkit/customize/pages/NewToolbarDlg.h"
#include "toolkit/customize/pages/ToolbarsPage.h"
#include "toolkit/customize/sheet/CustomizeSheet.h"

#include <string>

namespace VNT::Probe {

namespace {

using namespace win;

constexpr int kCustW = 1024, kCustH = 768;

class CustomizeSceneApp : public CWinApp {
public:
    CustomizeSceneApp() : CWinApp("Customize") {}
};

// The frame: its customise command opens the sheet over its bars.
class CustomizeSite : public CWnd {
public:
    // Borrowed from the running scene, which sets both pointers before the customise command is
    // posted; the site frees neither.
    CSTKCommandBars* bars = nullptr;
    HMENU menu = nullptr;
    INT_PTR lastResult = -1;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SIZE) {
            // The id range 0 to 0xFFFF lets every child bar take part in the layout.
            RepositionBars(0, 0xFFFF, 0);
            return 0;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == kIdCustomize) {
            lastResult = STKRunCustomizeSheetForMenu(bars, this, menu);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Claims a handler for each command and each update request. MFC disables commands that nobody
    // handles, and this frame has no handlers for ids such as 0xE100.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        return code == CN_COMMAND || code == CN_UPDATE_COMMAND_UI ? TRUE : CWnd::OnCmdMsg(id, code, extra, info);
    }
};

// Appending with MF_POPUP hands each submenu to the bar, so the caller only has to destroy the
// returned menu.
HMENU makeCustomizeMenu() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 0xE100, "&New");
    AppendMenu(file, MF_STRING, 0xE101, "&Open...");
    AppendMenu(file, MF_STRING, 0xE103, "&Save");
    HMENU edit = CreatePopupMenu();
    AppendMenu(edit, MF_STRING, 0xE12B, "&Undo");
    AppendMenu(edit, MF_STRING, 0xE123, "Cu&t");
    HMENU view = CreatePopupMenu();
    AppendMenu(view, MF_STRING, kIdCustomize, "&Customize...");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
    return bar;
}

// A null sheet yields just "sheet". Each ampersand is dropped, so "&Toolbars" becomes "Toolbars",
// and names are cut at 63 characters by the buffer.
std::string tabsFact(CSTKCustomizeSheet* sheet) {
    std::string fact = "sheet";
    CTabCtrl* tabs = sheet ? sheet->GetTabControl() : nullptr;
    for (int i = 0; tabs && i < tabs->GetItemCount(); ++i) {
        char text[64] = {};
        TCITEM item;
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        tabs->GetItem(i, &item);
        std::string name;
        for (const char* c = text; *c; ++c)
            if (*c != '&')
                name += *c;
        fact += " " + name;
    }
    return fact;
}

// The result is in screen coordinates, as needed for moveTo, while move takes a point relative to
// a window.
POINT centreOnScreen(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

bool runCustomizeScene(std::vector<std::string>* facts, win::PixelBuffer* pixels) {
    registerToolkitCommon();
    registerToolkitCommandBars();
    uitest::Screen screen(SIZE{kCustW, kCustH});
    screen.backend().setWorkArea(RECT{0, 0, kCustW, kCustH});
    CustomizeSceneApp app;
    CSTKPaintManager::SetTheme(2);
    CustomizeSite site;
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_APPWORKSPACE));
    if (!site.CreateEx(0, cls, "customize", WS_POPUP | WS_VISIBLE, 0, 0, kCustW, kCustH, nullptr, nullptr)) {
        facts->push_back("the window cannot be made");
        CSTKPaintManager::Done();
        return false;
    }
    SetForegroundWindow(site.GetSafeHwnd());
    // Failures inside the block clear this flag instead of returning, so the menu, the site and
    // the paint manager still go through the common ending.
    bool made = true;
    {
        CSTKCommandBars bars;
        bars.SetSite(&site);
        bars.SetCustomizable(TRUE);
        bars.EnableDocking();
        site.bars = &bars;
        site.menu = makeCustomizeMenu();
        auto* menuBar = dynamic_cast<CSTKMenuBar*>(STKMenuBarClass->CreateObject());
        if (menuBar) {
            menuBar->SetCommandBars(&bars);
            menuBar->SetTitle("Menu Bar");
            bars.SetMenuBar(menuBar);
        }
        CSTKToolBar* standard = bars.AddToolBar("Standard", 7101);
        // The order of the tests matters: the null check guards the two calls on the menu bar, and
        // the bar is docked before its menu is loaded.
        if (!menuBar || !bars.DockCommandBar(menuBar, 0) || !menuBar->LoadMenu(site.menu) || !standard) {
            facts->push_back("the bars cannot be made");
            made = false;
        }
        if (made) {
            for (int id : {0xE100, 0xE101, 0xE103}) {
                CSTKControl* c = standard->GetControls()->Add(stkControlButton, id);
                c->SetCaption(id == 0xE100 ? "&New" : id == 0xE101 ? "&Open" : "&Save");
                c->SetStyle(stkButtonCaption);
            }
            site.RepositionBars(0, 0xFFFF, 0);
            screen.run();

            // The script's steps capture these by reference, so they must outlive screen.run(). A
            // value still at -1 or "none" afterwards can mean that its step was never reached.
            CSTKCustomizeSheet* sheet = nullptr;
            CSTKToolBar* added = nullptr;
            int dragMove = -1, dragCopy = -1, dragEscape = -1, undos = -1;
            std::string second = "none", newBar = "none", pencilSame = "none", image = "none";
            UINT renameTaken = 0;
            auto& s = screen.script();
            // Posted rather than sent, so this step can finish before the command opens the sheet.
            s.call([&] { PostMessage(site.GetSafeHwnd(), WM_COMMAND, kIdCustomize, 0); });
            s.call([&] {
                sheet = dynamic_cast<CSTKCustomizeSheet*>(bars.GetCustomizeDialog());
                if (!sheet)
                    return;
                facts->push_back(tabsFact(sheet));
                // The first customise command is still running here; a result of IDCANCEL shows
                // that the second call was turned down.
                second = STKRunCustomizeSheetForMenu(&bars, &site, site.menu) == IDCANCEL ? "cancel" : "shown";
                // "&New..." through its dialog: Enter takes the proposal.
                auto& q = screen.script();
                q.key(VK_RETURN);
                q.call([&] {
                    // The new bar is expected at the end of the collection; a built-in bar found
                    // there is reported as "none".
                    added = dynamic_cast<CSTKToolBar*>(bars.GetAt(bars.GetCount() - 1));
                    newBar = added && !added->IsBuiltIn() ? added->GetTitle().GetString() : "none";
                    // "Standard" is already the title of the other tool bar, so the check is given
                    // a name it has to refuse.
                    renameTaken = CSTKNewToolbarDlg::CheckName(&bars, "Standard", added, nullptr);
                    // The new bar must have its place before its centre is used as the drop
                    // target.
                    site.RepositionBars(0, 0xFFFF, 0);
                    // Page 1 is Commands, counted from zero; its list has to be showing for the
                    // drags to hit it.
                    sheet->SetActivePage(1);
                    CSTKCustomizeCommandsPage* page = sheet->GetCommandsPage();
                    const HWND list = page->GetCommandsList().GetSafeHwnd();
                    RECT item{};
                    page->GetCommandsList().GetItemRect(0, &item);
                    const POINT from{item.left + 8, (item.top + item.bottom) / 2};
                    const POINT to = centreOnScreen(added->GetSafeHwnd());
                    auto& d = screen.script();
                    // Plain, then with Ctrl, then cancelled by Escape.
                    d.move(list, from).down().moveTo(POINT{to.x - 2, to.y}).moveTo(to).up();
                    // The page pointer is captured by value because it is a local of the enclosing
                    // step, which has ended by the time this runs. Each result is read before the
                    // next drag replaces it.
                    d.call([&, page] { dragMove = page->GetCommandsList().GetLastDragResult(); });
                    d.move(list, from).down().moveTo(POINT{to.x - 2, to.y}).moveTo(to);
                    // Ctrl goes down only once the drag is under way and stays down through the
                    // release, so the drop itself sees it.
                    d.keyDown(VK_CONTROL).up().keyUp(VK_CONTROL);
                    d.call([&, page] { dragCopy = page->GetCommandsList().GetLastDragResult(); });
                    d.move(list, from).down().moveTo(POINT{to.x - 2, to.y}).moveTo(to).key(VK_ESCAPE).up();
                    d.call([&, page] { dragEscape = page->GetCommandsList().GetLastDragResult(); });
                    d.call([&] {
                        // The drops may have changed the bar's contents, so it is laid out again
                        // before its first control is used.
                        site.RepositionBars(0, 0xFFFF, 0);
                        if (added->GetControlCount() == 0)
                            return;
                        // EditControlImage takes no argument, so the button to edit is chosen here
                        // beforehand.
                        bars.SetDragControl(added->GetControl(0));
                        auto& e = screen.script();
                        e.call([&] {
                            CSTKImageEditorDlg* editor = sheet->GetImageEditor();
                            if (!editor)
                                return;
                            CSTKImageEditorPicture& picture = editor->GetPicture();
                            // One press and release makes one complete edit, which is the unit the
                            // undo count below relies on.
                            const auto dot = [&](int x, int y) {
                                picture.ToolDown(POINT{x, y});
                                picture.ToolUp();
                            };
                            dot(3, 3);
                            dot(3, 3);
                            pencilSame = picture.CellColor(3, 3) == kEditorKeyColor ? "transparent" : "drawn";
                            // Columns 0 to 14 of row 8 add 15 edits to the two at (3, 3), which
                            // makes the 17 named in the undo fact.
                            for (int i = 0; i < 15; ++i)
                                dot(i % 16, 8);
                            undos = 0;
                            // Counting consumes the history: the loop runs until Undo reports
                            // nothing left, so the red pixel has to be drawn afterwards.
                            while (picture.Undo())
                                ++undos;
                            // One red pixel is the button's new image.
                            editor->SelectPicker(10);
                            dot(7, 7);
                            // Pending messages are handled first, so the picture can show the red
                            // pixel; the editor is closed only after the copy.
                            uitest::Screen::pump();
                            *pixels = screen.screen();
                            editor->EndDialog(IDOK);
                        });
                        // Runs after the editor has been closed with IDOK, when the button can
                        // have received its image; it then cancels the sheet.
                        e.call([&] {
                            CSTKControl* edited = added->GetControl(0);
                            image = edited && edited->GetCustomIcon() != 0 ? "custom" : "none";
                            sheet->PressButton(PSBTN_CANCEL);
                        });
                        sheet->EditControlImage();
                    });
                });
                // Called last in this step, with the Enter key and the follow-up step already
                // queued.
                sheet->GetToolbarsPage()->OnNewToolbar();
            });
            screen.run();
            if (!sheet) {
                facts->push_back("the sheet did not open");
                made = false;
            } else {
                facts->push_back("second-35001 " + second);
                facts->push_back("new-bar " + newBar);
                // The fact lists Ctrl before plain, although the plain drag ran first.
                facts->push_back("drag copy=" + std::to_string(dragCopy) + " move=" + std::to_string(dragMove) +
                                 " escape=" + std::to_string(dragEscape));
                facts->push_back("undo 17=" + std::to_string(undos));
                facts->push_back("pencil-same " + pencilSame);
                facts->push_back("rename-taken " + std::to_string(renameTaken));
                facts->push_back("image " + image);
            }
            // Done while the bars still exist, since they are destroyed at the end of this block.
            CSTKMouseManager::Instance().SendTrackLostAll();
        }
        // The menu was never attached to the window, so destroying the window would not free it;
        // this call frees the submenus too.
        DestroyMenu(site.menu);
    }
    site.DestroyWindow();
    CSTKPaintManager::Done();
    return made;
}

}  // namespace VNT::Probe
