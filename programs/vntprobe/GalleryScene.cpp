/*
 * Builds a tool bar with a button, a gallery and a combo box, drives them by direct calls, and
 * turns what it measures into short fact strings and a picture. A full run draws the scene first
 * in the caller's theme with the popup open, then in themes 0 and 3 with it closed for a pixel
 * comparison. The tool bar's gallery, its popup and the combo box's popup share one action and so
 * one item collection. The fact helpers work on the same live gallery one after another, so they
 * put back the size, scroll position or pointer they changed before the next one measures.
 */
#include "GalleryScene.h"

#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ComboBoxGalleryPopupBar.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/ControlComboBox.h"
#include "toolkit/commandbars/controls/ControlGallery.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/Office2007Theme.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "platform/window/SystemTables.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/registerToolkitCommon.h"

#include <algorithm>
#include <string>
#include <vector>

namespace VNT::Probe {

namespace {

using namespace win;

// The static inside the function is made on first use. The setter writes through the returned
// reference; while the folder is empty, a run neither binds nor unbinds an image set.
std::string& gallerySceneImageSet() {
    static std::string folder;
    return folder;
}

// The 2007 look's caption heights for a system caption of 18 pixels.
std::string captionFact() {
    // The caption height is a system setting, so the whole structure is read first and written
    // back at the end. If the read fails, the function leaves before anything has been changed.
    NONCLIENTMETRICS saved;
    saved.cbSize = sizeof saved;
    if (!SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof saved, &saved, 0))
        return "caption unknown";
    NONCLIENTMETRICS metrics = saved;
    // SM_CYCAPTION is one more than iCaptionHeight, so 17 here gives the caption of 18.
    metrics.iCaptionHeight = 17;
    SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    std::string fact;
    {
        // The theme has to take its metrics while the changed setting is in force; refreshed after
        // the restore, it would measure the user's own caption height.
        STKPaintThemes::CSTKOffice2007Theme theme;
        theme.RefreshMetrics();
        fact = "caption " + std::to_string(caption) + "=" + std::to_string(theme.GetFrameCaptionHeight()) + "," +
               std::to_string(theme.GetRibbonCaptionHeight());
    }
    SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof saved, &saved, 0);
    return fact;
}

// The 2007 look's frame shape for a restored 100 x 80 frame without a
// status bar: the top corners cut back, the bottom ones square.
std::string frameRegionFact() {
    STKPaintThemes::CSTKOffice2007Theme theme;
    STKPaintThemes::STKFrameSkinInfo frame;
    const HRGN region = theme.CalcFrameRegion(frame, 100, 80);
    if (!region)
        return "frame region restored=none";
    // In a region 100 wide and 80 high the last column is 99 and the last row 79. A plain
    // rectangle would contain (0,0) and (99,0) and so answer "other"; (4,0) being inside limits
    // how wide the left cut may be.
    const bool cutTop = !PtInRegion(region, 0, 0) && !PtInRegion(region, 99, 0) && PtInRegion(region, 4, 0);
    const bool squareBottom = PtInRegion(region, 0, 79) && PtInRegion(region, 99, 79);
    DeleteObject(region);
    return std::string("frame region restored=") + (cutTop && squareBottom ? "cut-top" : "other");
}

// The window that hosts the bars. It keeps the code of every control notification, which lets
// dragFact count what one press caused.
class GallerySceneSite : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == STKWM_CONTROLNOTIFY) {
            // Only the code is copied, because the structure behind lParam belongs to the sender.
            // The message ends here and does not reach CWnd.
            codes.push_back(reinterpret_cast<const STKNMHDR_CONTROL*>(lParam)->code);
            return 0;
        }
        if (message == WM_SIZE) {
            // The range 0 to 0xFFFF takes in all child ids, so the docked bars are laid out again
            // whatever id they have.
            RepositionBars(0, 0xFFFF, 0);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        // Commands and update requests count as handled whatever their id, so the controls need no
        // real handlers. Other codes take the normal route.
        return code == CN_COMMAND || code == CN_UPDATE_COMMAND_UI ? TRUE : CWnd::OnCmdMsg(id, code, extra, info);
    }
    // Counts since codes was last cleared, so a caller that wants one action's notices clears it
    // first.
    int count(UINT code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    std::vector<UINT> codes;
};

