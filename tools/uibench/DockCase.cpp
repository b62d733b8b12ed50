// The dock case: a frame with a docking manager holding 50 panes in 10 tab
// groups around the client, on the headless screen. Times one frame layout
// and counts the pixels of the docking windows that laying the frame out
// 1 pixel narrower marks for repainting (averaged over 10 steps), against
// the frame's whole client area. (Resizing a top-level repaints all its
// children in this window system, so the step lays out a narrower client
// rectangle instead of resizing the frame.)
//
//   dock panes=50 groups=10 layout_ms=MS repaint_px=N repaint_windows=N client_px=N
//
// Only windows whose place or size changed repaint (a moved window repaints
// whole in this window system).
#include "BenchCase.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/WindowClass.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/panes/DockingPaneRects.h"

#include <cstdio>
#include <vector>

namespace uibench {

namespace {

using namespace win;

constexpr int kGroups = 10;
constexpr int kPanesPerGroup = 5;
constexpr int kSteps = 10;
constexpr int kThemeTabs = 10;

// The area the visible windows below hwnd have marked to repaint, and how
// many of them did.
long dockPendingPixels(HWND hwnd, int* windows) {
    long total = 0;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        RECT rc{};
        if (GetUpdateRect(child, &rc, FALSE)) {
            total += static_cast<long>(rc.right - rc.left) * (rc.bottom - rc.top);
            ++*windows;
        }
        total += dockPendingPixels(child, windows);
    }
    return total;
}

void dockPump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// Paints the first group (grown to 10 tabs, with its caption) into a
// memory bitmap in every docking theme; a theme switch keeps every window.
void dockThemes(const Options& options, VNT::CSTKDockingPaneManager& manager, CFrameWnd* frame,
                VNT::CSTKDockingPane* pane) {
    // The group grows to 10 tabs first.
    for (UINT id = 1000; id < 1000 + kThemeTabs - kPanesPerGroup; ++id)
        if (VNT::CSTKDockingPane* more = manager.CreatePane(id, RECT{0, 0, 160, 120}, 0))
            manager.AttachPane(more, pane);
    frame->RecalcLayout();
    dockPump();
    auto* group = static_cast<VNT::CSTKDockingPaneTabbedContainer*>(pane->GetContainer());
    if (!group || !group->m_hWnd)
        return;
    const HWND window = group->m_hWnd;
    RECT rc{};
    GetClientRect(window, &rc);
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, rc.right, rc.bottom);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    for (int theme = 0; theme <= 10; ++theme) {
        manager.SetTheme(theme);
        frame->RecalcLayout();
        dockPump();
        const double paintMs = medianMs(
            options.runs, [] {},
            [&] { SendMessage(window, VNT::STK_WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), 0); });
        std::printf("dock-theme theme=%d tabs=%d paint_ms=%.3f same_window=%d\n", theme, group->GetItemCount(), paintMs,
                    group->m_hWnd == window ? 1 : 0);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

}  // namespace

void runDock(const Options& options) {
    uitest::Screen screen(SIZE{1280, 1024});
    VNT::STKRegisterWindowClass(nullptr, "DockBenchView", 0);
    auto* frame = new CFrameWnd;  // deleted with its window
    if (!frame->Create(nullptr, "dock", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 1200, 900})) {
        std::printf("dock error=frame\n");
        return;
    }
    VNT::CSTKDockingPaneManager manager;
    manager.InstallDockingPanes(frame);
    std::vector<VNT::CSTKDockingPane*> firsts;
    int id = 1;
    for (int group = 0; group < kGroups; ++group) {
        VNT::CSTKDockingPaneBase* neighbour = group >= 4 ? firsts[static_cast<size_t>(group - 4)] : nullptr;
        VNT::CSTKDockingPane* first =
            manager.CreatePane(static_cast<UINT>(id++), RECT{0, 0, 160, 120}, group % 4, neighbour);
        firsts.push_back(first);
        for (int i = 1; i < kPanesPerGroup; ++i) {
            VNT::CSTKDockingPane* pane = manager.CreatePane(static_cast<UINT>(id++), RECT{0, 0, 160, 120}, group % 4);
            manager.AttachPane(pane, first);
        }
    }
    manager.GetCurrentLayout()->Normalize();
    for (const VNT::STK_DOCKINGPANE_INFO& info : manager.GetPaneList())
        info.pane->Attach(CreateWindowEx(0, "DockBenchView", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame->m_hWnd,
                                         nullptr, nullptr, nullptr));
    frame->RecalcLayout();
    dockPump();
    const double layoutMs = medianMs(
        options.runs, [] {}, [&] { frame->RecalcLayout(); });

    long repainted = 0;
    int windows = 0;
    RECT client{};
    GetClientRect(frame->m_hWnd, &client);
    for (int step = 1; step <= kSteps; ++step) {
        UpdateWindow(frame->m_hWnd);
        dockPump();
        RECT narrower = client;
        narrower.right -= step;
        frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposDefault, nullptr, &narrower);
        repainted += dockPendingPixels(frame->m_hWnd, &windows);
        dockPump();
    }
    std::printf("dock panes=%d groups=%d layout_ms=%.3f repaint_px=%ld repaint_windows=%d client_px=%ld\n",
                static_cast<int>(manager.GetPaneList().size()), kGroups, layoutMs, repainted / kSteps, windows / kSteps,
                static_cast<long>(client.right - client.left) * (client.bottom - client.top));
    if (options.themes)
        dockThemes(options, manager, frame, firsts.front());
    manager.DestroyAll();
    frame->DestroyWindow();
}

}  // namespace uibench
