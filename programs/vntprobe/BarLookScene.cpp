/*
 * Builds a frame window with docked and floating command bars under a chosen theme, plays scripted
 * mouse and key input into it, and reports what it saw as fact strings and one picture. The small
 * measurements run one after the other on the same live bars, and the picture comes after them, so
 * each measurement has to put back what it changed. Input is queued in the screen's script and
 * takes effect when the screen runs. The picture and the sampled pixels are therefore taken by a
 * call queued between opening the menus and closing them, and the facts drawn from them are added
 * once the script has finished.
 */
#include "BarLookScene.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBarAnimation.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DialogBar.h"
#include "toolkit/commandbars/bars/DockContext.h"
#include "toolkit/commandbars/bars/MenuBar.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/bars/ShadowsManager.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MenuSoundPlayer.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/Office2003Theme.h"
#include "toolkit/commandbars/paint/OfficeTheme.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/system/MultiMonitor.h"
#include "toolkit/common/registerToolkitCommon.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace VNT::Probe {

namespace {

using namespace win;

// The simulated screen, its work area and the frame all share this size, so the frame fills the
// screen from its origin.
constexpr int kLookW = 800, kLookH = 600;

// The frame that hosts the bars: it lays them out again when its size changes and answers for
// their commands.
class BarLookSite : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SIZE) {
            // The id range 0 to 0xFFFF covers every child window, so all docked bars take part in
            // the layout.
            RepositionBars(0, 0xFFFF, 0);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Every command has a handler, so the bars show enabled.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        // The condition groups as (command or update) ? TRUE : base, so both codes count as
        // handled for any id, without a real handler being run.
        return code == CN_COMMAND || code == CN_UPDATE_COMMAND_UI ? TRUE : CWnd::OnCmdMsg(id, code, extra, info);
    }
};

// Builds the menu from the inside out: each popup is attached to its parent and from then on
// belongs to it. The caller owns only the returned bar, and destroying that one handle frees the
// popups too. "Recent" is the only popup inside File, which the scene relies on when it looks that
// entry up by control type.
HMENU makeLookMenu() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU recent = CreatePopupMenu();
    AppendMenu(recent, MF_STRING, 221, "&1 scene.vnt");
    AppendMenu(recent, MF_STRING, 222, "&2 level.vnt");
    AppendMenu(file, MF_STRING, 211, "&New");
    AppendMenu(file, MF_STRING, 212, "&Open...");
    AppendMenu(file, MF_STRING | MF_CHECKED, 213, "&Auto Save");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
    AppendMenu(file, MF_STRING, 214, "E&xit");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    HMENU edit = CreatePopupMenu();
    AppendMenu(edit, MF_STRING, 231, "&Undo");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    return bar;
}

// Adds count buttons with consecutive ids and captions numbered from 1. With firstId 300 and
// prefix "S", the third button gets id 302 and caption "S3", and starts a new group.
void addButtons(CSTKToolBar* bar, int firstId, int count, const char* prefix) {
    for (int i = 0; i < count; ++i) {
        if (i == 2)
            bar->GetControls()->Add(stkControlButton, firstId + i)->SetBeginGroup(TRUE);
        else
            bar->GetControls()->Add(stkControlButton, firstId + i);
        // Both branches append, so the button just added is the last one on the bar.
        CSTKControl* control = bar->GetControl(bar->GetControlCount() - 1);
        control->SetCaption((prefix + std::to_string(i + 1)).c_str());
        control->SetStyle(stkButtonCaption);
    }
}

// The control's rectangle is in the bar's client coordinates, while the cursor needs screen
// coordinates. A rectangle from (10, 0) to (50, 20) has its centre at (30, 10), which is then
// shifted by the bar's place on the screen.
POINT screenCentre(CSTKCommandBar* bar, const CSTKControl* control) {
    const RECT& r = control->GetRect();
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(bar->GetSafeHwnd(), &at);
    return at;
}

