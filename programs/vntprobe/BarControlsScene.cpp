/*
 * Puts a toolbar of edit, spin, combo and colour controls and a status bar in one window, drives
 * them with scripted and direct input, and reports what they did as lines of text and a final
 * picture. runBarControlsScene builds the window and bars, then hands the controls to the fact
 * helpers in a fixed order, since some of them change state that a later one starts from. The site
 * window is the shared state: it records command ids and carries out the Fill popup's choices.
 * Clicks and keys given to screen.script() take effect in the screen.run() that follows, so
 * results are read after it.
 */
#include "BarControlsScene.h"

#include "platform/mfc/window/CStatusBar.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/ComboBoxList.h"
#include "toolkit/commandbars/controls/ControlColor.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/commandbars/status/StatusBar.h"
#include "toolkit/common/registerToolkitCommon.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/common/tips/ToolInfo.h"
#include "toolkit/controls/color/ColorDialog.h"
#include "resources/vntprobe_resources.h"

#include <cstdlib>
#include <string>

namespace VNT::Probe {

namespace {

using namespace win;

// The window that owns the bars and hears their commands. It does not own the controls it points
// to: addFillButton sets fill, grid and automatic, and they are usable only while the command bars
// live.
class BarControlsSite : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The bars are laid out again over the whole id range, 0 to 0xFFFF. The message ends here,
        // so the base class does not see it.
        if (message == WM_SIZE) {
            RepositionBars(0, 0xFFFF, 0);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The command id is the low word; the high word carries a notification code. A wParam of
        // 0x0001025B gives 0x025B, which is 603.
        const int id = static_cast<int>(wParam & 0xFFFF);
        // Recorded before any action, so ids that have no effect here are noted too; statusFacts
        // reads the last one.
        commands.push_back(id);
        // Commands can arrive before addFillButton has run, and applyFill dereferences both
        // pointers.
        if (fill && grid) {
            // The Fill popup's choices: a grid cell, "Automatic", or the
            // colour dialog opened on the current colour, whose OK applies.
            if (id == kFillGrid)
                applyFill(grid->GetColor());
            else if (id == kFillAutomatic && automatic)
                applyFill(automatic->GetColor());
            else if (id == kFillMoreColors)
                runMoreColors();
        }
        return CWnd::OnCommand(wParam, lParam);
    }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        // Answering TRUE marks every command as handled. MFC disables an item whose command finds
        // no handler, so without this the controls could not be clicked. The effects themselves
        // happen in OnCommand.
        return code == CN_COMMAND || code == CN_UPDATE_COMMAND_UI ? TRUE : CWnd::OnCmdMsg(id, code, extra, info);
    }
    // The button and the grid each keep a colour; setting both together keeps the grid's checked
    // cell in step with the button. Needs fill and grid to be set.
    void applyFill(COLORREF color) {
        fill->SetColor(color);
        grid->SetColor(color);
    }
    // DoModal returns once the dialog has closed, so colorDialog is set just while it runs. That
    // lets the step queued by moreColorsFact reach the dialog. Any result but IDOK leaves the
    // colours alone.
    void runMoreColors() {
        CSTColorDialog dialog(fill->GetColor(), fill->GetColor(), 0, this);
        colorDialog = &dialog;
        const INT_PTR result = dialog.DoModal();
        // The dialog is a local object, so the pointer must not outlast this call.
        colorDialog = nullptr;
        if (result == IDOK)
            applyFill(dialog.GetNewColor());
    }

    // These must match the literal ids in addFillButton. The split button and the grid share 603,
    // so a command with that id from either applies the grid's colour.
    static constexpr int kFillGrid = 603;
    static constexpr int kFillAutomatic = 604;
    static constexpr int kFillMoreColors = 605;
    std::vector<int> commands;
    CSTKControlPopupColor* fill = nullptr;
    CSTKControlColorSelector* grid = nullptr;
    CSTKControlButtonColor* automatic = nullptr;
    // The colour dialog while "More Colors..." runs it.
    CSTColorDialog* colorDialog = nullptr;
};

// The resource manager reads the probe's indicator strings while the
// scene runs.
struct IndicatorStrings {
    // The member initialiser runs before the constructor's body, so this holds the module that was
    // set before the probe's replaced it.
    HINSTANCE before = CSTKResourceManager::Instance().GetResourceModule();
    IndicatorStrings() { CSTKResourceManager::Instance().SetResourceModule(registerProbeResources()); }
    ~IndicatorStrings() { CSTKResourceManager::Instance().SetResourceModule(before); }
    // A copy would put the old module back when it died, while the original still relied on the
    // probe's.
    IndicatorStrings(const IndicatorStrings&) = delete;
    IndicatorStrings& operator=(const IndicatorStrings&) = delete;
};