// Shapes, colours and two labels: 40 x 30 items.
CSTKGalleryItemCollection* makeGalleryItems() {
    // The caller receives the creator's reference and has to release it once the collection has
    // been handed on.
    auto* items = new CSTKGalleryItemCollection;
    items->SetItemSize(SIZE{40, 30});
    static const COLORREF colours[] = {RGB(192, 80, 77),   RGB(155, 187, 89), RGB(79, 129, 189),  RGB(247, 150, 70),
                                       RGB(128, 100, 162), RGB(75, 172, 198), RGB(238, 236, 225), RGB(31, 73, 125)};
    items->AddLabel("Theme Colours");
    // The ids run on across both groups: the colours get 1 to 8 and S1 to S8 get 9 to 16. The
    // labels take no id, but they do take a place in the list, so the first colour stands at index
    // 1.
    int id = 1;
    for (const COLORREF colour : colours) {
        CSTKGalleryItem* item = items->AddItem(id, ("Colour " + std::to_string(id)).c_str());
        item->SetColor(colour);
        ++id;
    }
    items->AddLabel("Styles with a long label that does not fit");
    for (int i = 0; i < 8; ++i, ++id)
        items->AddItem(id, ("S" + std::to_string(i + 1)).c_str());
    return items;
}

// The row facts of a 100-pixel gallery: items a row, the label row.
std::string layoutFact(CSTKControlGallery* gallery) {
    const RECT keep = gallery->GetRect();
    // Without the scroll bar the full 100 pixels go to items: two of 40 pixels fit, a third would
    // need 120.
    gallery->ShowScrollBar(FALSE);
    gallery->SetRect(RECT{0, 0, 100, 200});
    const auto& at = gallery->GetPositions();
    int perRow = 0;
    // Index 0 is the label, so counting starts at 1 and ends at the next label. An item belongs to
    // the first row when its top equals that of item 1.
    for (std::size_t i = 1; i < at.size() && !at[i].pItem->IsLabel(); ++i)
        if (at[i].rcItem.top == at[1].rcItem.top)
            ++perRow;
    const int labelRow = at.empty() ? 0 : at[0].rcItem.bottom - at[0].rcItem.top;
    const int gap = at.size() > 1 ? at[1].rcItem.top - at[0].rcItem.bottom : 0;
    // The figures are taken before this point, since the restored size changes the layout they
    // were read from.
    gallery->ShowScrollBar(TRUE);
    gallery->SetRect(keep);
    return "per-row " + std::to_string(perRow) + " label-row " + std::to_string(labelRow) + "+" + std::to_string(gap);
}

// A press on the first item moved 4, then (afresh) 5 pixels.
std::string dragFact(CSTKControlGallery* gallery, GallerySceneSite& site) {
    std::string fact = "drag";
    // Index 1 is the first item after the label. The press lies 10 pixels inside it, so a move of
    // 5 to the right ends at 15, still within an item 40 wide.
    const RECT first = gallery->GetItemDrawRect(1);
    const POINT press{first.left + 10, first.top + 10};
    for (const int distance : {4, 5}) {
        // Clearing here limits the count to this round's press, and the release at the end of the
        // round makes the next press a fresh one.
        site.codes.clear();
        gallery->OnMouseMove(press);
        gallery->OnClick(FALSE, press);
        gallery->OnMouseMove(POINT{press.x + distance, press.y});
        gallery->OnLButtonUp(POINT{press.x + distance, press.y});
        const int drags = site.count(STKN_GALLERY_BEGINDRAG);
        fact += " " + std::to_string(distance) + "=" + (drags == 0 ? "none" : drags == 1 ? "4116" : "many");
    }
    // A point outside the gallery takes the pointer off the item, so no highlight is carried into
    // the later facts and the picture.
    gallery->OnMouseMove(POINT{-1, -1});
    return fact;
}

// Scrolls one notch (-120, towards the user) from the top, so the new position is the distance
// moved. With items 30 high, 90 pixels gives "wheel 3-items", while 80 would give "wheel 80px".
// The check for a height above zero also guards the remainder against division by zero.
std::string wheelFact(CSTKControlGallery* gallery) {
    gallery->ScrollTo(0);
    gallery->OnHookMouseWheel(-120);
    const int moved = gallery->GetScrollPos();
    gallery->ScrollTo(0);
    const int height = gallery->GetItems() ? gallery->GetItems()->GetItemSize().cy : 0;
    return height > 0 && moved % height == 0 ? "wheel " + std::to_string(moved / height) + "-items"
                                             : "wheel " + std::to_string(moved) + "px";
}

