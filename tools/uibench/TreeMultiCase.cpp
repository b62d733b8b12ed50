// The multi-select tree case (uibench --multi tree): a multi-select tree
// control of 10,000 items on the headless screen; with the caret on item
// 5,000 (the anchor), times Shift+End, which selects the 5,000 items to
// the end.
//
//   tree-multi items=N selected=N shift_end_ms=MS
#include "BenchCase.h"

#include "toolkit/controls/tree/TreeCtrl.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"

#include <cstdio>
#include <string>
#include <vector>

namespace uibench {

void runTreeMulti(const Options& options) {
    using namespace win;
    constexpr int kItems = 10000;
    uitest::Screen screen(SIZE{1280, 1024});
    RegisterControlClasses();
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 600, nullptr, nullptr);
    VNT::CSTTreeCtrl tree;
    tree.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 600}, &host, 1);
    tree.SetMultiSelect(TRUE);
    std::vector<HTREEITEM> items;
    for (int i = 0; i < kItems; ++i)
        items.push_back(tree.InsertItem(("item " + std::to_string(i)).c_str()));
    SetFocus(tree.GetSafeHwnd());
    const double ms = medianMs(
        options.runs,
        [&] {
            tree.SelectAll(FALSE);
            tree.m_hAnchor = nullptr;
            tree.SelectItemEx(items[kItems / 2]);
            tree.EnsureVisible(items[kItems / 2]);
        },
        [&] {
            screen.script().keyDown(VK_SHIFT).key(VK_END).keyUp(VK_SHIFT);
            screen.run();
        });
    std::printf("tree-multi items=%d selected=%d shift_end_ms=%.1f\n", kItems, tree.CountSelected(), ms);
}

}  // namespace uibench
