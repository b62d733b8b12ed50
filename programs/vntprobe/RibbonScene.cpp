/*
 * Builds a frame with a docked ribbon, runs it on a test screen, measures the ribbon's layout
 * rules as facts and takes the screen as the picture. The run binds an optional image set, selects
 * the ribbon theme, fills the bar and the popup, then creates, hooks and docks the window. Several
 * facts come from laying the same bar out at other widths, so the full width has to be restored
 * before the next reading and before the picture. Teardown goes the other way round: hook,
 * integration, window, and the theme last.
 */
#include "RibbonScene.h"

#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/frame/FrameWnd.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/registerToolkitCommon.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/ribbon/paint/RibbonTheme.h"
#include "toolkit/ribbon/system/RibbonSystemPopup.h"
#include "toolkit/ribbon/window/RibbonFrameHook.h"
#include "toolkit/ribbon/window/RibbonWnd.h"

#include <memory>
#include <string>
#include <vector>

namespace VNT::Probe {

namespace {

using namespace win;
using STKPaintThemes::CSTKRibbonTheme;

constexpr int kRibbonSceneHeight = 560;

// The folder lives in a function-local static, so it exists from its first use on and stays bound
// for later runs until it is set again.
std::string& ribbonSceneImageSet() {
    static std::string folder;
    return folder;
}

// The frame: a captioned frame whose command bars dock the ribbon along its
// top, the ribbon drawing the frame's caption (the frame hook gives the
// caption's room to the client area); the open system popup is drawn under
// it.
class RibbonSceneFrame : public CSTKFrameWnd {
public:
    // Both are kept as references and used on each WM_PAINT, so they have to outlive the window.
    RibbonSceneFrame(CSTKRibbonTheme& theme, CSTKRibbonSystemPopup& popup) : m_theme(theme), m_popup(popup) {}
    // Docks a ribbon window for the bar (owned by the command bars).
    CSTKRibbonWnd* DockRibbon(CSTKRibbonBar& bar) {
        m_pCommandBars = new CSTKCommandBars;
        m_pCommandBars->SetSite(this);
        m_pCommandBars->EnableDocking();
        auto* ribbon = new CSTKRibbonWnd(bar, m_theme);
        // Null tells the caller that docking failed.
        return ribbon->DockInCommandBars(m_pCommandBars, "Ribbon", 1) ? ribbon : nullptr;
    }

protected:
    // The scene keeps the frame on its stack.
    void PostNcDestroy() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The ribbon's integration asks for a new layout through this message. The whole client
        // area is then invalidated, because the popup is painted by the frame itself and not by
        // the ribbon.
        if (message == CSTKRibbonFrameIntegration::kRecalcMessage) {
            RecalcLayout();
            ::win::InvalidateRect(m_hWnd, nullptr, TRUE);
            return 0;
        }
        // WM_PAINT fills the whole client area, so erasing first would just add flicker.
        if (message == WM_ERASEBKGND)
            return 1;
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            const HDC hdc = BeginPaint(m_hWnd, &ps);
            CDC dc;
            dc.Attach(hdc);
            RECT rc{};
            ::win::GetClientRect(m_hWnd, &rc);
            dc.FillSolidRect(&rc, RGB(255, 255, 255));
            const int top = 160;
            // The height adds up to 18 + 27 + 231 + 29 + 8 = 313, so the popup spans 160 to 473
            // and fits in the 560 pixel scene.
            const RECT popup{8, top, 8 + 460, top + 18 + 27 + 11 * 21 + 29 + 8};
            dc.FillSolidRect(&popup, RGB(233, 238, 246));
            // The popup is laid out in the size it is drawn in, before the theme reads its parts.
            m_popup.Layout(RectWidth(popup), RectHeight(popup));
            // The popup's own coordinates start at its corner.
            ::win::SetViewportOrgEx(hdc, popup.left, popup.top, nullptr);
            m_theme.DrawSystemPopup(&dc, m_popup, RECT{0, 0, RectWidth(popup), RectHeight(popup)});
            ::win::SetViewportOrgEx(hdc, 0, 0, nullptr);
            // The HDC belongs to BeginPaint. Without Detach the CDC's destructor would delete it,
            // although EndPaint is what has to release it.
            dc.Detach();
            EndPaint(m_hWnd, &ps);
            return 0;
        }
        return CSTKFrameWnd::WindowProc(message, wParam, lParam);
    }

private:
    CSTKRibbonTheme& m_theme;
    CSTKRibbonSystemPopup& m_popup;
};

