/*
 * Builds a tool bar and a popup menu by hand inside one owner window, drives them with scripted
 * mouse input and turns the outcome into fact lines and a picture. SceneSite plays the
 * application: commands from the bar land in its log by id, and the execute facts are read from
 * there once the script has run. Layout has to be settled before the script is built, because the
 * script's points are computed from the controls' rectangles. The paint manager's theme is set
 * near the start, and each return path ends with its Done call.
 */
#include "ControlsScene.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/CheckerFill.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/registerToolkitCommon.h"

#include <algorithm>
#include <map>
#include <memory>

namespace VNT::Probe {

namespace {

using namespace win;

// The height is only a starting value; once the bar and the menu are measured, the window is
// resized to hold both.
constexpr int kFrameX = 20, kFrameY = 20, kFrameW = 420, kFrameH = 36;

// The bar's owner: logs what each command id received.
class SceneSite : public CWnd {
public:
    // Both messages are appended under their command id, so an entry keeps the order of arrival.
    // Each piece starts with a space, which lets the entry follow "execute 100" directly.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == VNT::STKWM_CONTROLNOTIFY) {
            log[static_cast<int>(wParam)] += " 10338";
            return 0;
        }
        if (message == WM_COMMAND) {
            // The low word of wParam is the command id; the high word can carry a notification
            // code and must not become part of the key.
            log[static_cast<int>(wParam & 0xFFFF)] += " WM_COMMAND";
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::map<int, std::string> log;
};

// A 16 x 16 icon: a square of the colour with a light diagonal, its
// outermost ring transparent.
HICON squareIcon(COLORREF fill) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen, not with the memory DC: a new memory DC holds
    // a monochrome bitmap, and the icon would lose its colour.
    HBITMAP color = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, color);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            SetPixel(dc, x, y, x == y || x + 1 == y ? RGB(255, 255, 220) : fill);
    // The bitmap has to leave the DC before it is used for the icon and deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    WORD mask[16];
    for (int y = 0; y < 16; ++y)
        mask[y] = (y == 0 || y == 15) ? 0xFFFF : 0x0180;  // bytes: leftmost and rightmost pixel set
    HBITMAP maskBitmap = CreateBitmap(16, 16, 1, 1, mask);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = maskBitmap;
    info.hbmColor = color;
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they still belong to this function; the caller
    // owns only the returned icon.
    DeleteObject(maskBitmap);
    DeleteObject(color);
    return icon;
}

int widthOf(const CSTKControl* control) { return control->GetRect().right - control->GetRect().left; }

// Zero counts as growth without a minus: 4 gives "+4", 0 gives "+0", and -2 gives "-2" with the
// sign from to_string.
std::string signedText(int value) { return (value >= 0 ? "+" : "") + std::to_string(value); }

}  // namespace