// The first cast that succeeds names the look, so a theme class that derives from another one
// tested here has to be tested before it. A manager that matches none of them is "classic".
const char* lookName(CSTKPaintManager* pm) {
    if (dynamic_cast<STKPaintThemes::CSTKWhidbeyTheme*>(pm))
        return "neutral";
    if (dynamic_cast<STKPaintThemes::CSTKOffice2003Theme*>(pm))
        return "gradient";
    if (dynamic_cast<STKPaintThemes::CSTKOfficeTheme*>(pm))
        return "flat";
    return "classic";
}

// Dragging the dialog bar's right edge towards its left edge
// stops at the smallest width it allows.
void dialogBarMinimum(CSTKCommandBars& bars, CSTKDialogBar* explorer, uitest::Screen& screen,
                      std::vector<std::string>* facts) {
    RECT r;
    GetWindowRect(explorer->GetSafeHwnd(), &r);
    // Kept so that the width lost in the drag can be restored before the picture is taken.
    const SIZE before = explorer->GetDockedClientSize();
    const int y = (r.top + r.bottom) / 2;
    CSTKDockContext* context = explorer->GetDockContext();
    // The right side of a window rectangle is exclusive, so the last pixel that belongs to the bar
    // is right - 1.
    context->BeginResize(HTRIGHT, r.right - 1, y);
    // Moves one pixel at a time, as a real drag would, down to 11 pixels from the left edge. For a
    // bar from 0 to 140 the positions run from 138 to 11, and the width left at the end is the
    // fact.
    for (int x = r.right - 2; x > r.left + 10; --x)
        context->StretchDialogBar(x, y);
    screen.run();
    RECT narrow;
    GetWindowRect(explorer->GetSafeHwnd(), &narrow);
    facts->push_back("dialogbar-min " + std::to_string(narrow.right - narrow.left));
    explorer->SetDockedClientSize(before);
    bars.RecalcFrameLayout(FALSE);
}

// A button of the standard bar checked with animation on fades
// in: the alphas of the steps it shows before its final picture.
void buttonFade(CSTKToolBar* standard, uitest::Screen& screen, std::vector<std::string>* facts) {
    // Animation is on only inside this function, so the other measurements and the picture are not
    // caught halfway through a fade.
    standard->EnableAnimation(TRUE);
    screen.run();
    CSTKControl* button = standard->GetControl(0);
    CSTKCommandBarAnimation* animation = standard->GetAnimation();
    // The check mark is set under the lock, so that the change is shown by the explicit Redraw of
    // the button's rectangle and not by a redraw of its own.
    standard->LockRedraw();
    button->SetChecked(TRUE);
    standard->UnlockRedraw(FALSE);
    standard->Redraw(&button->GetRect(), TRUE);
    std::string fade = "fade";
    // The animation's list runs empty when the fade is over. The limit of ten rounds keeps a fade
    // that never ends from hanging the scene.
    for (int tick = 0; tick < 10 && !animation->GetAnimations().empty(); ++tick) {
        // The stored step is one ahead of the picture on show: a step of 3 means step 2 was drawn,
        // so the alpha of 2 is recorded. Values outside 1 to 5 add nothing to the fact.
        const int drawn = animation->GetAnimations()[0]->step - 1;
        if (drawn >= 1 && drawn <= 5)
            fade += " " + std::to_string(CSTKCommandBarAnimation::StepAlpha(drawn));
        // Goes a little past one period so that the animation's timer is due when the screen runs.
        screen.script().advance(kAnimationPeriod + 5);
        screen.run();
    }
    // Alphas from a fade that did not finish in ten rounds are dropped in favour of the failure
    // text.
    facts->push_back(animation->GetAnimations().empty() ? fade : "fade unfinished");
    button->SetChecked(FALSE);
    standard->EnableAnimation(FALSE);
    screen.run();
}