// Fills the bar with fixed content that the facts depend on: the three groups of the first tab for
// the collapse order, and the 20 quick-access controls for the key tips.
void buildRibbon(CSTKRibbonBar& bar) {
    bar.AddSystemButton("&File");
    CSTKRibbonTab* home = bar.AddTab(1, "&Home");
    CSTKRibbonGroup* clipboard = home->AddGroup(10, "Clipboard");
    clipboard->showOptionButton = true;
    clipboard->Add(1001, "&Paste")->customStyle = kRibbonSizeLarge;
    clipboard->Add(1002, "Cu&t");
    clipboard->Add(1003, "&Copy");
    clipboard->Add(1004, "Format");
    CSTKRibbonGroup* font = home->AddGroup(11, "Font");
    // The id comes from the number of controls already in the group, taken before the call adds
    // one, so these six get 1100 to 1105.
    for (const char* name : {"&Bold", "&Italic", "&Underline", "Shrink", "Grow", "Colour"})
        font->Add(1100 + static_cast<int>(font->GetControls().size()), name);
    CSTKRibbonGroup* insert = home->AddGroup(12, "Insert");
    for (const char* name : {"Picture", "Chart", "Shapes"})
        insert->Add(1200 + static_cast<int>(insert->GetControls().size()), name)->customStyle = kRibbonSizeLarge;
    CSTKRibbonTab* view = bar.AddTab(2, "&View");
    CSTKRibbonGroup* zoom = view->AddGroup(20, "Zoom");
    zoom->Add(2001, "Zoom")->customStyle = kRibbonSizeLarge;
    zoom->Add(2002, "100%");
    CSTKRibbonTab* design = bar.AddTab(3, "&Design");
    design->contextColor = 4;
    design->SetContextCaption("Table Tools");
    CSTKRibbonGroup* styles = design->AddGroup(30, "Table Styles");
    CSTKRibbonControl* gallery = styles->Add(3001, "Styles", stkRibbonGallery);
    gallery->itemWidth = 40;
    gallery->itemCount = 8;
    // These controls get the ids 4000 to 4019. The rest of the bar stays below 4000, which is how
    // the key-tip count picks them out.
    for (int i = 0; i < 20; ++i)
        bar.AddToQuickAccess(CSTKRibbonControl(4000 + i, "Command " + std::to_string(i + 1)));
}

// Which group collapses first while the ribbon narrows to 250 px.
std::string collapseFact(CSTKRibbonBar& bar, int width) {
    const auto& groups = bar.GetSelectedTab()->Groups().Items();
    int first = -1;
    // Tries one pixel less at a time and stops at the first width where a group has collapsed. A
    // start width below 250 skips the loop and gives "none".
    for (int w = width; w >= 250 && first < 0; --w) {
        bar.CalcHeight(w);
        // Scans from the right, so if several groups collapse at the same width the rightmost one
        // counts as first.
        for (int i = static_cast<int>(groups.size()) - 1; i >= 0 && first < 0; --i)
            if (groups[i]->collapsed)
                first = i;
    }
    // The search leaves the bar laid out at a narrow width, so the caller's width is put back.
    bar.CalcHeight(width);
    if (first < 0)
        return "collapse-from none";
    return first == static_cast<int>(groups.size()) - 1 ? "collapse-from right" : "collapse-from left";
}

// Works on a bar of its own, so the scene's bar and its single context tab stay as they are. The
// tabs 2 and 3 are neighbours with the same colour and caption.
std::string headersFact(const CSTKRibbonTheme& theme) {
    CSTKRibbonBar check;
    theme.ApplyTo(check);
    check.AddTab(1, "Home");
    for (int id : {2, 3}) {
        CSTKRibbonTab* tab = check.AddTab(id, "Layout");
        tab->contextColor = 4;
        tab->SetContextCaption("Table Tools");
    }
    check.CalcHeight(900);
    const auto& headers = check.GetContextHeaders();
    // One header alone is not enough: it also has to reach from the first context tab to the
    // second.
    if (headers.size() == 1 && headers[0].firstTab == check.GetTab(1) && headers[0].lastTab == check.GetTab(2))
        return "context-headers shared";
    return "context-headers " + std::to_string(headers.size());
}

// "&1", "1&0" and "11": the number part of a recent file's caption.
std::string numberOf(const std::string& caption) { return caption.substr(0, caption.find(' ')); }