bool runControlsScene(std::vector<std::string>* facts, win::PixelBuffer* pixels) {
    registerToolkitCommon();
    registerToolkitCommandBars();
    uitest::Screen screen(SIZE{800, 600});
    CSTKPaintManager::SetTheme(0);
    const COLORREF fills[] = {RGB(40, 110, 200), RGB(30, 150, 60), RGB(200, 60, 40), RGB(160, 90, 170)};
    // The id also selects the colour, so 102 takes fills[2]; the id range and the array must keep
    // the same length.
    for (UINT id = 100; id <= 103; ++id) {
        HICON icon = squareIcon(fills[id - 100]);
        CSTKImageManager::Instance().SetIcon(icon, id, SIZE{16, 16});
        DestroyIcon(icon);
    }

    SceneSite site;
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_APPWORKSPACE));
    if (!site.CreateEx(0, cls, "controls", WS_POPUP | WS_VISIBLE, kFrameX, kFrameY, kFrameW, kFrameH, nullptr,
                       nullptr)) {
        facts->push_back("the window cannot be made");
        CSTKPaintManager::Done();
        return false;
    }
    auto* bar = new CSTKToolBar;
    bar->SetPosition(stkBarTop);
    if (!bar->CreateBar(&site, RECT{0, 0, kFrameW, kFrameH})) {
        facts->push_back("the bar cannot be made");
        bar->InternalRelease();
        site.DestroyWindow();
        CSTKPaintManager::Done();
        return false;
    }
    CSTKControls* controls = bar->GetControls();
    CSTKControl* plain = controls->Add(stkControlButton, 100);
    CSTKControl* checked = controls->Add(stkControlButton, 101);
    checked->SetChecked(TRUE);
    CSTKControl* disabled = controls->Add(stkControlButton, 102);
    disabled->SetEnabled(FALSE);
    CSTKControl* split = controls->Add(stkControlSplitButtonPopup, 103);
    split->SetCaption("Split");
    split->SetStyle(stkButtonIconAndCaption);
    split->SetBeginGroup(TRUE);
    CSTKControl* edit = controls->Add(stkControlEdit, 104);
    edit->SetCaption("Find");
    edit->SetStyle(stkButtonCaption);
    static_cast<CSTKControlEdit*>(edit)->SetEditText("text");
    edit->SetWidth(90);
    edit->SetFlags(stkFlagControlStretched);
    edit->SetBeginGroup(TRUE);
    CSTKControl* combo = controls->Add(stkControlComboBox, 105);
    combo->SetWidth(70);
    static_cast<CSTKControlComboBox*>(combo)->SetEditText("all");
    combo->SetFlags(stkFlagControlStretched);

    // The natural length, then 7 pixels more for the two stretched boxes.
    const SIZE natural = bar->CalcLayout(32767, stkLayoutHorzDock | stkLayoutCommit);
    // These widths must be read between the two layouts, since the second one changes the
    // rectangles they come from.
    const int editBefore = widthOf(edit), comboBefore = widthOf(combo);
    bar->CalcLayout(natural.cx + 7, stkLayoutHorzDock | stkLayoutCommit | stkLayoutStretch);
    const int editGrowth = widthOf(edit) - editBefore, comboGrowth = widthOf(combo) - comboBefore;

    // A menu below the bar: an item with an icon, a checked one, a
    // disabled one, a hot one with its shortcut, and a submenu.
    auto* menu = new CSTKPopupBar;
    CSTKControls* items = menu->GetControls();
    items->Add(stkControlButton, 100)->SetCaption("&New");
    CSTKControl* tick = items->Add(stkControlButton, 110);
    tick->SetCaption("&Ruler");
    tick->SetChecked(TRUE);
    CSTKControl* cut = items->Add(stkControlButton, 102);
    cut->SetCaption("Cu&t\tCtrl+X");
    cut->SetEnabled(FALSE);
    CSTKControl* save = items->Add(stkControlButton, 111);
    save->SetCaption("&Save\tCtrl+S");
    save->SetBeginGroup(TRUE);
    items->Add(stkControlPopup, 0)->SetCaption("Recent &Files");
    const int menuTop = natural.cy + 6;
    // The height of 10 is provisional; CalcLayout on the next line supplies the size used for the
    // owner window.
    menu->CreateBar(&site, RECT{4, menuTop, 200, menuTop + 10});
    const SIZE menuSize = menu->CalcLayout(0, 0);
    // The owner takes the wider of the stretched bar and the menu with 4 pixels on either side. A
    // natural bar width of 300 and a menu width of 180 give max(307, 188) = 307.
    SetWindowPos(site.GetSafeHwnd(), nullptr, 0, 0, std::max<int>(natural.cx + 7, menuSize.cx + 8),
                 menuTop + menuSize.cy + 4, SWP_NOMOVE | SWP_NOZORDER);
    SetForegroundWindow(site.GetSafeHwnd());
    screen.run();

    // Evaluated while the script is being queued, not when a step runs, so a later layout change
    // would leave the queued points stale.
    const auto centre = [](const CSTKControl* c) {
        const RECT& r = c->GetRect();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    auto& s = screen.script();
    s.click(bar->GetSafeHwnd(), centre(plain)).advance(50);
    // Presses the checked button, drags straight down to y 200, far below the 36 pixel bar, and
    // releases there, so that the press should not count as a click.
    s.move(bar->GetSafeHwnd(), centre(checked)).down().move(bar->GetSafeHwnd(), POINT{centre(checked).x, 200}).up();
    s.move(bar->GetSafeHwnd(), POINT{centre(split).x - 6, centre(split).y}).advance(50);
    // The pointer ends on the Save item without a click, so the picture is taken with that item
    // under the mouse.
    s.move(menu->GetSafeHwnd(), centre(save)).advance(50);
    screen.run();

    // Indexing the map creates an empty entry for an id that received nothing, and the empty
    // string is what becomes "none".
    for (int id : {100, 101}) {
        const std::string log = site.log[id];
        facts->push_back("execute " + std::to_string(id) + (log.empty() ? std::string(" none") : log));
    }
    facts->push_back("stretch " + signedText(editGrowth) + " " + signedText(comboGrowth));

    // The checker fill's first pixels at the brush origin.
    const CSTKColorManager& colors = CSTKColorManager::Instance();
    HDC screenDC = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screenDC);
    HBITMAP canvas = CreateCompatibleBitmap(screenDC, 2, 2);
    ReleaseDC(nullptr, screenDC);
    HGDIOBJ old = SelectObject(dc, canvas);
    STKFillCheckerRect(dc, RECT{0, 0, 2, 2});
    // Colour 20 is tested first, so it would win if both palette entries were equal; a pixel
    // matching neither is reported as "other".
    const auto name = [&](COLORREF c) {
        return c == colors.GetColor(20) ? std::string("highlight") : c == colors.GetColor(15) ? "face" : "other";
    };
    facts->push_back("checker 0,0=" + name(GetPixel(dc, 0, 0)) + " 1,0=" + name(GetPixel(dc, 1, 0)));
    // GetPixel needs the canvas selected, so it is taken out of the DC only after the fact is
    // written, and before it is deleted.
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);

    *pixels = uitest::Screen::snapshot(site.GetSafeHwnd());
    // Both bars were created with the site as their parent, so they are released while its window
    // still exists.
    menu->InternalRelease();
    bar->InternalRelease();
    site.DestroyWindow();
    for (UINT id = 100; id <= 103; ++id)
        CSTKImageManager::Instance().RemoveIcon(id);
    CSTKPaintManager::Done();
    return true;
}

}  // namespace VNT::Probe