// Where the open popup of the gallery stands against the gallery's own
// top-left corner (it opens over the gallery).
std::string popupOverFact(CSTKControlGallery* gallery) {
    CSTKCommandBar* popup = gallery->GetCommandBar();
    CSTKCommandBar* bar = gallery->GetParent();
    if (!popup || !popup->GetSafeHwnd() || !bar)
        return "popup-over-gallery none";
    RECT window{};
    GetWindowRect(popup->GetSafeHwnd(), &window);
    // The gallery's rectangle is in the bar's client coordinates and the popup's in screen
    // coordinates, so the corner is converted before subtracting. "0,0" means that both corners
    // coincide; a negative number means the popup starts further left or higher.
    POINT corner{gallery->GetRect().left, gallery->GetRect().top};
    ClientToScreen(bar->GetSafeHwnd(), &corner);
    return "popup-over-gallery " + std::to_string(window.left - corner.x) + "," + std::to_string(window.top - corner.y);
}

// A combo box whose drop-down is a gallery: opened on the text's item,
// Down moves to the item below and Enter takes it.
std::string comboGalleryFact(CSTKCommandBar* bar, CSTKControlComboBox* combo,
                             CSTKControlComboBoxGalleryPopupBar* popup) {
    combo->SetEditText("Colour 2");
    const CString before = combo->GetEditText();
    if (!bar->SetPopuped(combo->GetIndex()))
        return "combo-gallery none";
    // The keys go straight to the popup's hook, so the result does not depend on which window has
    // the focus.
    popup->OnHookKeyDown(VK_DOWN, 0);
    popup->OnHookKeyDown(VK_RETURN, 0);
    const CString after = combo->GetEditText();
    bar->SetPopuped(-1);
    return std::string("combo-gallery ") + before.GetString() + ">" + after.GetString();
}