// A floating bar pushed far off the work area keeps a strip on it.
void floatClamp(std::vector<std::string>* facts) {
    // The fact is the width of the strip left on the work area. If that area ends at 800, the
    // rectangle asked for spans 1300 to 1400, and a clamped left edge of 780 would be reported as
    // 20.
    const RECT work = CSTKMultiMonitor::Instance().GetWorkAreaAtCursor();
    const RECT off{work.right + 500, 100, work.right + 600, 140};
    const RECT kept = CSTKDockContext::ClampToWorkArea(off);
    facts->push_back("float-clamp " + std::to_string(work.right - kept.left));
}

// The build bar dragged by its gripper into the frame floats; its
// dock context's toggle docks it back at its place.
void dragBuildBar(BarLookSite& site, CSTKToolBar* build, uitest::Screen& screen, std::vector<std::string>* facts) {
    RECT r;
    GetWindowRect(build->GetSafeHwnd(), &r);
    // Three pixels in from the left edge, at half height, is where the bar's gripper is pressed.
    const POINT grip{r.left + 3, (r.top + r.bottom) / 2};
    // This only queues the drag. The bar moves during the run that follows, so its position must
    // not be read before that.
    screen.script().moveTo(grip).down().moveTo(POINT{400, 300}).moveTo(POINT{410, 320}).up();
    screen.run();
    // Read before the toggle, which changes the position again. A bar that floated and came back
    // to the top gives "drag floating back".
    const bool floated = build->GetPosition() == stkBarFloating;
    build->GetDockContext()->ToggleDocking();
    site.RepositionBars(0, 0xFFFF, 0);
    screen.run();
    facts->push_back(std::string("drag ") + (floated ? "floating" : "docked") +
                     (build->GetPosition() == stkBarTop ? " back" : " lost"));
}

}  // namespace

