// The tree case: a tree view of 100 parents with 1,000 children each on
// the headless screen. Times inserting them, expanding every parent and a
// full repaint of a 600-pixel-high view; then deletes everything ten
// times over, counting TVN_DELETEITEM, and reports the resident memory
// gained between the first and the last round.
//
//   tree items=N insert_ms=MS expand_ms=MS repaint_ms=MS deleted=N rounds=R growth_kb=K
#include "BenchCase.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/treeview/TreeViewMessages.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace uibench {

namespace {

using namespace win;

constexpr int kParents = 100;
constexpr int kChildren = 1000;
constexpr int kRounds = 10;
long g_deleted = 0;

LRESULT hostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TVN_DELETEITEM)
        ++g_deleted;
    return DefWindowProc(h, m, w, l);
}

HTREEITEM insert(HWND tree, HTREEITEM parent, const char* text) {
    TVINSERTSTRUCT is;
    is.hParent = parent;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT;
    is.item.pszText = const_cast<char*>(text);
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
}

std::vector<HTREEITEM> fill(HWND tree) {
    std::vector<HTREEITEM> parents;
    char text[32];
    for (int p = 0; p < kParents; ++p) {
        std::snprintf(text, sizeof text, "parent %d", p);
        HTREEITEM parent = insert(tree, TVI_ROOT, text);
        parents.push_back(parent);
        for (int c = 0; c < kChildren; ++c) {
            std::snprintf(text, sizeof text, "child %d.%d", p, c);
            insert(tree, parent, text);
        }
    }
    return parents;
}

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4;
}

}  // namespace

void runTree(const Options& options) {
    if (options.multi) {
        runTreeMulti(options);
        return;
    }
    uitest::Screen screen(SIZE{1280, 1024});
    // The screen's message log would keep every one of the case's messages:
    // the case times the tree, not the log.
    setMessageObserver(nullptr);
    RegisterControlClasses();
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, "UiBenchTreeHost", &wc)) {
        wc.lpfnWndProc = hostProc;
        wc.lpszClassName = "UiBenchTreeHost";
        RegisterClass(&wc);
    }
    HWND host = CreateWindowEx(0, "UiBenchTreeHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 620, nullptr, nullptr,
                               nullptr, nullptr);
    HWND tree =
        CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0,
                       0, 300, 600, host, nullptr, nullptr, nullptr);
    std::vector<HTREEITEM> parents;
    auto clear = [&] { SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)); };
    const double insertMs = medianMs(options.runs, clear, [&] { parents = fill(tree); });
    const double expandMs = medianMs(
        options.runs,
        [&] {
            for (HTREEITEM p : parents)
                SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(p));
        },
        [&] {
            for (HTREEITEM p : parents)
                SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(p));
        });
    const double repaintMs = medianMs(
        options.runs, [&] { InvalidateRect(tree, nullptr, TRUE); }, [&] { UpdateWindow(tree); });
    const long items = static_cast<long>(SendMessage(tree, TVM_GETCOUNT, 0, 0));

    long firstRound = 0;
    long deletedEachRound = -1;
    for (int round = 0; round < kRounds; ++round) {
        clear();
        g_deleted = 0;
        fill(tree);
        clear();
        if (deletedEachRound < 0 || g_deleted < deletedEachRound)
            deletedEachRound = g_deleted;
        if (round == 0)
            firstRound = residentKb();
    }
    const long growth = residentKb() - firstRound;
    std::printf("tree items=%ld insert_ms=%.1f expand_ms=%.1f repaint_ms=%.2f deleted=%ld rounds=%d growth_kb=%ld\n",
                items, insertMs, expandMs, repaintMs, deletedEachRound, kRounds, growth);
    DestroyWindow(host);
}

}  // namespace uibench