// The Fill split button's colour popup: the grid, "Automatic" above it and
// "More Colors..." below.
CSTKControlPopupColor* addFillButton(CSTKToolBar* bar, CSTKCommandBars* bars, BarControlsSite* site) {
    // Points into the site, so the grid made below is stored there directly for OnCommand to use.
    CSTKControlColorSelector** grid = &site->grid;
    auto* fill = new CSTKControlPopupColor;
    bar->GetControls()->Add(fill);
    fill->SetID(603);
    fill->SetCaption("Fill");
    fill->SetStyle(stkButtonCaption);
    CSTKPopupBar* menu = CSTKPopupBar::CreatePopupBar(bars);
    // The order of the Add calls fixes the indexes: 0 is "Automatic", 1 the grid and 2 "More
    // Colors...". The scene fetches the last by index 2, so an item added before it shifts that
    // index.
    auto* automatic = static_cast<CSTKControlButtonColor*>(menu->GetControls()->Add(new CSTKControlButtonColor));
    automatic->SetID(604);
    automatic->SetCaption("Automatic");
    automatic->SetColor(RGB(0, 0, 0));
    *grid = static_cast<CSTKControlColorSelector*>(menu->GetControls()->Add(new CSTKControlColorSelector));
    (*grid)->SetID(603);
    (*grid)->SetBeginGroup(TRUE);
    CSTKControl* more = menu->GetControls()->Add(new CSTKControlButton);
    more->SetID(605);
    more->SetCaption("More Colors...");
    more->SetBeginGroup(TRUE);
    fill->SetCommandBar(menu);
    fill->SetColor(RGB(255, 204, 0));
    // With the grid already stored, setting fill is what switches on the colour handling in
    // OnCommand.
    site->fill = fill;
    site->automatic = automatic;
    return fill;
}

// Down on two cells of the open grid, and the tip of cell 21.
void colorFacts(CSTKControlPopupColor* fill, CSTKControlColorSelector* grid, uitest::Screen& screen,
                std::vector<std::string>* facts) {
    fill->OnSetPopup(TRUE);
    screen.run();
    grid->SetSelectedState(1);
    std::string line = "colorgrid";
    // The key goes straight to the grid's hook, so the new selection can be read at once without
    // running the screen. Each start gives one "downN=M" entry, M being the item reached.
    for (const int start : {31, 35}) {
        grid->SetSelectedItem(start);
        grid->OnHookKeyDown(VK_DOWN, 0);
        line += " down" + std::to_string(start) + "=" + std::to_string(grid->GetSelectedItem());
    }
    facts->push_back(line);
    const RECT cell = grid->GetItemRect(21);
    STKToolInfo info;
    info.cbSize = sizeof info;
    // The point is the middle of the cell: edges 40 and 58 give 49. A result of -1 means no tool
    // was hit, reported as "none".
    const INT_PTR tool = grid->OnToolHitTest(POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}, &info);
    facts->push_back("colortip 21 " + std::string(tool != -1 && info.lpszText ? info.lpszText : "none"));
    // The hit test leaves the text to its caller; the fact above has already copied it.
    std::free(info.lpszText);
    grid->SetSelectedItem(25);
    // The same colour that addFillButton gave the button, so both agree again when moreColorsFact
    // starts.
    grid->SetColor(RGB(255, 204, 0));
    fill->OnSetPopup(FALSE);
    screen.run();
}

