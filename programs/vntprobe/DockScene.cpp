/*
 * Builds a frame window with four docked panes on a virtual 800 by 600 screen, puts the docking
 * manager through its operations and writes each result as a line of text. The operations share
 * one live layout and run in a fixed order, so each starts from what the previous one left: the
 * print preview check comes before auto-hide, and floating comes before the guides and the
 * roll-up. Animations are driven by a scripted clock, which makes their times repeatable. The
 * frame answers the manager's notifications and records its actions, which the timing helpers
 * search.
 */
#include "DockScene.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Layered.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "resources/vntprobe_resources.h"
#include "toolkit/commandbars/frame/MDIFrameWnd.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/drawing/WindowClass.h"
#include "toolkit/common/registerToolkitCommon.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/dockingpane/panes/DockingPaneAutoHidePanel.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"
#include "toolkit/dockingpane/panes/DockingPaneContext.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/panes/DockingPaneOfficeThemes.h"
#include "toolkit/dockingpane/panes/DockingPaneLayoutPersist.h"
#include "toolkit/dockingpane/panes/DockingPaneMiniWnd.h"
#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"
#include "toolkit/dockingpane/panes/DockingPaneSplitterContainer.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace VNT::Probe {

namespace {

using namespace win;

constexpr UINT kDockMenu = 7000;  // the demo module's menu
// The pane ids. Panes are looked up again by these after operations that make them anew, since
// older pointers may then be stale.
constexpr int kExplorer = 101;
constexpr int kProperties = 102;
constexpr int kOutput = 103;
constexpr int kToolbox = 104;

class DockSceneApp : public CWinApp {
public:
    DockSceneApp() : CWinApp("Vantor") {}
};

// A pane's content: its title on the window colour.
LRESULT dockViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_PAINT fills the whole client area, so the background is reported as erased without
    // drawing it.
    if (message == WM_ERASEBKGND)
        return 1;
    if (message != WM_PAINT)
        return DefWindowProc(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    const HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
    char text[64] = {};
    // The window's text is the pane title given at creation; at most 63 characters fit.
    GetWindowText(hwnd, text, sizeof(text));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    rc.left += 6;
    rc.top += 4;
    // DT_NOPREFIX draws an ampersand in a title as it stands.
    DrawText(dc, text, -1, &rc, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    EndPaint(hwnd, &ps);
    return 0;
}

// The frame: a manager docked around its MDI client, print preview handed
// on to it, and a window for each pane the manager asks one for.
class DockSceneFrame : public CSTKMDIFrameWnd {
public:
    // A member of the frame, and the frame is deleted with its window, so runDockScene() calls
    // DestroyAll() before it destroys the window.
    CSTKDockingPaneManager manager;
    // While set, the frame answers a close request with STK_DPN_KEEP.
    BOOL refuseClose = FALSE;
    LRESULT lastCloseAnswer = 0;
    // Actions in order of arrival. dockSceneWaitFor() searches the whole list, so it has to be
    // cleared before waiting for a new occurrence.
    std::vector<int> actions;

    void OnSetPreviewMode(BOOL preview, CPrintPreviewState* state) override {
        // The comparison comes before the base class call, while IsInPreviewMode() still tells the
        // old mode. The manager hears of real changes and not of a repeated request for the same
        // mode.
        if ((preview != 0) != (IsInPreviewMode() != 0))
            manager.OnSetPreviewMode(preview);
        CSTKMDIFrameWnd::OnSetPreviewMode(preview, state);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == STK_WM_DOCKINGPANE_NOTIFY) {
            if (wParam == STK_DPN_SHOWWINDOW) {
                auto* pane = reinterpret_cast<CSTKDockingPane*>(lParam);
                // A pane that already has its window keeps it; otherwise one is made with the
                // pane's title as its text, which dockViewProc() draws.
                if (!pane->IsValid())
                    pane->Attach(CreateWindowEx(0, "DockSceneView", pane->GetTitle(), WS_CHILD | WS_VISIBLE, 0, 0, 10,
                                                10, m_hWnd, nullptr, nullptr, nullptr));
                return 1;
            }
            if (wParam == STK_DPN_ACTION) {
                actions.push_back(reinterpret_cast<STK_DOCKINGPANE_ACTION*>(lParam)->action);
                return 0;
            }
            if (wParam == STK_DPN_CLOSEPANE) {
                lastCloseAnswer = refuseClose ? STK_DPN_KEEP : 0;
                // Kept as well as returned, so that the scene can report what the manager was
                // told.
                return lastCloseAnswer;
            }
            return 0;
        }
        return CSTKMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
};

// Swaps in the probe's resource module for the length of the scene. The member initialiser for
// before runs ahead of the constructor's body and so saves the previous module, which the
// destructor puts back on each way out. Copying is disabled because a copy would restore it a
// second time.
struct DockSceneResources {
    HINSTANCE before = CSTKResourceManager::Instance().GetResourceModule();
    DockSceneResources() { CSTKResourceManager::Instance().SetResourceModule(registerProbeResources()); }
    ~DockSceneResources() { CSTKResourceManager::Instance().SetResourceModule(before); }
    DockSceneResources(const DockSceneResources&) = delete;
    DockSceneResources& operator=(const DockSceneResources&) = delete;
};

// Empties the message queue and returns without waiting, so posted layout and paint work is done
// before the next fact is read.
void dockScenePump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// "left=Explorer,Properties bottom=Output client": the panes by side.
std::string dockSceneLayout(const CSTKDockingPaneManager& manager) {
    // Indexed by the pane's direction, so the order must match the values 0 to 4 accepted below.
    static const char* const kSides[] = {"left", "right", "top", "bottom", "floating"};
    std::map<int, std::string> sides;
    for (const STK_DOCKINGPANE_INFO& info : manager.GetPaneList()) {
        // Closed panes are left out, which is how a pane lost in a round trip or a preview changes
        // the line.
        if (!info.pane || info.pane->IsClosed())
            continue;
        const int side = manager.GetPaneDirection(info.pane);
        if (side < 0 || side > 4)
            continue;
        // The map is sorted by side number, so the line lists left before bottom whatever order
        // the panes come in. Within a side the names keep the order of the pane list.
        std::string& names = sides[side];
        names += (names.empty() ? "" : ",") + std::string(info.pane->GetTitle().GetString());
    }
    std::string line = "layout";
    for (const auto& [side, names] : sides)
        line += std::string(" ") + kSides[side] + "=" + names;
    return line + " client";
}

// Two widths in 404 pixels, then with a minimum on the first.
std::string dockSceneSplit(CSTKDockingPaneManager& manager) {
    // The two panes belong to a separate layout, so the measurement leaves the scene's own panes
    // alone.
    CSTKDockingPaneLayout* scratch = manager.CreateLayout();
    auto* first = static_cast<CSTKDockingPane*>(manager.OnCreatePane(stkDockingPaneTypePane, scratch));
    auto* second = static_cast<CSTKDockingPane*>(manager.OnCreatePane(stkDockingPaneTypePane, scratch));
    // The wanted widths are in the ratio 1 to 3 and add up to 400 of the 404 pixels.
    first->m_szDocking = SIZE{100, 100};
    second->m_szDocking = SIZE{300, 100};
    const CSTKDockingPaneList both{first, second};
    // Called twice on the same panes, so the two results differ by nothing but the minimum set in
    // between.
    auto widths = [&]() {
        std::string text;
        for (CSTKDockingPaneBase* child : both) {
            const RECT rc =
                CSTKDockingPaneSplitterContainer::CalcChildRect(&manager, TRUE, both, RECT{0, 0, 404, 50}, child);
            text += (text.empty() ? "" : ",") + std::to_string(rc.right - rc.left);
        }
        return text;
    };
    std::string line = "split 404 " + widths();
    first->SetMinTrackSize(POINT{150, 0});
    line += " min150=" + widths();
    // Neither pane is used after the scratch layout is released.
    scratch->InternalRelease();
    return line;
}

std::string dockSceneColor(COLORREF c) {
    // RGB(255, 128, 0) becomes "255,128,0".
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// The caption colours of the themes that draw caption gradients (the
// Visio theme draws none): a range, or one colour for a solid caption.
void dockSceneCaptionColors(CSTKDockingPanePaintManager* painter, std::vector<std::string>* facts) {
    // A painter that is not an Office theme gives null here and adds no fact. The Visio theme is
    // tested for by itself because it passes the first cast as well.
    auto* office = dynamic_cast<CSTKDockingPaneOfficeTheme*>(painter);
    if (!office || dynamic_cast<CSTKDockingPaneVisioTheme*>(painter))
        return;
    auto range = [](const CSTKPaintManagerColorGradient& g) {
        const COLORREF light = g.clrLight.GetColor();
        const COLORREF dark = g.clrDark.GetColor();
        return light == dark ? dockSceneColor(light) : dockSceneColor(light) + "-" + dockSceneColor(dark);
    };
    facts->push_back("caption-active " + range(office->m_clrActiveCaption));
    facts->push_back("caption-inactive " + range(office->m_clrNormalCaption));
}

// Has the theme lay out the caption buttons in a strip 100 pixels wide and reports where each
// visible one lands, with the right edge then left for the caption text. The drawing goes to a
// bitmap that is thrown away; what counts are the positions stored in the buttons and in rc.
std::string dockSceneButtons(CSTKDockingPaneManager& manager, CSTKDockingPane* pane) {
    auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(pane->GetContainer());
    if (!group)
        return "error the pane has no group";
    const HDC screen = GetDC(nullptr);
    CDC dc;
    dc.Attach(CreateCompatibleDC(screen));
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 20);
    const HGDIOBJ old = SelectObject(dc.m_hDC, bitmap);
    RECT rc{0, 0, 100, 20};
    manager.GetPaintManager()->DrawCaptionButtons(&dc, group->m_captionButtons, rc, RGB(0, 0, 0), 14, 2, FALSE);
    // The old bitmap goes back first, since one still selected into a DC cannot be deleted.
    SelectObject(dc.m_hDC, old);
    DeleteObject(bitmap);
    // Detach() hands the DC back, so the CDC no longer owns it when it goes out of scope.
    DeleteDC(dc.Detach());
    ReleaseDC(nullptr, screen);
    std::string line = "caption-buttons";
    for (CSTKDockingPaneCaptionButton* button : group->m_captionButtons)
        if (button->IsVisible())
            line += " " + std::to_string(button->GetRect().left) + "-" + std::to_string(button->GetRect().right);
    // Drawing the group again puts the buttons back where its caption has them.
    group->RedrawPane();
    return line + " text-right " + std::to_string(rc.right);
}

// The floating frame that holds pane (NULL when it is docked).
CSTKDockingPaneMiniWnd* dockSceneFrameOf(CSTKDockingPaneBase* node) {
    // Starts at the node itself and climbs from container to container. A null node, as from a
    // failed lookup, gives null at once.
    for (; node; node = node->GetContainer())
        if (node->GetType() == stkDockingPaneTypeMiniWnd)
            return static_cast<CSTKDockingPaneMiniWnd*>(node);
    return nullptr;
}

// Where a drag of node would dock with the pointer 19 and 20 pixels beyond
// the docking area's right edge.
std::string dockSceneEdges(CSTKDockingPaneManager& manager, CSTKDockingPaneBase* node) {
    CSTKDockingPaneContext* context = manager.GetDockingContext();
    // The area of the top pane is what the distances are measured from; 19 and 20 lie on either
    // side of the limit for docking at the edge.
    const RECT area = manager.GetTopPane()->GetWindowRect();
    const RECT from = node->GetWindowRect();
    std::string line = "edge-dock";
    for (const int distance : {19, 20}) {
        // Each distance has its own drag from the middle of the node, so the second result does
        // not depend on the first.
        context->BeginDrag(node, POINT{(from.left + from.right) / 2, (from.top + from.bottom) / 2});
        context->Move(POINT{area.right + distance, (area.top + area.bottom) / 2});
        static const char* const kSides[] = {"left", "right", "top", "bottom"};
        const int direction = context->GetDirection();
        // Without a target, or with a direction beyond the four sides, the answer is "none". A
        // line may read "edge-dock 19=right 20=none".
        line += " " + std::to_string(distance) + "=" +
                (context->GetTarget() && direction >= 0 && direction < 4 ? kSides[direction] : "none");
        context->EndDrag();
    }
    return line;
}

// The sizes of the cross background and the classic guides' bitmaps.
std::string dockSceneGuideBitmaps() {
    std::string line = "guides";
    for (const UINT id : {STK_IDB_DOCKINGPANE_CROSS, STK_IDB_DOCKINGPANE_STICKERS_BLUE}) {
        CBitmap bitmap;
        BITMAP info{};
        // A bitmap that does not load leaves info zeroed and is reported as 0x0.
        if (CSTKResourceManager::Instance().LoadBitmap(&bitmap, id))
            GetObject(static_cast<HBITMAP>(bitmap), sizeof(info), &info);
        line += " " + std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight);
    }
    return line;
}

// A themed floating frame 200 pixels high with an 18-pixel caption rolled
// up on the virtual clock: its height after each animation step.
std::string dockSceneRollUp(uitest::Screen& screen, CSTKDockingPaneManager& manager, CSTKDockingPaneMiniWnd* frame) {
    CSTKDockingPanePaintManager* painter = manager.GetPaintManager();
    // The theme's own caption height is saved, because the painter is shared by the whole manager
    // and the value is put back at the end.
    const int caption = painter->m_nCaptionHeight;
    painter->m_nCaptionHeight = 18;
    manager.m_bThemedFloatingFrames = TRUE;
    frame->UpdateWindowStyle();
    RECT rc{};
    GetWindowRect(frame->m_hWnd, &rc);
    // The width stays as it is; just the height becomes 200, the starting point for the steps
    // reported below.
    SetWindowPos(frame->m_hWnd, nullptr, 0, 0, rc.right - rc.left, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Collapsing is switched on while the pointer may still be over the frame; the rolling begins
    // once the pointer has been away long enough.
    frame->ToggleCollapse();
    // The pointer leaves: six ticks of 100 ms, then a step every 16 ms.
    screen.script().moveTo(POINT{790, 590}).advance(600);
    // run() carries out the queued script, so the move and the 600 ms take effect here.
    screen.run();
    std::string line = "rollup";
    for (int i = 0; i < frame->GetSteps(); ++i) {
        // One animation step per 16 ms, with the height read after each, so the line has as many
        // numbers as the frame has steps.
        screen.script().advance(16);
        screen.run();
        GetWindowRect(frame->m_hWnd, &rc);
        line += " " + std::to_string(rc.bottom - rc.top);
    }
    manager.m_bThemedFloatingFrames = FALSE;
    frame->UpdateWindowStyle();
    painter->m_nCaptionHeight = caption;
    return line;
}

// Advances the virtual clock in small steps until the frame has seen the
// action (at most `limit` ms); the milliseconds it took, -1 when it never
// came.
int dockSceneWaitFor(uitest::Screen& screen, DockSceneFrame* frame, int action, int limit) {
    // The list is searched before the clock moves, so an action already there gives 0 and other
    // answers are multiples of 4. An action seen after three rounds gives 12.
    for (int ms = 0; ms <= limit; ms += 4) {
        if (std::find(frame->actions.begin(), frame->actions.end(), action) != frame->actions.end())
            return ms;
        screen.script().advance(4);
        screen.run();
    }
    return -1;
}

// Explorer's group (with Toolbox) auto-hidden at the left, Toolbox slid out
// and fully shown: "autohide left=Explorer,Toolbox slid=Toolbox".
std::string dockSceneHide(uitest::Screen& screen, DockSceneFrame* frame, int* slidMs) {
    CSTKDockingPaneManager& manager = frame->manager;
    CSTKDockingPane* toolbox = manager.FindPane(kToolbox);
    if (!toolbox)
        return "error no Toolbox";
    // Hiding one pane takes its whole group, so Explorer should appear on the strip too; the loop
    // below reports what is really there.
    manager.HidePane(toolbox);
    frame->RecalcLayout();
    dockScenePump();
    CSTKDockingPaneAutoHidePanel* panel = manager.GetCurrentLayout()->m_wndPanels[stkDockLeft];
    if (!panel || panel->GetTabManagers().empty())
        return "error no auto-hide strip at the left";
    std::string line = "autohide left=";
    const auto& strip = panel->GetTabManagers().front();
    for (int i = 0; i < strip->GetItemCount(); ++i)
        line += (i ? "," : "") + std::string(strip->GetItemPane(i)->GetTitle().GetString());
    // The pointer rests away from the frame, which counts as having left.
    screen.script().moveTo(POINT{790, 590});
    screen.run();
    // An expanded action from earlier would end the wait at once.
    frame->actions.clear();
    manager.ShowPane(toolbox, FALSE);
    *slidMs = dockSceneWaitFor(screen, frame, stkPaneActionExpanded, 1000);
    // slidMs is passed on to dockSceneCollapse(), which adds its own waiting time to it.
    if (*slidMs < 0 || !panel->GetActiveWindow())
        return line + " slid=none";
    return line + " slid=" + panel->GetActiveWindow()->GetGroup()->GetSelected()->GetTitle().GetString();
}

// The slid-out window goes in 600 ms after the pointer left (counted from
// the slide out): "autohide-collapse 600 actions=10,11".
std::string dockSceneCollapse(uitest::Screen& screen, DockSceneFrame* frame, int alreadyMs) {
    // The pointer was already away when the slide out began, so the time used by the slide counts
    // too: 200 ms of sliding and 400 ms of waiting are reported as 600.
    const int waited = dockSceneWaitFor(screen, frame, stkPaneActionCollapsing, 2000);
    if (waited < 0)
        return "autohide-collapse never";
    // Waits on so that the closing action is in the list as well. Its time is not needed.
    dockSceneWaitFor(screen, frame, stkPaneActionCollapsed, 1000);
    std::string line = "autohide-collapse " + std::to_string(alreadyMs + waited) + " actions=";
    bool first = true;
    // The two collapse actions are printed in the order they arrived, so a wrong order shows in
    // the line.
    for (int action : frame->actions)
        if (action == stkPaneActionCollapsing || action == stkPaneActionCollapsed) {
            line += (first ? "" : ",") + std::to_string(action);
            first = false;
        }
    return line;
}

// Saves the layout as XML, loads it back through the manager and compares:
// "layout-roundtrip Panes 9 TopContainer 7 Client 6 same".
std::string dockSceneRoundTrip(DockSceneFrame* frame) {
    CSTKDockingPaneManager& manager = frame->manager;
    const std::string before = dockSceneLayout(manager);
    // FALSE stores and TRUE loads. The exchange below reads the same document that this one fills,
    // with no file between them.
    CSTKPropExchangeXMLNode out(FALSE, nullptr, "DockingPane");
    if (!manager.DoPropExchange(&out))
        return "error the layout was not saved";
    auto document = out.GetDocument();
    CSTKPropExchangeXMLNode in(TRUE, &document->document.root(), "DockingPane", document);
    int summary[3] = {0, 0, 0};
    {
        // The summary is read through an exchange of its own, so in is still at its start when the
        // manager loads from it. The block ends both helpers before that load.
        CSTKPropExchangeXMLNode peek(TRUE, &document->document.root(), "DockingPane", document);
        peek.PrepareExchange();
        CSTKPropExchangeSection section(peek.GetSection("Summary"));
        PX_Int(section.get(), "Panes", summary[0], 0);
        PX_Int(section.get(), "TopContainer", summary[1], 0);
        PX_Int(section.get(), "Client", summary[2], 0);
    }
    // Loads into the live manager, so the scene goes on with the panes read back from the XML.
    const BOOL loaded = manager.DoPropExchange(&in);
    // The new panes need a layout pass and their messages handled before the line is compared with
    // the one taken before saving.
    frame->RecalcLayout();
    dockScenePump();
    return "layout-roundtrip Panes " + std::to_string(summary[0]) + " TopContainer " + std::to_string(summary[1]) +
           " Client " + std::to_string(summary[2]) +
           (!loaded                              ? " failed"
            : dockSceneLayout(manager) == before ? " same"
                                                 : " changed");
}

// Print preview through the frame: every pane goes, then comes back.
std::string dockScenePreview(DockSceneFrame* frame, CSTKDockingPaneManager& manager, const std::string& layout) {
    CPrintPreviewState state;
    // Goes through the frame's override, which passes the change on to the manager.
    frame->OnSetPreviewMode(TRUE, &state);
    dockScenePump();
    bool hidden = true;
    // A pane counts as hidden when it is closed and has no visible window. One pane failing either
    // test turns the whole result to "shown".
    for (const STK_DOCKINGPANE_INFO& info : manager.GetPaneList())
        hidden = hidden && info.pane->IsClosed() && !(info.pane->GetHwnd() && IsWindowVisible(info.pane->GetHwnd()));
    frame->OnSetPreviewMode(FALSE, &state);
    frame->RecalcLayout();
    dockScenePump();
    // layout is the line taken right after the panes were built, so anything that changed the
    // docking in between would be reported as lost.
    bool restored = dockSceneLayout(manager) == layout;
    // Every pane shown in front of its group has its window back.
    for (const STK_DOCKINGPANE_INFO& info : manager.GetPaneList())
        restored =
            restored && (!info.pane->IsSelected() || (info.pane->GetHwnd() && IsWindowVisible(info.pane->GetHwnd())));
    return std::string("preview ") + (hidden ? "hidden" : "shown") + " " + (restored ? "restored" : "lost");
}

// Properties dragged over Explorer's group: the docking guides show
// (layered windows, so the screen composes them).
void dockSceneGuides(uitest::Screen& screen, DockSceneFrame* frame, CSTKDockingPaneManager& manager,
                     CSTKDockingPane* explorer, CSTKDockingPane* properties, CSTKDockingPaneMiniWnd* outputFrame,
                     std::vector<std::string>* facts, PixelBuffer* pixels) {
    // Without the compositor the screen picture would lack the layered guide windows. It is
    // switched off again at the end.
    screen.backend().setCompositor(true);
    CSTKDockingPaneContext* context = manager.GetDockingContext();
    context->m_pfnSetLayeredWindowAttributes = STKDockingLayeredAttributes();
    manager.m_bAlphaDockingContext = TRUE;
    manager.m_bShowDockingContextStickers = TRUE;
    facts->push_back(dockSceneGuideBitmaps());
    const RECT from = properties->GetContainer()->GetWindowRect();
    const RECT over = explorer->GetContainer()->GetWindowRect();
    // Five pixels below the group's top edge is where a user would grab its caption.
    context->BeginDrag(properties->GetContainer(), POINT{(from.left + from.right) / 2, from.top + 5});
    context->InitLoop();
    // The first move puts the pointer over Explorer's group, which brings up the guides. Their
    // position is not known before that.
    context->Move(POINT{(over.left + over.right) / 2, (over.top + over.bottom) / 2 + 20});
    // The first guide window is taken as the cross. Without guides the rectangle stays empty and
    // the next move goes to (12, 0).
    const RECT cross = context->GetStickers().empty() ? RECT{} : [&] {
        RECT rc{};
        GetWindowRect(context->GetStickers().front()->m_hWnd, &rc);
        return rc;
    }();
    // The pointer on the cross's left arm: the preview shows the half
    // Properties would take.
    context->Move(POINT{cross.left + 12, (cross.top + cross.bottom) / 2});
    // The frame and the floating window are both drawn afresh, so the composed picture does not
    // show old content beneath the guides.
    RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    RedrawWindow(outputFrame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    UpdateWindow(frame->m_hWnd);
    dockScenePump();
    *pixels = screen.screen();
    // The picture has been taken by now; ending the loop and the drag comes before the settings
    // they rely on are reset.
    context->EndLoop();
    context->EndDrag();
    manager.m_bAlphaDockingContext = FALSE;
    manager.m_bShowDockingContextStickers = FALSE;
    screen.backend().setCompositor(false);
}

// The layout saved to saveFile.
void dockSceneSave(CSTKDockingPaneManager& manager, const std::string& saveFile, std::vector<std::string>* facts) {
    if (!STKSaveDockingLayoutFile(&manager, saveFile.c_str())) {
        facts->push_back("error the layout was not saved to " + saveFile);
    } else {
        // The summary as the file holds it.
        CSTKPropExchangeXMLNode root(TRUE, nullptr, "DockingPane");
        int summary[3] = {0, 0, 0};
        // The file just written is read back, so the counts come from the disk and not from the
        // manager. If it cannot be read they stay 0.
        if (root.LoadFromFile(saveFile.c_str()) && root.PrepareExchange()) {
            CSTKPropExchangeSection section(root.GetSection("Summary"));
            PX_Int(section.get(), "Panes", summary[0], 0);
            PX_Int(section.get(), "TopContainer", summary[1], 0);
            PX_Int(section.get(), "Client", summary[2], 0);
        }
        facts->push_back("saved " + saveFile + " Panes " + std::to_string(summary[0]) + " TopContainer " +
                         std::to_string(summary[1]) + " Client " + std::to_string(summary[2]));
    }
}

}  // namespace

// Builds the scene, runs the checks in order and takes it down. A theme below 0 leaves the
// manager's default look. False means that the frame, the docking or one of the three main panes
// could not be made; a later check that fails adds an "error" line and the result is still true.
bool runDockScene(int theme, std::vector<std::string>* facts, PixelBuffer* pixels, const std::string& saveFile) {
    registerToolkitCommon();
    registerToolkitCommandBars();
    // Declared before the resources and the application object, so the screen outlives both.
    uitest::Screen screen(SIZE{800, 600});
    DockSceneResources resources;
    DockSceneApp app;
    app.m_hInstance = registerProbeResources();
    WNDCLASS wc{};
    wc.lpfnWndProc = dockViewProc;
    wc.lpszClassName = "DockSceneView";
    RegisterClass(&wc);
    auto* frame = new DockSceneFrame;  // deleted with its window
    if (!frame->LoadFrame(kDockMenu, WS_OVERLAPPEDWINDOW)) {
        facts->push_back("error the frame was not created");
        return false;
    }
    app.m_pMainWnd = frame;
    frame->SetWindowText("Vantor");
    // The frame covers 640 by 480 of the 800 by 600 screen, which leaves (790, 590) free as the
    // place where the pointer rests outside it.
    frame->MoveWindow(RECT{0, 0, 640, 480});
    frame->ShowWindow(SW_SHOW);
    CSTKDockingPaneManager& manager = frame->manager;
    if (!manager.InstallDockingPanes(frame)) {
        facts->push_back("error the docking panes were not installed");
        frame->DestroyWindow();
        return false;
    }
    if (theme >= 0) {
        // The themes are shown in the blue visual-style palette.
        CSTKColorManager::Instance().m_nForcedSystemTheme = stkSystemThemeBlue;
        manager.SetTheme(theme);
        facts->push_back("theme " + std::to_string(manager.GetCurrentTheme()));
    }
    // Properties is placed below Explorer, its neighbour argument; Output has no neighbour and
    // takes the bottom of the whole area.
    CSTKDockingPane* explorer = manager.CreatePane(kExplorer, RECT{0, 0, 200, 120}, stkDockLeft);
    CSTKDockingPane* properties = manager.CreatePane(kProperties, RECT{0, 0, 200, 120}, stkDockBottom, explorer);
    CSTKDockingPane* output = manager.CreatePane(kOutput, RECT{0, 0, 200, 120}, stkDockBottom);
    if (!explorer || !properties || !output) {
        facts->push_back("error a pane was not created");
        manager.DestroyAll();
        frame->DestroyWindow();
        return false;
    }
    explorer->SetTitle("Explorer");
    // Adds the menu button to Explorer's caption, so the caption-buttons fact includes it.
    explorer->SetOptions(stkPaneHasMenuButton);
    properties->SetTitle("Properties");
    output->SetTitle("Output");
    // Toolbox joins Explorer's group as a second tab.
    if (CSTKDockingPane* toolbox = manager.CreatePane(kToolbox, RECT{0, 0, 200, 120}, stkDockLeft)) {
        toolbox->SetTitle("Toolbox");
        manager.AttachPane(toolbox, explorer);
    }
    auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(explorer->GetContainer());
    // Explorer is put in front explicitly, so the facts do not depend on which tab attaching
    // leaves selected.
    group->SelectPane(explorer);
    frame->RecalcLayout();
    dockScenePump();

    // Kept for dockScenePreview(), which compares the restored layout with it.
    const std::string layout = dockSceneLayout(manager);
    facts->push_back(layout);
    facts->push_back(dockSceneSplit(manager));
    facts->push_back(dockSceneButtons(manager, explorer));
    facts->push_back("tabs-height " + std::to_string(manager.GetPaintManager()->m_nTabsHeight));
    std::string tabs = "group ";
    for (int i = 0; i < group->GetItemCount(); ++i)
        tabs += (i ? "," : "") + std::string(group->GetItemPane(i)->GetTitle().GetString());
    facts->push_back(tabs + " selected=" + group->GetSelected()->GetTitle().GetString());
    // Properties is alone in its group, which makes it the case for whether a single pane shows
    // tabs.
    auto* single = static_cast<CSTKDockingPaneTabbedContainer*>(properties->GetContainer());
    facts->push_back("single-pane-tabs " + std::to_string(single->IsTabsVisible() ? 1 : 0));
    // Read while the group is still docked. Its counterpart is known once Output floats, so the
    // place for the joint fact is remembered and the line is inserted there later.
    const DWORD docked = group->FindCaptionButton(STK_IDS_DOCKINGPANE_AUTOHIDE)->m_dwState;
    const size_t autoHideFact = facts->size();

    // Set for this one close, which has to fail and leave Output in place; later operations may
    // close panes again.
    frame->refuseClose = TRUE;
    manager.ClosePane(output);
    facts->push_back("close-refused " + std::to_string(frame->lastCloseAnswer) +
                     (manager.FindPane(kOutput) && !manager.FindPane(kOutput)->IsClosed() ? " kept" : " closed"));
    frame->refuseClose = FALSE;

    facts->push_back(dockScenePreview(frame, manager, layout));

    // Explorer's group is the active one: the picture shows both caption
    // looks.
    if (CSTKDockingPane* shownPane = manager.FindPane(kExplorer))
        if (auto* shown = static_cast<CSTKDockingPaneTabbedContainer*>(shownPane->GetContainer()))
            shown->Activate();
    // Activation is settled before the group is hidden.
    dockScenePump();
    int slidMs = 0;
    facts->push_back(dockSceneHide(screen, frame, &slidMs));

    RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    UpdateWindow(frame->m_hWnd);
    dockScenePump();
    // This picture shows Toolbox slid out. If Output floats below, dockSceneGuides() replaces it
    // with one of the guides.
    const PixelBuffer* buffer = topLevelSurface(frame->m_hWnd);
    *pixels = buffer ? *buffer : PixelBuffer();
    // Continues the wait begun by dockSceneHide(), so no other clock time may be spent between the
    // two calls.
    facts->push_back(dockSceneCollapse(screen, frame, slidMs));
    facts->push_back(dockSceneRoundTrip(frame));
    // A floated group has no Auto Hide button (state 0); a docked one has.
    DWORD floating = 99;
    // Looked up by id, because the preview and the round trip may have replaced the pane made
    // above. If it cannot be floated, floating stays at 99 and the fact shows that.
    CSTKDockingPane* floatedPane = manager.FindPane(kOutput);
    if (floatedPane && manager.FloatPane(floatedPane, RECT{300, 200, 500, 320}))
        if (auto* floated = static_cast<CSTKDockingPaneTabbedContainer*>(floatedPane->GetContainer()))
            floating = floated->FindCaptionButton(STK_IDS_DOCKINGPANE_AUTOHIDE)->m_dwState;
    facts->insert(facts->begin() + static_cast<std::ptrdiff_t>(autoHideFact),
                  "autohide-button floating=" + std::to_string(floating) + " docked=" + std::to_string(docked));

    // Output in its own frame: the frame's caption is the group's title.
    // (Print preview made the panes anew: they are looked up again.)
    dockScenePump();
    explorer = manager.FindPane(kExplorer);
    properties = manager.FindPane(kProperties);
    CSTKDockingPaneMiniWnd* outputFrame = dockSceneFrameOf(manager.FindPane(kOutput));
    // The remaining checks need Output's floating frame and both docked groups; without one of
    // them they are replaced by a single error line.
    if (outputFrame && explorer && properties && explorer->GetContainer() && properties->GetContainer()) {
        char caption[64] = {};
        GetWindowText(outputFrame->m_hWnd, caption, sizeof(caption));
        facts->push_back(std::string("float Output caption=") + caption);
        facts->push_back(dockSceneEdges(manager, properties->GetContainer()));
        dockSceneGuides(screen, frame, manager, explorer, properties, outputFrame, facts, pixels);
        // Comes last of the three because it changes the frame's height and leaves it rolled up.
        facts->push_back(dockSceneRollUp(screen, manager, outputFrame));
    } else {
        facts->push_back("error Output did not float");
    }
    if (theme >= 0)
        dockSceneCaptionColors(manager.GetPaintManager(), facts);
    // Saved after Output has been floated, so the file holds the layout at the end of the scene
    // and not the one it started with.
    if (!saveFile.empty())
        dockSceneSave(manager, saveFile, facts);
    // The manager lets go of its panes while the frame window they belong to still exists.
    manager.DestroyAll();
    if (IsWindow(frame->m_hWnd))
        frame->DestroyWindow();
    return true;
}

// Runs the whole scene with the default look and passes on the facts about floating, auto-hide
// timing and saving.
bool runDockFloatScene(const std::string& saveFile, std::vector<std::string>* facts, PixelBuffer* pixels) {
    std::vector<std::string> all;
    const bool made = runDockScene(-1, &all, pixels, saveFile);
    // The outer loop goes over the prefixes, so the facts come out in this order and not in the
    // scene's, with errors last. The space at the end of each prefix matters: "autohide-collapse "
    // does not match the "autohide left=" line.
    for (const char* wanted : {"float ", "rollup ", "autohide-collapse ", "guides ", "edge-dock ", "saved ", "error "})
        for (const std::string& line : all)
            if (line.rfind(wanted, 0) == 0)
                facts->push_back(line);
    return made;
}

}  // namespace VNT::Probe