// Both pointers are written through without a check and must not be null. The picture is filled
// only if the bars could be made; on failure the last fact gives the reason.
bool runBarLookScene(int theme, std::vector<std::string>* facts, win::PixelBuffer* pixels) {
    // The toolkit's classes and the control classes are registered before any window or bar is
    // created from them.
    registerToolkitCommon();
    registerToolkitCommandBars();
    RegisterControlClasses();
    uitest::Screen screen(SIZE{kLookW, kLookH});
    screen.backend().setWorkArea(RECT{0, 0, kLookW, kLookH});
    // The theme is chosen before the first bar exists, so the bars are created and measured under
    // it.
    CSTKPaintManager::SetTheme(theme);
    BarLookSite site;
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_APPWORKSPACE));
    if (!site.CreateEx(0, cls, "bar-look", WS_POPUP | WS_VISIBLE, 0, 0, kLookW, kLookH, nullptr, nullptr)) {
        facts->push_back("the window cannot be made");
        CSTKPaintManager::Done();
        return false;
    }
    SetForegroundWindow(site.GetSafeHwnd());
    bool made = true;
    {
        // The inner block ends the life of the bars before the site's window is destroyed, since
        // they hold a pointer to the site.
        CSTKCommandBars bars;
        bars.SetSite(&site);
        bars.EnableDocking();
        // The cast gives null if the class cannot make the object, and the combined check further
        // down reports that.
        auto* menuBar = dynamic_cast<CSTKMenuBar*>(STKMenuBarClass->CreateObject());
        HMENU menu = makeLookMenu();
        if (menuBar) {
            menuBar->SetCommandBars(&bars);
            menuBar->SetTitle("Menu Bar");
            bars.SetMenuBar(menuBar);
        }
        CSTKToolBar* standard = bars.AddToolBar("Standard", 7101);
        CSTKToolBar* build = bars.AddToolBar("Build", 7102);
        CSTKToolBar* floating = bars.AddToolBar("Floating", 7103);
        auto* explorer = static_cast<CSTKDialogBar*>(bars.AttachToolBar(new CSTKDialogBar, "Explorer", 7104));
        if (!explorer || !bars.DockCommandBar(explorer, stkBarLeft)) {
            facts->push_back("the dialog bar cannot be made");
            made = false;
        }
        // The tests run from left to right and stop at the first failure, so the menu bar is
        // docked only if it exists and loads its menu only once docked.
        if (!menuBar || !bars.DockCommandBar(menuBar, 0) || !menuBar->LoadMenu(menu) || !standard || !build ||
            !floating) {
            facts->push_back("the bars cannot be made");
            made = false;
        }
        // Runs on success and failure alike and takes the popups with it, so nothing below may use
        // this handle.
        DestroyMenu(menu);
        if (made) {
            // The id ranges 300 to 304, 320 to 323 and 340 to 342 do not overlap each other or the
            // ids in the menu.
            addButtons(standard, 300, 5, "S");
            addButtons(build, 320, 4, "B");
            addButtons(floating, 340, 3, "T");
            // The dialog bar hosts a list.
            explorer->SetDockedClientSize(SIZE{140, 200});
            HWND list = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 10, 10,
                                       explorer->GetSafeHwnd(), nullptr, nullptr, nullptr);
            for (const char* item : {"scene.vnt", "level.vnt", "props", "sounds"})
                SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
            explorer->SetChild(list);
            // The standard bar must have its final place here, because its rectangle decides where
            // the build bar is docked.
            site.RepositionBars(0, 0xFFFF, 0);
            // The build bar joins the standard bar's row, to its right.
            RECT row;
            GetWindowRect(standard->GetSafeHwnd(), &row);
            // Same top and bottom as the standard bar, starting 8 pixels to its right and 100
            // wide. If that bar ends at 200, this spans 208 to 308.
            RECT beside{row.right + 8, row.top, row.right + 108, row.bottom};
            bars.GetDockBar(0)->DockCommandBar(build, &beside);
            bars.FloatCommandBar(floating);
            // A floating bar does not get its size from the frame's layout, so the size is worked
            // out first and the window is then moved to fit it.
            const SIZE size = floating->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
            floating->MoveWindow(RECT{480, 300, 480 + size.cx, 300 + size.cy});
            site.RepositionBars(0, 0xFFFF, 0);
            screen.run();

            CSTKPaintManager* pm = CSTKPaintManager::Instance();
            facts->push_back("theme " + std::to_string(pm->GetCurrentTheme()));
            facts->push_back(std::string("look ") + lookName(pm));

            dialogBarMinimum(bars, explorer, screen, facts);
            buttonFade(standard, screen, facts);
            floatClamp(facts);
            dragBuildBar(site, build, screen, facts);
            screen.run();

            // File is the first entry of the menu bar. Both pointers may be null, and the later
            // steps test for that and then leave their defaults in place.
            CSTKControl* file = menuBar->GetControlCount() > 0 ? menuBar->GetControl(0) : nullptr;
            CSTKCommandBar* fileMenu = file ? file->GetCommandBar() : nullptr;
            bool submenu = false;
            std::string shadow = "none";
            std::uint32_t edge = 0, frame = 0, faceTop = 0;
            auto& s = screen.script();
            if (file)
                s.click(menuBar->GetSafeHwnd(), [&] {
                    const RECT& r = file->GetRect();
                    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                }());
            // The popup's window exists only after the queued click has been played, so the lookup
            // has to wait inside this call. The first popup control in the File menu is "Recent".
            s.call([&] {
                // The menu is open: rest on "Recent" to open its submenu.
                CSTKControl* recent = fileMenu && fileMenu->GetSafeHwnd()
                                          ? fileMenu->GetControls()->FindControl(stkControlPopup, 0, FALSE, FALSE)
                                          : nullptr;
                if (recent)
                    SetCursorPos(screenCentre(fileMenu, recent).x, screenCentre(fileMenu, recent).y);
            });
            // Lets the hover delay pass, so that the submenu has time to open before it is looked
            // at.
            s.advance(1000);
            // Everything that needs the open menus is gathered in this one call, because the
            // Escape keys queued after it close them. The locals are captured by reference and
            // stay alive until the script has run.
            s.call([&] {
                CSTKControl* recent =
                    fileMenu ? fileMenu->GetControls()->FindControl(stkControlPopup, 0, FALSE, FALSE) : nullptr;
                CSTKCommandBar* sub = recent ? recent->GetCommandBar() : nullptr;
                submenu = sub && sub->GetSafeHwnd() && sub->IsVisible();
                // The open menu's shadow below it: its depth and kind.
                CSTKShadowsManager& shadows = CSTKShadowsManager::Instance();
                for (auto* s : shadows.GetShadows())
                    if (s->GetOwner() == fileMenu && s->IsHorizontal() && !s->IsControlShadow()) {
                        RECT r;
                        GetWindowRect(s->GetSafeHwnd(), &r);
                        // The height of the horizontal shadow window is its depth: a window from
                        // 200 to 204 with alpha shadows supported gives "4 layered". If several
                        // match, the last one counts.
                        shadow = std::to_string(r.bottom - r.top) +
                                 (shadows.IsAlphaShadowsSupported() ? " layered" : " solid");
                    }
                *pixels = screen.screen();
                // The menu's top row under the File button, one pixel in
                // from the button's left edge, and the menu's frame beside
                // the button.
                if (fileMenu && fileMenu->GetSafeHwnd()) {
                    // A menu found here implies that the File control exists too, as the one was
                    // taken from the other.
                    RECT menuRect{0, 0, 0, 0}, fileRect = file->GetRect();
                    GetWindowRect(fileMenu->GetSafeHwnd(), &menuRect);
                    POINT fileRight{fileRect.right, fileRect.top};
                    ClientToScreen(menuBar->GetSafeHwnd(), &fileRight);
                    // Both samples lie on the menu's top row, one under the File button and one to
                    // the right of it. They differ only where the frame line is interrupted below
                    // the button.
                    edge = pixels->pixel(menuRect.left + 4, menuRect.top);
                    frame = pixels->pixel(fileRight.x + 4, menuRect.top);
                }
                RECT standardRect{0, 0, 0, 0};
                GetWindowRect(standard->GetSafeHwnd(), &standardRect);
                faceTop = pixels->pixel((standardRect.left + standardRect.right) / 2, standardRect.top + 1);
            });
            // One key for each level that may be open: the submenu, the menu, and the menu bar's
            // own tracking.
            s.key(VK_ESCAPE).key(VK_ESCAPE).key(VK_ESCAPE);
            // The whole script since the click plays here, so the results below are not valid any
            // earlier.
            screen.run();
            facts->push_back(std::string("submenu ") + (submenu ? "open" : "closed"));
            facts->push_back("shadow-depth " + shadow);
            // The menu's sound comes from the user's sound scheme.
            facts->push_back(std::string("sound ") +
                             (CSTKMenuSoundPlayer::SchemeSoundFile("MenuPopup").empty() ? "none" : "scheme"));
            // The flat looks join a menu to the button that opened it: no
            // frame line where they meet.
            facts->push_back(std::string("menu-edge ") + (edge != frame ? "joined" : "framed"));
            char hex[16];
            // Keeps the low 24 bits and pads to six digits, so 0xFF00D6E5 is written as "00D6E5".
            std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(faceTop & 0xFFFFFF));
            facts->push_back(std::string("face-top ") + hex);
            // Tracking ends while the bars still exist; they go at the end of this block.
            CSTKMouseManager::Instance().SendTrackLostAll();
        }
    }
    site.DestroyWindow();
    CSTKPaintManager::Done();
    return made;
}

}  // namespace VNT::Probe