// "More Colors..." clicked in the open Fill popup: the dialog opens on the
// popup's colour; OK with a new colour applies it to the button and checks
// it in the grid, Escape keeps the colour.
std::string moreColorsFact(BarControlsSite& site, CSTKControl* more, uitest::Screen& screen) {
    auto rgbText = [](COLORREF c) {
        return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
    };
    // Opens the popup, queues a click, a look at the dialog and a closing key, then plays them in
    // one run. Returns the colour the dialog opened on, or "none" if it never opened.
    auto choose = [&](bool ok) {
        site.fill->OnSetPopup(TRUE);
        screen.run();
        CSTKCommandBar* menu = more->GetParent();
        // Read after the popup has been opened and run, so that the item has its place in the
        // menu.
        const RECT r = more->GetRect();
        std::string opened = "none";
        screen.script().click(menu->GetSafeHwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        // Queued between the click and the key because the dialog exists only during that time;
        // after run() returns, colorDialog is null again. Capturing locals by reference works
        // since run() plays the step before choose returns.
        screen.script().call([&] {
            if (!site.colorDialog)
                return;
            opened = rgbText(site.colorDialog->GetCurrentColor());
            if (ok)
                site.colorDialog->SetNewColor(RGB(51, 102, 255), TRUE);
        });
        screen.script().key(ok ? VK_RETURN : VK_ESCAPE);
        screen.run();
        return opened;
    };
    const COLORREF before = site.fill->GetColor();
    std::string fact = "morecolors opened=" + choose(true);
    fact += " ok=" + rgbText(site.fill->GetColor()) + " grid=" + rgbText(site.grid->GetColor());
    // Undoes the OK, so the Escape round starts from the original colour.
    site.fill->SetColor(before);
    site.grid->SetColor(before);
    const std::string opened = choose(false);
    // An unchanged colour alone proves nothing if the dialog failed to open, so "kept" also needs
    // a colour to have been read from it.
    fact += " escape=" + std::string(site.fill->GetColor() == before && opened != "none" ? "kept" : "changed");
    return fact;
}

// The status bar's message pane, and a click on its button pane (NUM):
// what the site heard.
void statusFacts(CSTKStatusBar& status, BarControlsSite& site, uitest::Screen& screen,
                 std::vector<std::string>* facts) {
    const CSTKStatusBarPane* first = status.GetPane(0);
    std::string line = "status pane0";
    if (first && (first->m_nStyle & STK_SBPS_STRETCH))
        line += " stretch";
    if (first && !first->HasBorders())
        line += " noborders";
    facts->push_back(line);
    const int num = status.CommandToIndex(ID_INDICATOR_NUM);
    CSTKStatusBarPane* button = status.GetPane(num);
    if (!button) {
        facts->push_back("status-button missing");
        return;
    }
    // Set before the click, since the pane is to act as a button.
    button->m_bButton = TRUE;
    RECT r{0, 0, 0, 0};
    status.GetItemRect(num, &r);
    // Drops ids left by earlier steps, such as 605 from moreColorsFact, which would otherwise pass
    // for the answer to this click.
    site.commands.clear();
    screen.script().click(status.GetSafeHwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    screen.run();
    facts->push_back(site.commands.empty() ? std::string("status-button nothing")
                                           : "status-button WM_COMMAND " + std::to_string(site.commands.back()));
}

// The rows the combo's list opens with for each item count: its height
// less the borders over the item height.
std::string comboRowsFact(CSTKControlComboBox* combo, uitest::Screen& screen) {
    std::string fact = "combo-rows";
    // A long list, a short one and an empty one, each opened afresh after its items are replaced.
    // The combo is left empty at the end.
    for (const int items : {30, 3, 0}) {
        combo->ResetContent();
        for (int i = 0; i < items; ++i)
            combo->AddString(("Row " + std::to_string(i)).c_str());
        combo->OnSetPopup(TRUE);
        screen.run();
        CSTKControlComboBoxList* list = combo->GetList();
        RECT r{0, 0, 0, 0};
        GetWindowRect(list->GetSafeHwnd(), &r);
        const int itemHeight = list->GetItemHeight();
        // The 4 is the top and bottom borders together: a list 64 high with items of 15 gives (64
        // - 4) / 15 = 4 rows. An item height of zero reports -1 instead of dividing by it.
        fact += " " + std::to_string(items) + "=" +
                std::to_string(itemHeight > 0 ? (r.bottom - r.top - 4) / itemHeight : -1);
        combo->OnSetPopup(FALSE);
        screen.run();
    }
    return fact;
}

// Types "Ap" into the auto-completing combo: the completed text and the
// selected part.
std::string completeFact(CSTKControlComboBox* combo, uitest::Screen& screen) {
    combo->SetAutoCompleteOn(TRUE);
    combo->SetFocused(TRUE);
    screen.run();
    // Shift is held for the first letter only, which gives a capital A and a small p.
    screen.script().keyDown(VK_SHIFT).key('A').keyUp(VK_SHIFT).key('P');
    screen.run();
    // Stays 0-0 when the combo has no edit control.
    int start = 0, end = 0;
    if (combo->GetEditCtrl())
        combo->GetEditCtrl()->GetSel(start, end);
    const std::string fact = std::string("complete Ap ") + combo->GetEditText().GetString() +
                             " sel=" + std::to_string(start) + "-" + std::to_string(end);
    combo->OnHookKeyDown(VK_ESCAPE, 0);
    screen.run();
    return fact;
}

}  // namespace

// Returns true when the window, the toolbar and the status bar were all made. A failure adds a
// line to facts; pixels is left untouched if the window or the toolbar is missing.
bool runBarControlsScene(std::vector<std::string>* facts, win::PixelBuffer* pixels) {
    registerToolkitCommon();
    registerToolkitCommandBars();
    uitest::Screen screen(SIZE{800, 600});
    CSTKPaintManager::SetTheme(0);
    BarControlsSite site;
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_APPWORKSPACE));
    // At 40,40 with 640 by 400, the window ends at 680,440, inside the 800 by 600 screen.
    if (!site.CreateEx(0, cls, "bar-controls", WS_POPUP | WS_VISIBLE, 40, 40, 640, 400, nullptr, nullptr)) {
        facts->push_back("the window cannot be made");
        CSTKPaintManager::Done();
        return false;
    }
    bool made = true;
    {
        // This block closes before DestroyWindow, so the status bar, the command bars and then the
        // strings are destroyed while the site window still exists.
        IndicatorStrings strings;
        CSTKCommandBars bars;
        bars.SetSite(&site);
        bars.EnableDocking();
        CSTKToolBar* bar = bars.AddToolBar("Controls", 7101);
        if (!bar) {
            facts->push_back("the bar cannot be made");
            made = false;
        } else {
            auto* find = static_cast<CSTKControlEdit*>(bar->GetControls()->Add(stkControlEdit, 600));
            find->SetCaption("Find");
            find->SetWidth(140);
            find->SetEditHint("Search");
            auto* count = static_cast<CSTKControlEdit*>(bar->GetControls()->Add(stkControlEdit, 601));
            count->SetCaption("Count");
            count->SetWidth(80);
            count->ShowSpinButtons(TRUE);
            auto* fruit = static_cast<CSTKControlComboBox*>(bar->GetControls()->Add(stkControlComboBox, 602));
            fruit->SetCaption("Fruit");
            fruit->SetWidth(150);
            CSTKControlPopupColor* fill = addFillButton(bar, &bars, &site);
            CSTKControlColorSelector* grid = site.grid;
            CSTKStatusBar status;
            status.SetCommandBars(&bars);
            // Id 0 makes the message pane at index 0, which SetPaneText and statusFacts use. The
            // other two take their texts from string resources, so IndicatorStrings must already
            // be in place.
            static const UINT indicators[] = {0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
            if (!status.Create(&site) || !status.SetIndicators(indicators, 3)) {
                facts->push_back("the status bar cannot be made");
                made = false;
            }
            status.SetPaneText(0, "Ready");
            // The status bar was added after the window got its size, so the bars need a new
            // layout before positions are read for clicks.
            site.RepositionBars(0, 0xFFFF, 0);
            screen.run();
            facts->push_back(comboRowsFact(fruit, screen));
            fruit->ResetContent();
            for (const char* name : {"Apple", "Apricot", "Banana"})
                fruit->AddString(name);
            // None of these begins with "Ap", so Apple and Apricot remain the two candidates for
            // completeFact; they also bring the list to 33 items.
            for (int i = 1; i <= 30; ++i)
                fruit->AddString(("Fruit " + std::to_string(i)).c_str());
            facts->push_back(completeFact(fruit, screen));
            fruit->SetCurSel(0);

            count->SetEditText("7");
            count->SetFocused(TRUE);
            screen.run();
            count->OnHookKeyDown(VK_UP, 0);
            const std::string stepped = count->GetEditText().GetString();
            count->SetEditText("27");
            // Asks for the step that belongs to a long hold and applies it once, so the scene need
            // not wait that long.
            count->IncrementValue(CSTKControlEdit::SpinStepForHeldTime(5200), 1);
            const std::string held = count->GetEditText().GetString();
            count->OnHookKeyDown(VK_ESCAPE, 0);
            // A fixed value for the final picture, whatever the spin steps left behind.
            count->SetEditText("12");
            screen.run();
            facts->push_back("spin 7=" + stepped + " held27=" + held);
            // The find box was given a hint and no text, so this shows how the raw text and the
            // plain text differ in that state.
            facts->push_back(std::string("hint ") + find->GetEditTextRaw().GetString() + " \"" +
                             find->GetEditText().GetString() + "\"");
            colorFacts(fill, grid, screen, facts);
            // Index 2 is "More Colors...", by the order in addFillButton. This comes after
            // colorFacts, which has closed the popup and put the grid's colour back.
            facts->push_back(moreColorsFact(site, fill->GetCommandBar()->GetControls()->GetAt(2), screen));
            statusFacts(status, site, screen, facts);
            screen.run();
            // The picture shows the colour popup open.
            fill->OnSetPopup(TRUE);
            // The popup has to be drawn before the screen is copied.
            screen.run();
            *pixels = screen.screen();
        }
    }
    site.DestroyWindow();
    // Called after the bars and the window are gone, as the paint manager serves them until then;
    // the early return above calls it too.
    CSTKPaintManager::Done();
    return made;
}

}  // namespace VNT::Probe