bool drawRibbonScene(int width, std::vector<std::string>* facts, PixelBuffer* pixels) {
    registerToolkitCommon();
    registerToolkitCommandBars();
    CSTKRibbonTheme::Register();
    uitest::Screen screen(SIZE{width + 40, kRibbonSceneHeight + 40});
    CSTKPaintManager::SetTheme(STKPaintThemes::kRibbonThemeNumber);
    // The cast checks that the selected theme really is the ribbon theme, which the code below
    // needs for its drawing calls. Done() is called on this way out too.
    auto* theme = dynamic_cast<CSTKRibbonTheme*>(CSTKPaintManager::Instance());
    if (!theme) {
        facts->push_back("the ribbon theme is not theme 6");
        CSTKPaintManager::Done();
        return false;
    }
    bool made = true;
    {
        // This block ends before Done(), so the bar, popup and frame that use the theme are gone
        // before the paint manager lets go of it.
        CSTKRibbonBar bar;
        theme->ApplyTo(bar);
        buildRibbon(bar);
        CSTKRibbonSystemPopup popup;
        std::vector<std::string> paths;
        for (int i = 1; i <= 11; ++i)
            paths.push_back("/home/player/places/place" + std::to_string(i) + ".vnt");
        // An ampersand in a file name, in a caption where an ampersand also marks the access key.
        paths[1] = "/home/player/places/Rock & Roll.vnt";
        popup.RefreshRecentFiles(paths, 16);
        popup.bottomButtons.push_back(std::make_shared<CSTKRibbonControl>(1, "Options"));
        popup.bottomButtons.push_back(std::make_shared<CSTKRibbonControl>(2, "Exit"));

        RibbonSceneFrame frame(*theme, popup);
        if (!frame.Create(nullptr, "Vantor ribbon", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          RECT{0, 0, width, kRibbonSceneHeight})) {
            facts->push_back("the window cannot be made");
            made = false;
        } else {
            CSTKRibbonFrameIntegration integration(frame.GetSafeHwnd());
            integration.title = "Vantor ribbon";
            bar.SetFrameIntegration(&integration);
            // The frame's own drawing goes through the ribbon theme (with
            // a picture set that has the frame pictures).
            CSTKRibbonFrameHook frameHook(bar, *theme);
            frameHook.Attach(frame.GetSafeHwnd());
            CSTKRibbonWnd* ribbon = frame.DockRibbon(bar);
            if (!ribbon) {
                facts->push_back("the ribbon window cannot be made");
                made = false;
            } else {
                frame.RecalcLayout();
                // The tab row and group rectangles are read after this first layout and paint.
                screen.run();
                facts->push_back("tab-row " + std::to_string(RectHeight(bar.tabRowRect)) + " groups " +
                                 std::to_string(RectHeight(bar.groupsRect)));
                // 249 is one pixel below the 250 where the ribbon stops being shown. The next line
                // lays the bar out at full width again.
                facts->push_back("width 249 height " + std::to_string(bar.CalcHeight(249)));
                bar.CalcHeight(width);
                facts->push_back(collapseFact(bar, width));
                // 0x12 is VK_MENU, the Alt key. The tips are counted while key tracking is on, and
                // EndTracking closes it again before the picture.
                bar.OnAltKey(0x12);
                int tips = 0;
                for (const STKRibbonKeyboardTip& tip : bar.GetKeyboardTips())
                    tips += tip.control && tip.control->id >= 4000 ? 1 : 0;
                facts->push_back("qat-tips " + std::to_string(tips));
                bar.EndTracking();
                facts->push_back(headersFact(*theme));
                const auto& items = popup.recentItems;
                // The count is checked first because items 9 and 10 are read by index; with
                // another count the fact gives the number instead.
                facts->push_back(items.size() == 11
                                     ? "recent " + numberOf(items[0]->caption) + " … " + numberOf(items[9]->caption) +
                                           " " + numberOf(items[10]->caption)
                                     : "recent " + std::to_string(items.size()));
                // The measurements above changed the bar's layout, so the ribbon is laid out and
                // painted once more before the screen is copied.
                ribbon->RecalcLayout(width, kRibbonSceneHeight);
                ::win::InvalidateRect(frame.GetSafeHwnd(), nullptr, TRUE);
                screen.run();
                *pixels = screen.screen();
            }
            // The hook and the integration let go while the window still exists. The bar outlives
            // the integration, so it must not keep the pointer.
            frameHook.Detach();
            bar.SetFrameIntegration(nullptr);
            frame.DestroyWindow();
        }
    }
    CSTKPaintManager::Done();
    return made;
}

}  // namespace

void setRibbonSceneImageSet(const std::string& folder) { ribbonSceneImageSet() = folder; }

bool runRibbonScene(int width, std::vector<std::string>* facts, PixelBuffer* pixels) {
    const std::string& folder = ribbonSceneImageSet();
    // An empty folder skips the image set altogether. If the set cannot be read the scene ends
    // here, before any window is made.
    if (!folder.empty()) {
        std::string error;
        if (!CSTKOffice2007Images::Instance().SetFolder(folder.c_str(), &error)) {
            facts->push_back("the image set cannot be read: " + error);
            return false;
        }
    }
    const bool drawn = drawRibbonScene(width > 0 ? width : 900, facts, pixels);
    // Unbinds the set again, so that it does not carry over to whatever is drawn after this scene.
    if (!folder.empty())
        CSTKOffice2007Images::Instance().SetHandle(nullptr);
    return drawn;
}

}  // namespace VNT::Probe
