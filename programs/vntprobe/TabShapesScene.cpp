/*
 * Collects text facts about the tab painting code, then draws a grid of tab strips in one popup
 * window and snapshots it as the picture. The facts come from short-lived painters and strips that
 * are never given a window, while the picture uses strips created as children of the frame. Both
 * depend on process-wide singletons, the colour manager and the image set, so the scene binds the
 * images and forces the silver theme first, and undoes both before it returns.
 */
#include "TabShapesScene.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/gdi/Gdi.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/dockingpane/tabs/TabManager.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"
#include "toolkit/dockingpane/tabs/TabStripWindow.h"

#include <memory>

namespace VNT::Probe {

namespace {

using namespace win;

std::string tabshapesRgb(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// Must run after the forced theme is refreshed and the image set is bound, because the colours and
// image facts are read from those singletons. Each block scopes its own painter or strip, so
// settings changed in one don't reach the next.
void tabshapesFacts(std::vector<std::string>* facts) {
    {
        CSTKTabPaintManager painter;
        facts->push_back("button-height " + std::to_string(painter.GetAppearanceSet()->m_nButtonHeight));
    }
    {
        CSTKTabStripWindow strip;
        strip.GetPaintManager()->SetAppearance(3);
        for (int i = 0; i < 3; ++i)
            strip.InsertItem(-1)->SetCaption("Tab");
        strip.SetCurSel(0);
        strip.SetStripRect(RECT{0, 0, 300, 60});
        CSTKTabPaintManager::CColorSet* colors = strip.GetPaintManager()->GetColorSet();
        // Item 0 was made current above, so it gives the selected colour and item 1 the unselected
        // one.
        facts->push_back("luna-silver selected=" + tabshapesRgb(colors->GetItemColor(strip.GetItem(0))) +
                         " other=" + tabshapesRgb(colors->GetItemColor(strip.GetItem(1))));
        strip.GetPaintManager()->GetAppearanceSet()->m_nButtonHeight = 22;
        // The height was changed directly in the appearance set, so the strip is laid out again
        // before the first tab's rectangle is read.
        strip.Reposition();
        facts->push_back("2003-first-tab " + std::to_string(strip.GetItem(0)->GetRect().left));
    }
    // 300 does not fit a colour byte: a clamping parser would show 255 here, one keeping the low
    // byte 44.
    facts->push_back("ini 300,0,0=" + tabshapesRgb(STKImageSetParseColor("300 0 0")));
    const RECT borders = STKImageSetNinePartBorders(10, 21, RECT{3, 3, 3, 3}, 40, 4);
    facts->push_back("nine-part top=" + std::to_string(borders.top) + " bottom=" + std::to_string(borders.bottom));
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    facts->push_back(images.IsValid() ? "image-set loaded" : "image-set absent");
    // An absent set, or one without this image, just leaves the last fact out; neither fails the
    // scene.
    if (CSTKOffice2007Image* tab = images.IsValid() ? images.LoadImage("RibbonTab") : nullptr) {
        CSTKTabStripWindow strip;
        strip.GetPaintManager()->SetAppearance(10);
        for (int i = 0; i < 3; ++i)
            strip.InsertItem(-1)->SetCaption("Tab");
        strip.SetCurSel(1);
        facts->push_back(
            "image-set RibbonTab " + std::to_string(tab->GetWidth()) + "x" + std::to_string(tab->GetHeight()) +
            " part=" +
            std::to_string(CSTKTabPaintManager::CAppearanceSetPropertyPage2007::GetTabImagePart(strip.GetItem(1))));
    }
}

}  // namespace

bool runTabShapesScene(const std::string& imageSet, std::vector<std::string>* facts, PixelBuffer* pixels) {
    uitest::Screen screen(SIZE{800, 600});
    RegisterControlClasses();
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    if (!imageSet.empty()) {
        std::string error;
        // Failing here needs no clean-up, since the theme has not been touched yet.
        if (!images.SetFolder(imageSet.c_str(), &error)) {
            facts->push_back("the image set cannot be bound: " + error);
            return false;
        }
    }
    CSTKColorManager& colorManager = CSTKColorManager::Instance();
    // Every return below this point has to put this value back and refresh the colours, or later
    // users of the singleton keep the silver theme.
    const int savedStyle = colorManager.m_nForcedSystemTheme;
    colorManager.m_nForcedSystemTheme = stkSystemThemeSilver;
    colorManager.RefreshColors();
    tabshapesFacts(facts);

    WNDCLASS wc;
    if (!GetClassInfo(nullptr, "VntProbeTabShapes", &wc)) {
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "VntProbeTabShapes";
        wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
        RegisterClass(&wc);
    }
    const int rowHeight = 46;
    HWND frame = CreateWindowEx(0, "VntProbeTabShapes", "tab shapes", WS_POPUP | WS_VISIBLE, 0, 0, 760, 12 * rowHeight,
                                nullptr, nullptr, nullptr, nullptr);
    if (!frame) {
        colorManager.m_nForcedSystemTheme = savedStyle;
        colorManager.RefreshColors();
        images.SetHandle(nullptr);
        facts->push_back("the scene's window cannot be made");
        return false;
    }
    SetActiveWindow(frame);
    const char* const captions[4] = {"Scene", "Script", "Assets", "Console"};
    const int palettes[6] = {1, 2, 4, 8, 16, 32};
    std::vector<std::unique_ptr<CSTKTabStripWindow>> strips;
    auto add = [&](int appearance, int color, RECT rc) {
        auto strip = std::make_unique<CSTKTabStripWindow>();
        strip->GetPaintManager()->SetAppearance(appearance);
        if (color > 0)
            strip->GetPaintManager()->SetColor(color);
        // Ids follow the count of strips made so far, so they run from 100 to 117 without repeats.
        if (!strip->Create(frame, rc, static_cast<UINT>(100 + strips.size())))
            return false;
        for (const char* caption : captions)
            strip->InsertItem(-1)->SetCaption(caption);
        strip->SetCurSel(1);
        strips.push_back(std::move(strip));
        return true;
    };
    bool made = true;
    // Left column: one strip per appearance 0 to 11 with its default colour, as 0 skips SetColor.
    // Rows are 46 apart and 44 high, so appearance 2 spans y 92 to 136.
    for (int a = 0; a < 12 && made; ++a)
        made = add(a, 0, RECT{0, a * rowHeight, 380, (a + 1) * rowHeight - 2});
    // Right column: appearance 3 in six palettes at double pitch, 6 * 92 = 552, the same height as
    // the twelve rows on the left. It is skipped once a strip has failed.
    for (int c = 0; c < 6 && made; ++c)
        made = add(3, palettes[c], RECT{380, c * rowHeight * 2, 760, (c + 1) * rowHeight * 2 - 2});
    if (made) {
        // Pending messages are handled first so that the strips have painted by the time of the
        // snapshot. On failure the caller's pixels stay untouched.
        uitest::Screen::pump();
        *pixels = uitest::Screen::snapshot(frame);
    } else {
        facts->push_back("a tab strip cannot be made");
    }
    // The strips go while their parent window still exists.
    strips.clear();
    DestroyWindow(frame);
    colorManager.m_nForcedSystemTheme = savedStyle;
    colorManager.RefreshColors();
    images.SetHandle(nullptr);
    return made;
}

}  // namespace VNT::Probe