bool drawGalleryScene(int theme, bool openPopup, std::vector<std::string>* facts, win::PixelBuffer* pixels) {
    registerToolkitCommon();
    registerToolkitCommandBars();
    uitest::Screen screen(SIZE{800, 600});
    // The theme is chosen before the window and the bars exist, so they are laid out and drawn
    // with its metrics from the start.
    CSTKPaintManager::SetTheme(theme);
    GallerySceneSite site;
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_APPWORKSPACE));
    if (!site.CreateEx(0, cls, "gallery", WS_POPUP | WS_VISIBLE, 40, 40, 640, 400, nullptr, nullptr)) {
        facts->push_back("the window cannot be made");
        CSTKPaintManager::Done();
        return false;
    }
    // A failure inside the block is only noted here, so the teardown at the end runs for both
    // outcomes.
    bool made = true;
    {
        // Declared before the bars and so destroyed after them; the galleries are given its
        // address and must not outlive it.
        CSTKControlAction action;
        action.SetID(700);
        CSTKGalleryItemCollection* items = makeGalleryItems();
        action.SetGalleryItems(items);
        // Gives up the creator's reference only after the action has received the collection;
        // released earlier, the items could be gone before they are used.
        items->InternalRelease();
        CSTKCommandBars bars;
        bars.SetSite(&site);
        bars.EnableDocking();
        CSTKToolBar* bar = bars.AddToolBar("Gallery", 7201);
        if (!bar) {
            facts->push_back("the bar cannot be made");
            made = false;
        } else {
            bar->GetControls()->Add(stkControlButton, 701)->SetCaption("Apply");
            auto* gallery = static_cast<CSTKControlGallery*>(bar->GetControls()->Add(stkControlGallery, 700));
            gallery->SetGalleryAction(&action);
            gallery->SetWidth(140);
            // Sixteen items do not fit into 140 by 64 pixels, which leaves wheelFact something to
            // scroll.
            gallery->SetHeight(64);
            CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(&bars);
            auto* full = static_cast<CSTKControlGallery*>(popup->GetControls()->Add(stkControlGallery, 700));
            full->SetGalleryAction(&action);
            // 8 * 40 / 2 + 1 is 161: four items of 40 pixels and one pixel over, with the scroll
            // bar's width added on top.
            full->SetWidth(8 * 40 / 2 + 1 + GetSystemMetrics(SM_CXVSCROLL));
            full->SetHeight(150);
            full->ShowBorders(FALSE);
            gallery->SetCommandBar(popup);
            auto* combo = static_cast<CSTKControlComboBox*>(bar->GetControls()->Add(stkControlComboBox, 702));
            combo->SetWidth(110);
            combo->SetDropDown(TRUE);
            auto* comboPopup = new CSTKControlComboBoxGalleryPopupBar;
            // This popup is made with new and not by CreatePopupBar, so it has to be told its
            // command bars before controls are added.
            comboPopup->SetCommandBars(&bars);
            auto* list = static_cast<CSTKControlGallery*>(comboPopup->GetControls()->Add(stkControlGallery, 700));
            list->SetGalleryAction(&action);
            list->SetWidth(8 * 40 / 2 + 1 + GetSystemMetrics(SM_CXVSCROLL));
            list->SetHeight(150);
            combo->SetCommandBar(comboPopup);
            site.RepositionBars(0, 0xFFFF, 0);
            screen.run();
            facts->push_back(layoutFact(gallery));
            facts->push_back(dragFact(gallery, site));
            facts->push_back(wheelFact(gallery));
            gallery->SetCheckedItem(3);
            full->SetCheckedItem(3);
            screen.run();
            // The picture shows the popup open over the gallery, an item
            // highlighted.
            if (openPopup) {
                bar->SetPopuped(gallery->GetIndex());
                screen.run();
                full->SetSelectedItem(6);
                screen.run();
                facts->push_back(popupOverFact(gallery));
            }
            *pixels = screen.screen();
            // The picture has been taken, so closing this popup and opening the combo box's below
            // leave no trace in it.
            bar->SetPopuped(-1);
            screen.run();
            if (openPopup) {
                facts->push_back(comboGalleryFact(bar, combo, comboPopup));
                screen.run();
            }
        }
    }
    // The bars ended with the block above, while their site window still existed. The paint
    // manager is finished last, which lets the next scene start with its own theme.
    site.DestroyWindow();
    CSTKPaintManager::Done();
    return made;
}

}  // namespace

void setGallerySceneImageSet(const std::string& folder) { gallerySceneImageSet() = folder; }

bool runGalleryScene(int theme, std::vector<std::string>* facts, win::PixelBuffer* pixels) {
    const std::string& folder = gallerySceneImageSet();
    if (!folder.empty()) {
        std::string error;
        if (!CSTKOffice2007Images::Instance().SetFolder(folder.c_str(), &error)) {
            facts->push_back("the image set cannot be read: " + error);
            return false;
        }
    }
    const bool drawn = drawGalleryScene(theme, true, facts, pixels);
    // Unbound even when drawing failed, so the comparison scenes and later runs do not inherit the
    // images.
    if (!folder.empty())
        CSTKOffice2007Images::Instance().SetHandle(nullptr);
    if (!drawn)
        return false;
    // The styled look without a visual style against the classic look, the
    // popup closed: the popup gallery's scroll bar takes each theme's own
    // scroll-bar style (flat in the classic look).
    std::vector<std::string> ignored;
    // The facts of the comparison scenes are thrown away; only their pictures count.
    PixelBuffer classic;
    PixelBuffer styled;
    if (!drawGalleryScene(0, false, &ignored, &classic) || !drawGalleryScene(3, false, &ignored, &styled)) {
        facts->push_back("the comparison scenes cannot be made");
        return false;
    }
    // Sizes are compared first, so the loops cannot read outside the second picture. They stop at
    // the first pixel that differs.
    bool same = classic.width() == styled.width() && classic.height() == styled.height();
    for (int y = 0; same && y < classic.height(); ++y)
        for (int x = 0; same && x < classic.width(); ++x)
            same = classic.pixel(x, y) == styled.pixel(x, y);
    facts->push_back(std::string("theme3-equals-classic ") + (same ? "yes" : "no"));
    // Runs after the scenes have closed their windows, because it changes the system's caption
    // height for a moment.
    facts->push_back(captionFact());
    facts->push_back(frameRegionFact());
    return true;
}

}  // namespace VNT::Probe
